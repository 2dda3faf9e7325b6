#include <cstring>

#include <gtest/gtest.h>

#include "options/options.h"
#include "support/support.h"

// The static values hold from program start; the default block then writes its
// own table over them. This test runs in a fresh process of its own under ctest.
TEST(settings, StaticValuesThenDefaultBlock)
{
    EXPECT_EQ(AutoReset.armcorrect, 0);
    EXPECT_EQ(GrooveCenterDH, 0.2f);
    EXPECT_EQ(HeadNeckDH, 0.807f);
    EXPECT_EQ(UpperBodyDH, 1.09f);
    EXPECT_EQ(Conv.mode, 15);
    EXPECT_EQ(Fitting.level, 3);
    EXPECT_EQ(convToFrame, 9999999);
    EXPECT_EQ(numPoseEstimationResetL, 0);
    EXPECT_EQ(PoseEstimationResetR[63], -1);
    EXPECT_STREQ(nameLAKJ, "\x8D\xB6\x98\x72\x82\x68\x82\x6A");
    EXPECT_STREQ(nameRLKPE, "leg IKP_R");
    EXPECT_EQ(convleftarm, 0);

    ErrorAdmittance = 3.0f;  // outside the block: kept
    LeftArmMode = 5;
    std::strcpy(nameLAKE, "custom");
    numresetframesL = 7;
    setoptiondefaults();
    EXPECT_EQ(AutoReset.armcorrect, 255);
    EXPECT_EQ(GrooveCenterDH, 0.0f);
    EXPECT_EQ(HeadNeckDH, 0.0f);
    EXPECT_EQ(UpperBodyDH, 0.0f);
    EXPECT_EQ(lowerbodycenterdz, -0.512f);
    EXPECT_EQ(Twist_motionSeparation, 255);
    EXPECT_EQ(numresetframesL, 0);
    EXPECT_EQ(resetframesL[0], -1);
    EXPECT_EQ(abnormalframesR[63], -1);
    EXPECT_EQ(ErrorAdmittance, 3.0f);
    EXPECT_EQ(LeftArmMode, 5);
    EXPECT_STREQ(nameLAKE, "custom");
    for (std::uint8_t flag : {convleftarm, convrightarm, convlefthand, convrighthand}) EXPECT_EQ(flag, 255);

    setdefaultiknames();
    EXPECT_STREQ(nameLAKE, "arm IK_L");
    EXPECT_STREQ(nameLLKPJ, "\x8D\xB6\x91\xAB\x49\x4B\x90\x65");
}
