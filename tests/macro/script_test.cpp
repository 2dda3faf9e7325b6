// Whole scripts run on loaded motions: line syntax, conditions, encodings, the
// morph dump and what stays for a later run.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "macrotest.h"
#include "tests/motion/vmdbuilder.h"

namespace {

using macrotest::dance;
using macrotest::fixtures;
using macrotest::MacroTest;

struct linecase {
    std::string line;      // a script line (UTF-8)
    std::string commands;  // what it prints (Shift-JIS names)
};

std::string joined(const std::vector<linecase>& rows)
{
    std::string text;
    for (const linecase& r : rows) text += r.line + "\n";
    return text;
}

std::string outputs(const std::vector<linecase>& rows)
{
    std::string text;
    for (const linecase& r : rows) text += r.commands;
    return text;
}

std::string setto(const std::string& name)
{
    return " setmodelname \"" + name + "\" \n    => model name set to \"" + name + "\" \n";
}

// tests/data/macro/lines.ini, line by line.
const std::vector<linecase> linerows = {
    {"  @@@@ // two pairs", ""},
    {"@@ @@ // not a comment", "40(@) Syntax: @@ // not a comment \n"},
    {"\u3000setmodelname fw", setto("fw")},
    {"SETMODELNAME A%42C", " setmodelname \"ABC\" (A%42C)\n    => model name set to \"ABC\" \n"},
    {"setmodelname A%0AB", " -- illegal string code 0A. \n setmodelname \"AB\" (A%0AB)\n    => model name set to \"AB\" \n"},
    {"setmodelname 1234567890123456789あ",
     std::string(" setmodelname \"1234567890123456789あ\" \n"_sj) +
         "    => model name truncated to \"1234567890123456789\" \n" + "    => model name set to \"1234567890123456789\" \n"},
    {"setmodelname \"\"", "Syntax: setmodelname  \n"},
    {"option \"-ND -D1;x\"",
     "Displaying.dialogue = OFF. \nInfo.displayLevel = 1. \n    => option \"-ND -D1\" set. (stat=0) \n"},
    {"option /ND", "Err: string end not detected: /ND \n"},
    {"option \"-FNFIX=out\"", "    => option \"-FNFIX=out\" set. (stat=0) \n"},
    {"//" + std::string(298, 'x'), "78(x) Syntax: " + std::string(47, 'x') + " \n"},
};

// tests/data/macro/conditions.ini, line by line, on the dance.
const std::vector<linecase> conditionrows = {
    {"if exist b\"左目\" setmodelname eyes",
     std::string("  IF EXIST b\"左目\"     => 2 bone keys found. (=> 14160) \n"_sj) + setto("eyes")},
    {"ifnot used b\"左目\" setmodelname calm",
     std::string("  IFNOT USED b\"左目\"     => No non-zero bone key found. \n"_sj) + setto("calm")},
    {"if used m\"まばたき\" setmodelname blink",
     std::string("  IF USED m\"まばたき\"     => 69 non-zero morph keys found. (=> 1279) \n"_sj) + setto("blink")},
    {"if ifnot exist m\"*\" setmodelname never", "  IF   IFNOT EXIST m\"*\"     => 1279 morph keys found. (=> 1279) \n"},
    {"if vmdmodelname ？？？？ setmodelname fw4",
     std::string("  IF VMDMODELNAME \"？？？？\"  => agreed. \n"_sj) + setto("fw4")},
    {"if vmdmodelname ????????? setmodelname nine", "  IF VMDMODELNAME \"?????????\"  => disagreed. Ignored. \n"},
    {"if vmdfilename wavefile* setmodelname wave", "  IF VMDFILENAME \"wavefile*\"  => agreed. \n" + setto("wave")},
    {"if trgmodeltype VRM setmodelname vrm", "  IF TRGMODELTYPE \"VRM\"  => disagreed. Ignored. \n"},
    {"if srcmodelname * setmodelname src", "  IF SRCMODELNAME \"*\"  => agreed. \n" + setto("src")},
    {"if exist b \"左目\" setmodelname x",
     "  IF EXIST bErr: string end not detected:  \"左目\" setmodelname x \n"_sj},
    {"if nothing setmodelname x", "  IF  *** IF condition Syntax Error; nothing setmodelname x \n"},
};

// Runs the lines.ini fixture on the dance and compares the full console output, header lines
// included, against the rows in linerows, then checks which settings the run left in the globals.
TEST_F(MacroTest, LineSyntaxFixturePrintsItsGoldenOutput)
{
    const std::string path = fixtures + "/lines.ini";
    // This aborts the test when the fixture on disk no longer matches the table, so a stale file
    // is not reported as a parser fault.
    ASSERT_EQ(readfile(path), joined(linerows));
    load(dance, "wavefile_v2");
    // rc starts at 1, so the check below only passes if run actually stores 0.
    int rc = 1;
    const std::string out = run(path, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out, "Checking : " + path + " \nReading (UTF-8): " + path + " \nCommands: \n" + outputs(linerows));
    // The truncated 19-byte name is the last one set: the later setmodelname with an empty quoted
    // name is a syntax error and changes nothing.
    EXPECT_STREQ(outputmodelname, "1234567890123456789");
    EXPECT_EQ(Displaying.dialogue, 255);
    // The -D1 from the quoted option line stays in Info.displayLevel after the script ends.
    EXPECT_EQ(Info.displayLevel, 1);
    EXPECT_STREQ(FixedOutputFileName, "");  // the apply pass does not store -FNFIX
}

// Runs conditions.ini on the dance, checks that only the commands whose condition held printed a
// name, and then checks that the writer puts the last name into the motion file.
TEST_F(MacroTest, ConditionsFixturePrintsItsGoldenOutputAndSetsTheLastName)
{
    const std::string path = fixtures + "/conditions.ini";
    ASSERT_EQ(readfile(path), joined(conditionrows));
    load(dance, "wavefile_v2");
    EXPECT_EQ(commands(run(path)), outputs(conditionrows));
    // The whole 22-byte buffer is compared, NULs included, so the longer names set earlier (such
    // as "blink") must leave no bytes behind after "src".
    EXPECT_EQ(std::string(outputmodelname, sizeof outputmodelname), "src" + std::string(19, '\0'));

    // The writer puts the name into the header: bytes 30-49.
    const std::string out = dir + "/out.vmd";
    // The writer's own console output is swallowed; only its return of 0 is checked.
    macrotest::printed([&] { EXPECT_EQ(vmdwritepath(out.c_str(), dance.c_str()), 0); });
    // The header field holds 20 bytes, fewer than the buffer, so the expected value is "src"
    // followed by 17 NULs.
    EXPECT_EQ(readfile(out).substr(30, 20), "src" + std::string(17, '\0'));
}

// Each row runs as its own one-line script on the dance. ifnot inverts the verdict, so "disagreed"
// runs the command and "agreed. Ignored." skips it. The rows also show that "==", ":", "=" and a
// quoted value directly followed by the command are all accepted, and that the file-name compare
// is case sensitive.
TEST_F(MacroTest, ConditionFormsDecideWhetherTheCommandRuns)
{
    const std::vector<linecase> rows = {
        {"ifnot vmdmodelname x setmodelname a", "  IFNOT VMDMODELNAME \"x\"  => disagreed. \n" + setto("a")},
        {"ifnot vmdfilename * setmodelname b", "  IFNOT VMDFILENAME \"*\"  => agreed. Ignored. \n"},
        {"if vmdfilename == wavefile_v2 : setmodelname c", "  IF VMDFILENAME \"wavefile_v2\"  => agreed. \n" + setto("c")},
        {"IF  VmdFileName=\"wave%66ile_v2\"setmodelname d",
         "  IF VMDFILENAME \"wavefile_v2\" (\"wave%66ile_v2\") => agreed. \n" + setto("d")},
        {"if vmdfilename WAVEFILE_V2 setmodelname e", "  IF VMDFILENAME \"WAVEFILE_V2\"  => disagreed. Ignored. \n"},
        {"if exist b\"nobone\" setmodelname f", "  IF EXIST b\"nobone\"     => No bone key found. \n"},
        {"ifnot exist b\"nobone\" setmodelname g", "  IFNOT EXIST b\"nobone\"     => No bone key found. \n" + setto("g")},
        {"if exist m\"\" setmodelname h", "  IF EXIST m *** condition argument not found; setmodelname h \n"},
        {"if exist x\"a\" setmodelname i", "  IF  *** IF condition Syntax Error; x\"a\" setmodelname i \n"},
        {"if srcmodeltype PMX setmodelname j", "  IF SRCMODELTYPE \"PMX\"  => disagreed. Ignored. \n"},
        {"if srcmodelname a* setmodelname k", "  IF SRCMODELNAME \"a*\"  => disagreed. Ignored. \n"},
        {"if trgmodelname * setmodelname l", "  IF TRGMODELNAME \"*\"  => agreed. \n" + setto("l")},
        {"ifexist b\"x\"", "69(i) Syntax: ifexist b\"x\" \n"},  // "if " needs its blank
    };
    load(dance, "wavefile_v2");
    // The script line is streamed into the failure message so a broken row can be found.
    for (const linecase& r : rows) EXPECT_EQ(commands(run(script(r.line + "\n"))), r.commands) << r.line;
}

// Loads the dance with an empty motion name and reads a target pose file, so the trgmodel
// conditions see its name and type. The vmdfilename conditions then read the UTF-16 file name
// filled in by hand.
TEST_F(MacroTest, TargetAndFileNameConditionsReadThePoseAndTheUtf16Name)
{
    load(dance, "");
    const std::string wide = "wavefile_v2";
    // Each ASCII byte is widened to one char16_t; this is only valid for the plain ASCII name used
    // here.
    for (std::size_t i = 0; i < wide.size(); i++) curvmdfilenameW[i] = static_cast<char16_t>(wide[i]);
    // The pose file supplies the target model name "Target" and the type VRM. trgposeinforeadpath
    // must return 0 before the rows below are run.
    const std::string pose = script("Model=\"Target\"\nType=VRM\n", "trgpose.ini");
    macrotest::printed([&] { EXPECT_EQ(trgposeinforeadpath(pose.c_str(), 0xFF), 0); });
    const std::vector<linecase> rows = {
        {"if trgmodeltype VRM setmodelname vrm", "  IF TRGMODELTYPE \"VRM\"  => agreed. \n" + setto("vrm")},
        {"if trgmodeltype pmx setmodelname pmx", "  IF TRGMODELTYPE \"pmx\"  => disagreed. Ignored. \n"},
        {"if trgmodelname T?rget setmodelname t", "  IF TRGMODELNAME \"T?rget\"  => agreed. \n" + setto("t")},
        {"if vmdfilename wavefile_v2 setmodelname w", "  IF VMDFILENAME \"wavefile_v2\"  => agreed. \n" + setto("w")},
        {"if vmdfilename wavefile_v? setmodelname v", "  IF VMDFILENAME \"wavefile_v?\"  => agreed. \n" + setto("v")},
    };
    for (const linecase& r : rows) EXPECT_EQ(commands(run(script(r.line + "\n"))), r.commands) << r.line;
}

// Raw file bytes, including CR, CRLF, the 0x1A byte and byte-order marks, show how each line is
// cleaned before it is parsed. The number in front of "Syntax:" is the hex code of the line's
// first byte, with that byte shown in parentheses: '@' is 40 and 'x' is 78.
TEST_F(MacroTest, LinesAreCleanedAndCutBeforeTheCommandRuns)
{
    const struct {
        std::string bytes;
        std::string commands;
    } cases[] = {
        {"x   \n", "78(x) Syntax: x \n"},                   // trailing spaces cut
        {"x\t\n", "78(x) Syntax: x\t \n"},                  // a trailing tab stays
        {"@@\n@@@@\n", ""},                                 // pairs only
        {"@setmodelname a\n", "40(@) Syntax: @setmodelname a \n"},
        {"@@setmodelname a\n", setto("a")},
        {" \t\u3000\u3000@@ setmodelname b\r\n\r\n\x1A\n", setto("b")},
        {"setmodelname c\rsetmodelname d", setto("c") + setto("d")},  // CR ends a line; no final line end
        {"\x1E\n", ""},
        {"setmodelnamee\n", setto("e")},                    // a keyword is a prefix
        {"Option\n", "Err: string end not detected:  \n"},  // no token at the line's end
        {"option \"\" rest\n", "Syntax: option  rest \n"},
        {"option \"/ND\"\n", ""},                          // cut to nothing: silent
        {"if ifnot vmdfilename x setmodelname f\n", "  IF   IFNOT VMDFILENAME \"x\"  => disagreed. \n"},
        {"\xEF\xBB\xBFsetmodelname g\n", setto("g")},       // the byte-order mark goes
        {"setmodelname \xEF\xBB\xBFh\n", " setmodelname \"?h\" \n    => model name set to \"?h\" \n"},
    };
    load(dance, "wavefile_v2");
    for (const auto& c : cases) EXPECT_EQ(commands(run(script(c.bytes))), c.commands) << c.bytes;
}

// The same command saved as Shift-JIS, as UTF-8 and as UTF-8 with a byte-order mark must print the
// same Shift-JIS echo and store the same bytes. Only the "Reading" header names the encoding that
// was detected.
TEST_F(MacroTest, ShiftJisUtf8AndByteOrderMarkScriptsSetTheSameName)
{
    load(dance, "wavefile_v2");
    const std::string expected = " setmodelname \"ダンス\" \n    => model name set to \"ダンス\" \n"_sj;
    const struct {
        std::string bytes;
        const char* reading;
    } cases[] = {
        {"setmodelname ダンス\r\n"_sj, "Reading (SJIS) : "},
        {"setmodelname ダンス\r\n", "Reading (UTF-8): "},
        {"\xEF\xBB\xBFsetmodelname ダンス\r\n", "Reading (UTF-8): "},
    };
    for (const auto& c : cases) {
        const std::string path = script(c.bytes);
        // The name is cleared before each case, so a name left over from the previous case cannot
        // satisfy the check below.
        std::memset(outputmodelname, 0, sizeof outputmodelname);
        EXPECT_EQ(run(path), "Checking : " + path + " \n" + c.reading + path + " \nCommands: \n" + expected);
        EXPECT_EQ(std::string(outputmodelname), "\x83\x5F\x83\x93\x83\x58");
    }
}

// A missing file prints "Cannot open" between the two header lines, prints no "Commands:" line and
// returns -1. An empty file prints the headers and returns 0.
TEST_F(MacroTest, MissingScriptGivesMinusOneAfterTheHeaderLines)
{
    load(dance, "wavefile_v2");
    const std::string path = dir + "/none.ini";
    // rc starts at 0 here, so the -1 check proves that run wrote it.
    int rc = 0;
    EXPECT_EQ(run(path, &rc), "Checking : " + path + " \nCannot open " + path + " .\nReading (UTF-8): " + path + " \n");
    EXPECT_EQ(rc, -1);
    const std::string empty = script("");
    EXPECT_EQ(run(empty, &rc), "Checking : " + empty + " \nReading (UTF-8): " + empty + " \nCommands: \n");
    EXPECT_EQ(rc, 0);
}

// Runs lines.ini through the UTF-16 entry point. The command output matches the UTF-8 path run,
// but both header lines print an empty path in this form.
TEST_F(MacroTest, Utf16PathRunsTheSameScript)
{
    load(dance, "wavefile_v2");
    const std::string path = fixtures + "/lines.ini";
    std::u16string pathW;
    // Widening byte by byte only works because the fixture path is ASCII.
    for (char c : path) pathW += static_cast<char16_t>(static_cast<unsigned char>(c));
    int rc = 1;
    const std::string out = macrotest::printed([&] { rc = execmacropathW(pathW.c_str()); });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out, "Checking :  \nReading (UTF-8):  \nCommands: \n" + outputs(linerows));
}

TEST_F(MacroTest, Utf8ConsoleGetsEveryScriptLineInUtf8)
{
    load(dance, "wavefile_v2");
    // With code page 65001 the syntax and error messages are converted from Shift-JIS to UTF-8
    // before printing.
    consoleoutcp = 65001;
    const std::string out = commands(run(script("setmodelname \"\" 左目\nif exist b \"左目\"\n左\n")));
    // The lone lead byte that the final check shows by itself has no character.
    EXPECT_EQ(out, std::string("Syntax: setmodelname  左目 \n") + "  IF EXIST bErr: string end not detected:  \"左目\" \n" +
                       "8D(?) Syntax: 左 \n");
}

// Builds a small motion with one bone and two morph keys. The first run, at the default display
// level, prints no morph dump. After the level is set to 1, the dump lists the keys in file order,
// with the count at the start and end, before the "Commands:" line.
TEST_F(MacroTest, MorphDumpAtDisplayLevelOne)
{
    vmdbuild::file f;
    f.bones = {vmdbuild::bone{"center", 0}};
    f.morphs = {vmdbuild::morph{"blink", 10, 0.5f}, vmdbuild::morph{"\x82\xA0", 0, 1.0f}};
    const std::string motion = script(vmdbuild::bytes(f), "morphs.vmd");
    load(motion, "morphs");
    const std::string path = script("");
    const std::string head = "Checking : " + path + " \nReading (UTF-8): " + path + " \n";
    EXPECT_EQ(run(path), head + "Commands: \n");
    // The level is set directly here rather than through an option line, so the dump does not
    // depend on option parsing.
    Info.displayLevel = 1;
    EXPECT_EQ(run(path), head +
                             "=== Original morph data: (2) === \n"
                             "   frame time = 10   morph name = blink      value = 0.5 \n"
                             "   frame time = 0   morph name = \x82\xA0         value = 1 \n"
                             "=== Original morph data (end) (total 2) === \n"
                             "Commands: \n");
}

// The option set by one script persists in the global Info.displayLevel. The next script, even an
// empty one, therefore prints the dance's morph dump, which covers the same 1279 keys counted in
// the conditions fixture.
TEST_F(MacroTest, OptionSetByOneRunStaysForTheNext)
{
    load(dance, "wavefile_v2");
    EXPECT_EQ(commands(run(script("option -D1\n"))), "Info.displayLevel = 1. \n    => option \"-D1\" set. (stat=0) \n");
    const std::string out = run(script(""));
    EXPECT_NE(out.find("=== Original morph data: (1279) === \n"), std::string::npos);
    EXPECT_EQ(Info.displayLevel, 1);
}

}  // namespace
