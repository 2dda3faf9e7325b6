/*
 * Table-driven tests of the run-control keywords, each row run by kwtest::checkrows through the
 * command line's apply or skip pass or as a setup file. They cover the integer options and how
 * out-of-range numbers are stored, the dialogue, yes, check, list and sort switches, and the fixed
 * output name, which only the skip pass stores. The fixture resets all settings before and after
 * each test, and checkrows also resets before every row.
 */
#include <string>

#include <gtest/gtest.h>

#include "kwtest.h"

using kwtest::hex;
using kwtest::row;
using enum kwtest::via;

namespace {

class RunKeywords : public testing::Test {
protected:
    // Resetting on both sides keeps a failed test's writes out of the next one, whatever order the
    // tests run in.
    void SetUp() override { kwtest::resetsettings(); }
    void TearDown() override { kwtest::resetsettings(); }
};

}  // namespace

// Numbers are first held to the 32-bit signed range and then cut to the setting's width:
// 4294967296 becomes 2147483647, whose low byte read as signed is -1, and 300 is 0x12C, whose low
// byte 0x2C is 44. The frame numbers keep the full clamped value, 2147483647 or -2147483648. A
// setup file rejects a sixth digit with Integer too Large and stops, so convToFrame keeps its
// reset value 9999999 and the next line is never applied.
TEST_F(RunKeywords, NumbersAreClampedThenCutToTheirSetting)
{
    // In a file a number needs a line end after it: -F 7 at the end of the text fails and leaves
    // convFromFrame at 0. On the command line the next keyword may follow a number directly, as in
    // -S123-D1.
    kwtest::checkrows({
        {apply, "-D4294967296", "Info.displayLevel = -1. \n", {{"Info.displayLevel", "-1"}}},
        {apply, "-D300", "Info.displayLevel = 44. \n", {{"Info.displayLevel", "44"}}},
        {apply, "-D", "Info.displayLevel = 0. \n", {{"Info.displayLevel", "0"}}},
        {skip, "-D5", "", {{"Info.displayLevel", "0"}}},
        {file, "-D= 5\n", "Info.displayLevel = 5. \n", {{"Info.displayLevel", "5"}}},
        {file, "-D123456\n-T5\n", "Integer too Large.\n-D: first parameter (integer) retriving error. \n",
         {{"Info.displayLevel", "0"}, {"convToFrame", "9999999"}}},
        {apply, "-T99999999999", "  conv to   Frame = 2147483647. \n", {{"convToFrame", "2147483647"}}},
        {apply, "-F-99999999999", "  conv from Frame = -2147483648. \n", {{"convFromFrame", "-2147483648"}}},
        {apply, "-T=123456", "  conv to   Frame = 123456. \n", {{"convToFrame", "123456"}}},
        // A setup file reads at most 5 digits and ends at a failed number.
        {file, "-T=123456\n-F1\n", "Integer too Large.\n-T: first parameter (long integer) retriving error. \n",
         {{"convToFrame", "9999999"}, {"convFromFrame", "0"}}},
        {file, "-T=500 -F -20\n", "  conv to   Frame = 500. \n  conv from Frame = -20. \n",
         {{"convToFrame", "500"}, {"convFromFrame", "-20"}}},
        {file, "-F 7", "-F: first parameter (long integer) retriving error. \n", {{"convFromFrame", "0"}}},
        // -S reads a number and stores nothing.
        {apply, "-S123-D1", "Info.displayLevel = 1. \n", {}},
        {file, "-S5\n", "  Option -S[5]: could not be recognized. \n", {}},
        {file, "-S123456\n-D1\n",
         "  Option -S[1]: could not be recognized. \nInteger too Large.\n-S: first parameter (long integer) retriving error. \n",
         {{"Info.displayLevel", "0"}}},
    });
}

// -ND stores 255 and prints OFF, -ND0 turns it on at level 0 and a higher digit sets a partial
// level; in a file only "=" joins the digit, so in -ND 5 the digit is reported. -Y is read by the
// apply pass only, -CHK takes a digit joined directly or by "=", -LIST and -SORT word their echo
// differently in a file, and -SORT takes a digit only from a file. The unfinished -LIS and -SOR
// print and store nothing.
TEST_F(RunKeywords, DialogsCheckListAndSort)
{
    kwtest::checkrows({
        {apply, "-ND -ND0 -ND5",
         "Displaying.dialogue = OFF. \nDisplaying.dialogue = ON (Level 0). \n"
         "Displaying.dialogue = partially OFF (Level 5). \n",
         {{"Displaying.dialogue", "5"}}},
        {apply, "-ND==", "Displaying.dialogue = OFF. \n", {{"Displaying.dialogue", "255"}}},
        {skip, "-ND", "", {{"Displaying.dialogue", "0"}}},
        {file, "-ND=3\n", "Displaying.dialogue = partially OFF (Level 3). \n", {{"Displaying.dialogue", "3"}}},
        {file, "-ND 5\n", "Displaying.dialogue = OFF. \nError reading setup file at ('5') (35) at line 1. \n",
         {{"Displaying.dialogue", "255"}}},

        {apply, "-Y", "Force selecting YES in a dialogue and continue. \n", {{"ForceSelectingYES", "255"}}},
        {skip, "-Y", "", {{"ForceSelectingYES", "0"}}},
        {file, "-Y\n", "  Option -[Y]: could not be recognized. \n", {{"ForceSelectingYES", "0"}}},

        // -C stores 1 on the command line and 255 in a file.
        {apply, "-C=", "VMDfile.checkmode = ON. \n", {{"Checkmode", "1"}}},
        {file, "-C\n", "VMDfile.checkmode = ON. \n", {{"Checkmode", "255"}}},
        {apply, "-CH", "-CH: syntax error. \n", {{"Checkmode", "0"}}},
        {file, "-CHX\n", "Error reading setup file at ('X') (58) at line 1. \n", {}},
        {apply, "-CHK 5", "Checkmode = 1 \n\nOption error: <5> 35", {{"Checkmode", "1"}}},
        {apply, "-CHK=0", "Checkmode = 0 \n", {{"Checkmode", "0"}}},
        {file, "-CHK 5\n", "Checkmode = 1 \nError reading setup file at ('5') (35) at line 1. \n", {{"Checkmode", "1"}}},

        {apply, "-LIST", "List output mode = 1 \n", {{"ListOutputMode", "1"}}},
        {apply, "-LIST3", "List output mode = 3 \n", {{"ListOutputMode", "3"}}},
        {apply, "-LIST1-LIST0", "List output mode = 1 \nList output mode = 0 \n", {{"ListOutputMode", "0"}}},
        {file, "-LIST\n", "List output mode = ON (1) \n", {{"ListOutputMode", "1"}}},
        {file, "-LIST1 -LIST 0\n", "List output mode = 1 \nList output mode = 0 \n", {{"ListOutputMode", "0"}}},
        {apply, "-LIS", "", {}},

        {apply, "-SORT", "Sort = ON (-1) \n", {{"SortMode", "255"}}},
        {apply, "-SORT0", "Sort = ON (-1) \n\nOption error: <0> 30", {{"SortMode", "255"}}},
        {file, "-SORT\n", "Sort mode = ON (-1) \n", {{"SortMode", "255"}}},
        {file, "-SORT0\n", "Sort mode = 0 \n", {{"SortMode", "0"}}},
        {apply, "-SOR", "", {}},
    });
}

// The apply pass ignores -FNFIX entirely and the skip pass stores it, adding .vmd only in the
// echo. Single or double quotes keep a blank inside the name, an unclosed quote takes the rest of
// the text, and a setup file accepts a blank after the "=".
TEST_F(RunKeywords, FixedOutputNameIsSetInTheSkipPass)
{
    // Forty digits, eight more than the part that is kept.
    const std::string forty = "0123456789012345678901234567890123456789";
    const std::string japanese = kwtest::u8str(u8"左右左右左右左右左右左");  // 33 bytes
    // The eleven three-byte characters make 33 bytes; keeping 32 would split the eleventh, so 30
    // bytes remain.
    kwtest::checkrows({
        {apply, "-FNFIX=out", "", {{"FixedOutputFileName", ""}}},
        {skip, "-FNFIX=out", " FixedOutputFileName = \"out.vmd\" \n", {{"FixedOutputFileName", hex("out")}}},
        // The whole value is consumed; 32 bytes are kept, whole characters only.
        {skip, "-FNFIX=" + forty, " FixedOutputFileName = \"" + forty.substr(0, 32) + ".vmd\" \n",
         {{"FixedOutputFileName", hex(forty.substr(0, 32))}}},
        {skip, "-FNFIX=" + japanese, " FixedOutputFileName = \"" + japanese.substr(0, 30) + ".vmd\" \n",
         {{"FixedOutputFileName", hex(japanese.substr(0, 30))}}},
        {skip, "-FNFIX='a b'-D1", " FixedOutputFileName = \"a b.vmd\" \n", {{"FixedOutputFileName", hex("a b")}}},
        {skip, "-FNFIX=\"x", " FixedOutputFileName = \"x.vmd\" \n", {{"FixedOutputFileName", hex("x")}}},
        {file, "-FNFIX= 'a b'\n", " FixedOutputFileName = \"a b.vmd\" \n", {{"FixedOutputFileName", hex("a b")}}},
        {apply, "-FNF", "-FNF: syntax error. \n", {}},
        {skip, "-FN-FNFI", "-FN: syntax error. \n-FNFI: syntax error. \n", {}},
        {file, "-FNFX\n", "  Option -FNF[X]: could not be recognized. \nError reading setup file at ('X') (58) at line 1. \n",
         {}},
    });
}
