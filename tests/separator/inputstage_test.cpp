// Whole runs of tarnwick through the input stage of each file: sorting, listing,
// learning, the extension question, unreadable inputs, the target pose and the script.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/support.h"
#include "tests/motion/vmdbuilder.h"
#include "tests/separator/codesets.h"
#include "tests/separator/learnfixture.h"
#include "tests/separator/progrun.h"

namespace {

namespace fs = std::filesystem;

// The bone count therefore sits at byte 50, and the first bone record at byte 54.
constexpr std::size_t headbytes = 30 + 20;  // signature and model name
// A record starts with a 15-byte name, and recordframe reads the frame at offset 15.
constexpr std::size_t bonerecord = 111;

int occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    // Each search resumes one byte after the last match, so overlapping matches are counted too.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// The bone records of a VMD file, each name zero after its NUL as the writer puts it.
std::vector<std::string> bonerecords(const std::string& vmd)
{
    std::int32_t n = 0;
    // The count is read in host byte order. Record i starts at 54 + 111 * i, so record 2 starts at
    // byte 276.
    std::memcpy(&n, vmd.data() + headbytes, 4);
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < n; i++) {
        std::string rec = vmd.substr(headbytes + 4 + bonerecord * i, bonerecord);
        // Zeroing the name after its first NUL makes records with equal names compare equal
        // whatever bytes follow. A name with no NUL gives npos, which fails k < 15 and leaves the
        // record untouched.
        for (std::size_t k = rec.find('\0'); k < 15; k++) rec[k] = '\0';
        out.push_back(rec);
    }
    return out;
}
std::int32_t recordframe(const std::string& rec)
{
    std::int32_t f = 0;
    std::memcpy(&f, rec.data() + 15, 4);
    return f;
}

// A small motion: the bone keys A, B, A and two morph keys.
std::string smallmotion()
{
    vmdbuild::file f;
    // A at 5, B at 0 and A at 1 are out of frame order, which gives the sort something to reorder.
    // The listing tests count A's two keys and B's one.
    f.bones = {{"A", 5}, {"B", 0}, {"A", 1}};
    f.morphs = {{"m", 0, 0.5f}, {"m", 3, 1.0f}};
    return vmdbuild::bytes(f);
}

class InputStage : public testing::Test {
protected:
    // s is built before this body runs, since members are initialized first, so every test starts
    // with the dance at in/dance.vmd.
    InputStage() { s.copyin(std::string(TESTDATA) + "/wavefile/wavefile_v2.vmd", "in/dance.vmd"); }
    // symlink_status makes a dangling link or a directory count as existing, just as such entries
    // count as taken names.
    bool exists(const std::string& rel) const { return fs::exists(fs::symlink_status(s.path(rel))); }
    progscratch s{"tarnwick"};
};

TEST_F(InputStage, SortWritesTheMotionInFrameOrderUnderAFreeName)
{
    progrun r = s.run({"-SORT", "in/dance.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "[VMD motion converter] (information)\n File: \n dance.vmd \n was converted \n"
                     " in the frame-time order. \n");
    const std::vector<std::string> out = lines(r.out);
    EXPECT_TRUE(inorder(out, {"Sort = ON (-1) ", " -- correctly opened in ANSI or UTF-8. ", "", "ext: .vmd ",
                              "Reading from: in/dance.vmd ", "Writing to  : in/dance-sort.vmd ", "done. ",
                              " 1 file converted. ", ""}))
        << r.out;
    EXPECT_EQ(out.back(), "");
    const std::string in = s.read("in/dance.vmd");
    const std::string sorted = s.read("in/dance-sort.vmd");
    EXPECT_EQ(sorted.size(), 1601251u);
    // The first 50 bytes, signature and model name, pass through the sort unchanged.
    EXPECT_EQ(sorted.substr(0, 50), in.substr(0, 50));
    // Sorting both record lists and comparing them shows the output is a reordering of the input's
    // bone records, with nothing added or lost.
    std::vector<std::string> a = bonerecords(in), b = bonerecords(sorted);
    EXPECT_EQ(b.size(), 14160u);
    // ASSERT stops at the first pair out of frame order, instead of reporting every later one.
    for (std::size_t i = 1; i < b.size(); i++) ASSERT_LE(recordframe(b[i - 1]), recordframe(b[i])) << i;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(exists("list.txt"));
    EXPECT_FALSE(exists("vmdsetup.ini"));

    // A second sort finds dance-sort.vmd taken and writes identical bytes to dance-sort(1).vmd.
    r = s.run({"-SORT", "in/dance.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.read("in/dance-sort(1).vmd"), sorted);
    // Every numbered name taken: the plain name is replaced.
    s.write("in/dance-sort.vmd", "");
    for (int n = 1; n <= 99; n++) s.write("in/dance-sort(" + std::to_string(n) + ").vmd", "");
    r = s.run({"-SORT", "in/dance.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.read("in/dance-sort.vmd"), sorted);
}

TEST_F(InputStage, OutputsStayInTheInputsFolder)
{
    s.write("my.motions/take", smallmotion());
    s.write("in/plain", smallmotion());
    struct row {
        std::string cwd, prog, arg, written;
    };
    // Rows run from the scratch root or from in/ with a relative argv0. The third row reaches the
    // same folder as the first, so take-sort.vmd is taken and (1) follows.
    const row rows[] = {
        {"", "./tarnwick", "my.motions/take", "my.motions/take-sort.vmd"},
        {"in", "../tarnwick", "./plain", "in/plain-sort.vmd"},
        {"in", "../tarnwick", "../my.motions/take", "my.motions/take-sort(1).vmd"},
    };
    for (const row& w : rows) {
        progopts o;
        o.cwd = w.cwd;
        o.argv0 = w.prog;
        progrun r = s.run({"-SORT", w.arg}, o);
        EXPECT_EQ(r.status, 0) << w.arg << r.out;
        // An input without an extension prints no "ext:" line, so the question never arises.
        EXPECT_EQ(r.out.find("ext:"), std::string::npos) << w.arg;
        EXPECT_TRUE(exists(w.written)) << w.arg;
    }
    // These are the names that cutting at the folder's dot or a leading dot would give; none may
    // appear.
    EXPECT_FALSE(exists("my-sort.vmd"));
    EXPECT_FALSE(exists("-sort.vmd"));
    EXPECT_FALSE(exists(".-sort.vmd"));
}

TEST_F(InputStage, ExtensionQuestionInAWholeRun)
{
    s.write("in/other.txt", smallmotion());
    // With no preset answer the question is answered OK, and the .txt input is still sorted.
    progrun r = s.run({"-SORT", "in/other.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(inorder(lines(r.out), {"ext: .txt ", "(assigned ext. is not VMD) ",
                                       "Do you like to continue? (OK/Cancel) ", " => OK ", "done. "}))
        << r.out;
    EXPECT_NE(r.err.find("[VMD motion converter] (information)"), std::string::npos);
    EXPECT_TRUE(exists("in/other-sort.vmd"));

    progopts cancel;
    cancel.env = {{"TARNWICK_BOX_ANSWERS", "cancel"}};
    // Cancelling at the first input ends the run with status 1 before the second input is read, so
    // neither output appears.
    r = s.run({"-SORT", "in/other.txt", "in/dance.vmd"}, cancel);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(" => Cancel \n\n"), std::string::npos);
    EXPECT_FALSE(exists("in/other-sort(1).vmd"));
    EXPECT_FALSE(exists("in/dance-sort.vmd"));  // the pass ended

    // With -ND2 no box is shown and stderr stays empty, so the cancel answer is never read and the
    // console records OK.
    r = s.run({"-ND2", "-SORT", "in/other.txt"}, cancel);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find(" => OK \n"), std::string::npos);
}

TEST_F(InputStage, UnreadableInputIsReportedAndEndsThePass)
{
    // The missing first input is tried narrow and then in UTF-16, and the pass ends with 255. The
    // dance after it is never read.
    progrun r = s.run({"-ND", "in/nosuch.vmd", "in/dance.vmd"});
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(inorder(lines(r.out), {"Re-opening in UTF-16. ", "Failed in re-opening in UTF-16. ",
                                       "Could not open VMD file: ", "  nosuch.vmd ",
                                       "or rename the VMD file/folder(s) with A-Z letters only. "}))
        << r.out;
    EXPECT_EQ(r.out.find("Reading from: in/dance.vmd"), std::string::npos);
    EXPECT_NE(r.err.find("[VMD motion converter] (warning)\nCould not open VMD file: \n  nosuch.vmd \n"),
              std::string::npos)
        << r.err;

    // Under -SORT the same failure is reported in the information box as a failed conversion.
    r = s.run({"-SORT", "in/nosuch.vmd"});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("Failed in re-opening in UTF-16. \nOther error in reading in/nosuch.vmd \n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.err, "[VMD motion converter] (information)\n Failed in converting \n nosuch.vmd \n"
                     " in the frame-time order. \n");

    // Under a UTF-8 console the box names the file too.
    progopts utf8;
    // The file name and the blank line after it appear in the box text under this locale.
    utf8.locale = "en_US.UTF-8";
    r = s.run({"-ND", "in/nosuch.vmd"}, utf8);
    EXPECT_NE(r.err.find("Could not open VMD file: \n  nosuch.vmd \n \n"), std::string::npos) << r.err;
}

TEST_F(InputStage, ListingOfTheDance)
{
    progrun r = s.run({"-LIST", "in/dance.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "[VMD motion converter] (information)\n Bone/Morph list file \n list.txt was output. \n");
    const std::string list = s.read("list.txt");
    // The newline count equals the line count, so every one of the 177 lines ends in CRLF.
    EXPECT_EQ(list.size(), 10543u);
    const std::vector<std::string> rows = lines(list, "\r\n");
    EXPECT_EQ(rows.size(), 177u);
    EXPECT_EQ(occurrences(list, "\n"), 177);
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0], "dance.vmd ");
    // The model line repeats the input's model name, read from byte 30 up to its first NUL.
    EXPECT_EQ(rows[1], "model: " + std::string(s.read("in/dance.vmd").c_str() + 30) + " ");
    EXPECT_EQ(rows[2], "-- Bones (140) ");
    EXPECT_EQ(rows[3], " bone 1 (  393 keys): \x83\x5A\x83\x93\x83\x5E\x81\x5B        %83%5A%83%93%83%5E%81%5B");
    // The listing's exact bytes are pinned by the first 64 characters of sha256sum's output, the
    // hex digest.
    EXPECT_EQ(runcapture("sha256sum " + s.path("list.txt")).substr(0, 64),
              "fe428671ba313bcb07b53c19e1e0aa36ceea08f681145f61b9cf4eec3e176ed1");
    // The console (LC_ALL=C) shows the same lines in UTF-8, then "done. ".
    std::string console;
    // The console copy converts each line from code page 932 to UTF-8 and ends it with LF. Only
    // the tail of the output is compared, since earlier lines hold the reading messages.
    for (const std::string& l : rows) console += codesets::cp932toutf8(l) + "\n";
    console += "done. \n List file was output.  \n\n";
    ASSERT_GE(r.out.size(), console.size());
    EXPECT_EQ(r.out.substr(r.out.size() - console.size()), console);
    // A listing run writes neither a converted nor a sorted motion.
    EXPECT_FALSE(exists("in/dance-cnv.vmd"));
    EXPECT_FALSE(exists("in/dance-sort.vmd"));
}

TEST_F(InputStage, ListingKeepsNumbersAcrossInputs)
{
    s.write("in/a.vmd", smallmotion());
    vmdbuild::file second;
    second.bones = {{"B", 0}};
    s.write("in/b.vmd", vmdbuild::bytes(second));
    // The console shows both inputs' listings. list.txt keeps only the last one, with bone and
    // morph numbers carried over from a.vmd.
    progrun r = s.run({"-LIST", "in/a.vmd", "in/b.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("a.vmd \nmodel: model \n-- Bones (2) \n bone 1 (    2 keys): A  %41\n"
                         " bone 2 (    1 keys): B  %42\n-- \n-- Morphs (1) \n morph 1 (    2 keys): m  %6D\n-- \n"
                         "done. \n"),
              std::string::npos)
        << r.out;
    // A name without keys in this input: listed with 0, no column width of its own.
    EXPECT_EQ(s.read("list.txt"), "b.vmd \r\nmodel: model \r\n-- Bones (2) \r\n bone 1 (    0 keys): A  %41\r\n"
                                  " bone 2 (    1 keys): B  %42\r\n-- \r\n-- Morphs (1) \r\n"
                                  " morph 1 (    0 keys): m  %6D\r\n-- \r\n");
}

TEST_F(InputStage, ListingNeverReplacesItsInput)
{
    // list.txt is itself the input, so writing the listing would overwrite it. The run stops with
    // 255 and the file keeps the dance's bytes.
    s.copyin(s.path("in/dance.vmd"), "list.txt");
    progrun r = s.run({"-ND", "-LIST", "list.txt"});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("Output would replace the input file: " + s.dir() + "/list.txt \n"), std::string::npos)
        << r.out;
    EXPECT_EQ(s.read("list.txt"), s.read("in/dance.vmd"));

    // Nor through another spelling of the path.
    progopts inside;
    inside.cwd = "in";
    inside.argv0 = "../tarnwick";
    // From in/, "../list.txt" names the same file by another path, and it is refused as well.
    r = s.run({"-ND", "-LIST", "../list.txt"}, inside);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(s.read("list.txt"), s.read("in/dance.vmd"));
}

TEST_F(InputStage, ListingThatCannotBeWrittenEndsThePass)
{
    // A directory at list.txt makes the listing unwritable. The single "Reading from:" shows that
    // the second input is never read.
    fs::create_directory(s.path("list.txt"));
    progrun r = s.run({"-LIST", "in/dance.vmd", "in/dance.vmd"});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("Re-opening in UTF-16. \n"), std::string::npos);
    EXPECT_NE(r.out.find("Failed in re-opening in UTF-16. \nOther error in writing " + s.dir() + "/list.txt \n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(occurrences(r.out, "Reading from: "), 1);
}

TEST_F(InputStage, LearningWritesTheAxesOrRefusesAnUnfitMotion)
{
    // The dance is unfit for learning: status 3, the message twice, and no vmdsetup.ini.
    progrun r = s.run({"-ND", "-R", "in/dance.vmd"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(occurrences(r.out, "Recorded 左腕捩 bone data not appropreate for learning. \n"), 2) << r.out;
    EXPECT_FALSE(exists("vmdsetup.ini"));

    s.write("in/learn.vmd", learningfixture());
    r = s.run({"-ND", "-R", "in/learn.vmd"});
    EXPECT_EQ(r.status, 0) << r.out;
    // The learned axes are written under the fixture's model name with CRLF line ends. Without -D1
    // the success line is not printed, and no converted motion is written.
    EXPECT_EQ(s.read("vmdsetup.ini"),
              "Model=\"testmodel\"\r\n  LA= 1 0 0 \r\n  LH= 0 1 0 \r\n  RA= 0 0 1 \r\n  RH= 0.6 0.8 0 \r\n");
    EXPECT_EQ(r.out.find("Setup correctly recorded."), std::string::npos);
    EXPECT_FALSE(exists("in/learn-cnv.vmd"));
    r = s.run({"-ND", "-R", "-D1", "in/learn.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\nSetup correctly recorded.\n"), std::string::npos);

    // The learned axes never replace the input.
    s.write("vmdsetup.ini", learningfixture());
    r = s.run({"-ND", "-R", "vmdsetup.ini"});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("Output would replace the input file: " + s.dir() + "/vmdsetup.ini \n"), std::string::npos);
    EXPECT_EQ(s.read("vmdsetup.ini"), learningfixture());
}

TEST_F(InputStage, TargetPoseSuppliesTheLeftArmAxis)
{
    s.write("in/a.vmd", smallmotion());
    s.write("trgpose.ini", "Model=\"target\"\nLAT= 1 2 3\n");
    // LAT appears as given in trgpose.ini, with a fourth component of 0; the other three axes are
    // printed beside it.
    const std::string axes = "-- \nLAT (1 2 3 0) \nLHT (0.288649 -0.247435 -0.000899802 0.924909) \n"
                             "RAT (0.311656 0.217746 -0 0.924908) \nRHT (0.154554 0.132486 0.000481796 0.97906) \n-- \n";
    progrun r = s.run({"-ND", "-PC", "-LIST", "in/a.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("trgpose.ini -- correctly read-in. OK. \n"), std::string::npos);
    EXPECT_NE(r.out.find(axes), std::string::npos) << r.out;

    // Without -PC no axis block is printed.
    r = s.run({"-ND", "-LIST", "in/a.vmd"});
    EXPECT_EQ(occurrences(r.out, "-- \n"), 1 + 2) << r.out;  // the closing line, and the listing's two
    EXPECT_EQ(r.out.find("LAT ("), std::string::npos);

    // A rejected vmdsetup.ini leaves the slot to the target.
    s.write("vmdsetup.ini", "Model=\"m\"\n  LA= 1 0 0 \n");
    r = s.run({"-ND", "-PC", "-LIST", "in/a.vmd"});
    EXPECT_NE(r.out.find("\nLAT (1 2 3 0) \n"), std::string::npos) << r.out;
}

TEST_F(InputStage, MacroScriptRunsForEveryInput)
{
    s.write("in/a.vmd", smallmotion());
    s.write("macro.ini", "// nothing\n");
    // The script runs once for each input, so two inputs give two runs and two completions.
    progrun r = s.run({"-ND", "-LIST", "in/a.vmd", "in/a.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(occurrences(r.out, "Macro script found. \nExecuting macro script: \n"), 2) << r.out;
    EXPECT_EQ(occurrences(r.out, "macro done OK. \n"), 2);

    fs::remove(s.path("macro.ini"));
    // A directory named macro.ini is not taken for a script, and the run still succeeds.
    fs::create_directory(s.path("macro.ini"));
    r = s.run({"-ND", "-LIST", "in/a.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("Macro script"), std::string::npos);
}

TEST_F(InputStage, OrdinaryRunFillsTheTracksAndTakesTheNextFile)
{
    s.write("in/a.vmd", smallmotion());
    vmdbuild::file empty;
    s.write("in/empty.vmd", vmdbuild::bytes(empty));
    // The keyless input does not end the pass. All three inputs are read, and the repeated a.vmd
    // gets a-cnv(1).vmd.
    progrun r = s.run({"-ND", "in/a.vmd", "in/empty.vmd", "in/a.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(occurrences(r.out, "Reading from: "), 3);
    EXPECT_TRUE(exists("in/a-cnv.vmd"));
    EXPECT_TRUE(exists("in/a-cnv(1).vmd"));
    EXPECT_FALSE(exists("list.txt"));
}

}  // namespace
