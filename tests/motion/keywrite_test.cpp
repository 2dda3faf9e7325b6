// Single bone keys written to the open writer channel.
#include <csignal>
#include <cstring>
#include <string>

#include <sys/resource.h>

#include "support/support.h"
#include "tests/motion/motiontest.h"

namespace {

class KeyWrite : public MotionTest {
protected:
    // The two bone keys of a small motion, loaded; the file's path.
    std::string loadtwo()
    {
        vmdbuild::file f;
        vmdbuild::bone a{"\x8D\xB6\x98\x72", 7, {1.5f, -2.25f, 3.0f}, {0.1f, 0.2f, 0.3f, 0.9273618f}};
        for (std::size_t k = 0; k < a.interp.size(); k++) a.interp[k] = static_cast<std::uint8_t>(k * 2);
        vmdbuild::bone b{"center", 3, {0.5f, 0.0f, -8.0f}};
        f.bones = {a, b};
        std::string path = dir + "/in.vmd";
        writefile(path, vmdbuild::bytes(f));
        testing::internal::CaptureStdout();
        EXPECT_EQ(vmdreadpath(path.c_str(), 0), 0);
        testing::internal::GetCapturedStdout();
        return path;
    }
    // What fn writes between an open and a close of the writer channel.
    template <typename F>
    std::string written(F fn)
    {
        std::string out = dir + "/one.bin";
        EXPECT_EQ(wfopen(out.c_str()), 0);
        fn();
        EXPECT_EQ(wfclose(), 0);
        return readfile(out);
    }
};

template <typename T>
void patch(std::string& s, std::size_t at, T v)
{
    std::memcpy(&s[at], &v, sizeof v);
}

}  // namespace

TEST_F(KeyWrite, RecordsEqualTheWritersBoneRecords)
{
    std::string in = loadtwo();
    // The writer sorts the block memory: the key at frame 3 comes first.
    std::string whole = dir + "/whole.vmd";
    testing::internal::CaptureStdout();
    ASSERT_EQ(vmdwritepath(whole.c_str(), in.c_str()), 0);
    testing::internal::GetCapturedStdout();
    const std::string file = readfile(whole);
    const std::string records = file.substr(54, 2 * 111);

    std::string got = written([] {
        EXPECT_EQ(vmdwriteblock(vmddat, 0), 0);
        EXPECT_EQ(vmdwriteblock(vmddat, 1), 0);
    });
    EXPECT_TRUE(got == records);

    // The scaled record differs only in the three position floats.
    got = written([] { EXPECT_EQ(vmdwriteblockscaled(vmddat, 1, 2.0f, 0.5f, -1.0f), 0); });
    std::string want = records.substr(111, 111);
    patch(want, 19, 3.0f);
    patch(want, 23, -1.125f);
    patch(want, 27, -3.0f);
    EXPECT_TRUE(got == want);
}

TEST_F(KeyWrite, FailedWriteGivesFourWithThePosition)
{
    loadtwo();
    std::string out = dir + "/full.bin";
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ASSERT_EQ(wfopen(out.c_str()), 0);
    testing::internal::CaptureStdout();
    int rc = 0;
    int records = 0;
    // The channel's buffer takes the first records; the failure shows when it is written out.
    while (rc == 0 && records < 1000) {
        rc = records % 2 == 0 ? vmdwriteblock(vmddat, 0) : vmdwriteblockscaled(vmddat, 0, 1, 1, 1);
        records++;
    }
    const int pos = wfgetpos();
    std::string printed = testing::internal::GetCapturedStdout();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(rc, 4);
    EXPECT_GT(records, 1);
    char line[64];
    std::snprintf(line, sizeof line, "Cannot write to file at %06X \n", static_cast<unsigned>(pos));
    EXPECT_NE(printed.find(line), std::string::npos) << printed;
    EXPECT_EQ(wfisclosed(), -1);
    // Closed after the failure: the next record fails at once.
    testing::internal::CaptureStdout();
    EXPECT_EQ(vmdwriteblock(vmddat, 0), 4);
    testing::internal::GetCapturedStdout();
}
