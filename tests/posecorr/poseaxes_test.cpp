// The hand-over of the target twist axes and the lines that show them.
#include <string>

#include "tests/posecorr/posetest.h"

using namespace posetest;

class PoseAxes : public PoseTest {};

TEST_F(PoseAxes, FillsOnlyUnsetSlotsWhoseKeyTheTargetGave)
{
    read(target, "LAT= -0.9 0.1 0.2\nRWT= 0 0 -1\nLUA= 0 0 0\nLLA= 0 1 0\n");
    setup(0);
    twistaxisRHset = 0xFF;  // as from vmdsetup.ini
    const quat kept = twistaxisRH;
    EXPECT_EQ(posetwistaxisfill(), 0);
    expectquat(twistaxisLA, 0.9f, -0.1f, -0.2f, 0.0f);
    EXPECT_EQ(twistaxisLAset, 0xFF);
    expectquat(twistaxisLH, 0, 0, 0, 1);  // no LWT=: the joints' axis is not handed over
    EXPECT_EQ(twistaxisLHset, 0);
    expectquat(twistaxisRH, kept.x, kept.y, kept.z, kept.w);

    // A later file does not replace a filled slot; a VRM target hands over only
    // its left arm axis.
    read(target, "Type=VRM\nLAT= 1 2 3\n");
    setup(0);
    posetwistaxisfill();
    expectquat(twistaxisLA, 0.9f, -0.1f, -0.2f, 0.0f);
    opttestreset();
    read(target, "Type=VRM\n");
    setup(0);
    posetwistaxisfill();
    expectquat(twistaxisLA, 0.866025388f, -0.5f, 0, 0);
    EXPECT_EQ(twistaxisLAset, 0xFF);
    EXPECT_EQ(twistaxisLHset | twistaxisRAset | twistaxisRHset, 0);
    EXPECT_STREQ(vmdsetupmodelname, "");
}

TEST_F(PoseAxes, LinesBySwitch)
{
    twistaxisLA = quat{0.9f, -0.1f, -0.2f, 0.0f};
    testing::internal::CaptureStdout();
    posetwistaxislines(1);
    posetwistaxislines(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "-- \nLAT (0.9 -0.1 -0.2 0) \nLHT (0 0 0 1) \nRAT (0 0 0 1) \nRHT (0 0 0 1) \n-- \n-- \n");
}
