// The pose description reader: echoes, values, quotes, the number checks, reads
// by both paths and in a row, and the model kinds.
#include <cstring>
#include <string>

#include "tests/posecorr/posetest.h"

using namespace posetest;

namespace {

const std::string echofile =
    "// target skeleton\n"
    "Model=\"Test Model\"\n"
    "Type=VRMA\n"
    "Ver=1.2181\n"
    "U2T=258\n"
    "lat=-0.9 0.1 0.2\n"
    "LLKP=1 2 3\n"
    "  MTH= 1 2 3 // note\n"
    "LAT = 5 5 5\n"
    "\tLUA= 1 2 3\n"
    "LEY= 1 2 3\n"
    "LHT= 1 1 1\n"
    "LHT= 2 2 2\n"
    "LW= 1 2\n";

std::u16string u16(const char* ascii)
{
    std::u16string s;
    for (const char* p = ascii; *p != '\0'; p++) s += static_cast<char16_t>(static_cast<unsigned char>(*p));
    return s;
}

}  // namespace

class PoseRead : public PoseTest {};

TEST_F(PoseRead, EchoesEveryLineAndKeepsTheValues)
{
    const std::string out = read(target, echofile, nullptr, "echo.ini");
    EXPECT_EQ(out, "Reading : " + dir + "/echo.ini \n"
                   " Model= Test Model \n"
                   " Type= VRMA \n"
                   " IniVer= 1.2181 \n"
                   " UB2Type= 258 \n"
                   " LeftArmTwist= -0.9 0.1 0.2 \n"
                   " LeftLegIKp= 1 2 3 \n"
                   " Mother= 1 2 3 \n"
                   " LAT = 5 5 5 \n"
                   " \tLUA= 1 2 3 \n"
                   " LEY= 1 2 3 \n"
                   " LeftHandToe= 1 1 1 \n"
                   " LeftHandToe= 2 2 2 \n"
                   " LW= 1 2 -- ignored: missing or bad number. \n"
                   "  \n");
    EXPECT_STREQ(trgposemodel, "Test Model");
    EXPECT_STREQ(trgposemodelsj, "Test Model");
    EXPECT_EQ(std::u16string(trgposemodelW), u"Test Model");
    EXPECT_STREQ(trgposetype, "VRMA");
    EXPECT_FLOAT_EQ(trgposeIniVer, 1.2181f);
    EXPECT_EQ(trgposeIniVergiven, 0xFF);
    EXPECT_EQ(trgposeUB2Type, 2);
    EXPECT_EQ(trgmodelVRM, 0xFF);
    EXPECT_EQ(trgmodelVRMA, 0xFF);
    EXPECT_EQ(trgmodelPMX, 0);
    expectquat(trgposeLeftArmTwist, -0.9f, 0.1f, 0.2f, 0.0f);
    EXPECT_EQ(trgposeflagLAT, 0xFF);
    expectquat(trgposeLeftLegIKp, 1.0f, 2.0f, 3.0f, 0.0f);
    expectquat(trgposeMother, 1.0f, 2.0f, 3.0f, 0.0f);
    expectquat(trgposeLeftHandToe, 2.0f, 2.0f, 2.0f, 0.0f);
    EXPECT_EQ(trgposeLeftArmgiven, 0);    // a tab before the key
    EXPECT_EQ(trgposeLeftWristgiven, 0);  // a number missing
    EXPECT_EQ(srcposeLeftArmTwistgiven, 0);
}

// A key is taken only when every number it needs was read and is finite; an
// earlier valid line of that key stays in force.
TEST_F(PoseRead, KeyWithMissingOrBadNumberIsIgnored)
{
    struct row {
        const char* line;
    };
    const row rows[] = {{"LW= 1 2"}, {"LAT= x 0 0"}, {"LAT= 1 2 // 3"}, {"U2T="}, {"LTY= nan"}, {"LAT= 1e39 0 0"},
                        {"Ver= inf"}, {"ELY= // 5"}, {"  LUA=1"}};
    for (const row& r : rows) {
        posetestreset();
        read(target, "LW= 7 8 9\nLAT= 4 5 6\nU2T= 1\nLTY= 3\nVer= 2\nELY= 6\nLUA= 1 1 1\n");
        const std::vector<std::uint8_t> before = posetestsave();
        // The same file again with the bad line last: everything as before.
        const std::string out =
            read(target, std::string("LW= 7 8 9\nLAT= 4 5 6\nU2T= 1\nLTY= 3\nVer= 2\nELY= 6\nLUA= 1 1 1\n") + r.line);
        EXPECT_EQ(posetestdiff(before, posetestsave()), nullptr) << r.line;
        std::string text = r.line;
        text.erase(0, text.find_first_not_of(' '));
        EXPECT_NE(out.find(" " + text + " -- ignored: missing or bad number. \n"), std::string::npos) << out;
    }
}

TEST_F(PoseRead, NumbersAndIntegersInTheirReadForms)
{
    read(target, "U2T= -255\nLTY= +1.5e1\nELY=  .25\nRLKP=1 2 3\nRF=-1e-3 0x10 1.5.5\n");
    EXPECT_EQ(trgposeUB2Type, 1);  // -255 & 0xFF
    EXPECT_FLOAT_EQ(trgposeLegTopY, 15.0f);
    EXPECT_FLOAT_EQ(trgposeEyeLevelY, 0.25f);
    expectquat(trgposeRightLegIKp, 1.0f, 2.0f, 3.0f, 0.0f);
    expectquat(trgposeRightAnkle, -0.001f, 16.0f, 1.5f, 0.0f);

    // Out of the 32-bit range: clamped, echoed clamped, low byte stored.
    const std::string out = read(target, "U2T= 99999999999\nU2T= -99999999999\n");
    EXPECT_NE(out.find(" UB2Type= 2147483647 \n UB2Type= -2147483648 \n"), std::string::npos) << out;
    EXPECT_EQ(trgposeUB2Type, 0);
}

TEST_F(PoseRead, QuotesAroundNamesAndTheirForms)
{
    struct row {
        const char* line;
        const char* value;
    };
    const row rows[] = {
        {"Model=\"Name\"", "Name"},
        {"Model= \"Name\"", " \"Name\""},  // a blank before the quote keeps both
        {"Model=\"\"", ""},
        {"Model=\"", ""},                  // one quote is both ends: never a negative length
        {"  Model=\"", ""},
        {"Model=Name\"", "Name\""},
        {"Model=\"Name", "\"Name"},
        {"Model=", ""},
        {"model=a b   ", "a b"},
    };
    for (const row& r : rows) {
        read(target, std::string(r.line) + "\n");
        EXPECT_STREQ(trgposemodel, r.value) << r.line;
        EXPECT_STREQ(trgposemodelsj, r.value) << r.line;
        EXPECT_EQ(std::u16string(trgposemodelW), u16(r.value)) << r.line;
    }

    // A UTF-8 name: Shift-JIS and UTF-16 forms; the echo by console.
    const std::string name = "初音ミク";
    std::string out = read(target, "Model=\"" + name + "\"\n");
    EXPECT_EQ(trgposemodel, name);
    EXPECT_STREQ(trgposemodelsj, "初音ミク"_sj);
    EXPECT_EQ(std::u16string(trgposemodelW), u"初音ミク");
    EXPECT_NE(out.find(" Model= " + name + " \n"), std::string::npos);
    japaneseuser = 0xFF;
    sjisconsole = 0xFF;
    out = read(target, "Type=\"" + name + "\"\n");
    EXPECT_NE(out.find(std::string(" Type= ") + "初音ミク"_sj + " \n"), std::string::npos);
}

TEST_F(PoseRead, LinesBlanksAndComments)
{
    struct row {
        const char* file;
        const char* echo;  // after the "Reading" line
    };
    const row rows[] = {
        {"", "  \n"},
        {"\n\n\n", "  \n  \n"},      // a run at the start, then the end
        {"LUA= 1 2 3", " LeftArm= 1 2 3 \n"},
        {"LUA= 1 2 3\n\n\n", " LeftArm= 1 2 3 \n  \n"},
        {"   \n", "  \n  \n"},
        {"    // comment\n", "  \n"},
        {"//\r\nLUA=1 2 3   \r\n", " LeftArm= 1 2 3 \n  \n"},
        {"\xEF\xBB\xBFLUA= 1 2 3", " \xEF\xBB\xBFLUA= 1 2 3 \n"},
        {"LUA 1 2 3", " LUA 1 2 3 \n"},
        {"a", " a \n"},
    };
    for (const row& r : rows) {
        const std::string out = read(target, r.file);
        EXPECT_EQ(out.substr(out.find('\n') + 1), r.echo) << r.file;
    }

    // 300 characters: a line of 253 and one of 47.
    const std::string longline = "LUA= 1 2 3" + std::string(243, ' ') + std::string(47, 'x');
    const std::string out = read(target, longline);
    EXPECT_EQ(out.substr(out.find('\n') + 1), " LeftArm= 1 2 3 \n " + std::string(47, 'x') + " \n");
}

TEST_F(PoseRead, BothPathsAndReadsInARow)
{
    const std::string path = dir + "/pose.ini";
    writefile(path, "Model=\"A\"\nType=PMX\nVer=1\nU2T=2\nLUA= 1 2 3\nLLA= 4 5 6\n");
    testing::internal::CaptureStdout();
    ASSERT_EQ(trgposeinforeadpath(path.c_str(), target), 0);
    const std::string narrow = testing::internal::GetCapturedStdout();
    const std::vector<std::uint8_t> bynarrow = posetestsave();
    posetestreset();
    const std::u16string wpath = wide(path);
    testing::internal::CaptureStdout();
    ASSERT_EQ(trgposeinforeadpathW(wpath.c_str(), target), 0);
    const std::string widened = testing::internal::GetCapturedStdout();
    EXPECT_EQ(posetestdiff(bynarrow, posetestsave()), nullptr);
    EXPECT_EQ(widened, "Reading :  \n" + narrow.substr(narrow.find('\n') + 1));

    // A second file: its keys replace, the missing ones lose their presence but
    // keep their vectors; texts and numbers stay; the kinds follow the kept type.
    read(target, "LLA= 7 8 9\n");
    EXPECT_STREQ(trgposemodel, "A");
    EXPECT_EQ(trgmodelPMX, 0xFF);
    EXPECT_EQ(trgposeIniVergiven, 0);
    EXPECT_FLOAT_EQ(trgposeIniVer, 1.0f);
    EXPECT_EQ(trgposeUB2Type, 0);
    EXPECT_EQ(trgposeLeftArmgiven, 0);
    expectquat(trgposeLeftArm, 1.0f, 2.0f, 3.0f, 0.0f);
    expectquat(trgposeLeftElbow, 7.0f, 8.0f, 9.0f, 0.0f);

    // A file that does not open: -1, the given bytes cleared, the kinds kept.
    testing::internal::CaptureStdout();
    EXPECT_EQ(trgposeinforeadpath((dir + "/missing.ini").c_str(), target), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Reading : " + dir + "/missing.ini \n");
    EXPECT_EQ(trgposeLeftElbowgiven, 0);
    EXPECT_EQ(trgmodelPMX, 0xFF);
    testing::internal::CaptureStdout();
    EXPECT_EQ(trgposeinforeadpathW(wide(dir).c_str(), target), -1);  // a folder does not open
    testing::internal::GetCapturedStdout();

    // The source side is a side of its own.
    read(source, "LUA= 1 1 1\n");
    EXPECT_EQ(srcposeLeftArmgiven, 0xFF);
    EXPECT_EQ(trgposeLeftArmgiven, 0);
}

TEST_F(PoseRead, ModelKindsByTheTypeTextsFirstWord)
{
    struct row {
        const char* type;
        std::uint8_t pmx, vrm, vrma, vmd, bvh;  // source side; the target has no VMD and no BVH
    };
    const row rows[] = {
        {"PMX", 0xFF, 0, 0, 0, 0},        {"pmx model", 0xFF, 0, 0, 0, 0}, {"VRM", 0, 0xFF, 0, 0, 0},
        {"vrma", 0, 0xFF, 0xFF, 0, 0},    {"VMD-ext", 0, 0, 0, 0xFF, 0},   {"BVH", 0, 0, 0, 0, 0xFF},
        {"\"PMX\"", 0xFF, 0, 0, 0, 0},    {" PMX", 0, 0, 0, 0, 0},         {"VR", 0, 0, 0, 0, 0},
    };
    for (const row& r : rows) {
        read(source, std::string("Type=") + r.type + "\n");
        read(target, std::string("Type=") + r.type + "\n");
        EXPECT_EQ(srcmodelPMX, r.pmx) << r.type;
        EXPECT_EQ(srcmodelVRM, r.vrm) << r.type;
        EXPECT_EQ(srcmodelVRMA, r.vrma) << r.type;
        EXPECT_EQ(srcmodelVMD, r.vmd) << r.type;
        EXPECT_EQ(srcmodelBVH, r.bvh) << r.type;
        EXPECT_EQ(trgmodelPMX, r.pmx) << r.type;
        EXPECT_EQ(trgmodelVRM, r.vrm) << r.type;
        EXPECT_EQ(trgmodelVRMA, r.vrma) << r.type;
        EXPECT_EQ(trgposeinfo.modelVMD | trgposeinfo.modelBVH, 0) << r.type;
    }
}
