// Every byte the five programs write to the console is in the console's codeset:
// UTF-8 under C, C.UTF-8 and ja_JP.UTF-8, Shift-JIS under ja_JP.SJIS, also where a
// line carries a name read from a motion, a model or a script. The locale variables
// decide the codeset; no installed locale is needed.
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/support.h"
#include "tests/learnpose/pmxbuilder.h"
#include "tests/motion/vmdbuilder.h"
#include "tests/separator/codesets.h"
#include "tests/separator/progrun.h"

namespace {

const std::string dance = std::string(TESTDATA) + "/wavefile/wavefile_v2.vmd";
const std::string toggle = std::string(TESTDATA) + "/babylon-mmd-tests/physics_toggle_test_yyb10th.vmd";
const std::string conditions = std::string(TESTDATA) + "/macro/conditions.ini";
const std::string cameraref = std::string(TESTDATA) + "/wavefile/wavefile_camera.vmd";

const char* const locales[] = {"C", "C.UTF-8", "ja_JP.UTF-8", "ja_JP.SJIS"};

// A motion with Japanese names everywhere: arm and twist keys that the mixer and the
// separator take, a morph, and a show/IK key whose IK names translate only in part.
// With cut, one more bone whose name ends in a lone lead byte, as a name cut to its
// 15 bytes inside a character does.
std::string namedmotion(bool cut = false)
{
    vmdbuild::file f;
    f.model = "初音ミク"_sj;
    const std::array<float, 4> turned{0.0f, 0.0f, 0.34202f, 0.939693f};
    f.bones = {vmdbuild::bone{"左腕"_sj, 0}, vmdbuild::bone{"左腕"_sj, 10, {}, turned},
               vmdbuild::bone{"左腕捩"_sj, 0}, vmdbuild::bone{"左腕捩"_sj, 10, {}, turned},
               vmdbuild::bone{"右ひじ"_sj, 0}, vmdbuild::bone{"右ひじ"_sj, 10, {}, turned},
               vmdbuild::bone{"センター"_sj, 5, {0.5f, 0.0f, 0.0f}}};
    if (cut) f.bones.push_back(vmdbuild::bone{std::string("髪飾り"_sj) + "\x8D", 0});
    f.morphs = {vmdbuild::morph{"まばたき"_sj, 0, 1.0f}};
    f.showiks = {vmdbuild::showik{0, 1, {{"左足ＩＫ"_sj, 1}, {"前クローク2_1xcIK"_sj, 1}}}};
    return vmdbuild::bytes(f);
}

// A model whose name and twist bones are Japanese, the English name field too.
std::string namedmodel()
{
    pmxbuild::file f = pmxbuild::twistmodel();
    f.japanese = "テストモデル";
    f.english = "テストモデル";
    return pmxbuild::bytes(f);
}

struct consolerun {
    const char* program;
    std::vector<std::string> args;
    bool macro = false;  // conditions.ini as macro.ini beside the program
};

// A scratch folder with the inputs the runs name.
progrun runin(const consolerun& c, const std::string& locale)
{
    progscratch s(c.program);
    s.copyin(dance, "in/dance.vmd");
    s.copyin(toggle, "in/toggle.vmd");
    s.write("in/named.vmd", namedmotion());
    s.write("m/model.pmx", namedmodel());
    if (c.macro) s.copyin(conditions, "macro.ini");
    progopts opts;
    opts.locale = locale;
    return s.run(c.args, opts);
}

// The first line of text that is not valid in the codeset, with its number; "" when all are.
std::string firstbadline(const std::string& text, bool sjis)
{
    std::size_t start = 0;
    for (int n = 1; start <= text.size(); n++) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (!(sjis ? codesets::validcp932(line) : codesets::validutf8(line))) return std::to_string(n) + ": " + line;
        start = end + 1;
    }
    return "";
}

TEST(ConsoleCodeset, EveryLineOfEveryProgramIsInTheConsoleCodeset)
{
    const consolerun runs[] = {
        {"tarnwick", {"-D1", "-AI", "in/dance.vmd", "in/named.vmd"}},
        {"tarnwick", {"-D2", "-PC", "in/named.vmd"}},
        {"tarnwick", {"-D3", "-ND", "in/dance.vmd"}},
        {"tarnwick", {"-D4", "-AI", "-ND", "in/named.vmd"}},
        {"tarnwick", {"-D5", "-ND", "in/named.vmd"}},
        {"tarnwick", {"-LIST", "-D1", "in/dance.vmd", "in/named.vmd"}},
        {"tarnwick", {"-IKFZL", "-D2", "in/named.vmd", "in/toggle.vmd"}},
        {"tarnwick", {"-D1", "-ND", "in/dance.vmd"}, true},
        {"brellow", {"-D3", "in/named.vmd"}},
        {"quistel", {"-D1", "in/dance.vmd", "in/named.vmd"}},
        {"dravensil", {"-D3", "in/dance.vmd", "in/named.vmd", "in/toggle.vmd"}},
        {"mornaveth", {"-D", "m/model.pmx"}},
    };
    for (const consolerun& c : runs) {
        for (const char* locale : locales) {
            std::string what = std::string(c.program);
            for (const std::string& a : c.args) what += " " + a;
            SCOPED_TRACE(what + (c.macro ? " (macro.ini)" : "") + " under " + locale);
            const progrun r = runin(c, locale);
            EXPECT_GE(r.status, 0);
            EXPECT_FALSE(r.out.empty());
            const bool sjis = std::string(locale) == "ja_JP.SJIS";
            EXPECT_EQ(firstbadline(r.out, sjis), "") << "standard output";
            EXPECT_EQ(firstbadline(r.err, sjis), "") << "standard error";
        }
    }
}

// The lines that carried Shift-JIS onto a UTF-8 console read as Japanese there and
// stay Shift-JIS on a Shift-JIS console; the final box names its files.
TEST(ConsoleCodeset, NamesReadAsJapaneseAndBoxesNameTheirFiles)
{
    const struct {
        consolerun run;
        std::vector<std::string> out;  // in UTF-8; under ja_JP.SJIS expected in Shift-JIS
        std::vector<std::string> err;  // under the UTF-8 locales
    } rows[] = {
        {{"tarnwick", {"-D1", "-AI", "in/dance.vmd"}},
         {"  左腕　 追加 ", "  右ひじ 追加 ", "model name = 初音ミク \n"},
         {"Converting dance.vmd \n", "\ndance-cnv.vmd  was output. \n"}},
        {{"tarnwick", {"-D3", "-ND", "in/dance.vmd"}}, {"  bone name = センター \n", "  bone name = 左腕捩 \n"}, {}},
        {{"tarnwick", {"-IKFZL", "-D2", "-ND", "in/named.vmd"}}, {"クローク2_1xcIK = 1 \n"}, {}},
        {{"tarnwick", {"-D1", "-ND", "in/named.vmd"}, true}, {"m\"まばたき\""}, {}},
        {{"quistel", {"-ND", "in/dance.vmd"}}, {"Recorded 左腕捩 bone data not appropreate for learning. \n"}, {}},
        {{"brellow", {"-D1", "in/named.vmd"}}, {}, {"\nnamed-mix.vmd  was output. \n"}},
        {{"mornaveth", {"-D", "m/model.pmx"}}, {"Model: テストモデル \n"}, {" Model: \n   model.pmx \n"}},
    };
    for (const auto& row : rows) {
        for (const char* locale : locales) {
            std::string what = std::string(row.run.program);
            for (const std::string& a : row.run.args) what += " " + a;
            SCOPED_TRACE(what + " under " + locale);
            const progrun r = runin(row.run, locale);
            const bool sjis = std::string(locale) == "ja_JP.SJIS";
            for (const std::string& text : row.out) {
                std::string want = text;
                if (sjis) {
                    std::vector<char> bytes(2 * text.size() + 1);
                    utf82sjis(bytes.data(), text.c_str());
                    want = bytes.data();
                }
                EXPECT_NE(r.out.find(want), std::string::npos) << text << "\n" << r.out.substr(0, 4000);
            }
            if (sjis) continue;  // the boxes are Japanese there
            for (const std::string& text : row.err) EXPECT_NE(r.err.find(text), std::string::npos) << text << "\n" << r.err;
        }
    }
}

// Text of the setup files in the console's codeset: echoed names and lines, and the
// single bytes of the error lines. A Shift-JIS file (angsetup.ini, trgpose.ini,
// vmdsetup.ini) and a UTF-8 one whose name is cut inside a character (modsetup.ini);
// the lines that show them read as Japanese on a UTF-8 console, and a Shift-JIS
// console gets the files' bytes as they are.
TEST(ConsoleCodeset, SetupFileTextReachesTheConsoleInItsCodeset)
{
    progscratch s("tarnwick");
    s.copyin(toggle, "in/toggle.vmd");
    const std::string a = "\x82\xa0", i = "\x82\xa2", te = "\x83\x65", su = "\x83\x58", to = "\x83\x67";  // あ い テ ス ト
    s.write("angsetup.ini", "-" + a + "\n-nameLAKE=\"" + a + "\"\n-nameLA=\"" + i + "\"\n-FNFIX=x" + a + "\n-LB" + a + "\n");
    s.write("modsetup.ini", "-nameRAKE=\"あいうえおか\"\n");
    s.write("trgpose.ini", "Model=\"" + te + su + to + "\"\nType=\"" + te + "\"\nxx" + a + "\nLAT= 1 0 " + a + "\n");
    s.write("vmdsetup.ini", "Model=\"" + te + "\"\n" + a + "\n");
    const struct {
        const char* locale;
        std::vector<std::string> lines;  // each found whole
    } rows[] = {
        {"C.UTF-8",
         {"  Option -[?]: could not be recognized. ", "Error reading setup file at ('?') (A0) at line 1. ",
          "nameLAKE=\"あ\" ", "obsolete oprion: nameLA=\"い\" ignored. ", " FixedOutputFileName = \"xあ.vmd\" ",
          "-LB?: syntax error. ", "Error reading setup file at ('?') (82) at line 5. ", "nameRAKE=\"あいうえお?\" ",
          " Model= テスト ", " Type= テ ", " xxあ ", " LAT= 1 0 あ -- ignored: missing or bad number. "}},
        {"C", {"nameLAKE=\"あ\" ", " Model= テスト ", " xxあ "}},
        {"ja_JP.SJIS",
         {"  Option -[\x82]: could not be recognized. ", "nameLAKE=\"" + a + "\" ",
          "obsolete oprion: nameLA=\"" + i + "\" ignored. ", " xx" + a + " "}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale);
        progopts opts;
        opts.locale = row.locale;
        const progrun r = s.run({"-ND", "in/toggle.vmd"}, opts);
        EXPECT_EQ(r.status, 0) << r.out;
        if (std::string(row.locale) != "ja_JP.SJIS") {  // there the bytes as they are, a stray one too
            EXPECT_EQ(firstbadline(r.out, false), "") << "standard output";
            EXPECT_EQ(firstbadline(r.err, false), "") << "standard error";
        }
        const std::vector<std::string> all = lines(r.out);
        for (const std::string& line : row.lines)
            EXPECT_NE(std::find(all.begin(), all.end(), line), all.end()) << line << "\n" << r.out.substr(0, 3000);
    }
}

// A name that ends inside a character: the lone lead byte is '?' on a UTF-8 console;
// a Shift-JIS console gets the file's bytes as they are.
TEST(ConsoleCodeset, CutNameEndsInQuestionMarkOnAUtf8Console)
{
    progscratch s("tarnwick");
    s.write("in/cut.vmd", namedmotion(true));
    const struct {
        const char* locale;
        std::string line;
    } rows[] = {
        {"C", "  bone name = 髪飾り? \n"},
        {"ja_JP.UTF-8", "  bone name = 髪飾り? \n"},
        {"ja_JP.SJIS", "  bone name = " + std::string("髪飾り"_sj) + "\x8D \n"},
    };
    for (const auto& row : rows) {
        progopts opts;
        opts.locale = row.locale;
        const progrun r = s.run({"-D3", "-ND", "in/cut.vmd"}, opts);
        EXPECT_NE(r.out.find(row.line), std::string::npos) << row.locale << "\n" << r.out;
    }
}

// Text of the command line in the console's codeset, in all five programs: stray
// characters of options (an option-error line a character, Shift-JIS read as such, a
// byte of neither as '?'), names and the fixed output name, and paths with bytes that
// are not UTF-8 in the lines that read and write them. Every line is UTF-8 under the
// other locales; under ja_JP.SJIS the bytes are as typed, an option-error line a byte.
TEST(ConsoleCodeset, CommandLineTextReachesTheConsoleInItsCodeset)
{
    const std::string a = "\x82\xa0";                             // あ in Shift-JIS
    const std::string folder = "d\xff", input = folder + "/x" + a;  // neither UTF-8 nor Shift-JIS, and Shift-JIS
    const std::vector<std::string> options = {"-ND", "-あ", "-Aあ", "-" + a, "-\xff", "-nameLAKE=" + a,
                                              "-nameLAK=\xff", "-FNFIX=\xff", "in/dance.vmd"};
    const std::vector<std::string> optionlines = {"Option error: <あ> FFFFFFE3", "Option error: <あ> FFFFFF82",
                                                  "Option error: <?> FFFFFFFF", "nameLAKE=\"あ\" \n",
                                                  "nameLAK=\"?\" \n", " FixedOutputFileName = \"?.vmd\" \n"};
    const std::vector<std::string> optionbytes = {
        "Option error: <\xE3> FFFFFFE3\nOption error: <\x81> FFFFFF81\nOption error: <\x82> FFFFFF82",
        "Option error: <\x82> FFFFFF82\nOption error: <\xA0> FFFFFFA0\nOption error: <\xFF> FFFFFFFF",
        "nameLAKE=\"" + a + "\" \n", "nameLAK=\"\xFF\" \n", " FixedOutputFileName = \"\xFF.vmd\" \n"};
    const struct {
        const char* program;
        std::vector<std::string> args;
        std::vector<std::string> utf8;   // found on a UTF-8 console
        std::vector<std::string> bytes;  // found on a Shift-JIS console
        int errors[2];                   // option-error lines on a UTF-8 console, on a Shift-JIS one
    } rows[] = {
        {"tarnwick", options, optionlines, optionbytes, {8, 18}},
        {"brellow", options, optionlines, optionbytes, {8, 18}},
        {"quistel", options, optionlines, optionbytes, {8, 18}},
        {"dravensil", options, optionlines, optionbytes, {8, 18}},
        {"mornaveth", {"-ND", "-あ", "-" + a, "-\xff", "m/model.pmx"},
         {"Option error: <あ> FFFFFFE3", "Option error: <あ> FFFFFF82", "Option error: <?> FFFFFFFF"},
         {"Option error: <\xE3> FFFFFFE3\nOption error: <\x81> FFFFFF81\nOption error: <\x82> FFFFFF82\n"
          "Option error: <\x82> FFFFFF82\nOption error: <\xA0> FFFFFFA0\nOption error: <\xFF> FFFFFFFF"},
         {6, 12}},
        {"tarnwick", {input + ".vmd"},
         {"Reading from: d?/xあ.vmd \n", "Writing to  : d?/xあ-cnv", "=> d?/xあ-cnv"},
         {"Reading from: " + input + ".vmd \n", "Writing to  : " + input + "-cnv", "=> " + input + "-cnv"},
         {0, 0}},
        {"brellow", {"-ND", input + ".vmd"},
         {"Reading from: d?/xあ.vmd \n", "Writing to  : d?/xあ-mix", "=> d?/xあ-mix"},
         {"Reading from: " + input + ".vmd \n", "Writing to  : " + input + "-mix"},
         {0, 0}},
        {"quistel", {"-ND", input + ".vmd"}, {"Reading from: d?/xあ.vmd \n"}, {"Reading from: " + input + ".vmd \n"}, {0, 0}},
        {"dravensil", {"-ND", input + ".vmd", "in/cam.vmd"},
         {"Reading from: d?/xあ.vmd \n", "Writing to  : d?/xあ-mix"},
         {"Reading from: " + input + ".vmd \n", "Writing to  : " + input + "-mix"},
         {0, 0}},
        {"mornaveth", {"-ND", input + ".pmx"}, {"Reading from: d?/xあ.pmx \n"}, {"Reading from: " + input + ".pmx \n"},
         {0, 0}},
    };
    for (const auto& row : rows) {
        progscratch s(row.program);
        s.copyin(dance, "in/dance.vmd");
        s.copyin(cameraref, "in/cam.vmd");
        s.write("m/model.pmx", namedmodel());
        s.copyin(dance, input + ".vmd");
        s.write(input + ".pmx", namedmodel());
        // The runs under the four locales at once, each numbering its output in turn.
        std::array<progrun, std::size(locales)> runs;
        std::vector<std::thread> threads;
        for (std::size_t k = 0; k < runs.size(); k++)
            threads.emplace_back([&, k] {
                progopts opts;
                opts.locale = locales[k];
                runs[k] = s.run(row.args, opts);
            });
        for (std::thread& t : threads) t.join();
        for (std::size_t k = 0; k < runs.size(); k++) {
            const char* locale = locales[k];
            const progrun& r = runs[k];
            std::string what = row.program;
            for (const std::string& arg : row.args) what += " " + arg;
            SCOPED_TRACE(what + " under " + locale);
            EXPECT_GE(r.status, 0);
            const bool sjis = std::string(locale) == "ja_JP.SJIS";
            if (!sjis) {
                EXPECT_EQ(firstbadline(r.out, false), "") << "standard output";
                EXPECT_EQ(firstbadline(r.err, false), "") << "standard error";
            }
            for (const std::string& text : sjis ? row.bytes : row.utf8)
                EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out.substr(0, 4000);
            int errors = 0;
            for (std::size_t at = 0; (at = r.out.find("Option error: <", at)) != std::string::npos; at++) errors++;
            EXPECT_EQ(errors, row.errors[sjis ? 1 : 0]);
        }
    }
}

}  // namespace
