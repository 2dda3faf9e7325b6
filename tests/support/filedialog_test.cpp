/*
 * Tests the console versions of the file-open and file-save dialogs, in both narrow and UTF-16
 * forms. openfiledlgsetup and openfiledlgsetupW are called directly to check the title, the
 * NUL-separated filter list, the filter index, the default extension and how the initial path is
 * split. The OpenFileDlg fixture then feeds scripted answers through plat_setpromptlines, captures
 * stdout and stderr, and compares the result code and the output buffer. Menus and prompts appear
 * on stderr, while cancel and failure notices appear on stdout. The DlgTool tests run a helper
 * binary with stdin on /dev/null to check what happens without a terminal.
 */
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"
#include "support/support.h"
#include "tests/testfiles.h"

namespace {

// Converts a NUL-terminated UTF-16 string to UTF-8 through plat_utf16toutf8. A negative return
// counts as a test failure, but buf is still returned.
std::string narrow(const char16_t* s)
{
    char buf[16384];
    EXPECT_GE(plat_utf16toutf8(s, buf, sizeof buf), 0);
    return buf;
}

// The entries of a filter list: description and pattern in turn.
std::vector<std::string> entries(const char* list)
{
    std::vector<std::string> out;
    // Each entry ends at its own NUL, and the walk stops at the first empty string after it. For
    // example, "A\0*.A\0\0" yields {"A", "*.A"}.
    for (const char* p = list; *p != '\0'; p += std::strlen(p) + 1) out.emplace_back(p);
    return out;
}

// Each group is listed in the order the setup writes it: every description is followed by its
// upper-case pattern, and the group's combined pair comes first.
const std::vector<std::string> scriptgroup = {
    "Script Files  (*.txt;*.ini;*.hlv)", "*.TXT;*.INI;*.HLV", "Text Files  (*.txt)", "*.TXT",
    "INI Files  (*.ini)",                "*.INI",
};
const std::vector<std::string> imagegroup = {
    "Image Files  (*.bmp;*.gif;*.avi;*.png;*.psd;*.jpg;*.jpe)", "*.BMP;*.GIF;*.AVI;*.PNG;*.PSD;*.JPG;*.JPE",
    "BMP Files  (*.bmp)",        "*.BMP",
    "PNG Files  (*.png)",        "*.PNG",
    "PSD Files  (*.psd)",        "*.PSD",
    "JPEG Files  (*.jpg;*.jpe)", "*.JPG;*.JPE",
    "GIF Files  (*.gif)",        "*.GIF",
    "AVI Files  (*.avi)",        "*.AVI",
};
// Every kind ends with this pair, so it is the last pair of each expected list.
const std::vector<std::string> allfiles = {"All Files  (*.*)", "*.*"};

// Concatenates the groups in the order given. For example, join({scriptgroup, allfiles}) gives the
// six script entries followed by the two all-files entries.
std::vector<std::string> join(std::vector<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A scratch folder holding m.vmd; the prompt reads the given lines.
class OpenFileDlg : public testing::Test {
protected:
    // m.vmd exists so that the dialog's existence check accepts it. The other names in these tests
    // are either created by the test or meant to be missing.
    void SetUp() override
    {
        dir = makescratchdir();
        writefile(dir + "/m.vmd", "x");
    }
    void TearDown() override
    {
        // lines.data() was handed to plat_setpromptlines and is destroyed with the fixture, so the
        // pointer is cleared before that happens.
        plat_setpromptlines(nullptr);
        removescratchdir(dir);
    }
    // Runs the narrow and the UTF-16 dialog of kind 4 on the same answers; both must
    // print the same console lines and give the same result.
    struct Outcome {
        int rc;
        std::string path;    // the output buffer; "untouched" when nothing was written
        std::string stdout_;
        std::string stderr_;
    };
    // Every call uses kind 4 and passes the scratch folder with a trailing slash as the initial
    // path. The buffer is seeded with '#', so a path that was written can be told from no write at
    // all.
    Outcome open(const std::vector<const char*>& answers, bool usewide, bool nullbuffer = false)
    {
        lines = answers;
        // The prompt list ends at nullptr. With an empty answer list only this terminator remains,
        // which the cancel test uses as end of input.
        lines.push_back(nullptr);
        plat_setpromptlines(lines.data());
        std::string init = dir + "/";
        Outcome o;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        if (usewide) {
            char16_t out[dlgpathsize];
            // Only out[0] is read when nothing was written, so the rest of the buffer need not be
            // set.
            out[0] = u'#';
            out[1] = 0;
            // With nullbuffer the dialog gets nullptr, so out keeps its '#' and path reads
            // "untouched" whatever the dialog chose.
            o.rc = openfiledlgW(nullbuffer ? nullptr : out, 4, wide(init).c_str());
            o.path = out[0] == u'#' ? "untouched" : narrow(out);
        } else {
            char out[dlgpathsize] = "#";
            o.rc = openfiledlg(nullbuffer ? nullptr : out, 4, init.c_str());
            o.path = out[0] == '#' ? "untouched" : out;
        }
        o.stderr_ = testing::internal::GetCapturedStderr();
        o.stdout_ = testing::internal::GetCapturedStdout();
        return o;
    }
    std::string dir;
    // Only the data pointer is registered with the prompt, so the vector has to live at least as
    // long as the dialog call.
    std::vector<const char*> lines;
};

}  // namespace

// Covers kinds -1 through 9. Kinds 9 and -1 are expected to give the same title and list as kind
// 0.
TEST(OpenFileDlgSetup, FiltersAndTitlesByKind)
{
    struct Row {
        int kind;
        const char* title;
        std::vector<std::string> filters;
    };
    const Row rows[] = {
        {0, "Open File", allfiles},
        {1, "Open Image File", join({imagegroup, allfiles})},
        {2, "Open Script File", join({scriptgroup, allfiles})},
        {3, "Open Source File", join({scriptgroup, imagegroup, allfiles})},
        {4, "Open MMD Motion File", join({{"MMD Motion File  (*.vmd)", "*.VMD"}, allfiles})},
        {5, "Open VRM Model File", join({{"VRM Model File  (*.vrm)", "*.VRM"}, allfiles})},
        {6, "Open MMD Model File", join({{"MMD Model File  (*.pmx)", "*.PMX"}, allfiles})},
        {7, "Open VRM-Animation File", join({{"VRM-Animation File  (*.vrma)", "*.VRMA"}, allfiles})},
        {8, "Open BVH Motion File", join({{"BVH Motion File  (*.bvh)", "*.BVH"}, allfiles})},
        {9, "Open File", allfiles},
        {-1, "Open File", allfiles},
    };
    static openfilerec rec;
    static openfilerecW recW;
    for (const Row& r : rows) {
        // The buffer is filled with 0x7F first, so the NUL checks below can only pass if the setup
        // wrote those bytes itself.
        std::memset(rec.filter, 0x7F, sizeof rec.filter);
        openfiledlgsetup(&rec, r.kind, "");
        EXPECT_STREQ(rec.title, r.title) << r.kind;
        EXPECT_EQ(entries(rec.filter), r.filters) << r.kind;
        // The last pattern's NUL and two more.
        std::size_t end = 0;
        // end is the offset just past the last pattern's NUL. For kind 0 it is 17 + 4 = 21, so
        // filter[21] and filter[22] must both be NUL.
        for (const std::string& e : r.filters) end += e.size() + 1;
        EXPECT_EQ(rec.filter[end], '\0');
        EXPECT_EQ(rec.filter[end + 1], '\0');

        // The wide record is not pre-filled, so only its title and entries are compared, not its
        // trailing NULs.
        openfiledlgsetupW(&recW, r.kind, u"");
        EXPECT_EQ(narrow(recW.title), r.title) << r.kind;
        std::vector<std::string> wideentries;
        for (const char16_t* p = recW.filter; *p != 0; p += std::char_traits<char16_t>::length(p) + 1)
            wideentries.push_back(narrow(p));
        EXPECT_EQ(wideentries, r.filters) << r.kind;
    }
}

TEST(OpenFileDlgSetup, InitialExtensionSelectsFilterAndDefaultExtension)
{
    struct Row {
        int kind;
        const char* initpath;
        int index;
        const char* defext;
        const char* initdir;
        const char* initname;
    };
    // index counts filter pairs from 1, with 0 meaning no match. For kind 3, .gif is pair 9: three
    // script pairs, then the image group, BMP, PNG, PSD, JPEG and GIF. .hlv appears only inside a
    // combined group and selects nothing. Under kind 5 a .vrma name still selects pair 1, but
    // under kind 7 a .vrm name does not. With no match, defext falls back to a per-kind value. The
    // folder is split off without its trailing slash, and a name with no slash gets an empty
    // folder.
    const Row rows[] = {
        {4, "/home/u/tools/", 0, "vmd", "/home/u/tools", ""},
        {4, "/home/u/motion.vmd", 1, "vmd", "/home/u", "motion.vmd"},
        {4, "/home/u/MOTION.VMD", 1, "vmd", "/home/u", "MOTION.VMD"},
        {4, "/home/u/motion.pmx", 0, "vmd", "/home/u", "motion.pmx"},
        {5, "/a/model.vrma", 1, "vrm", "/a", "model.vrma"},
        {7, "/a/model.vrm", 0, "vrma", "/a", "model.vrm"},
        {6, "model.pmx", 1, "pmx", "", "model.pmx"},
        {8, "/take.bvh", 1, "bvh", "/", "take.bvh"},
        {1, "/i/p.png", 3, "png", "/i", "p.png"},
        {1, "/i/p.Avi", 7, "avi", "/i", "p.Avi"},
        {1, "/i/p.txt", 0, "bmp", "/i", "p.txt"},
        {3, "/i/p.gif", 9, "gif", "/i", "p.gif"},
        {3, "/i/p.ini", 3, "ini", "/i", "p.ini"},
        {3, "/i/p", 0, "", "/i", "p"},
        {2, "/s/x.hlv", 0, "txt", "/s", "x.hlv"},
        {2, "/s/x", 0, "txt", "/s", "x"},
        {2, "/s/x.ini", 3, "ini", "/s", "x.ini"},
        {0, "/s/x.ini", 0, "txt", "/s", "x.ini"},
    };
    static openfilerec rec;
    static openfilerecW recW;
    for (const Row& r : rows) {
        openfiledlgsetup(&rec, r.kind, r.initpath);
        EXPECT_EQ(rec.filterindex, r.index) << r.kind << " " << r.initpath;
        EXPECT_STREQ(rec.defext, r.defext) << r.kind << " " << r.initpath;
        EXPECT_STREQ(rec.initdir, r.initdir) << r.initpath;
        EXPECT_STREQ(rec.initname, r.initname) << r.initpath;

        openfiledlgsetupW(&recW, r.kind, wide(r.initpath).c_str());
        EXPECT_EQ(recW.filterindex, r.index) << r.kind << " " << r.initpath;
        EXPECT_EQ(narrow(recW.defext), r.defext) << r.kind << " " << r.initpath;
        EXPECT_EQ(narrow(recW.initdir), r.initdir) << r.initpath;
        EXPECT_EQ(narrow(recW.initname), r.initname) << r.initpath;
    }
}

// A name of more than 300 bytes is dropped, but its folder and the filter its extension selects
// are kept. A folder of dlginitsize bytes makes the whole path unused, and the filter index falls
// back to 0.
TEST(OpenFileDlgSetup, OverlongInitialPathOrNameIsNotUsed)
{
    static openfilerec rec;
    std::string longname = "/a/" + std::string(300, 'n') + ".vmd";
    openfiledlgsetup(&rec, 4, longname.c_str());
    EXPECT_STREQ(rec.initdir, "/a");
    EXPECT_STREQ(rec.initname, "");
    EXPECT_EQ(rec.filterindex, 1);

    std::string longpath = "/" + std::string(dlginitsize, 'd') + "/m.vmd";
    openfiledlgsetup(&rec, 4, longpath.c_str());
    EXPECT_STREQ(rec.initdir, "");
    EXPECT_STREQ(rec.initname, "");
    EXPECT_EQ(rec.filterindex, 0);
}

// The answer is a name relative to the initial folder, and the full path comes back. A successful
// choice prints nothing on stdout.
TEST_F(OpenFileDlg, ChoiceReturnsTheFullPath)
{
    for (bool usewide : {false, true}) {
        Outcome o = open({"m.vmd"}, usewide);
        EXPECT_EQ(o.rc, 0);
        EXPECT_EQ(o.path, dir + "/m.vmd");
        EXPECT_EQ(o.stdout_, "");
    }
}

// Only the UTF-16 form is checked here. The selected filter is marked with '*', and the filters
// are numbered from 1.
TEST_F(OpenFileDlg, PromptShowsTitleFiltersFolderAndDefaultExtension)
{
    Outcome o = open({"m.vmd"}, true);
    EXPECT_NE(o.stderr_.find("Open MMD Motion File\n"), std::string::npos) << o.stderr_;
    EXPECT_NE(o.stderr_.find(" * 1. MMD Motion File  (*.vmd)   *.VMD\n"), std::string::npos) << o.stderr_;
    EXPECT_NE(o.stderr_.find("   2. All Files  (*.*)   *.*\n"), std::string::npos) << o.stderr_;
    EXPECT_NE(o.stderr_.find("Folder: " + dir + "\n"), std::string::npos) << o.stderr_;
    EXPECT_NE(o.stderr_.find("Default extension: vmd\n"), std::string::npos) << o.stderr_;
}

TEST_F(OpenFileDlg, NameWithoutExtensionTakesTheDefaultOne)
{
    for (bool usewide : {false, true}) {
        // The default extension turns "m" into m.vmd, which exists, so it is accepted at once.
        Outcome o = open({"m"}, usewide);
        EXPECT_EQ(o.rc, 0);
        EXPECT_EQ(o.path, dir + "/m.vmd");
    }
}

TEST_F(OpenFileDlg, MissingFileIsAskedAgain)
{
    // The missing file's full path is printed on stderr, and the prompt moves on to the next
    // answer instead of failing.
    Outcome o = open({"gone.vmd", "m.vmd"}, false);
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(o.path, dir + "/m.vmd");
    EXPECT_NE(o.stderr_.find("File not found: " + dir + "/gone.vmd\n"), std::string::npos) << o.stderr_;
}

TEST_F(OpenFileDlg, NullBufferStillReturnsAChoice)
{
    // Only rc can be checked, because with a null buffer the chosen path goes nowhere the test can
    // see.
    for (bool usewide : {false, true}) EXPECT_EQ(open({"m.vmd"}, usewide, true).rc, 0);
}

TEST_F(OpenFileDlg, CancelPrintsItsLinesAndLeavesTheBuffer)
{
    for (bool usewide : {false, true}) {
        // Two ways to cancel: an empty answer, and no answers at all. Both must print the same two
        // stdout lines and leave '#' in place.
        for (const std::vector<const char*>& answers : {std::vector<const char*>{""}, std::vector<const char*>{}}) {
            Outcome o = open(answers, usewide);
            EXPECT_EQ(o.rc, -1);
            EXPECT_EQ(o.path, "untouched");
            EXPECT_EQ(o.stdout_, "\nCanceled File-Open Dialog Box. (stat=0000).\n");
        }
    }
}

// The two files differ only in length, so the limit alone decides the outcome: a 259-byte path
// fits and a 260-byte path fails.
TEST_F(OpenFileDlg, PathOf260UnitsIsTooLongForTheBuffer)
{
    // Names that bring the full path to 259 and to 260 bytes and units.
    std::string name = std::string(259 - dir.size() - 1 - 4, 'n') + ".vmd";
    writefile(dir + "/" + name, "x");
    // The name length is derived from dir. For a 20-byte dir it is 259 - 20 - 1 - 4 = 234 'n's
    // plus ".vmd", and dir, '/' and name add up to 259.
    ASSERT_EQ((dir + "/" + name).size(), 259u);
    std::string name260 = "n" + name;
    writefile(dir + "/" + name260, "x");
    for (bool usewide : {false, true}) {
        Outcome fits = open({name.c_str()}, usewide);
        EXPECT_EQ(fits.rc, 0);
        EXPECT_EQ(fits.path, dir + "/" + name);
        Outcome o = open({name260.c_str()}, usewide);
        EXPECT_EQ(o.rc, -1);
        EXPECT_EQ(o.path, "untouched");
        // stat=3003 followed by the FNERR_BUFFERTOOSMALL line is the failure notice, and the
        // buffer keeps its '#'.
        EXPECT_EQ(o.stdout_, "\nFailed Opening File-Open Dialog Box: 0000 (stat=3003).\nFNERR_BUFFERTOOSMALL.\n");
    }
}

TEST_F(OpenFileDlg, LimitCountsUnitsInTheWideFormAndBytesInTheNarrow)
{
    // 80 three-byte characters: 240 bytes but 80 units.
    std::string name;
    // Each character is three UTF-8 bytes but one UTF-16 unit. Once the scratch folder is added,
    // the byte count passes the limit while the unit count stays well under it. So the UTF-16
    // dialog accepts the path and the narrow one reports the buffer as too small.
    for (int i = 0; i < 80; i++) name += "\xE3\x81\x82";
    name += ".vmd";
    writefile(dir + "/" + name, "x");
    Outcome w = open({name.c_str()}, true);
    EXPECT_EQ(w.rc, 0);
    EXPECT_EQ(w.path, dir + "/" + name);
    Outcome n = open({name.c_str()}, false);
    EXPECT_EQ(n.rc, -1);
    EXPECT_EQ(n.stdout_, "\nFailed Opening File-Open Dialog Box: 0000 (stat=3003).\nFNERR_BUFFERTOOSMALL.\n");
}

TEST_F(OpenFileDlg, InputThatIsNoTerminalIsACancelAndStaysUnread)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "m.vmd\n", 6), 6);
    // Closing the write end lets the later read return the 6 bytes and then stop, instead of
    // blocking.
    close(fds[1]);
    int saved = dup(0);
    ASSERT_EQ(dup2(fds[0], 0), 0);
    // With no scripted lines, the dialog has to look at the real stdin, which is now a pipe and
    // not a terminal.
    plat_setpromptlines(nullptr);
    testing::internal::CaptureStdout();
    char out[dlgpathsize] = "#";
    int rc = openfiledlg(out, 4, (dir + "/").c_str());
    std::string printed = testing::internal::GetCapturedStdout();
    char rest[16] = {};
    // This read happens before stdin is restored; getting all 6 bytes back shows the dialog
    // consumed none of them.
    ssize_t got = read(0, rest, sizeof rest);
    dup2(saved, 0);
    close(saved);
    close(fds[0]);
    EXPECT_EQ(rc, -1);
    EXPECT_STREQ(out, "#");
    EXPECT_EQ(printed, "\nCanceled File-Open Dialog Box. (stat=0000).\n");
    EXPECT_EQ(got, 6);
    EXPECT_STREQ(rest, "m.vmd\n");
}

TEST(DlgTool, WithoutTerminalCancelsAtOnce)
{
    // timeout 10 bounds the run in case the tool waits on input. With stdin on /dev/null the tool
    // is expected to print the cancel notice and its own result line, then exit with 0.
    std::string cmd = "timeout 10 " + testbinfolder() + "dlgtool 4 </dev/null";
    std::FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    for (int c; (c = std::fgetc(p)) != EOF;) out += static_cast<char>(c);
    int status = pclose(p);
    EXPECT_EQ(out, "\nCanceled File-Open Dialog Box. (stat=0000).\nresult=-1 path=\n");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(OpenFileDlg, TitledDialogsShowTheGivenTitle)
{
    struct Row {
        const char* title;
        const char* shown;
    };
    // An empty or null title falls back to the kind's own title.
    const Row rows[] = {{"Pick a motion", "Pick a motion"}, {"", "Open MMD Motion File"}, {nullptr, "Open MMD Motion File"}};
    for (const Row& r : rows) {
        for (bool usewide : {false, true}) {
            lines = {"m.vmd", nullptr};
            plat_setpromptlines(lines.data());
            std::string init = dir + "/";
            testing::internal::CaptureStderr();
            int rc;
            std::string path;
            if (usewide) {
                char16_t out[dlgpathsize] = {};
                std::u16string title = r.title != nullptr ? wide(r.title) : u"";
                rc = openfiledlgtW(out, 4, wide(init).c_str(), r.title != nullptr ? title.c_str() : nullptr);
                path = narrow(out);
            } else {
                char out[dlgpathsize] = "";
                rc = openfiledlgt(out, 4, init.c_str(), r.title);
                path = out;
            }
            std::string shown = testing::internal::GetCapturedStderr();
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(path, dir + "/m.vmd");
            // rfind with position 0 can only match at the start, so this checks that the title is
            // the first line after the leading newline.
            EXPECT_EQ(shown.rfind(std::string("\n") + r.shown + "\n", 0), 0u) << shown;
        }
    }
    // A kind outside 0-8 is kind 0.
    lines = {"m.vmd", nullptr};
    plat_setpromptlines(lines.data());
    testing::internal::CaptureStderr();
    char out[dlgpathsize];
    // Kind 12 lies outside 0-8 and shows the kind-0 title.
    EXPECT_EQ(openfiledlgt(out, 12, (dir + "/").c_str(), nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("\nOpen File\n", 0), 0u);
}

namespace {

struct SaveOutcome {
    int rc;
    std::string path, stdout_, stderr_;
};

// Scripts the narrow save dialog the same way the fixture scripts the open dialog, but for any
// kind and initial path. lines is local here, so the prompt pointer is cleared before returning.
// The buffer is read back as it stands, so "#" means untouched.
SaveOutcome runsave(const std::vector<const char*>& answers, int kind, const std::string& init)
{
    std::vector<const char*> lines = answers;
    lines.push_back(nullptr);
    plat_setpromptlines(lines.data());
    char out[dlgpathsize] = "#";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    SaveOutcome o;
    o.rc = savefiledlg(out, kind, init.c_str());
    o.stderr_ = testing::internal::GetCapturedStderr();
    o.stdout_ = testing::internal::GetCapturedStdout();
    plat_setpromptlines(nullptr);
    o.path = out;
    return o;
}

}  // namespace

TEST_F(OpenFileDlg, SaveDialogTakesFilterNumbersNamesAndOverwriteAnswers)
{
    struct Row {
        const char* what;
        int kind;
        std::string init;
        std::vector<const char*> answers;
        int rc;
        std::string path;  // below the folder; "#" untouched
    };
    // A numeric answer picks a filter before the name is asked for. The chosen filter's extension
    // replaces the name's own: under kind 1, filter 3 is PSD, so pic.png becomes pic.psd. An
    // existing name is followed by an overwrite question, and "n" asks for a new name. Running out
    // of answers after that question cancels, just as an empty line does.
    const Row rows[] = {
        {"name gets the filter's extension", 4, "/m.vmd", {"new"}, 0, "/new.vmd"},
        {"filter chosen by number", 1, "/pic.png", {"3", "pic.png"}, 0, "/pic.psd"},
        {"all files keeps the name's extension", 4, "/", {"2", "x.txt"}, 0, "/x.txt"},
        {"overwrite answered y", 4, "/", {"m.vmd", "y"}, 0, "/m.vmd"},
        {"overwrite answered n asks again", 4, "/", {"m.vmd", "n", "other"}, 0, "/other.vmd"},
        {"folder that does not exist asks again", 4, "/", {"no/x", "y.vmd"}, 0, "/y.vmd"},
        {"empty line cancels", 4, "/", {""}, -1, "#"},
        {"end of input cancels", 4, "/", {"m.vmd"}, -1, "#"},
        {"kind outside 0-8 is 0", 40, "/", {"a.b"}, 0, "/a.b"},
    };
    for (const Row& r : rows) {
        SaveOutcome o = runsave(r.answers, r.kind, dir + r.init);
        EXPECT_EQ(o.rc, r.rc) << r.what;
        EXPECT_EQ(o.path, r.path == "#" ? "#" : dir + r.path) << r.what;
        if (r.rc != 0) {
            EXPECT_TRUE(o.stdout_.ends_with("\nFailed Opening File-Save Dialog Box: 0000 (stat=0000).\n")) << o.stdout_;
        }
    }
    EXPECT_EQ(readfile(dir + "/m.vmd"), "x");  // the dialog only names the file
}

TEST_F(OpenFileDlg, SaveDialogPrintsItsDiagnosticLines)
{
    // The initial .PNG picks save filter 2, and the answer "2" keeps it, so the extensionless name
    // "out" becomes out.png.
    SaveOutcome o = runsave({"2", "out"}, 1, dir + "/pic.PNG");
    EXPECT_EQ(o.rc, 0);
    // The save list has no combined group; each entry is separated by '|', and the image patterns
    // are lower case. Several lines end in a space before the newline, and the expected text must
    // keep it.
    const std::string expected =
        "Initpath: " + dir + "/pic.PNG \n" +
        "Initdir: " + dir + " \nInitfname: pic.PNG \nInitbody: pic \nInitext: .PNG \n"
        "Confirm: BMP File  (*.bmp)|*.bmp|PNG File  (*.png)|*.png|PSD File  (*.psd)|*.psd|"
        "JPEG File  (*.jpg)|*.jpg|AVI File  (*.avi)|*.avi|All Files  (*.*)|*.*|\n"
        "Initial Filter: 2 (*.png).\n"
        "Ret Path  : " + dir + "/out \nRet Filter: 2 \n"
        "Initdir: " + dir + "/ \nInitfname: out \nInitbody: out \nInitext:  \n"
        "Assigned Ext   : .png \nReconstructed FName : " + dir + "/out.png \n";
    EXPECT_EQ(o.stdout_, expected);
    EXPECT_NE(o.stderr_.find("Save Image File\n"), std::string::npos);
    EXPECT_NE(o.stderr_.find(" * 2. PNG File  (*.png)"), std::string::npos);
    EXPECT_NE(o.stderr_.find("Name: pic\n"), std::string::npos);

    // Kinds 2 and 3: the script entries, after the image entries.
    o = runsave({""}, 3, dir + "/a.hlv");
    // For kind 3, the initial .hlv picks pair 8: five image pairs, then text, INI and the script
    // pair. The script patterns stay upper case.
    EXPECT_NE(o.stdout_.find("Confirm: BMP File  (*.bmp)|*.bmp|PNG File  (*.png)|*.png|PSD File  (*.psd)|*.psd|"
                             "JPEG File  (*.jpg)|*.jpg|AVI File  (*.avi)|*.avi|Text File  (*.txt)|*.TXT|"
                             "INI File  (*.ini)|*.INI|Halvory Script  (*.hlv)|*.HLV|All Files  (*.*)|*.*|\n"
                             "Initial Filter: 8 (*.HLV).\n"),
              std::string::npos)
        << o.stdout_;
}

TEST_F(OpenFileDlg, SavePathLongerThanTheBufferIsAFailure)
{
    std::string sub = dir + "/" + std::string(200, 'd');
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    // A 200-byte folder plus a 60-byte name and ".vmd" passes the buffer size, so the save fails
    // with FNERR_BUFFERTOOSMALL and the buffer keeps its '#'.
    SaveOutcome o = runsave({(std::string(60, 'n')).c_str()}, 4, sub + "/");
    EXPECT_EQ(o.rc, -1);
    EXPECT_EQ(o.path, "#");
    EXPECT_TRUE(o.stdout_.ends_with("\nFailed Opening File-Save Dialog Box: 0000 (stat=3003).\nFNERR_BUFFERTOOSMALL.\n"))
        << o.stdout_;
}

TEST(DlgTool, SaveWithoutTerminalFails)
{
    // Without a terminal, the save dialog reports a plain failure with stat=0000 rather than the
    // cancel notice the open dialog gives.
    std::string out = runcapture("timeout 10 " + testbinfolder() + "dlgtool --save 4 " TESTDATA "/ </dev/null");
    EXPECT_NE(out.find("\nFailed Opening File-Save Dialog Box: 0000 (stat=0000).\nresult=-1 path=\n"),
              std::string::npos)
        << out;
}
