// The twist conversion and the write of each file: reset lists, output names, names
// written back, the merge, write failures and names taken during the write in this
// process; the ratio rule, frames at the table limits, the dance, the retries and fixed
// names in whole runs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "motion/motion.h"
#include "options/options.h"
#include "options/testreset.h"
#include "platform/platform.h"
#include "separator/separator.h"
#include "support/support.h"
#include "tests/motion/vmdbuilder.h"
#include "tests/separator/progrun.h"
#include "tests/testfiles.h"

namespace {

// ---- A reader of the bone records of a written file, of the test's own ----

struct boneread {
    // The name field cut at its first NUL, so a 15-byte field with a shorter name compares equal
    // to the plain name.
    std::string name;
    std::int32_t frame;
    float pos[3];
    float rot[4];
    std::string record;  // the whole 111 bytes
};

// Builds the value from byte at+3 down to byte at, so the four bytes are read little-endian; for
// example, 01 02 00 00 give 0x0201 = 513.
std::uint32_t le32(const std::string& d, std::size_t at)
{
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; k--) v = v << 8 | static_cast<unsigned char>(d[at + static_cast<std::size_t>(k)]);
    return v;
}

// Reads the bone count at byte 50, then the 111-byte records from byte 54: name at 0, frame at 15,
// three position floats at 19 and four rotation floats at 31.
std::vector<boneread> bonerecords(const std::string& data)
{
    std::vector<boneread> out;
    // A file of fewer than 54 bytes has no complete count field, so it yields no records.
    if (data.size() < 54) return out;
    const std::uint32_t n = le32(data, 50);
    // Stops at the stated count or at the last whole record, whichever comes first; two records
    // need 54 + 222 = 276 bytes.
    for (std::uint32_t i = 0; i < n && 54 + (i + 1) * 111 <= data.size(); i++) {
        const std::size_t at = 54 + i * 111;
        boneread b;
        b.record = data.substr(at, 111);
        b.name = data.substr(at, 15);
        b.name = b.name.substr(0, b.name.find('\0'));
        b.frame = static_cast<std::int32_t>(le32(data, at + 15));
        for (int k = 0; k < 3; k++) {
            const std::uint32_t v = le32(data, at + 19 + 4 * static_cast<std::size_t>(k));
            // memcpy moves the 32 bits into the float unchanged, so the stored float value is kept
            // exactly.
            std::memcpy(&b.pos[k], &v, 4);
        }
        for (int k = 0; k < 4; k++) {
            const std::uint32_t v = le32(data, at + 31 + 4 * static_cast<std::size_t>(k));
            std::memcpy(&b.rot[k], &v, 4);
        }
        out.push_back(b);
    }
    return out;
}

// The records of one bone by frame.
std::map<std::int32_t, boneread> track(const std::string& data, const char* name)
{
    std::map<std::int32_t, boneread> t;
    for (const boneread& b : bonerecords(data))
        if (b.name == name) t[b.frame] = b;
    return t;
}

// The bone section as bytes: count and records.
std::string bonesection(const std::string& data)
{
    if (data.size() < 54) return {};
    // Four count bytes plus count × 111; substr stops at the end of the data if the file is
    // shorter than that.
    return data.substr(50, 4 + static_cast<std::size_t>(le32(data, 50)) * 111);
}

// The rotation defaults to the identity quaternion in x, y, z, w order.
vmdbuild::bone key(const char* name, int frame, std::array<float, 4> rot = {0.0f, 0.0f, 0.0f, 1.0f})
{
    vmdbuild::bone b;
    b.name = name;
    b.frame = frame;
    b.rot = rot;
    return b;
}

// deg degrees about the left-arm axis of the built-in setup.
std::array<float, 4> aboutleftarm(double deg)
{
    // h is half the angle in radians; for 60 degrees h is 30 degrees, which gives x 0.409871, y
    // -0.286367, z 0 and w 0.866025.
    const double h = deg * 3.14159265358979323846 / 360.0;
    return {static_cast<float>(std::sin(h) * 0.819742), static_cast<float>(std::sin(h) * -0.572734), 0.0f,
            static_cast<float>(std::cos(h))};
}

void expectrot(const boneread& b, std::array<float, 4> want, const std::string& what)
{
    // q and -q are the same rotation, so the read value is flipped to a non-negative w before each
    // part is compared within 1e-4.
    const float sign = b.rot[3] < 0.0f ? -1.0f : 1.0f;
    for (int k = 0; k < 4; k++) EXPECT_NEAR(sign * b.rot[k], want[static_cast<std::size_t>(k)], 1e-4f) << what;
}

// Lines of text in order, each found after the one before.
testing::AssertionResult inorder(const std::string& text, const std::vector<std::string>& lines)
{
    std::size_t at = 0;
    for (const std::string& l : lines) {
        std::size_t p = text.find(l, at);
        if (p == std::string::npos)
            return testing::AssertionFailure() << "missing in order: [" << l << "]\n" << text;
        // The next search starts after the end of this match, so a line listed twice must appear
        // twice.
        at = p + l.size();
    }
    return testing::AssertionSuccess();
}

// ---- In this process ----

class twistseq : public testing::Test {
protected:
    void SetUp() override
    {
        opttestreset();
        // exedir is saved here and put back in TearDown, so later tests see the program folder
        // they had before.
        std::memcpy(savedexedir, exedir, sizeof exedir);
        std::memcpy(savedexedirW, exedirW, sizeof exedirW);
        setexedir(dir + "/");
        // runresult is a global that writeconverted sets, so each test starts it at 0.
        runresult = 0;
    }
    void TearDown() override
    {
        std::memcpy(exedir, savedexedir, sizeof exedir);
        std::memcpy(exedirW, savedexedirW, sizeof exedirW);
        opttestreset();
        vmdfreeblockmem();
        runresult = 0;
        removescratchdir(dir);
    }
    static void setexedir(const std::string& folder)
    {
        std::strcpy(exedir, folder.c_str());
        unistrcpy(exedirW, wide(folder).c_str());
    }
    void setinput(const std::string& relative)
    {
        inputpath = dir + "/" + relative;
        inputpathW = wide(inputpath);
    }
    // The motion written at relative, loaded into the tracks as the input in hand.
    void load(const std::string& relative, const vmdbuild::file& f)
    {
        writefile(dir + "/" + relative, vmdbuild::bytes(f));
        setinput(relative);
        // The sort runs only when numdat > 0, since the range 0..numdat-1 would otherwise be
        // 0..-1.
        ASSERT_EQ(vmdreadpath(inputpath.c_str(), 0), 0);
        if (numdat > 0) vmdsortbones(vmddat, 0, numdat - 1);
        // The tracks are filled from the sorted records in memory, so later steps see the motion
        // as the stage would.
        ASSERT_EQ(vmdreadfromMEM(), 0);
    }
    // writeconverted with its output captured; the stage result in *stage.
    std::string write(int* stage)
    {
        testing::internal::CaptureStdout();
        *stage = writeconverted();
        return testing::internal::GetCapturedStdout();
    }
    std::string dir = makescratchdir();
    char savedexedir[exedirsize];
    char16_t savedexedirW[exedirsize];
};

void setelbow(const std::vector<int>& frames)
{
    // Only the left elbow gets keys, each an identity rotation flagged 0xFF; the twist tracks and
    // the right elbow are emptied so no earlier state leaks in.
    maxleftelbowblock = 0;
    for (int f : frames) {
        vmdsetblockname(LeftElbow, maxleftelbowblock, "左ひじ"_sj);
        LeftElbow[maxleftelbowblock].frame = f;
        LeftElbow[maxleftelbowblock].rot = quat{0.0f, 0.0f, 0.0f, 1.0f};
        LeftElbowFlag[maxleftelbowblock] = 0xFF;
        maxleftelbowblock++;
    }
    maxleftarmtwistblock = 0;
    maxrightelbowblock = 0;
    maxrightarmtwistblock = 0;
}

std::vector<int> framesof(const bonekey* keys, std::int32_t n)
{
    std::vector<int> f;
    for (std::int32_t i = 0; i < n; i++) f.push_back(keys[i].frame);
    return f;
}

TEST_F(twistseq, ResetFrameMovesToTheNextElbowKeyOnlyInTheFirstSeparation)
{
    // The option's reset at 100 falls between the elbow keys 90 and 104, so it moves forward to
    // 104.
    setelbow({90, 104});
    PoseEstimationResetL[0] = 100;
    numPoseEstimationResetL = 1;
    numabnormalframesL = 3;
    twistresetlists();
    EXPECT_EQ(numresetframesL, 1);
    EXPECT_EQ(resetframesL[0], 104);
    // The abnormal frames are dropped in the first separation, and no elbow key is added.
    EXPECT_EQ(numabnormalframesL, 0);
    EXPECT_EQ(framesof(LeftElbow, maxleftelbowblock), (std::vector<int>{90, 104}));
}

TEST_F(twistseq, RetryResetsAtTheOptionFrameAndTheAbnormalFramesWithKeysBefore)
{
    setelbow({90, 104});
    PoseEstimationResetL[0] = 100;
    numPoseEstimationResetL = 1;
    abnormalframesL[0] = 0;
    abnormalframesL[1] = 95;
    numabnormalframesL = 2;
    testing::internal::CaptureStdout();
    twistretryresetlists();
    testing::internal::GetCapturedStdout();
    // In a retry the option frame stays at 100 and the abnormal frames 0 and 95 follow it, in that
    // order.
    EXPECT_EQ(numresetframesL, 3);
    EXPECT_EQ(resetframesL[0], 100);
    EXPECT_EQ(resetframesL[1], 0);
    EXPECT_EQ(resetframesL[2], 95);
    // For each reset frame f above 0, keys go in at f-1 and f (94, 95, 99, 100); frame 0 gets a
    // single key.
    EXPECT_EQ(framesof(LeftElbow, maxleftelbowblock), (std::vector<int>{0, 90, 94, 95, 99, 100, 104}));
    EXPECT_EQ(framesof(LeftArmTwist, maxleftarmtwistblock), (std::vector<int>{0, 94, 95, 99, 100}));
}

TEST_F(twistseq, RetryAppendsAbnormalFramesOnlyWhileTheListHasRoom)
{
    setelbow({0, 2000});
    // 63 option frames leave one place in a 64-entry list, so only the first abnormal frame, 1000,
    // fits.
    for (int k = 0; k < 63; k++) PoseEstimationResetL[k] = 10 * (k + 1);
    numPoseEstimationResetL = 63;
    for (int k = 0; k < 64; k++) abnormalframesL[k] = 1000 + k;
    numabnormalframesL = 64;
    testing::internal::CaptureStdout();
    twistretryresetlists();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(numresetframesL, 64);
    EXPECT_EQ(resetframesL[63], 1000);
    // No key was made at 1001 even though it was offered as abnormal; the search for it lands on
    // the 2000 key.
    EXPECT_EQ(vmdfindframeblock(LeftElbow, 1001, maxleftelbowblock), maxleftelbowblock - 1);  // the 2000 key
}

TEST_F(twistseq, OutputNamesTakeTheFirstFreeNumber)
{
    struct row {
        const char* what;
        std::vector<std::string> present;  // names made before; "dir:" a folder, "link:" a link to nothing
        std::int8_t mode;
        const char* output;
        const char* mixoutput;  // the mixing pair afterwards
    };
    std::vector<std::string> all = {"x-cnv.vmd"};
    // The base name and all 99 numbered names; in the "all taken" row the choice comes back to the
    // unnumbered name.
    for (int n = 1; n <= 99; n++) all.push_back("x-cnv(" + std::to_string(n) + ").vmd");
    const row rows[] = {
        {"nothing there", {}, 15, "x-cnv.vmd", "x-mix.vmd"},
        {"a file", {"x-cnv.vmd"}, 15, "x-cnv(1).vmd", "x-mix.vmd"},
        {"a folder", {"dir:x-cnv.vmd"}, 15, "x-cnv(1).vmd", "x-mix.vmd"},
        {"a dangling link", {"link:x-cnv.vmd"}, 15, "x-cnv(1).vmd", "x-mix.vmd"},
        {"a gap", {"x-cnv.vmd", "x-cnv(2).vmd"}, 1, "x-cnv(1).vmd", "x-mix.vmd"},
        {"all taken", all, 15, "x-cnv.vmd", "x-mix.vmd"},
        {"mixing only", {"x-mix.vmd", "x-cnv.vmd"}, 0, "x-mix(1).vmd", "x-mix(1).vmd"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row starts from an empty folder that holds only the input x.vmd and its own
        // entries.
        removescratchdir(dir);
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        writefile(dir + "/x.vmd", "");
        for (const std::string& p : r.present) {
            if (p.rfind("dir:", 0) == 0)
                mkdir((dir + "/" + p.substr(4)).c_str(), 0700);
            else if (p.rfind("link:", 0) == 0)
                ASSERT_EQ(symlink("nowhere.vmd", (dir + "/" + p.substr(5)).c_str()), 0);
            else
                writefile(dir + "/" + p, "");
        }
        setinput("x.vmd");
        outputmixpath = dir + "/x-mix.vmd";
        outputmixpathW = wide(outputmixpath);
        Conv.mode = r.mode;
        // A folder or a dangling link at a name counts as taken, the same as a file.
        chooseoutputname();
        EXPECT_EQ(outputpath, dir + "/" + r.output);
        EXPECT_EQ(outputpathW, wide(dir + "/" + r.output));
        EXPECT_EQ(outputmixpath, dir + "/" + r.mixoutput);
    }
}

TEST_F(twistseq, FixedNameIsCutToAPlainNameInTheProgramFolder)
{
    struct row {
        const char* setting;
        const char* cut;     // the setting afterwards
        const char* output;  // in the program folder
    };
    // A fixed name keeps only its first run of letters, digits, '-' and '_'; it is cut at a space,
    // a dot, or a non-ASCII byte, and a name that would start with '-' or holds a path is emptied,
    // and an empty name becomes tmp.vmd.
    const row rows[] = {
        {"take_01", "take_01", "take_01.vmd"},
        {"my motion", "my", "my.vmd"},
        {"-abc", "", "tmp.vmd"},
        {"a-b", "a-b", "a-b.vmd"},
        {"a.b", "a", "a.vmd"},
        {"../x", "", "tmp.vmd"},
        {"/x", "", "tmp.vmd"},
        {"\x82\xa0x", "", "tmp.vmd"},
        {"x\xe3\x81\x82", "x", "x.vmd"},
        {"abcdefghijklmnopqrstuvwxyz01234_", "abcdefghijklmnopqrstuvwxyz01234_",
         "abcdefghijklmnopqrstuvwxyz01234_.vmd"},
    };
    writefile(dir + "/in.vmd", "");
    for (const row& r : rows) {
        SCOPED_TRACE(r.setting);
        setinput("in.vmd");
        std::strcpy(FixedOutputFileName, r.setting);
        chooseoutputname();
        EXPECT_STREQ(FixedOutputFileName, r.cut);
        EXPECT_EQ(outputpath, dir + "/" + r.output);
        EXPECT_EQ(outputpathW, wide(dir + "/" + r.output));
    }
}

TEST_F(twistseq, UpperBody2KeysAreNamedByTheSetting)
{
    const char* half = "上半身2"_sj;
    const char* full = "上半身２"_sj;
    vmdbuild::file f;
    f.bones = {key(half, 0), key(full, 10)};
    struct row {
        std::uint8_t setting;
        std::vector<std::string> names;  // of the keys at 0 and 10 ("" the track's found name)
    };
    // Setting 0 keeps each key's own name, 1 and 2 write one form of the name for both keys, and 5
    // writes the name the reader found in UpperBody2Name.
    const row rows[] = {{0, {half, full}}, {1, {half, half}}, {2, {full, full}}, {5, {"", ""}}};
    for (const row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.setting));
        // Loaded afresh for each row, since writing and freeing the tracks leave nothing to reuse.
        load("u.vmd", f);
        const std::string found = UpperBody2Name;
        RenameUpperBody2 = r.setting;
        // Mode 0 writes only the mixing file, which is why u-mix.vmd is read.
        Conv.mode = 0;
        int stage = -1;
        write(&stage);
        ASSERT_EQ(stage, stageconvert);
        const std::string out = readfile(dir + "/u-mix.vmd");
        std::map<int, std::string> names;
        for (const boneread& b : bonerecords(out)) names[b.frame] = b.name;
        EXPECT_EQ(names[0], r.names[0].empty() ? found : r.names[0]);
        EXPECT_EQ(names[10], r.names[1].empty() ? found : r.names[1]);
        // Removed so the next row's output is named u-mix.vmd again rather than u-mix(1).vmd.
        std::filesystem::remove(dir + "/u-mix.vmd");
    }
}

TEST_F(twistseq, KeysMadeByTheConversionCarryTheBoneName)
{
    vmdbuild::file f;
    f.bones = {key("左腕"_sj, 0), key("左腕"_sj, 10)};
    load("n.vmd", f);
    // A key the conversion made, nameless, and a twist track named only in its buffer.
    vmdsetblockname(LeftArm, 1, "");
    LeftArmTwist[0] = LeftArm[0];
    vmdsetblockname(LeftArmTwist, 0, "");
    maxleftarmtwistblock = 1;
    std::strcpy(LeftArmTwistName, "左腕捩"_sj);
    Conv.mode = 0;
    int stage = -1;
    write(&stage);
    ASSERT_EQ(stage, stageconvert);
    const std::string out = readfile(dir + "/n-mix.vmd");
    // Both arm keys are written under the arm's name, and the single twist key under
    // LeftArmTwistName.
    EXPECT_EQ(track(out, "左腕"_sj).size(), 2u);
    ASSERT_EQ(track(out, "左腕捩"_sj).size(), 1u);
    // The name field is zero behind the name.
    const std::string rec = track(out, "左腕捩"_sj).begin()->second.record;
    EXPECT_EQ(rec.substr(0, 15), std::string("左腕捩"_sj) + std::string(15 - std::strlen("左腕捩"_sj), '\0'));
}

TEST_F(twistseq, FailedMergeWritesNothing)
{
    vmdbuild::file f;
    f.bones = {key("左腕"_sj, 0)};
    load("m.vmd", f);
    // Freeing the block memory after the load leaves nothing to merge, so writeconverted ends the
    // pass before any file is opened.
    vmdfreeblockmem();
    int stage = -1;
    const std::string out = write(&stage);
    EXPECT_EQ(stage, stageendpass);
    EXPECT_EQ(runresult, -1);
    EXPECT_EQ(out.find("Re-opening in UTF-16. "), std::string::npos) << out;
    EXPECT_EQ(out.find("Conversion OK. "), std::string::npos) << out;
    EXPECT_EQ(countentries(dir), 1) << out;  // the input alone
}

TEST_F(twistseq, FailedWriteTriesUtf16AndEndsThePass)
{
    vmdbuild::file f;
    f.bones = {key("左腕"_sj, 0)};
    load("w.vmd", f);
    // The program folder does not exist, so with a fixed name the output opens fail both ways.
    setexedir(dir + "/missing/");
    std::strcpy(FixedOutputFileName, "out");
    int stage = -1;
    const std::string out = write(&stage);
    EXPECT_EQ(stage, stageendpass);
    EXPECT_NE(runresult, 0);
    EXPECT_TRUE(inorder(out, {"Re-opening in UTF-16. \n", "Failed in re-opening in UTF-16. \n"}));
    EXPECT_EQ(out.find("Conversion OK. "), std::string::npos) << out;
    // The failed write also frees the loaded records, leaving numdat at 0, and no file is left
    // behind.
    EXPECT_EQ(numdat, 0);
    EXPECT_EQ(countentries(dir), 1);
}

// What appears at the output name while the file is written. The write reads header
// and trailer from the input again; a FIFO there holds the write after the name was
// chosen, while the test puts something at that name. A numbered name taken meanwhile
// moves the file on to the next number, and the line after the write names that file;
// a fixed name that has become a link to an input is refused once, as before the write.
TEST_F(twistseq, NameTakenDuringTheWriteIsNeverReplacedAndTheFileWrittenIsNamed)
{
    vmdbuild::file f;
    f.bones = {key("左腕"_sj, 0), key("左腕"_sj, 10)};
    const std::string motion = vmdbuild::bytes(f);
    struct row {
        const char* what;
        const char* fixed;     // FixedOutputFileName; "" for the numbered name
        const char* taken;     // the name that something takes during the write
        bool link;             // a symbolic link to an input of the run there, else a file
        int stage;
        const char* written;   // where the motion went; "" nowhere
    };
    const row rows[] = {
        {"numbered name, a file appears", "", "f-mix.vmd", false, stageconvert, "f-mix(1).vmd"},
        {"numbered name, a link to an input appears", "", "f-mix.vmd", true, stageconvert, "f-mix(1).vmd"},
        {"fixed name, a link to an input appears", "out", "out.vmd", true, stageendpass, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        removescratchdir(dir);
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        load("m.vmd", f);
        const std::string input = dir + "/m.vmd";
        // m.vmd is listed among the run's inputs, so a link to it at the output name is taken as
        // the input itself; plat_clearinputs at the end of the row undoes this.
        ASSERT_EQ(plat_guardinput(input.c_str()), 0);
        const std::string fifo = dir + "/f.vmd";
        // The stage's input path names the FIFO, while the tracks were loaded from m.vmd; the
        // write blocks when it reads the FIFO.
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        setinput("f.vmd");
        Conv.mode = 0;
        std::strcpy(FixedOutputFileName, r.fixed);
        runresult = 0;

        // If the write never opens the FIFO, the feeder stays blocked in open; setting released
        // and then opening the read end lets it return without touching anything.
        std::atomic<bool> released{false};
        std::thread feeder([&] {
            const int fd = open(fifo.c_str(), O_WRONLY);  // returns when the write opens its source
            if (fd < 0) return;
            if (!released) {
                const std::string at = dir + "/" + r.taken;
                if (r.link)
                    EXPECT_EQ(symlink(input.c_str(), at.c_str()), 0);
                else
                    writefile(at, "theirs");
                // The motion's bytes are fed through the FIFO only after the name has been taken,
                // so the write resumes with the name already in use.
                EXPECT_EQ(::write(fd, motion.data(), motion.size()), static_cast<ssize_t>(motion.size()));
            }
            close(fd);
        });
        int stage = -1;
        const std::string out = write(&stage);
        released = true;
        // A nonblocking read open completes a feeder still waiting in its O_WRONLY open.
        const int unblock = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // a feeder still waiting ends
        feeder.join();
        if (unblock >= 0) close(unblock);
        plat_clearinputs();

        EXPECT_EQ(stage, r.stage) << out;
        // Neither the input nor what appeared at the name is changed in any row.
        EXPECT_EQ(readfile(input), motion);
        if (r.link)
            EXPECT_EQ(std::filesystem::read_symlink(dir + "/" + r.taken).string(), input);
        else
            EXPECT_EQ(readfile(dir + "/" + r.taken), "theirs");
        const std::string refusal = "Output would replace the input file: ";
        EXPECT_EQ(out.find("Re-opening in UTF-16. "), std::string::npos) << out;
        if (r.written[0] != '\0') {
            EXPECT_EQ(outputpath, dir + "/" + r.written);
            EXPECT_EQ(outputpathW, wide(outputpath));
            EXPECT_NE(out.find("\n=> " + outputpath + " \n"), std::string::npos) << out;
            // The first 25 bytes of the written file match the motion's, which shows it was
            // written from the bytes fed through the FIFO.
            EXPECT_EQ(readfile(outputpath).substr(0, 25), motion.substr(0, 25));
            EXPECT_EQ(out.find(refusal), std::string::npos) << out;
            EXPECT_EQ(runresult, 0);
        } else {
            EXPECT_EQ(runresult, -1);
            EXPECT_NE(out.find(refusal), std::string::npos) << out;
            // find and rfind land on the same position only if the refusal appears exactly once.
            EXPECT_EQ(out.find(refusal), out.rfind(refusal)) << out;
            EXPECT_EQ(out.find("=> "), std::string::npos) << out;
            EXPECT_EQ(countentries(dir), 3) << out;  // the input, the FIFO and the link
        }
    }
}

// ---- Whole runs ----

class twistrun : public testing::Test {
protected:
    // The fixture is written as VMD bytes under the scratch folder at the given relative path.
    void fixture(const std::string& relative, const vmdbuild::file& f) const { s.write(relative, vmdbuild::bytes(f)); }
    std::string tool(const std::string& args) const
    {
        // twisttool runs in the scratch folder through a shell, with both paths single-quoted.
        return runcapture("cd '" + s.dir() + "' && '" + testbinfolder() + "twisttool' " + args);
    }
    progscratch s{"tarnwick"};
};

TEST_F(twistrun, RatioRuleMovesAShareOrAllOfTheRoll)
{
    vmdbuild::file f;
    f.bones = {key("左腕"_sj, 0), key("左腕"_sj, 30, aboutleftarm(60.0))};
    fixture("in/arm.vmd", f);
    struct row {
        const char* mode;
        double twist;  // degrees in the arm twist at 30
    };
    // With k = 0.5, mode 2 moves half the 60-degree roll into the twist, 30 degrees, and leaves 30
    // in the arm; mode 3 ignores k and moves all 60, leaving the arm at the identity.
    const row rows[] = {{"-LA2", 30.0}, {"-LA3", 60.0}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.mode);
        // Removed so each row's output is arm-cnv.vmd and not a numbered name.
        std::filesystem::remove(s.path("in/arm-cnv.vmd"));
        progrun run = s.run({"-ND", r.mode, "-kLA0.5", "in/arm.vmd"});
        ASSERT_EQ(run.status, 0) << run.out;
        const std::string out = s.read("in/arm-cnv.vmd");
        auto arm = track(out, "左腕"_sj);
        auto twist = track(out, "左腕捩"_sj);
        ASSERT_EQ(arm.count(30), 1u);
        ASSERT_EQ(twist.count(30), 1u);
        expectrot(twist[30], aboutleftarm(r.twist), "arm twist");
        expectrot(arm[30], aboutleftarm(60.0 - r.twist), "arm");
    }
}

TEST_F(twistrun, ArmKeysBeyondTheParentTableRunClean)
{
    vmdbuild::file f;
    f.bones = {key("左腕"_sj, -5, aboutleftarm(10.0)), key("左腕"_sj, 0), key("左腕"_sj, 140000, aboutleftarm(40.0)),
               key("右腕"_sj, 131071, aboutleftarm(20.0)),
               key("左ひじ"_sj, 0), key("左ひじ"_sj, 10, aboutleftarm(90.0)), key("左ひじ"_sj, 140000),
               key("右ひじ"_sj, 0), key("右ひじ"_sj, 131075, aboutleftarm(50.0))};
    fixture("in/far.vmd", f);
    progrun run = s.run({"-ND", "-ATE", "-AI", "in/far.vmd"});
    // Frames far outside the usual range on arm and elbow keys, with -ATE and -AI on, still give a
    // clean conversion and nothing on stderr.
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Conversion OK. "), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
}

TEST_F(twistrun, FixedNameGoesToTheProgramFolder)
{
    vmdbuild::file a, b;
    a.bones = {key("左腕"_sj, 0), key("左腕"_sj, 30, aboutleftarm(60.0))};
    b.bones = {key("左腕"_sj, 0), key("左腕"_sj, 20, aboutleftarm(90.0))};
    fixture("in/a.vmd", a);
    fixture("in/b.vmd", b);
    fixture("ref/b.vmd", b);
    // A separate run on its own copy of b gives ref/b-cnv.vmd, the expected result of converting
    // b.
    ASSERT_EQ(s.run({"-ND", "ref/b.vmd"}).status, 0);
    progrun run = s.run({"-ND", "-FNFIX=take_01", "in/a.vmd", "in/b.vmd"});
    ASSERT_EQ(run.status, 0) << run.out;
    // Two inputs with one fixed name: nothing is written beside the inputs, and take_01.vmd holds
    // the later input's result.
    EXPECT_EQ(countentries(s.path("in")), 2);
    EXPECT_EQ(s.read("take_01.vmd"), s.read("ref/b-cnv.vmd"));

    for (const char* name : {"-FNFIX=-abc", "-FNFIX=../x"}) {
        SCOPED_TRACE(name);
        std::filesystem::remove(s.path("tmp.vmd"));
        EXPECT_EQ(s.run({"-ND", name, "in/a.vmd"}).status, 0);
        EXPECT_TRUE(std::filesystem::exists(s.path("tmp.vmd")));
        // Names that are emptied by the cut are written as tmp.vmd in the program folder, and
        // nothing lands in the parent folder.
        EXPECT_FALSE(std::filesystem::exists(s.dir() + "/../x.vmd"));
    }

    // An input that is also the output is refused and kept as it was.
    fixture("take_01.vmd", b);
    const std::string input = s.read("take_01.vmd");
    const int entries = countentries(s.dir());
    // The input is in the program folder under the fixed output's own name, so the run refuses
    // with status 255 and adds no entry.
    run = s.run({"-ND", "-FNFIX=take_01", "take_01.vmd"});
    ASSERT_EQ(run.status, 255) << run.out;
    EXPECT_NE(run.out.find("Output would replace the input file: " + s.dir() + "/take_01.vmd \n"), std::string::npos);
    EXPECT_EQ(s.read("take_01.vmd"), input);
    EXPECT_EQ(countentries(s.dir()), entries);
}

TEST_F(twistrun, TheDanceConvertsAsTheSeparationDoesAndANewRunTakesANumber)
{
    s.copyin(std::string(TESTDATA) + "/wavefile/wavefile_v2.vmd", "dance.vmd");
    progrun run = s.run({"dance.vmd"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(inorder(run.out, {" \nProcessing twist motion ... \n", "Processing ... (1) \n",
                                  "Processing ... (4) \n", "\n (max TA   0.0 detected) \n",
                                  " (max SR  0.00 detected) \n", " (max SA   0.0 detected) \n\n",
                                  "=> dance-cnv.vmd \n\nConversion OK. \n"}));
    const std::string first = s.read("dance-cnv.vmd");
    // The size and the bone count at byte 50 pin the whole output: 15953 records of 111 bytes.
    EXPECT_EQ(first.size(), 1800274u);
    EXPECT_EQ(le32(first, 50), 15953u);

    tool("sep dance.vmd ref.vmd > /dev/null");
    // The bone section matches twisttool's own separation byte for byte.
    EXPECT_EQ(bonesection(first), bonesection(s.read("ref.vmd")));
    const std::string check = tool("check dance.vmd dance-cnv.vmd");
    EXPECT_NE(check.find("check: OK"), std::string::npos) << check;
    const std::string chain = tool("checkchain dance.vmd dance-cnv.vmd");
    EXPECT_NE(chain.find("checkchain: OK"), std::string::npos) << chain;

    // A second run finds dance-cnv.vmd taken and writes the same bytes to dance-cnv(1).vmd,
    // leaving the first file unchanged.
    run = s.run({"dance.vmd"});
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("=> dance-cnv(1).vmd \n"), std::string::npos);
    EXPECT_EQ(s.read("dance-cnv(1).vmd"), first);
    EXPECT_EQ(s.read("dance-cnv.vmd"), first);
}

TEST_F(twistrun, AFailedWriteLeavesNoFile)
{
    s.copyin(std::string(TESTDATA) + "/wavefile/wavefile_v2.vmd", "dance.vmd");
    progrun run;
    {
        // The limit is 1024000 bytes and holds only while this block is open; the output needs
        // 1800274, so the write fails.
        FileSizeLimit limit(1000 * 1024);
        run = s.run({"-ND", "dance.vmd"});
    }
    // The failed write ends the run with status 4, and no partial output file remains.
    EXPECT_EQ(run.status, 4);
    EXPECT_TRUE(inorder(run.out, {"Re-opening in UTF-16. \n", "Failed in re-opening in UTF-16. \n"}));
    EXPECT_EQ(countentries(s.dir()), 2);  // the program and the dance
}

class jumprun : public twistrun {
protected:
    jumprun()
    {
        // sepfixtures writes the jump fixtures into in/; the test depends on in/jump.vmd being
        // among them.
        std::string cmd = "'" + testbinfolder() + "sepfixtures' '" + s.path("in") + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string convert(const std::vector<std::string>& options, progrun* run = nullptr)
    {
        // Removed first so the output is always in/jump-cnv.vmd and not a numbered name.
        std::filesystem::remove(s.path("in/jump-cnv.vmd"));
        std::vector<std::string> args = options;
        args.push_back("in/jump.vmd");
        progrun r = s.run(args);
        EXPECT_EQ(r.status, 0) << r.out;
        if (run != nullptr) *run = r;
        return s.read("in/jump-cnv.vmd");
    }
};

TEST_F(jumprun, AbnormalPoseRetriesWithResetFramesUnlessSwitchedOff)
{
    std::string out = convert({"-ND", "-ATE"});
    // The retry adds keys at 49 and 50 on both bones, one frame before the reset and at it.
    for (const char* bone : {"左ひじ"_sj, "左腕捩"_sj}) {
        auto t = track(out, bone);
        EXPECT_EQ(t.count(49), 1u) << bone;
        EXPECT_EQ(t.count(50), 1u) << bone;
    }
    out = convert({"-ND", "-ATE", "-AUTORESET0"});
    // With -AUTORESET0 there is no retry, and the elbow keeps 7 keys.
    EXPECT_EQ(track(out, "左ひじ"_sj).size(), 7u);
}

TEST_F(jumprun, The360DegreeRetryRedoesThePlainSeparation)
{
    progrun run;
    // The 360-degree retry, run with -ATE and automatic resets off, must give the same records as
    // a plain separation.
    const std::string retried = convert({"-ND", "-ATE", "-AUTORESET0", "-RETRY360"}, &run);
    EXPECT_NE(run.out.find(" (360-degree retrying done.) \n"), std::string::npos) << run.out;
    const std::string plain = convert({"-ND"});
    const char* chain[10] = {"左腕"_sj, "左腕捩"_sj, "左ひじ"_sj, "左手捩"_sj, "左手首"_sj,
                             "右腕"_sj, "右腕捩"_sj, "右ひじ"_sj, "右手捩"_sj, "右手首"_sj};
    for (const char* bone : chain) {
        auto a = track(retried, bone);
        auto b = track(plain, bone);
        ASSERT_EQ(a.size(), b.size()) << bone;
        // Sizes are checked first, so b[frame] finds an existing record, and each 111-byte record
        // is compared whole.
        for (const auto& [frame, rec] : a) EXPECT_EQ(rec.record, b[frame].record) << bone << " " << frame;
    }
}

}  // namespace
