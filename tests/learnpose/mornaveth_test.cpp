// Whole runs of mornaveth in a scratch folder: models and options against the exit
// status, the bytes of vmdsetup.ini and the lines that matter; the option parser's
// two passes; the axes the writer must refuse; an input that is vmdsetup.ini.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "pmxbuilder.h"
#include "support/sjisliteral.h"
#include "tests/separator/progrun.h"

namespace {

// The vmdsetup.ini expected from the twist models: CRLF line ends, the Model line first, then the
// LA, LH, RA and RH axes, each indented by two spaces and followed by one.
const std::string learned91 = "Model=\"testmodel\"\r\n  LA= 0.8 -0.6 0 \r\n  LH= 1 0 0 \r\n  RA= 0.8 0.6 -0 \r\n"
                              "  RH= 0.6 -0.8 -0 \r\n";

// A scratch folder with mornaveth and the models of pmxmake under m/.
struct scratch : progscratch {
    // Every pmxbuild model is written under m/ and one test-data model is copied beside them, so
    // each scratch starts with the same inputs.
    scratch() : progscratch("mornaveth")
    {
        for (const auto& [name, f] : pmxbuild::models()) write("m/" + name, pmxbuild::bytes(f));
        copyin(std::string(TESTDATA) + "/babylon-mmd-tests/bone_flag_test.pmx", "m/bone_flag_test.pmx");
    }
    // stat follows links, so a link whose target is missing counts as absent; folders count as
    // present.
    bool has(const std::string& relative) const
    {
        struct stat st;
        return stat(path(relative).c_str(), &st) == 0;
    }
};

// The lines in order, each found after the one before.
void expectinorder(const std::string& out, const std::vector<std::string>& lines)
{
    // Each search starts after the end of the previous match, so lines must appear in this order
    // and may not overlap; a failed ASSERT returns from this helper only.
    std::size_t at = 0;
    for (const std::string& line : lines) {
        std::size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing in order: [" << line << "]\n" << out;
        at = found + line.size();
    }
}

}  // namespace

TEST(Mornaveth, WithoutArgumentsTheCancelledDialogGivesTheUsage)
{
    scratch s;
    progrun r = s.run({});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, 20), "Mornaveth  V1.21a5  ");
    EXPECT_NE(r.out.find(" (English mode) ("), std::string::npos);
    // Everything after the banner line must match exactly, including the trailing spaces.
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1),
              "\nCanceled File-Open Dialog Box. (stat=0000).\nUsage \n   Mornaveth [Options] <pmxFileName> \n"
              " Options \n   -ND     cancel displaying dialogue (no dialogue) (non-stop)  \n");
    EXPECT_EQ(r.out.find("Windows"), std::string::npos);
}

TEST(Mornaveth, RunsOfModelsAndOptions)
{
    struct Row {
        const char* what;
        std::vector<std::string> args;
        const char* answers;  // TARNWICK_BOX_ANSWERS, nullptr: unset
        int status;
        std::string setup;     // vmdsetup.ini afterwards; "-" none
        std::vector<std::string> lines;  // stdout, in order
        int boxes;             // boxes on stderr
    };
    // The Model line expected for the utf8 model, in the bytes shown; it replaces the first line
    // of learned91 in that row.
    const std::string sjisname = "Model=\"\x83\x65\x83\x58\x83\x67\"\r\n";
    // Statuses seen here: 0 on success, 3 for a model without its twist bones, 2 for an empty,
    // random or cut file, 255 for an unreadable input or folder, 16 on a cancel; "cut, then
    // unlearnable" gives 3 and "unreadable, then learned" gives 255 although its second model is
    // written.
    const std::vector<Row> rows = {
        {"utf16", {"m/twist_utf16.pmx"}, nullptr, 0, learned91,
         {" -- correctly opened in ANSI or UTF-8. \n", "\n", "Reading from: m/twist_utf16.pmx \n", "done. \n",
          "Checking ... \nOK. \nWriting to  : @/vmdsetup.ini \nOK. \nSetup correctly recorded.\n"
          "Succeeded in learning arm-bone angles. \n"},
         1},
        {"utf8 name", {"-ND", "m/twist_utf8.pmx"}, nullptr, 0, sjisname + learned91.substr(learned91.find('\n') + 1),
         {"Succeeded in learning arm-bone angles. \n"}, 0},
        {"english names", {"-ND", "m/twist_english.pmx"}, nullptr, 0, learned91, {"Setup correctly recorded.\n"}, 0},
        {"no twist bones", {"-ND", "m/bone_flag_test.pmx"}, nullptr, 3, "-",
         {"Failed in learning arm-bone angles. \nCould not find: \n  Left arm twist \n  Left hand twist \n"
          "  Right arm twist \n  Right hand twist \n bone(s). \n"},
         0},
        {"second lacks RH", {"-ND", "m/twist_utf16.pmx", "m/no_rh.pmx"}, nullptr, 3, learned91,
         {"Setup correctly recorded.\n", "Failed in learning arm-bone angles. \nCould not find: \n"
                                         "  Right hand twist \n bone(s). \n"},
         0},
        {"missing file", {"-ND2", "m/none.pmx"}, nullptr, 255, "-",
         {" -- could not open in ANSI or UTF-8. \n -- could not open in UTF-16. (***) \n", "Re-opening in UTF-16. \n",
          "pmdinforead err -1. \n", "Failed in learning"},
         0},
        // Every model that gives no vmdsetup.ini fails the run; the codes combine.
        {"folder", {"-ND", "m/folder.pmx"}, nullptr, 255, "-", {"pmdinforead err -1. \n", "Failed in learning"}, 1},
        {"empty file", {"-ND", "m/empty.pmx"}, nullptr, 2, "-", {"pmdinforead err 2. \n", "Failed in learning"}, 0},
        {"random bytes", {"-ND", "m/random.pmx"}, nullptr, 2, "-", {"pmdinforead err 2. \n", "Failed in learning"}, 0},
        {"cut before its bones", {"-ND", "m/cut.pmx"}, nullptr, 2, "-", {"Failed in learning"}, 0},
        {"cut, then unlearnable", {"-ND", "m/cut.pmx", "m/no_rh.pmx"}, nullptr, 3, "-", {"Failed in learning"}, 0},
        {"unreadable, then learned", {"-ND2", "m/none.pmx", "m/twist_utf16.pmx"}, nullptr, 255, learned91,
         {"Setup correctly recorded.\n"}, 0},
        {"pmd asked, ok", {"m/model.pmd"}, nullptr, 0, learned91,
         {" Model: \n   model.pmd \n does not have extension \".PMX\" in the file name. \n Do you like to continue? \n",
          "Reading from: m/model.pmd \n", "Succeeded"},
         2},
        {"pmd cancelled", {"m/model.pmd"}, "cancel", 16, "-",
         {"The conversion for this file was skipped (or aborted). \n \nNo file was modified. \n\n"}, 1},
        {"cancel not last", {"m/model.pmd", "m/twist_utf16.pmx"}, "cancel", 16, "-",
         {"The conversion for this file was skipped (or aborted). \n\n"}, 1},
        {"after a write", {"-ND", "m/twist_utf16.pmx", "m/model.pmd"}, "cancel", 16, learned91,
         {"Setup correctly recorded.\n", "The conversion for this file was skipped (or aborted). \n\n"}, 1},
        {"ND2 asks nothing", {"-ND2", "m/model.pmd"}, nullptr, 0, learned91, {"Succeeded"}, 0},
        {"ND255 asks on the console", {"-ND255", "m/model.pmd"}, nullptr, 0, learned91,
         {"Cancel.displaying.dialogue = -1 \n", " Do you like to continue? \n", "Succeeded"}, 0},
        {"Pmx not asked", {"m/model.Pmx"}, nullptr, 0, learned91, {"Succeeded"}, 1},
        {"no extension asked", {"-ND", "m/model"}, "cancel", 16, "-", {" Do you like to continue? \n"}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh scratch per row, so a vmdsetup.ini written by one row cannot satisfy the next.
        scratch s;
        s.copyin(s.path("m/twist_utf16.pmx"), "m/model.pmd");
        s.copyin(s.path("m/twist_utf16.pmx"), "m/model.Pmx");
        s.copyin(s.path("m/twist_utf16.pmx"), "m/model");
        const std::string model = s.read("m/twist_utf16.pmx");
        // The first quarter of a real model, which ends before its bones.
        s.write("m/cut.pmx", model.substr(0, model.size() / 4));
        s.write("m/empty.pmx", "");
        std::string noise;
        // A fixed formula, so the same 4000 bytes are written on every run.
        for (unsigned k = 0; k < 4000; k++) noise += static_cast<char>((k * 2654435761u) >> 24);
        s.write("m/random.pmx", noise);
        // A folder with a model's name, for the row that must fail to read it.
        mkdir(s.path("m/folder.pmx").c_str(), 0755);
        progopts o;
        // The variable is set only for rows that give answers; the others run with it unset.
        if (row.answers != nullptr) o.env = {{"TARNWICK_BOX_ANSWERS", row.answers}};
        progrun r = s.run(row.args, o);
        EXPECT_EQ(r.status, row.status) << r.out;
        if (row.setup == "-")
            EXPECT_FALSE(s.has("vmdsetup.ini"));
        else
            EXPECT_EQ(s.read("vmdsetup.ini"), row.setup);
        std::vector<std::string> lines = row.lines;
        // '@' stands for the scratch folder, which differs on each run, as in "Writing to  :
        // @/vmdsetup.ini".
        for (std::string& l : lines)
            if (std::size_t at = l.find('@'); at != std::string::npos) l.replace(at, 1, s.dir());
        expectinorder(r.out, lines);
        int boxes = 0;
        // at++ after each match starts the next search one byte later, so each occurrence is
        // counted once.
        for (std::size_t at = 0; (at = r.err.find("[Mornaveth]", at)) != std::string::npos; at++) boxes++;
        EXPECT_EQ(boxes, row.boxes) << r.err;
    }
}

TEST(Mornaveth, OptionsInBothPasses)
{
    struct Row {
        const char* option;
        std::string echo;  // the first pass's line; "" none
        int errors;        // "Option error" lines over both passes
    };
    // "-d=300" keeps 44 because 300 is 256 + 44; "-D1/Q-M2" puts three options in one argument,
    // and its error comes between the other two echoes.
    const Row rows[] = {
        {"-D3", "Info.displayLevel = 3. \n", 0},
        {"-d=300", "Info.displayLevel = 44. \n", 0},  // a byte setting keeps its low 8 bits
        {"-EA=2.5", "ErrorAdmittance = 2.5 \n", 0},
        {"-e0.25", "ErrorAdmittance = 0.25 \n", 0},
        {"-M7", "Conv.mode = 7. \n", 0},
        {"-ND", "Cancel.displaying.dialogue = 1 \n", 0},
        {"-ND2", "Cancel.displaying.dialogue = 2 \n", 0},
        {"-nd", "Cancel.displaying.dialogue = 1 \n", 0},
        {"-N5", "", 0},
        {"-Q", "\nOption error: <Q> 51", 2},
        {"-D1/Q-M2", "Info.displayLevel = 1. \n\nOption error: <Q> 51Conv.mode = 2. \n", 2},
    };
    scratch s;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option);
        // -ND2 after the option under test keeps every run free of dialogs.
        progrun r = s.run({row.option, "-ND2", "m/twist_utf16.pmx"});
        EXPECT_EQ(r.status, 0);
        std::string afterbanner = r.out.substr(r.out.find('\n') + 1);
        // Compares only the prefix after the banner line; for an empty echo the prefix is empty,
        // so that row checks no echo.
        EXPECT_EQ(afterbanner.substr(0, row.echo.size()), row.echo);
        int errors = 0;
        for (std::size_t at = 0; (at = r.out.find("Option error", at)) != std::string::npos; at++) errors++;
        EXPECT_EQ(errors, row.errors);
        // Whatever -D says, the model is read at level 1: no byte dump, the write line printed.
        EXPECT_NE(r.out.find("Setup correctly recorded.\n"), std::string::npos);
    }
    // -D3 is echoed once; the read keeps level 1.
    progrun r = s.run({"-D3", "-Q", "-ND", "m/twist_utf16.pmx"});
    // find and rfind agree only when the line occurs at most once.
    EXPECT_EQ(r.out.find("Info.displayLevel = 3. \n"), r.out.rfind("Info.displayLevel = 3. \n"));
    EXPECT_EQ(r.out.find("Unrecognized data bytes"), std::string::npos);
}

TEST(Mornaveth, UnusableAxesAreNotLearned)
{
    // An infinite axis and a finite but huge one, both of which must be refused.
    const float bad[] = {INFINITY, 1e20f};
    for (float x : bad) {
        SCOPED_TRACE(x);
        scratch s;
        pmxbuild::file f = pmxbuild::twistmodel();
        // Only the axis of the third bone of the twist model changes; the rest stays learnable.
        f.bones[2].axis = {x, 0.0f, 0.0f};
        s.write("m/bad.pmx", pmxbuild::bytes(f));
        progrun r = s.run({"-ND", "m/bad.pmx"});
        // Status 3 and no vmdsetup.ini, as for a model missing its twist bones.
        EXPECT_EQ(r.status, 3);
        EXPECT_FALSE(s.has("vmdsetup.ini"));
        // The UTF-16 retry repeats the writer's lines.
        std::string refused = "Checking ... \n" + std::string("Recorded 左腕捩 bone data not appropreate for learning. \n");  // UTF-8 under LC_ALL=C
        expectinorder(r.out, {refused, refused, "Failed in learning arm-bone angles. \n"});
        EXPECT_EQ(r.out.find("Setup correctly recorded."), std::string::npos);
    }
}

TEST(Mornaveth, FailedWritesEndTheRun)
{
    {
        // Both models fail to write, and the run must stop at the first failure with status 255.
        scratch s;  // vmdsetup.ini is a folder: both writes fail
        ASSERT_EQ(mkdir(s.path("vmdsetup.ini").c_str(), 0755), 0);
        progrun r = s.run({"-ND", "m/twist_utf16.pmx", "m/twist_utf8.pmx"});
        EXPECT_EQ(r.status, 255);
        // The second model's name never appearing shows the run stopped before reading it.
        EXPECT_EQ(r.out.find("twist_utf8"), std::string::npos);  // the loop ended
    }
    {
        scratch s;  // the input is the program folder's vmdsetup.ini
        // The input itself is named vmdsetup.ini in the program folder, so writing would overwrite
        // what is being read.
        s.copyin(s.path("m/twist_utf16.pmx"), "vmdsetup.ini");
        s.copyin(s.path("m/twist_utf16.pmx"), "m/link-target.pmx");
        progrun r = s.run({"-ND2", "vmdsetup.ini"});
        EXPECT_EQ(r.status, 255);
        EXPECT_NE(r.out.find("Output would replace the input file: " + s.dir() + "/vmdsetup.ini \n"), std::string::npos);
        EXPECT_EQ(r.out.find("Writing to"), std::string::npos);
        // The input is left byte for byte as it was.
        EXPECT_EQ(s.read("vmdsetup.ini"), s.read("m/twist_utf16.pmx"));
        // The same file under another name, through a link.
        ASSERT_EQ(std::remove(s.path("vmdsetup.ini").c_str()), 0);
        // A relative link target is resolved from the link's own folder, so vmdsetup.ini points at
        // m/link-target.pmx.
        ASSERT_EQ(symlink("m/link-target.pmx", s.path("vmdsetup.ini").c_str()), 0);
        r = s.run({"-ND", "m/link-target.pmx"});
        EXPECT_EQ(r.status, 255);
        // The input reached through the link is not overwritten either.
        EXPECT_EQ(s.read("m/link-target.pmx"), s.read("m/twist_utf16.pmx"));
    }
}

TEST(Mornaveth, JapaneseConsoles)
{
    scratch s;
    progopts sjis, utf8;
    // The locale chosen for each run decides the console encoding of its output.
    sjis.locale = "ja_JP.SJIS";
    utf8.locale = "ja_JP.UTF-8";
    progrun r = s.run({"-ND", "m/twist_utf16.pmx"}, sjis);
    EXPECT_EQ(r.status, 0);
    std::string first = r.out.substr(0, r.out.find('\n') + 1);
    // Compares only the end of the banner line, encoded with the _sj literal to match the
    // Shift_JIS console.
    EXPECT_EQ(first.substr(first.size() - std::string("(日本語環境) (x64) \n"_sj).size()),
              std::string("(日本語環境) (x64) \n"_sj));
    EXPECT_NE(r.out.find("正常に学習を行いました. \n"_sj), std::string::npos);
    r = s.run({"-ND", "m/twist_utf8.pmx"}, utf8);
    // Under a UTF-8 locale the found bone names are printed in UTF-8.
    EXPECT_NE(r.out.find("(found:[左腕捩])\n"), std::string::npos);
    EXPECT_NE(r.out.find("(found:[右手捩])\n"), std::string::npos);
}
