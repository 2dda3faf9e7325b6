/*
 * Table-driven tests of the twist and accuracy floats, the limb ratios and model portion, switch
 * and digit keywords, and the pose-estimation reset frame lists, each row run through kwtest as
 * the apply or skip pass or a setup file. The fixture resets settings before and after each test
 * and checkrows resets before each row. The last test drives kwtest::run directly, filling a reset
 * list to its 63 entries and checking what happens past the limit from both the command line and a
 * file.
 */
#include <string>

#include <gtest/gtest.h>

#include "kwtest.h"

using namespace std::string_literals;
using kwtest::row;
using enum kwtest::via;

namespace {

class TwistKeywords : public testing::Test {
protected:
    // Reset on both sides so a failed test leaves nothing behind for the next.
    void SetUp() override { kwtest::resetsettings(); }
    void TearDown() override { kwtest::resetsettings(); }
};

}  // namespace

// The float keywords store the number as read: 1e39 overflows to inf and is stored as such. On the
// command line a keyword may follow a number directly or after "/", and the skip pass stores
// nothing. A setup file prints -A with (deg), accepts a blank or "=" before the number, and ends
// reading at a keyword whose number cannot be read, so later lines such as -SA5 and -D3 are not
// applied. -EH23 in a file is no keyword, so its digits are reported one at a time and the angle
// keeps 15.
TEST_F(TwistKeywords, FloatsStoreWhatTheyRead)
{
    kwtest::checkrows({
        {apply, "-A2-TA140/SA90", "Accuracy = 2 \nTwistAngleStepAdmittance = 140 \nSumAngleStepAdmittance = 90 \n",
         {{"ErrorAdmittance", "2"}, {"TwistAngleStepAdmittance", "140"}, {"SumAngleStepAdmittance", "90"}}},
        {skip, "-A2-TA100/SA80", "", {{"ErrorAdmittance", "1.5"}, {"TwistAngleStepAdmittance", "140"}}},
        {file, "-A 2 -TA=100\n-SA80\n",
         "Accuracy = 2 (deg) \nTwistAngleStepAdmittance = 100 \nSumAngleStepAdmittance = 80 \n",
         {{"ErrorAdmittance", "2"}, {"TwistAngleStepAdmittance", "100"}, {"SumAngleStepAdmittance", "80"}}},
        // No number reads as 0 on the command line.
        {apply, "-A", "Accuracy = 0 \n", {{"ErrorAdmittance", "0"}}},
        {apply, "-TAx", "TwistAngleStepAdmittance = 0 \n\nOption error: <x> 78", {{"TwistAngleStepAdmittance", "0"}}},
        {apply, "-EA0.5 -EAP=0.1 -TR4 -SR6",
         "ErrorAdmittance = 0.5 \nErrorAdmittancePosition = 0.1 \nTwistAngleRatioAdmittance = 4 \n"
         "SumAngleRatioAdmittance = 6 \n",
         {{"ErrorAdmittance", "0.5"}, {"ErrorAdmittancePosition", "0.100000001"},
          {"TwistAngleRatioAdmittance", "4"}, {"SumAngleRatioAdmittance", "6"}}},
        {file, "-ea 0.5 -EAP=0.1 -TR 4 -SR=6\n",
         "ErrorAdmittance = 0.5 \nErrorAdmittancePosition = 0.1 \nTwistAngleRatioAdmittance = 4 \n"
         "SumAngleRatioAdmittance = 6 \n",
         {{"ErrorAdmittancePosition", "0.100000001"}, {"SumAngleRatioAdmittance", "6"}}},
        {apply, "-TA1e39", "TwistAngleStepAdmittance = inf \n", {{"TwistAngleStepAdmittance", "inf"}}},
        // A missing number ends a setup file.
        {file, "-TA\n-SA5\n", "-TA: first parameter (floating point) retriving error. \n",
         {{"SumAngleStepAdmittance", "90"}}},

        // The elbow hinge angle: -EH without A is a keyword of the command line only.
        {apply, "-AEH20 -aeha21 -EHA22", "ElbowHingeAngle = 20 \nElbowHingeAngle = 21 \nElbowHingeAngle = 22 \n",
         {{"ElbowHingeAngle", "22"}}},
        {apply, "-EH15", "ElbowHingeAngle = 15 \n", {{"ElbowHingeAngle", "15"}}},
        {apply, "-EH23", "ElbowHingeAngle = 23 \n", {{"ElbowHingeAngle", "23"}}},
        {file, "-EH23\n",
         "Error reading setup file at ('2') (32) at line 1. \nError reading setup file at ('3') (33) at line 1. \n",
         {{"ElbowHingeAngle", "15"}}},
        {file, "-AEH 20 -EHA=21\n", "ElbowHingeAngle = 20 \nElbowHingeAngle = 21 \n", {{"ElbowHingeAngle", "21"}}},
        {file, "-AEH=20\n-D3\n", "-AEH(A): first parameter (floating point) retriving error. \n",
         {{"ElbowHingeAngle", "15"}, {"Info.displayLevel", "0"}}},
        {file, "-EHAx\n", "-EHA: first parameter (floating point) retriving error. \n", {}},

        // Prefixes that continue nothing.
        {apply, "-EX", "-EH: syntax error. \n\nOption error: <X> 58", {}},
        {skip, "-E", "-EH: syntax error. \n", {}},
        {file, "-EX\n", "  Option -E[X]: could not be recognized. \nError reading setup file at ('X') (58) at line 1. \n", {}},
        {apply, "-AEX", "\nOption error: <X> 58", {{"ElbowHingeAngle", "15"}}},
        {file, "-AEX\n", "Error reading setup file at ('X') (58) at line 1. \n", {}},
        {apply, "-AUTO", "", {{"AutoReset.armcorrect", "255"}}},
        {file, "-AUTORESX\n", "Error reading setup file at ('X') (58) at line 1. \n", {}},
    });
}

// A ratio of 0 lowers its limb's mode to 1 when it was higher and leaves 0 as it is, as -LA3 then
// -kLA0 gives 1 while -LA0 keeps 0; a ratio of 0.5 leaves the mode at 2. Ratios above 1 are
// refused as illegal, while the skip pass passes over 1.5 silently and stores nothing. The model
// portion refuses -20, 19.95 and nan with two messages and keeps 1, and -19.9 is stored as the
// float -19.8999996.
TEST_F(TwistKeywords, RatiosAndModelPortion)
{
    kwtest::checkrows({
        {apply, "-LA3 -kLA0", "LeftArm mode = 3 \nkLA = 0 \n", {{"kLA", "0"}, {"LeftArmMode", "1"}}},
        {apply, "-LA0 -kLA0", "LeftArm mode = 0 \nkLA = 0 \n", {{"LeftArmMode", "0"}}},
        // Each limb ratio lowers its own mode; -kSLV lowers none.
        {apply, "-LH9 -kLH0 -kRW0 -kSLV0", "LeftHand mode = 9 \nkLH = 0 \nkRW = 0 \nkSLV = 0 \n",
         {{"LeftHandMode", "1"}, {"RightWristMode", "1"}, {"LeftArmMode", "2"}, {"SleeveMode", "0"}, {"kSLV", "0"}}},
        {apply, "-kLW0 -kRA0 -kRH0", "kLW = 0 \nkRA = 0 \nkRH = 0 \n",
         {{"LeftWristMode", "1"}, {"RightArmMode", "1"}, {"RightHandMode", "1"}, {"LeftHandMode", "2"}}},
        {apply, "-kLA0.5", "kLA = 0.5 \n", {{"kLA", "0.5"}, {"LeftArmMode", "2"}}},
        {apply, "-kLA.5 -kRA=1", "kLA = 0.5 \nkRA = 1 \n", {{"kLA", "0.5"}, {"kRA", "1"}}},
        {apply, "-kLA1.5", "-kLA: illegal value 1.5. \n", {{"kLA", "1"}}},
        {skip, "-kLA1.5", "", {{"kLA", "1"}}},
        {skip, "-kLA.5", "", {{"kLA", "1"}}},
        // A ratio may not begin with "-": the rest is read as separators and stray bytes, in both passes.
        {apply, "-kLA-0.5", "-kLA: illegal value. \n\nOption error: <0> 30\nOption error: <.> 2E\nOption error: <5> 35",
         {{"kLA", "1"}}},
        {skip, "-kLA-0.5", "-kLA: illegal value. \n\nOption error: <0> 30\nOption error: <.> 2E\nOption error: <5> 35",
         {}},
        {file, "-kLA=-0.5\n",
         "-kLA: syntax error. \n  Option -[0]: could not be recognized. \n"
         "Error reading setup file at ('.') (2E) at line 1. \nError reading setup file at ('5') (35) at line 1. \n",
         {{"kLA", "1"}}},
        {file, "-kRH= 0.25 -kRA=2\n", "kRH = 0.25 \n-kRA: illegal value 2. \n", {{"kRH", "0.25"}, {"kRA", "1"}}},
        {file, "-LA5 -kla 0\n", "LeftArm mode = 5 \nkLA = 0 \n", {{"LeftArmMode", "1"}}},
        {file, "-kRA=.x\n-kLA0\n", "-kRA: parameter retriving error. \n", {{"kLA", "1"}}},

        {apply, "-kMPTMP-20", "Err: mixkmodelportiontmp out of range -20 (-19-+19). \n-kMPTMP: illegal value -20. \n",
         {{"mixkmodelportiontmp", "1"}}},
        {skip, "-kMPTMP-20", "", {}},
        {apply, "-kMPTMP-19.9", "mixkmodelportiontmp = -19.9 \n", {{"mixkmodelportiontmp", "-19.8999996"}}},
        {apply, "-kMPTMP-nan", "Err: mixkmodelportiontmp out of range -nan (-19-+19). \n-kMPTMP: illegal value -nan. \n",
         {{"mixkmodelportiontmp", "1"}}},
        {skip, "-kMPTMPx", "-kMPTMP: syntax error. \n\nOption error: <x> 78", {}},
        {file, "-kMPTMP= .5\n", "mixkmodelportiontmp = 0.5 \n", {{"mixkmodelportiontmp", "0.5"}}},
        {file, "-kMPTMP=19.95\n",
         "Err: mixkmodelportiontmp out of range 19.95 (-19-+19). \n-kMPTMP: illegal value 19.95. \n",
         {{"mixkmodelportiontmp", "1"}}},

        // A string or file that ends inside a keyword: the fallback gets a 0 byte or 0xFF.
        {apply, "-kL", "-kL: syntax error. \n", {}},
        {apply, "-kLX", "-kL: syntax error. \n\nOption error: <X> 58", {}},
        {file, "-kRx\n", "-kR: syntax error. \nError reading setup file at ('x') (78) at line 1. \n", {}},
        {apply, "-kMPTM", "-kMPTM: syntax error. \n", {}},
        {skip, "-kM -kMP -kMPT -kS -kSL",
         "-kM: syntax error. \n-kMP: syntax error. \n-kMPT: syntax error. \n-kS: syntax error. \n-kSL: syntax error. \n", {}},
        {file, "-kSL", "-kSL: syntax error. \n", {}},
    });
}

// Without a digit most switches store 255 and print ON or -1, while -NS stores 0 and -NN stores
// level 1. On the command line "=" is taken after a switch and "==" after -NN, and a file reads
// -NN's digit after "=" but not after a blank. -AI prints ON on the command line and -1 in a file,
// and -K is no file keyword, so its bracket shows the line end. In a file a number needs a line
// end after it: -FL 7 at the end of the text fails and leaves the level at 3. The -RE rows use the
// s suffix so the embedded zero byte stays part of the expected string.
TEST_F(TwistKeywords, SwitchesAndDigits)
{
    kwtest::checkrows({
        {apply, "-K", "Keyframe.autoinsert = ON \n", {{"Keyframe.autoinsert", "255"}}},
        {apply, "-K-NN2", "Keyframe.autoinsert = ON \nNeuralNet = ON (Level 2). \n", {{"NeuralNet", "2"}}},
        {file, "-K\n", "  Option -K[\n]: could not be recognized. \n", {{"Keyframe.autoinsert", "0"}}},
        {apply, "-KI= -AK=", "Keyframe.autoinsert = ON \nKeyframe.autoinsert = ON \n",
         {{"Keyframe.autoinsert", "255"}, {"ArmToElbow.autocorrect", "0"}}},
        // In a file "=" is not taken after -KI, -AK, -NS and -R.
        {file, "-KI=\n", "Keyframe.autoinsert = ON \nError reading setup file at ('=') (3D) at line 1. \n",
         {{"Keyframe.autoinsert", "255"}}},
        {file, "-AK =\n", "Keyframe.autoinsert = ON \nError reading setup file at ('=') (3D) at line 1. \n",
         {{"Keyframe.autoinsert", "255"}, {"ArmToElbow.autocorrect", "0"}}},
        {file, "-NS= -R=\n",
         "Twist-motionSeparation. = OFF \nError reading setup file at ('=') (3D) at line 1. \n"
         "VMDpose.learningmode = ON. \nError reading setup file at ('=') (3D) at line 1. \n",
         {{"Twist-motionSeparation", "0"}, {"VMDpose.learningmode", "255"}}},
        {apply, "-NS -KA -CA -RETRY360 -R=",
         "Twist-motionSeparation. = OFF \nKeepAngle = -1 \nCheck.angle = ON \nEnableRetry360 = -1 \n"
         "VMDpose.learningmode = ON. \n",
         {{"Twist-motionSeparation", "0"}, {"KeepAngle", "255"}, {"Check.angle", "255"}, {"EnableRetry360", "255"},
          {"VMDpose.learningmode", "255"}}},
        {skip, "-NS -KA -CA -RETRY360 -R", "", {{"Twist-motionSeparation", "255"}, {"VMDpose.learningmode", "0"}}},
        {file, "-KA 5 -CA= -retry360=1\n", "KeepAngle = 5 \nCheck.angle = ON \nEnableRetry360 = 1 \n",
         {{"KeepAngle", "5"}, {"Check.angle", "255"}, {"EnableRetry360", "1"}}},

        {apply, "-NN0", "NeuralNet = OFF. \n", {{"NeuralNet", "0"}}},
        {apply, "-NN", "NeuralNet = ON (Level 1). \n", {{"NeuralNet", "1"}}},
        {apply, "-NN==", "NeuralNet = ON (Level 1). \n", {{"NeuralNet", "1"}}},
        {file, "-NN=3\n", "NeuralNet = ON (Level 3). \n", {{"NeuralNet", "3"}}},
        {file, "-NN 3\n", "NeuralNet = ON (Level 1). \nError reading setup file at ('3') (33) at line 1. \n",
         {{"NeuralNet", "1"}}},

        {apply, "-AI", "Keyframe.autoinsert = ON \n", {{"Keyframe.autoinsert", "255"}}},
        {apply, "-AI4", "Keyframe.autoinsert = 4 \n", {{"Keyframe.autoinsert", "4"}}},
        {file, "-AI\n", "Keyframe.autoinsert = -1 \n", {{"Keyframe.autoinsert", "255"}}},
        {apply, "-AS", "AutoSetup = -1 \n", {{"AutoSetup", "255"}}},
        {skip, "-AS", "", {{"AutoSetup", "0"}}},
        {apply, "-AUTORESET0", "AutoReset.armcorrect = 0 \n", {{"AutoReset.armcorrect", "0"}}},
        {file, "-AUTORESET0 -AUTORESET\n", "AutoReset.armcorrect = 0 \nAutoReset.armcorrect = ON \n",
         {{"AutoReset.armcorrect", "255"}}},

        // The fitting level keeps the number's low 8 bits as a signed byte.
        {apply, "-FL-1 -FL300", "Fitting.level = -1 \nFitting.level = 44 \n", {{"Fitting.level", "44"}}},
        {file, "-FL x\n", "Fitting.level = 0 \nError reading setup file at ('x') (78) at line 1. \n",
         {{"Fitting.level", "0"}}},
        {file, "-FL123456\n", "Integer too Large.\n-FL: first parameter (interger) retriving error. \n",
         {{"Fitting.level", "3"}}},
        {file, "-FL 7", "-FL: first parameter (interger) retriving error. \n", {{"Fitting.level", "3"}}},

        {apply, "-RE", "Illegal option -RE\0. \n"s, {}},
        {apply, "-RESX", "Illegal option -RESX. \n\nOption error: <X> 58", {}},
        {skip, "-RESE1 -RET -RETR -RETRY -RETRY3 -RETRY36",
         "Illegal option -RESE1. \n\nOption error: <1> 31Illegal option -RET . \nIllegal option -RETR . \n"
         "Illegal option -RETRY . \nIllegal option -RETRY3 . \nIllegal option -RETRY36\0. \n"s,
         {}},
        {file, "-RETRY36X\n",
         "  Option -RETRY36[X]: could not be recognized. \nError reading setup file at ('X') (58) at line 1. \n", {}},
        {file, "-RE", "  Option -RE[\xFF]: could not be recognized. \n", {}},
    });
}

// Frames are separated by commas, empty entries are skipped, and -RESET appends each frame to both
// lists in order. The command line clamps 99999999999 to 2147483647, while a file reads 4294967295
// into the 32-bit entry as -1. In a file a frame too large ends that list but not the file, so
// -RESETR3 on the next line still applies.
TEST_F(TwistKeywords, ResetFrameLists)
{
    kwtest::checkrows({
        {apply, "-RESETL10,20,,30",
         "PoseEstimationReset(L) = 10 \nPoseEstimationReset(L) = 20 \nPoseEstimationReset(L) = 30 \n",
         {{"PoseEstimationResetL", "[10,20,30]"}, {"PoseEstimationResetR", "[]"}}},
        {skip, "-RESETL10,20,,30", "", {{"PoseEstimationResetL", "[]"}}},
        {apply, "-RESET=5,6-RESETR7",
         "PoseEstimationReset(L/R) = 5 \nPoseEstimationReset(L/R) = 6 \nPoseEstimationReset(R) = 7 \n",
         {{"PoseEstimationResetL", "[5,6]"}, {"PoseEstimationResetR", "[5,6,7]"}}},
        {apply, "-RESETL99999999999", "PoseEstimationReset(L) = 2147483647 \n",
         {{"PoseEstimationResetL", "[2147483647]"}}},
        // A blank ends the list.
        {apply, "-RESETR1, 2", "PoseEstimationReset(R) = 1 \n\nOption error: <2> 32", {{"PoseEstimationResetR", "[1]"}}},
        {file, "-RESETL=4294967295\n", "PoseEstimationReset(L) = -1 \n", {{"PoseEstimationResetL", "[-1]"}}},
        {file, "-RESETR= 1,,2 3\n",
         "PoseEstimationReset(R) = 1 \nPoseEstimationReset(R) = 2 \nError reading setup file at ('3') (33) at line 1. \n",
         {{"PoseEstimationResetR", "[1,2]"}}},
        // A frame that cannot be read ends the list, not the file.
        {file, "-RESETL=12345678901\n-RESETR3\n",
         "Integer(long) too Large.\n-RESETL: frameno (long integer) retriving error. \nPoseEstimationReset(R) = 3 \n",
         {{"PoseEstimationResetL", "[]"}, {"PoseEstimationResetR", "[3]"}}},
        {file, "-RESET=8", "-RESET: frameno (long integer) retriving error. \n", {{"PoseEstimationResetL", "[]"}}},
    });
}

TEST_F(TwistKeywords, ResetListsHoldAtMost63Frames)
{
    // "0,1,...,62," holds exactly 63 frames; the trailing comma adds no entry.
    std::string frames;
    for (int i = 0; i < 63; i++) frames += std::to_string(i) + ",";
    // The apply pass and a setup file are held to the same limit.
    for (kwtest::via source : {apply, file}) {
        // A setup file's last number needs a line end after it.
        auto run = [&](const std::string& text) { return kwtest::run(source, source == file ? text + "\n" : text); };
        // This loop calls run directly rather than through checkrows, so it resets settings itself
        // for each source.
        kwtest::resetsettings();
        run("-RESETL" + frames);
        // Every check below depends on a full list, so the test stops here if the fill fell short.
        ASSERT_EQ(numPoseEstimationResetL, 63);
        // A full list refuses the frame and prints its count against the limit.
        EXPECT_EQ(run("-RESETL99"), "Too many -RESETL frame assignments (63>63). \n");
        // -RESET refuses both values, one message each naming both counts (63,0), and writes
        // neither list, so R stays empty although it has room.
        EXPECT_EQ(run("-RESET5,6"),
                  "Too many -RESET frame assignments (63,0)>63. \nToo many -RESET frame assignments (63,0)>63. \n");
        EXPECT_EQ(numPoseEstimationResetL, 63);
        EXPECT_EQ(numPoseEstimationResetR, 0);
        // The last stored entry is 62, and the slot after it still holds -1.
        EXPECT_EQ(PoseEstimationResetL[62], 62);
        EXPECT_EQ(PoseEstimationResetL[63], -1);
        // The limit is per list: R, still empty, takes a frame.
        EXPECT_EQ(run("-RESETR5"), "PoseEstimationReset(R) = 5 \n");
    }
}
