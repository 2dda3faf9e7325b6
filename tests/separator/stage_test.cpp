// The input stage run in this process on small motions, with the program folder a
// scratch folder: the twist axes and model name a target pose supplies, and a
// listing that cannot be written.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "motion/motion.h"
#include "options/options.h"
#include "options/testreset.h"
#include "posecorr/posecorr.h"
#include "posecorr/posetestreset.h"
#include "separator/separator.h"
#include "support/support.h"
#include "tests/motion/vmdbuilder.h"
#include "tests/testfiles.h"

namespace {

class stage : public testing::Test {
protected:
    void SetUp() override
    {
        opttestreset();
        posetestreset();
        dicttestreset();
        std::memcpy(savedexedir, exedir, sizeof exedir);
        std::memcpy(savedexedirW, exedirW, sizeof exedirW);
        const std::string folder = dir + "/";
        std::strcpy(exedir, folder.c_str());
        unistrcpy(exedirW, wide(folder).c_str());
        vmdbuild::file f;
        f.bones = {{"A", 0}};
        writefile(dir + "/a.vmd", vmdbuild::bytes(f));
    }
    void TearDown() override
    {
        std::memcpy(exedir, savedexedir, sizeof exedir);
        std::memcpy(exedirW, savedexedirW, sizeof exedirW);
        opttestreset();
        posetestreset();
        dicttestreset();
        vmdfreeblockmem();
        removescratchdir(dir);
    }
    // One input through the stage; what it printed.
    std::string run(int expect = stagenextfile)
    {
        ListOutputMode = 0xFF;  // the stage ends after the listing
        inputpath = dir + "/a.vmd";
        inputpathW = wide(inputpath);
        testing::internal::CaptureStdout();
        const int got = fileinputstage();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(got, expect) << out;
        return out;
    }
    std::string dir = makescratchdir();
    char savedexedir[exedirsize];
    char16_t savedexedirW[exedirsize];
};

TEST_F(stage, TargetPoseFillsOnlyTheSlotsItGives)
{
    struct row {
        const char* trgpose;
        std::uint8_t la, lh, ra, rh;  // set flags after the stage
    };
    const row rows[] = {
        {"LAT= 1 2 3\nLWT= 0 1 0\nRAT= 0 0 1\nRWT= 1 1 0\n", 0xFF, 0xFF, 0xFF, 0xFF},
        {"LAT= 1 2 3\n", 0xFF, 0, 0, 0},
        {"Type=\"VRM\"\n", 0xFF, 0, 0, 0},
        {"Type=\"VRM\"\nRWT= 1 0 0\n", 0xFF, 0, 0, 0xFF},
        {"Model=\"x\"\n", 0, 0, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.trgpose);
        opttestreset();
        posetestreset();
        writefile(dir + "/trgpose.ini", r.trgpose);
        run();
        EXPECT_EQ(twistaxisLAset, r.la);
        EXPECT_EQ(twistaxisLHset, r.lh);
        EXPECT_EQ(twistaxisRAset, r.ra);
        EXPECT_EQ(twistaxisRHset, r.rh);
        EXPECT_EQ(trgposegiven, 0xFF);
    }
    // The first file that gives a slot wins for the run; a later file changes nothing.
    opttestreset();
    posetestreset();
    writefile(dir + "/trgpose.ini", "LAT= 1 2 3\n");
    run();
    writefile(dir + "/trgpose.ini", "LAT= 3 2 1\nLWT= 0 1 0\n");
    run();
    EXPECT_EQ(twistaxisLA.x, 1.0f);
    EXPECT_EQ(twistaxisLA.y, 2.0f);
    EXPECT_EQ(twistaxisLA.z, 3.0f);
    EXPECT_EQ(twistaxisLA.w, 0.0f);
    EXPECT_EQ(twistaxisLHset, 0xFF);
    // No trgpose.ini: nothing given, the stage goes on.
    std::remove((dir + "/trgpose.ini").c_str());
    const std::string out = run();
    EXPECT_EQ(trgposegiven, 0);
    EXPECT_NE(out.find("Re-opening in UTF-16: trgpose.ini \n"), std::string::npos);
}

// The target's model name goes into a 64-byte slot: cut between whole characters.
TEST_F(stage, TargetModelNameIsCutToTheSlot)
{
    struct row {
        std::string model;  // UTF-8 in the file, Shift-JIS in the slot
        std::size_t bytes;  // kept
    };
    std::string forty;
    for (int i = 0; i < 40; i++) forty += "\xE3\x81\x82";  // "あ", two bytes in Shift-JIS
    const row rows[] = {{forty, 62}, {"x" + forty, 63}, {"target", 6}};
    for (const row& r : rows) {
        opttestreset();
        posetestreset();
        writefile(dir + "/trgpose.ini", "Model=\"" + r.model + "\"\n");
        run();
        ASSERT_EQ(std::strlen(vmdsetupmodelname), r.bytes);
        EXPECT_EQ(std::memcmp(vmdsetupmodelname, trgposemodelsj, r.bytes), 0);
        std::u16string twin(vmdsetupmodelnameW);
        EXPECT_EQ(twin.size(), r.bytes == 6 ? 6u : 31u + (r.bytes & 1));
        EXPECT_EQ(twin.back(), r.bytes == 6 ? u't' : u'あ');
    }
    // A VRM target names the built-in model; vmdsetup.ini's name is kept.
    opttestreset();
    posetestreset();
    writefile(dir + "/trgpose.ini", "Model=\"vrm\"\nType=\"VRM\"\n");
    run();
    EXPECT_STREQ(vmdsetupmodelname, "VRM standard model");
    EXPECT_EQ(std::u16string(vmdsetupmodelnameW), u"VRM standard model");
    opttestreset();
    posetestreset();
    vmdsetupgiven = 0xFF;
    std::strcpy(vmdsetupmodelname, "given");
    writefile(dir + "/trgpose.ini", "Model=\"target\"\n");
    run();
    EXPECT_STREQ(vmdsetupmodelname, "given");
}

// A listing that does not reach the disk whole is a write failure, not "done".
TEST_F(stage, ListingThatFailsToWriteGivesFour)
{
    const std::string out = run();
    EXPECT_NE(out.find("done. \n"), std::string::npos);
    listpath = "/dev/full";
    listpathW = u"/dev/full";
    testing::internal::CaptureStdout();
    EXPECT_EQ(listoutput(), rcwritefailed);
    const std::string failed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(failed.find("done. "), std::string::npos);
    EXPECT_NE(failed.find("File writing error.(or Disk full)"), std::string::npos) << failed;
}

}  // namespace
