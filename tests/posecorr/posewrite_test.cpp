// The learned-axis pose writer.
#include <cmath>
#include <cstring>
#include <string>

#include "tests/posecorr/posetest.h"

using namespace posetest;

namespace {

class PoseWrite : public PoseTest {
protected:
    // Sets the four reference rotations after the base SetUp, so every test starts from the same
    // rotations.
    void SetUp() override
    {
        PoseTest::SetUp();
        leftarmtwistrefrot = quat{0.5f, 0.0f, 0.0f, 0.866f};
        lefthandtwistrefrot = quat{0.0f, -0.6f, 0.8f, 0.0f};
        rightarmtwistrefrot = quat{-0.6f, 0.8f, 0.0f, 0.0f};
        righthandtwistrefrot = quat{0.3f, 0.0f, 0.0f, 0.95f};
    }
    // Captures everything the writer prints. `printed` is optional; the return code is the
    // writer's own.
    static int write(const std::string& path, std::string* printed = nullptr)
    {
        testing::internal::CaptureStdout();
        const int rc = vmdposeinfowritepath(path.c_str());
        const std::string out = testing::internal::GetCapturedStdout();
        if (printed != nullptr) *printed = out;
        return rc;
    }
};

// The lines written for the fixture's rotations. LAT comes out 1 0 0 from (0.5, 0, 0, 0.866), and
// RWT prints its zeros signed.
const std::string axeslines = "  LAT= 1 0 0 \r\n"
                              "  LWT= 0 -0.6 0.8 \r\n"
                              "  RAT= -0.6 0.8 0 \r\n"
                              "  RWT= -1 -0 -0 \r\n";

}  // namespace

TEST_F(PoseWrite, WritesTheAxesWithNameTypeAndVersion)
{
    const std::string path = dir + "/p.ini";
    // The model name is copied in as Shift-JIS bytes and comes back as such in the file.
    std::strcpy(motionmodelname, "初音ミク"_sj);
    std::strcpy(versionstring, "1.218100");
    std::string out;
    ASSERT_EQ(write(path, &out), 0);
    EXPECT_EQ(out, "Checking ... \nOK. \nWriting to  : " + path + " \nOK. \n");
    EXPECT_EQ(readfile(path), "Model=\"初音ミク\"\r\nType=\"VMD-ext\"\r\nVer= 1.218100 \r\n" + axeslines);

    // What it writes reads back as a target skeleton.
    read(target, readfile(path));
    EXPECT_STREQ(trgposemodelsj, "初音ミク"_sj);
    // RWT read back sets its flag to 0xFF.
    EXPECT_EQ(trgposeflagRWT, 0xFF);
    expectquat(trgposeRightHandTwist, -1, 0, 0, 0);

    // No name and no version: no lines for them; by UTF-16 path the path is not shown.
    motionmodelname[0] = '\0';
    versionstring[0] = '\0';
    testing::internal::CaptureStdout();
    // The UTF-16 path writes the same file, but the "Writing to" line shows no path.
    ASSERT_EQ(vmdposeinfowritepathW(wide(path).c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Checking ... \nOK. \nWriting to  :  \nOK. \n");
    EXPECT_EQ(readfile(path), "Type=\"VMD-ext\"\r\n" + axeslines);
}

TEST_F(PoseWrite, RefusesShortRotationsAndReportsFailures)
{
    const std::string path = dir + "/p.ini";
    // Earlier content, which every failing write below must leave as it is.
    writefile(path, "earlier");
    struct row {
        quat* rot;
        quat value;
        const char* bone;
    };
    const row rows[] = {
        {&leftarmtwistrefrot, {0.001f, 0.0f, 0.0f, 1.0f}, "左腕捩"_sj},
        {&lefthandtwistrefrot, {0.0f, 0.0f, 0.0f, 1.0f}, "左手捩"_sj},
        {&rightarmtwistrefrot, {NAN, 0.0f, 0.0f, 1.0f}, "右腕捩"_sj},
        {&righthandtwistrefrot, {0.005f, 0.005f, 0.0f, 1.0f}, "右手捩"_sj},
    };
    for (const row& r : rows) {
        // Restored after each row, so every write has exactly one bad rotation.
        const quat kept = *r.rot;
        *r.rot = r.value;
        std::string out;
        // Code 3 names the refused bone, and nothing is written.
        EXPECT_EQ(write(path, &out), 3);
        EXPECT_EQ(out, "Checking ... \nRecorded " + std::string(r.bone) + " bone data not appropreate for learning. \n");
        *r.rot = kept;
    }
    EXPECT_EQ(readfile(path), "earlier");

    // A folder that does not exist gives -1.
    EXPECT_EQ(write(dir + "/nofolder/p.ini"), -1);
    std::string out;
    // /dev/full accepts the open and fails the write, giving code 4 and an error line.
    EXPECT_EQ(write("/dev/full", &out), 4);
    EXPECT_NE(out.find("Cannot write to file at 000059=(0A) \n"), std::string::npos) << out;
    EXPECT_EQ(readfile(path), "earlier");
}
