/*
 * Round-trips VMD motion files through the loader, the bone sort and merge, and the writer, then
 * checks both the written bytes and the reloaded stores. WriteTest::loadandmerge reads a file into
 * the global stores, sorts the bones by frame, and then runs vmdreadfromMEM and vmdmixcopy_org.
 * roundtrip writes those stores with vmdwritepath or vmdwritepathW, given an output path and a
 * source file path, and captures everything printed. takesnapshot compares stores regardless of
 * record order, and splitbones compares files regardless of the order of bones that share a frame.
 * tempfiles checks that no "~wr" file remains after a success or a failure.
 */
#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "platform/platform.h"
#include "tests/motion/motiontest.h"

namespace {

using vmdbuild::bone;

// The loaded stores as sorted byte strings, section by section (names up to their NUL).
struct snapshot {
    // Sections in store order: bones, morphs, cameras, lights, self-shadows, show-iks. Each is
    // sorted, so two stores match when they hold the same records in any order.
    std::vector<std::string> sections[6];
    bool operator==(const snapshot&) const = default;
};

template <typename T>
std::string raw(const T& v)
{
    // The sizeof v bytes of the object as they lie in memory.
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

snapshot takesnapshot()
{
    snapshot s;
    for (std::int32_t k = 0; k < numdat; k++) {
        const bonekey& b = vmddat[k];
        // The bone name is taken up to its NUL and closed with '|', so bytes after the NUL are not
        // compared; interp is taken as interpbytes raw bytes.
        s.sections[0].push_back(std::string(b.name) + '|' + raw(b.frame) + raw(b.pos) + raw(b.rot) +
                                std::string(reinterpret_cast<const char*>(b.interp), interpbytes));
    }
    for (std::int32_t k = 0; k < nummorphdat; k++)
        s.sections[1].push_back(std::string(morphdat[k].name) + '|' + raw(morphdat[k].frame) + raw(morphdat[k].weight));
    for (std::int32_t k = 0; k < numcameradat; k++) {
        const camerakey& c = cameradat[k];
        s.sections[2].push_back(raw(c.frame) + raw(c.values) + raw(c.interp) + raw(c.viewangle) + raw(c.perspective));
    }
    for (std::int32_t k = 0; k < numlightdat; k++) {
        const lightkey& l = lightdat[k];
        s.sections[3].push_back(raw(l.frame) + raw(l.r) + raw(l.g) + raw(l.b) + raw(l.x) + raw(l.y) + raw(l.z));
    }
    for (std::int32_t k = 0; k < numselfshadowdat; k++)
        s.sections[4].push_back(raw(selfshadowdat[k].frame) + raw(selfshadowdat[k].mode) +
                                raw(selfshadowdat[k].distance));
    for (std::int32_t k = 0; k < numshowikdat; k++) {
        const showikkey& i = showikdat[k];
        std::string e = raw(i.frame) + raw(i.show) + raw(i.count);
        // Only the first count entries are kept. Each name is taken as all 20 bytes followed by
        // its on/off value, so a name that fills its field with no NUL is compared whole.
        for (int n = 0; n < i.count; n++) e += std::string(i.entries[n].name, 20) + raw(i.entries[n].onoff);
        s.sections[5].push_back(e);
    }
    for (auto& sec : s.sections) std::sort(sec.begin(), sec.end());
    return s;
}

// The 111-byte bone records of a VMD file, ordered by frame and bytes, and the file
// with them taken out.
std::pair<std::vector<std::string>, std::string> splitbones(const std::string& file)
{
    std::int32_t n;
    // The bone count is the 4 bytes at offset 50, after the 30-byte header and the 20-byte model
    // name; 111-byte records start at offset 54.
    std::memcpy(&n, file.data() + 50, 4);
    std::vector<std::string> bones;
    for (std::int32_t k = 0; k < n; k++) bones.push_back(file.substr(54 + 111 * static_cast<std::size_t>(k), 111));
    std::sort(bones.begin(), bones.end(), [](const std::string& a, const std::string& b) {
        std::int32_t fa, fb;
        // The 4 bytes at offset 15 of each record hold its frame. Ties fall back to comparing
        // whole records, so the order is fully determined.
        std::memcpy(&fa, a.data() + 15, 4);
        std::memcpy(&fb, b.data() + 15, 4);
        return fa != fb ? fa < fb : a < b;
    });
    // The rest of the file: the 54 bytes before the first bone record and everything after the
    // last one.
    return {bones, file.substr(0, 54) + file.substr(54 + 111 * static_cast<std::size_t>(n))};
}

// Temporary output files left in a folder.
int tempfiles(const std::string& dir)
{
    // ls -A also lists hidden entries, and grep -c prints 0 when no name contains "~wr". The
    // result is -1 if the pipe cannot be opened or no number is read.
    std::string cmd = "ls -A '" + dir + "' | grep -c '~wr'";
    std::FILE* p = popen(cmd.c_str(), "r");
    int n = -1;
    if (p != nullptr) {
        if (std::fscanf(p, "%d", &n) != 1) n = -1;
        pclose(p);
    }
    return n;
}

class WriteTest : public MotionTest {
protected:
    // Load, fill the tracks and merge (unless sortonly), write; the result of the first failing step.
    int roundtrip(const std::string& in, const std::string& out, bool sortonly = false, bool wide = false,
                  std::string* printed = nullptr)
    {
        // Output from load, merge and write is captured together and returned through printed, so
        // tests can look for messages from any step.
        testing::internal::CaptureStdout();
        int rc = loadandmerge(in, sortonly, wide);
        if (rc == 0) {
            // The wide path converts both names to UTF-16 first and expects a non-negative result
            // from each conversion.
            if (wide) {
                char16_t inW[1024], outW[1024];
                EXPECT_GE(plat_utf8toutf16(in.c_str(), inW, 1024), 0);
                EXPECT_GE(plat_utf8toutf16(out.c_str(), outW, 1024), 0);
                rc = vmdwritepathW(outW, inW);
            } else {
                rc = vmdwritepath(out.c_str(), in.c_str());
            }
        }
        std::string text = testing::internal::GetCapturedStdout();
        if (printed != nullptr) *printed = text;
        return rc;
    }
    int loadandmerge(const std::string& in, bool sortonly = false, bool wide = false)
    {
        char16_t inW[1024];
        EXPECT_GE(plat_utf8toutf16(in.c_str(), inW, 1024), 0);
        int rc = wide ? vmdreadpathW(inW, 0) : vmdreadpath(in.c_str(), 0);
        // In sort-only mode the stores are written just as read, with no sort and no merge.
        if (rc != 0 || sortonly) return rc;
        // Bones are sorted by frame before vmdreadfromMEM runs; orgnumdat then records the bone
        // count as it stands before vmdmixcopy_org.
        if (numdat > 0) vmdsortbones(vmddat, 0, numdat - 1);
        rc = vmdreadfromMEM();
        if (rc != 0) return rc;
        orgnumdat = numdat;
        return vmdmixcopy_org();
    }
    std::string put(const vmdbuild::file& f, const std::string& name)
    {
        std::string path = dir + "/" + name;
        writefile(path, vmdbuild::bytes(f));
        return path;
    }
    void SetUp() override
    {
        MotionTest::SetUp();
        // Each test starts with no output model name, AllK* at 1 and AddCenter* at 0: the values
        // the byte-exact checks below are written for.
        outputmodelname[0] = '\0';
        AllKX = AllKY = AllKZ = 1.0f;
        AddCenterX = AddCenterY = AddCenterZ = 0.0f;
    }
};

}  // namespace

TEST_F(WriteTest, SampleDancesSurviveTheRoundTrip)
{
    struct Row {
        const char* name;
        std::size_t outsize;
    };
    // Expected output size for each sample; the camera-only sample has no bone keys.
    const Row rows[] = {
        {"/wavefile/wavefile_v2.vmd", 1601251},
        {"/wavefile/wavefile_camera.vmd", 4344},
        {"/babylon-mmd-tests/physics_toggle_test_yyb10th.vmd", 52861},
        {"/babylon-mmd-tests/physics_toggle_test_v2_yyb10th.vmd", 407},
        {"/babylon-mmd-tests/physics_toggle_test_v3_yyb10th.vmd", 1961},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string in = dir + "/in.vmd";
        writefile(in, readfile(std::string(TESTDATA) + row.name));
        ASSERT_EQ(load(vmdbuild::file{}), 0);  // clear the stores
        std::string printed;
        ASSERT_EQ(loadbytes(readfile(in), 0, &printed), 0);
        // The snapshot comes from a plain load with no sort or merge, so the comparison after
        // writing shows that every record is kept even though records are reordered.
        snapshot before = takesnapshot();

        std::string out = dir + "/out.vmd";
        ASSERT_EQ(roundtrip(in, out, false, false, &printed), 0);
        EXPECT_FALSE(contains(printed, "Unmatch"));
        // "No bone data." must appear for the camera sample and for no other.
        EXPECT_EQ(contains(printed, "No bone data. \n"), std::string(row.name).find("camera") != std::string::npos);
        std::string written = readfile(out);
        std::string original = readfile(in);
        EXPECT_EQ(written.size(), row.outsize);
        EXPECT_EQ(written.substr(0, 50), original.substr(0, 50));  // header and model name bytes

        ASSERT_EQ(loadbytes(written), 0);
        EXPECT_TRUE(takesnapshot() == before);
        // Bones and morphs in the written file are in non-decreasing frame order.
        for (std::int32_t k = 1; k < numdat; k++) ASSERT_LE(vmddat[k - 1].frame, vmddat[k].frame);
        for (std::int32_t k = 1; k < nummorphdat; k++) ASSERT_LE(morphdat[k - 1].frame, morphdat[k].frame);

        // A second round trip changes nothing but the order of bones sharing a frame.
        std::string again = dir + "/again.vmd";
        writefile(dir + "/out2.vmd", written);
        ASSERT_EQ(roundtrip(dir + "/out2.vmd", again), 0);
        // Comparing split files ignores the order within one frame but checks every other byte.
        EXPECT_EQ(splitbones(readfile(again)), splitbones(written));
    }
}

TEST_F(WriteTest, SortModeReportsTheUnmergedCount)
{
    std::string in = dir + "/in.vmd";
    writefile(in, readfile(TESTDATA "/wavefile/wavefile_v2.vmd"));
    std::string printed;
    // orgnumdat 0 in sort-only mode makes the writer's count check fail: it prints 0 against the
    // 14160 blocks in memory, and the write still returns 0.
    orgnumdat = 0;
    ASSERT_EQ(roundtrip(in, dir + "/out.vmd", true, false, &printed), 0);
    EXPECT_TRUE(contains(printed, "Unmatch calc. block frames 0 != memory blocks 14160. \n"));
    blockcountcheck = 0;  // the file mixer writes without the check
    ASSERT_EQ(roundtrip(in, dir + "/out.vmd", true, false, &printed), 0);
    EXPECT_FALSE(contains(printed, "Unmatch"));
    // Restores the value the first write ran with.
    blockcountcheck = 0xFF;
}

TEST_F(WriteTest, OutputMayReplaceItsOwnSource)
{
    vmdbuild::file f;
    // The bones are out of frame order, so the write must sort them, and the trailer must survive
    // writing over the file being read.
    f.bones = {bone{"b", 9}, bone{"a", 1}};
    f.trailer = "tail";
    // Both the narrow and the wide write paths are tried.
    for (bool wide : {false, true}) {
        std::string in = put(f, "same.vmd");
        ASSERT_EQ(roundtrip(in, in, false, wide), 0);
        std::string written = readfile(in);
        EXPECT_EQ(written.size(), vmdbuild::bytes(f).size());
        EXPECT_EQ(written.substr(written.size() - 4), "tail");
        ASSERT_EQ(loadbytes(written), 0);
        EXPECT_EQ(vmddat[0].frame, 1);  // now sorted
        // No "~wr" file remains once the output has replaced its source.
        EXPECT_EQ(tempfiles(dir), 0);
    }
}

TEST_F(WriteTest, OutputModelNameAndShortSources)
{
    vmdbuild::file f;
    // A model name with a NUL inside and bytes after it, to show that all 20 bytes are copied
    // unchanged.
    f.model = std::string("source\0XYZ", 10);
    f.sections = 0;  // header, model name and bone section only
    f.bones = {bone{"a", 1}};
    std::string in = put(f, "in.vmd");
    std::string out = dir + "/out.vmd";
    std::string printed;
    ASSERT_EQ(roundtrip(in, out, false, false, &printed), 0);
    std::string written = readfile(out);
    EXPECT_EQ(written.substr(30, 20), std::string("source\0XYZ", 10) + std::string(10, '\0'));  // copied as is
    // Worked size: 54 bytes of header, model name and bone count, 111 bytes for the one bone, then
    // a 4-byte zero count for each of the five later sections.
    EXPECT_EQ(written.size(), 54 + 111 + 5 * 4u);  // every section count, no trailer
    // From offset 165, past the bone record, only the five zero counts remain.
    EXPECT_EQ(written.substr(165), std::string(20, '\0'));

    // A set output model name replaces the source's name, padded with NULs to 20 bytes.
    std::strcpy(outputmodelname, "TESTNAME");
    ASSERT_EQ(roundtrip(in, out), 0);
    EXPECT_EQ(readfile(out).substr(30, 20), std::string("TESTNAME") + std::string(12, '\0'));

    outputmodelname[0] = '\0';
    f.bones.clear();
    in = put(f, "empty.vmd");
    ASSERT_EQ(roundtrip(in, out, false, false, &printed), 0);
    // With no bones the writer still writes: it prints "No bone data." and then writes a bone
    // count of 0.
    EXPECT_TRUE(contains(printed, "No bone data. \nWriting to  : "));
    EXPECT_TRUE(contains(printed, " 0 bone key ... OK. \n"));
    EXPECT_EQ(readfile(out).substr(50, 4), std::string(4, '\0'));
}

TEST_F(WriteTest, TrailerReappearsBehindTheSections)
{
    vmdbuild::file f;
    f.bones = {bone{"a", 1}};
    f.morphs = {vmdbuild::morph{"m", 3, 0.5f}};
    // A trailer holding a NUL and a 0xFF byte; the writer prints it as hex bytes and must copy it
    // unchanged after the last section.
    f.trailer = std::string("\x01\xFF\x00trailer", 10);
    std::string in = put(f, "in.vmd");
    std::string out = dir + "/out.vmd";
    std::string printed;
    ASSERT_EQ(roundtrip(in, out, false, false, &printed), 0);
    // The written file equals the input byte for byte, because the one bone and the one morph are
    // already in order.
    EXPECT_EQ(readfile(out), vmdbuild::bytes(f));
    EXPECT_TRUE(contains(printed, "01 FF 00 74 72 61 69 6C 65 72 done. \n"));
}

TEST_F(WriteTest, ShowIkNamesFillingTheirFieldComeBackWhole)
{
    vmdbuild::file f;
    f.bones = {bone{"a", 1}};
    // The first name fills all 20 bytes with no NUL, and the second holds non-ASCII bytes; the
    // output must equal the input byte for byte.
    f.showiks = {vmdbuild::showik{4, 1, {{"ABCDEFGHIJKLMNOPQRST", 1}, {"\x8D\xB6\x91\xAB\x82\x68\x82\x6A", 0}}}};
    std::string in = put(f, "in.vmd");
    std::string out = dir + "/out.vmd";
    ASSERT_EQ(roundtrip(in, out), 0);
    EXPECT_EQ(readfile(out), vmdbuild::bytes(f));
}

TEST_F(WriteTest, BadSourcesLeaveNoOutput)
{
    vmdbuild::file good;
    good.bones = {bone{"a", 1}};
    vmdbuild::file withik = good;
    // A show-ik key with 128 entries, which makes the writer return 4.
    withik.showiks = {vmdbuild::showik{1, 1, std::vector<vmdbuild::ikentry>(128, {"ik"})}};
    vmdbuild::file bonesonly = good;
    bonesonly.sections = 0;
    std::string cut = vmdbuild::bytes(bonesonly);
    // Declares one morph record but ends inside its name, which gives result 2.
    cut += std::string("\x01\x00\x00\x00", 4) + "half";  // one morph record, cut in its name
    struct Row {
        std::string source;
        int result;
    };
    // Sources that fail while the writer copies from them, each with its result; the 3-byte "Voc"
    // also gives 2.
    const Row rows[] = {
        {cut, 2},
        {vmdbuild::bytes(withik), 4},
        {"Voc", 2},
    };
    for (const Row& row : rows) {
        // The stores come from a good file each time; only the source path given to the writer is
        // bad.
        std::string in = put(good, "loaded.vmd");
        ASSERT_EQ(loadandmerge(in), 0);
        std::string src = dir + "/src.vmd";
        writefile(src, row.source);
        std::string out = dir + "/out.vmd";
        // out already holds "previous", which must survive every failed write unchanged, with no
        // "~wr" file left behind.
        writefile(out, "previous");
        testing::internal::CaptureStdout();
        EXPECT_EQ(vmdwritepath(out.c_str(), src.c_str()), row.result);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(readfile(out), "previous");
        EXPECT_EQ(tempfiles(dir), 0);
    }
    std::string in = put(good, "loaded.vmd");
    ASSERT_EQ(loadandmerge(in), 0);
    testing::internal::CaptureStdout();
    // A folder that does not exist and a missing source both give -1; only the first case's
    // message is checked.
    EXPECT_EQ(vmdwritepath((dir + "/nofolder/out.vmd").c_str(), in.c_str()), -1);
    EXPECT_EQ(vmdwritepath((dir + "/out.vmd").c_str(), (dir + "/missing.vmd").c_str()), -1);
    EXPECT_TRUE(contains(testing::internal::GetCapturedStdout(), "Cannot open WR file : " + dir + "/nofolder/out.vmd\n"));
}

TEST_F(WriteTest, FullDiskLeavesNoOutput)
{
    std::string in = dir + "/in.vmd";
    writefile(in, readfile(TESTDATA "/wavefile/wavefile_v2.vmd"));
    vmdbuild::file small;  // ends before its camera count; the failure lands in the morph section
    small.bones = {bone{"a", 1}};
    small.morphs.resize(1000);
    // The source holds only the morph section after the bones.
    small.sections = 1;
    std::string smallin = put(small, "small.vmd");
    struct Row {
        std::string source;
        rlim_t limit;
        bool wide;
    };
    // Worked limits: one byte under the sample's 1601251-byte output, on both the narrow and the
    // wide path. For the small file the limit is 54 + 111 + 4 + 1000 bytes, which covers header,
    // bone count, one bone, the morph count and part of the 1000 morph records.
    const Row rows[] = {
        {in, 1601251 - 1, false},  // the last bytes are written at the close
        {in, 1601251 - 1, true},
        {smallin, 54 + 111 + 4 + 1000, false},
    };
    for (const Row& row : rows) {
        std::string out = dir + "/out.vmd";
        writefile(out, "previous");
        ASSERT_EQ(loadandmerge(row.source), 0);
        struct rlimit old;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Ignoring SIGXFSZ makes a write past RLIMIT_FSIZE fail with an error instead of ending
        // the process; the old limit and handler are restored before any check.
        auto handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = old;
        lim.rlim_cur = row.limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
        testing::internal::CaptureStdout();
        // writtenfilecnt must not count a failed write.
        std::int32_t written = writtenfilecnt;
        int rc;
        if (row.wide) {
            char16_t inW[1024], outW[1024];
            plat_utf8toutf16(row.source.c_str(), inW, 1024);
            plat_utf8toutf16(out.c_str(), outW, 1024);
            rc = vmdwritepathW(outW, inW);
        } else {
            rc = vmdwritepath(out.c_str(), row.source.c_str());
        }
        std::string printed = testing::internal::GetCapturedStdout();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, handler);
        EXPECT_EQ(rc, 4);
        EXPECT_EQ(writtenfilecnt, written);
        // The disk-full message must appear exactly once, so its first and last positions must
        // agree.
        std::size_t first = printed.find("File writing error.(or Disk full)\n");
        EXPECT_NE(first, std::string::npos);
        EXPECT_EQ(first, printed.rfind("File writing error.(or Disk full)\n"));
        EXPECT_EQ(readfile(out), "previous");
        EXPECT_EQ(tempfiles(dir), 0);
    }
}
