/*
 * Checks how the arm, hand, wrist, sleeve, autocorrect, conversion-mode, unlimit and remix options
 * are parsed from the command line (apply) and from setup-file text (file). The checks go through
 * rows of kwtest::checkrows, each giving an input, the exact text printed and the setting values
 * expected afterwards. The rows show where the two sources differ: the separators and blanks each
 * allows, how run-together letters are split into options, and the letter case of some messages.
 */
#include <string>

#include <gtest/gtest.h>

#include "kwtest.h"

using kwtest::row;
using enum kwtest::via;

namespace {

// Settings are reset before and after each test, so each test starts and ends with the defaults.
class ArmKeywords : public testing::Test {
protected:
    void SetUp() override { kwtest::resetsettings(); }
    void TearDown() override { kwtest::resetsettings(); }
};

}  // namespace

// Worked example for -M200: 200 as a signed byte is 200 - 256 = -56. Autocorrect switches store
// 255 for ON, and "-AT-WT", with no letter after either option, prints nothing.
TEST_F(ArmKeywords, ModesAndConversionWord)
{
    // Options may run together in one command-line argument, with or without '=', and in lower
    // case; a mode option with no digit sets 3.
    kwtest::checkrows({
        {apply, "-LA", "LeftArm mode = 3 \n", {{"LeftArmMode", "3"}}},
        {apply, "-LA7", "LeftArm mode = 7 \n", {{"LeftArmMode", "7"}}},
        {apply, "-lh1-LW=4-RA-RH5-RW",
         "LeftHand mode = 1 \nLeftWrist mode = 4 \nRightArm mode = 3 \nRightHand mode = 5 \nRightWrist mode = 3 \n",
         {{"LeftHandMode", "1"}, {"LeftWristMode", "4"}, {"RightArmMode", "3"}, {"RightHandMode", "5"},
          {"RightWristMode", "3"}}},
        {skip, "-LA0", "", {{"LeftArmMode", "2"}}},
        {apply, "-SLV", "Sleeve mode = 2 \n", {{"SleeveMode", "2"}}},
        // A setup file allows "=" and blanks before the digit; the command line does not.
        {file, "-LA 5\n", "LeftArm mode = 5 \n", {{"LeftArmMode", "5"}}},
        {file, "-SLV= 1\n", "Sleeve mode = 1 \n", {{"SleeveMode", "1"}}},
        {apply, "-LA 5", "LeftArm mode = 3 \n\nOption error: <5> 35", {{"LeftArmMode", "3"}}},

        {apply, "-ATE", "ArmToElbow.autocorrect = ON \n", {{"ArmToElbow.autocorrect", "255"}}},
        {apply, "-ATE0", "ArmToElbow.autocorrect = 0 \n", {{"ArmToElbow.autocorrect", "0"}}},
        {file, "-WTE\n-WTE= 3\n", "WristToElbow.autocorrect = ON \nWristToElbow.autocorrect = 3 \n",
         {{"WristToElbow.autocorrect", "3"}}},
        {apply, "-AT-WT", "", {}},
        {file, "-ATX\n", "Error reading setup file at ('X') (58) at line 1. \n", {}},

        // -M keeps the low 8 bits as a signed byte; nothing else reads it.
        {apply, "-M3", "Conv.mode = 3. \n", {{"Conv.mode", "3"}}},
        {apply, "-M4294967298", "Conv.mode = -1. \n", {{"Conv.mode", "-1"}}},
        {apply, "-M200", "Conv.mode = -56. \n", {{"Conv.mode", "-56"}}},
        {file, "-M x\n", "Conv.mode = 0. \nError reading setup file at ('x') (78) at line 1. \n", {{"Conv.mode", "0"}}},
        {file, "-M 7", "-M: first parameter (integer) retriving error. \n", {{"Conv.mode", "15"}}},

        {apply, "-L5", "-L: syntax error. \n\nOption error: <5> 35", {}},
        {skip, "-L", "-L: syntax error. \n", {}},
        {file, "-L5\n", "  Option -L[5]: could not be recognized. \nError reading setup file at ('5') (35) at line 1. \n", {}},
        {apply, "-SL", "", {}},
        {file, "-SLX\n", "  Option -SL[X]: could not be recognized. \nError reading setup file at ('X') (58) at line 1. \n",
         {}},
    });
}

// Each switch stores 255 for ON, and the all, arm, hand, left and right forms set their own
// subsets, e.g. -ULA sets both arms and leaves both hands at 0.
TEST_F(ArmKeywords, UnlimitSwitches)
{
    // The command line prints "UnLimit" where the setup file prints "Unlimit"; on the command line
    // -ULX sets all four switches before failing at X.
    kwtest::checkrows({
        {apply, "-UL", "UnLimit (All) = ON \n",
         {{"UnlimitLeftArm", "255"}, {"UnlimitRightArm", "255"}, {"UnlimitLeftHand", "255"}, {"UnlimitRightHand", "255"}}},
        {file, "-UL\n", "Unlimit (all) = ON \n", {{"UnlimitLeftArm", "255"}, {"UnlimitRightHand", "255"}}},
        {apply, "-ULLA -ULRA", "UnLimitLeftArm = ON \nUnLimitRightArm = ON \n",
         {{"UnlimitLeftArm", "255"}, {"UnlimitRightArm", "255"}, {"UnlimitLeftHand", "0"}, {"UnlimitRightHand", "0"}}},
        {file, "-ULLA -ULRA\n", "UnlimitLeftArm = ON \nUnlimitRightArm = ON \n",
         {{"UnlimitLeftArm", "255"}, {"UnlimitRightArm", "255"}, {"UnlimitLeftHand", "0"}, {"UnlimitRightHand", "0"}}},
        {apply, "-ULA", "UnLimitArm (Left and Right) = ON \n",
         {{"UnlimitLeftArm", "255"}, {"UnlimitRightArm", "255"}, {"UnlimitLeftHand", "0"}, {"UnlimitRightHand", "0"}}},
        {file, "-ULA\n", "UnlimitArm (Left and Right) = ON \n",
         {{"UnlimitLeftArm", "255"}, {"UnlimitRightArm", "255"}, {"UnlimitLeftHand", "0"}, {"UnlimitRightHand", "0"}}},
        {apply, "-ULH=-ULLH", "UnLimitHand (Left and Right) = ON \nUnLimitLeftHand = ON \n",
         {{"UnlimitLeftHand", "255"}, {"UnlimitRightHand", "255"}, {"UnlimitLeftArm", "0"}}},
        {apply, "-ULL", "UnLimitLeft (Arm and Hand) = ON \n",
         {{"UnlimitLeftArm", "255"}, {"UnlimitLeftHand", "255"}, {"UnlimitRightArm", "0"}}},
        {apply, "-ULR-ULRH", "UnLimitRight (Arm and Hand) = ON \nUnLimitRightHand = ON \n",
         {{"UnlimitRightArm", "255"}, {"UnlimitRightHand", "255"}, {"UnlimitLeftArm", "0"}}},
        {file, "-ULL= \n-ULR -ULLH -ULRH\n",
         "UnlimitLeft (Arm and Hand) = ON \nUnlimitRight (Arm and Hand) = ON \nUnlimitLeftHand = ON \n"
         "UnlimitRightHand = ON \n",
         {{"UnlimitLeftArm", "255"}, {"UnlimitRightHand", "255"}}},
        {skip, "-UL", "", {{"UnlimitLeftArm", "0"}}},
        {apply, "-ULX", "UnLimit (All) = ON \n\nOption error: <X> 58", {{"UnlimitLeftArm", "255"}}},
    });
}

// Remix values print as signed numbers, so the 255 stored by a bare switch shows as -1.
TEST_F(ArmKeywords, RemixSwitches)
{
    // Expected text for a bare -RMX, which turns on all four.
    const std::string allon = "RemixLeftArm = -1 \nRemixLeftHand = -1 \nRemixRightArm = -1 \nRemixRightHand = -1 \n";
    // In a setup file -RMXA is a single option for both arms: it leaves the hands at 0 and
    // ErrorAdmittance at 1.5. -RMXH sets both hands, and a later option overrides an earlier one,
    // as -RMXRA4 does after -RMXR=3.
    kwtest::checkrows({
        {apply, "-RMX", allon,
         {{"RemixLeftArm", "255"}, {"RemixLeftHand", "255"}, {"RemixRightArm", "255"}, {"RemixRightHand", "255"}}},
        {apply, "-RMXL1", "RemixLeftArm = 1 \nRemixLeftHand = 1 \n",
         {{"RemixLeftArm", "1"}, {"RemixLeftHand", "1"}, {"RemixRightArm", "0"}}},
        // The command line has no -RMXA: it is -RMX and then -A.
        {apply, "-RMXA", allon + "Accuracy = 0 \n", {{"RemixLeftHand", "255"}, {"ErrorAdmittance", "0"}}},
        {apply, "-RMXA5", allon + "Accuracy = 5 \n", {{"ErrorAdmittance", "5"}}},
        {file, "-RMXA\n", "RemixLeftArm = -1 \nRemixRightArm = -1 \n",
         {{"RemixLeftArm", "255"}, {"RemixLeftHand", "0"}, {"RemixRightArm", "255"}, {"RemixRightHand", "0"},
          {"ErrorAdmittance", "1.5"}}},
        {file, "-RMXH= 2\n", "RemixLeftHand = 2 \nRemixRightHand = 2 \n",
         {{"RemixLeftArm", "0"}, {"RemixLeftHand", "2"}, {"RemixRightHand", "2"}}},
        {apply, "-RMXR=3-RMXLA-RMXLH0-RMXRA4-RMXRH5",
         "RemixRightArm = 3 \nRemixRightHand = 3 \nRemixLeftArm = -1 \nRemixLeftHand = 0 \nRemixRightArm = 4 \n"
         "RemixRightHand = 5 \n",
         {{"RemixLeftArm", "255"}, {"RemixLeftHand", "0"}, {"RemixRightArm", "4"}, {"RemixRightHand", "5"}}},
        {skip, "-RMX", "", {{"RemixLeftArm", "0"}}},
        {apply, "-RM", "Illegal option -RM. \n", {}},
        {file, "-RMY\n", "Illegal option -RM. \nError reading setup file at ('Y') (59) at line 1. \n", {}},
    });
}
