// twisttool on real motions: the separation of a dance with the built-in axes and
// with axes from a vmdsetup.ini, its outside check, the carry-over of existing
// twist keys, and motions with one key per bone or no arm keys at all.
#include <climits>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/testfiles.h"
#include "tests/twist/separatetest.h"

using namespace separatetest;

namespace {

struct ran {
    std::string out;
    int status = -1;
};

// Runs a tool of the build folder. Test support that is not under test (the check,
// opttool, argument errors) runs without the leak scan of the sanitizer build, which
// costs a second per process over the motion store's large static arrays.
ran run(const std::string& args, bool leakscan = false)
{
    ran r;
    std::string cmd = (leakscan ? "" : "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 ") + testbinfolder() +
                      args + " 2>&1";
    if (std::FILE* p = popen(cmd.c_str(), "r")) {
        for (int c; (c = std::fgetc(p)) != EOF;) r.out += static_cast<char>(c);
        int st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    return r;
}

std::vector<std::string> lineswith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
        pos = end + 1;
    }
    return out;
}

// The bone keys and section counts of a VMD, read by offsets: a 50-byte header, then
// each section's count and records (bone 111, morph 23, camera 61, light 28,
// self-shadow 9 bytes; a show/IK key 9 bytes and 21 per entry).
struct vmdbone {
    std::string name;
    std::int32_t frame;
    quat rot;
    curve4 r;
};
struct vmdcontent {
    std::vector<vmdbone> bones;
    std::uint32_t morphs = 0;
    std::vector<std::uint32_t> showikentries;
};

std::uint32_t le32(const std::string& d, std::size_t at)
{
    if (at + 4 > d.size()) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(d.data() + at);
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

float lefloat(const std::string& d, std::size_t at)
{
    std::uint32_t v = le32(d, at);
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

vmdcontent readvmd(const std::string& path)
{
    vmdcontent v;
    std::string d = readfile(path);
    std::size_t at = 50;
    std::uint32_t n = le32(d, at);
    at += 4;
    for (std::uint32_t i = 0; i < n && at + 111 <= d.size(); i++, at += 111) {
        vmdbone b;
        b.name = d.substr(at, 15);
        b.name = b.name.substr(0, b.name.find('\0'));
        b.frame = static_cast<std::int32_t>(le32(d, at + 15));
        b.rot = quat{lefloat(d, at + 31), lefloat(d, at + 35), lefloat(d, at + 39), lefloat(d, at + 43)};
        const auto* ip = reinterpret_cast<const unsigned char*>(d.data() + at + 47);
        b.r = curve4{ip[33], ip[7], ip[11], ip[15]};
        v.bones.push_back(b);
    }
    v.morphs = le32(d, at);
    at += 4 + 23 * static_cast<std::size_t>(v.morphs);
    for (std::size_t bytes : {61, 28, 9}) at += 4 + bytes * le32(d, at);
    std::uint32_t showiks = le32(d, at);
    at += 4;
    for (std::uint32_t i = 0; i < showiks && at + 9 <= d.size(); i++) {
        std::uint32_t entries = le32(d, at + 5);
        v.showikentries.push_back(entries);
        at += 9 + 21 * static_cast<std::size_t>(entries);
    }
    return v;
}

std::vector<vmdbone> keysof(const vmdcontent& v, const char* name)
{
    std::vector<vmdbone> out;
    for (const vmdbone& b : v.bones)
        if (b.name == name) out.push_back(b);
    std::sort(out.begin(), out.end(), [](const vmdbone& a, const vmdbone& b) { return a.frame < b.frame; });
    return out;
}

// The offset of the first left-arm key in a VMD image (its bone keys begin at 54,
// 111 bytes each); past the end when there is none.
std::size_t firstleftarmkey(const std::string& bytes)
{
    const std::string leftarm = "左腕"_sj;
    std::size_t at = 54;
    while (at + 111 <= bytes.size() && bytes.compare(at, leftarm.size() + 1, leftarm.c_str(), leftarm.size() + 1) != 0)
        at += 111;
    return at;
}

class TwistTool : public testing::Test {
protected:
    void SetUp() override { dir = makescratchdir(); }
    void TearDown() override { removescratchdir(dir); }
    std::string dir;
    const std::string data = std::string(TESTDATA);
    const std::string dance = data + "/wavefile/wavefile_v2.vmd";
};

}  // namespace

TEST_F(TwistTool, SeparatesTheDanceWithTheBuiltInAxes)
{
    const std::string out = dir + "/out.vmd";
    ran sep = run("twisttool sep " + dance + " " + out, true);
    ASSERT_EQ(sep.status, 0) << sep.out;
    const std::vector<std::string> want = {
        "twisttool: built-in axes",
        "twisttool: LA 0.819742 -0.572734 -0.000000",
        "twisttool: LH 0.759226 -0.650822 -0.002367",
        "twisttool: RA 0.819742 0.572733 -0.000000",
        "twisttool: RH 0.759227 0.650821 0.002367",
        "twisttool: LeftArm 422 keys -> LeftArmTwist 422 keys",
        "twisttool: RightArm 481 keys -> RightArmTwist 481 keys",
        "twisttool: parent tables left last=2809 right last=2809",
        "twisttool: LeftElbow 433 keys -> LeftHandTwist 433 keys",
        "twisttool: RightElbow 465 keys -> RightHandTwist 465 keys",
        "twisttool: result=0",
    };
    EXPECT_EQ(lineswith(sep.out, "twisttool:"), want) << sep.out;
    EXPECT_EQ(readfile(out).size(), 1800274u);
    vmdcontent v = readvmd(out);
    EXPECT_EQ(v.bones.size(), 15953u);
    EXPECT_EQ(v.morphs, 1279u);

    ran check = run("twisttool check " + dance + " " + out);
    EXPECT_EQ(check.status, 0) << check.out;
    std::vector<std::string> pairs = lineswith(check.out, "check ");
    ASSERT_EQ(pairs.size(), 5u) << check.out;
    const char* labels[4] = {"check LA: keys=422 added=0 ", "check RA: keys=481 added=0 ",
                             "check LH: keys=433 added=0 ", "check RH: keys=465 added=0 "};
    for (std::size_t i = 0; i < 4; i++) EXPECT_EQ(pairs[i].rfind(labels[i], 0), 0u) << pairs[i];
    EXPECT_EQ(pairs[4], "check others: equal");
    EXPECT_EQ(lineswith(check.out, "check:"), std::vector<std::string>{"check: OK"});
}

// Axes that the vmdsetup.ini writer wrote: the separation uses them, the check
// with the same file passes, and without it the check finds roll left on the bones.
TEST_F(TwistTool, SeparatesWithAxesFromVmdsetupIni)
{
    const std::string ini = dir + "/vmdsetup.ini";
    ran write = run("opttool --model test --refrot LA 0.3 -0.1 0.05 0.95 --refrot LH 0.25 -0.2 0.01 0.95"
                    " --refrot RA 0.3 0.12 -0.03 0.95 --refrot RH 0.2 0.15 0.02 0.96 --vmdsetup-write " +
                    ini);
    ASSERT_NE(write.out.find("vmdsetupwrite=0"), std::string::npos) << write.out;

    const std::string out = dir + "/out.vmd";
    ran sep = run("twisttool sep --axes " + ini + " " + dance + " " + out, true);
    ASSERT_EQ(sep.status, 0) << sep.out;
    std::vector<std::string> lines = lineswith(sep.out, "twisttool:");
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "twisttool: axes from " + ini);
    EXPECT_EQ(lines[1], "twisttool: LA 0.937042 -0.312348 0.156174");

    ran check = run("twisttool check --axes " + ini + " " + dance + " " + out);
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(lineswith(check.out, "check:"), std::vector<std::string>{"check: OK"});

    ran builtin = run("twisttool check " + dance + " " + out);
    EXPECT_EQ(builtin.status, 1) << builtin.out;
    EXPECT_EQ(lineswith(builtin.out, "check:"), std::vector<std::string>{"check: FAIL LA roll left on the bone at 0"});
}

// Twist bones that already move: each first key is carried over in front of the
// new twist. The arms and elbows hold identity keys, so the twists are the input's.
TEST_F(TwistTool, CarriesExistingTwistKeysOver)
{
    const std::string in = data + "/babylon-mmd-tests/physics_toggle_test_v3_yyb10th.vmd";
    const std::string out = dir + "/out.vmd";
    ran sep = run("twisttool sep " + in + " " + out, true);
    ASSERT_EQ(sep.status, 0) << sep.out;
    for (const char* t : {"LeftArmTwist", "LeftHandTwist", "RightArmTwist", "RightHandTwist"}) {
        std::string line = std::string("twisttool: ") + t + " holds twist keys; the driver mixes them back first\n";
        EXPECT_NE(sep.out.find(line), std::string::npos) << t;
    }

    vmdcontent before = readvmd(in);
    vmdcontent after = readvmd(out);
    for (const char* name : {"左腕捩"_sj, "左手捩"_sj, "右手捩"_sj}) {
        std::vector<vmdbone> was = keysof(before, name);
        std::vector<vmdbone> now = keysof(after, name);
        ASSERT_EQ(was.size(), 1u);
        ASSERT_EQ(now.size(), 1u);
        EXPECT_EQ(now[0].frame, 0);
        EXPECT_TRUE(samebits(now[0].rot, was[0].rot));
    }
    std::vector<vmdbone> was = keysof(before, "右腕捩"_sj);
    std::vector<vmdbone> now = keysof(after, "右腕捩"_sj);
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0].frame, 0);
    EXPECT_TRUE(samebits(now[0].rot, was[0].rot));
    EXPECT_EQ(now[1].frame, 20);
    EXPECT_EQ(distance(now[1].rot, quat{0.0f, 0.0f, 0.0f, 1.0f}), 0.0);
    EXPECT_TRUE(now[1].r == (curve4{84, 37, 75, 95}));
    EXPECT_TRUE(after.showikentries.empty());
}

// One key per bone gives one twist key per pair and keeps the show/IK key; a motion
// without arm keys comes out with the input's records.
TEST_F(TwistTool, MotionsWithOneKeyPerBoneOrNoArmKeys)
{
    struct row {
        const char* file;
        int twistkeys;
        std::vector<std::uint32_t> showik;
    };
    const row rows[] = {
        {"physics_toggle_test_yyb10th.vmd", 1, {4}},
        {"physics_toggle_test_v2_yyb10th.vmd", 0, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.file);
        const std::string in = data + "/babylon-mmd-tests/" + r.file;
        const std::string out = dir + "/out.vmd";
        ran sep = run("twisttool sep " + in + " " + out, true);
        ASSERT_EQ(sep.status, 0) << sep.out;
        ran check = run("twisttool check " + in + " " + out);
        EXPECT_EQ(check.status, 0) << check.out;
        EXPECT_NE(check.out.find("check others: equal\n"), std::string::npos) << check.out;
        vmdcontent after = readvmd(out);
        for (const char* name : {"左腕捩"_sj, "左手捩"_sj, "右腕捩"_sj, "右手捩"_sj})
            EXPECT_EQ(keysof(after, name).size(), static_cast<std::size_t>(r.twistkeys));
        EXPECT_EQ(after.showikentries, r.showik);
        EXPECT_EQ(after.bones.size(), readvmd(in).bones.size());
    }
}

// The key insertion alone on the dance: the added counts and maxima, the outside
// check of every kept and added key, and the admittance option; the check refuses
// an output whose arm keys were changed.
TEST_F(TwistTool, InsertsKeysAloneAndChecksThem)
{
    const std::string out = dir + "/ins.vmd";
    ran ins = run("twisttool ins " + dance + " " + out, true);
    ASSERT_EQ(ins.status, 0) << ins.out;
    const std::vector<std::string> added = {
        "twisttool: LeftArm added 15 keys",
        "twisttool: RightArm added 19 keys",
        "twisttool: LeftElbow added 99 keys",
        "twisttool: RightElbow added 137 keys",
        "twisttool: maxTA=160.8 maxSA=130.2 maxSR=1.19",
        "twisttool: result=0",
    };
    std::vector<std::string> lines = lineswith(ins.out, "twisttool:");
    ASSERT_EQ(lines.size(), 11u) << ins.out;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end()), added);

    ran check = run("twisttool checkins " + dance + " " + out);
    EXPECT_EQ(check.status, 0) << check.out;
    const std::vector<std::string> bones = {
        "checkins LeftArm: inkeys=422 outkeys=437 added=15 maxdist=8.6e-04 at 193",
        "checkins RightArm: inkeys=481 outkeys=500 added=19 maxdist=3.0e-06 at 248",
        "checkins LeftElbow: inkeys=433 outkeys=532 added=99 maxdist=6.3e-04 at 2313",
        "checkins RightElbow: inkeys=465 outkeys=602 added=137 maxdist=2.3e-04 at 504",
    };
    EXPECT_EQ(lineswith(check.out, "checkins "), bones);
    // An added key off the motion by more than 3e-3 (about 0.35 degrees) is a fault.
    for (const std::string& far : lineswith(check.out, "far ")) {
        double dist = 1;
        std::sscanf(far.c_str() + far.find("dist=") + 5, "%lf", &dist);
        EXPECT_LE(dist, 3e-3) << far;
    }
    EXPECT_EQ(lineswith(check.out, "checkins:"), std::vector<std::string>{"checkins: OK"});

    // Every frame of every bone moves as before.
    ran same = run("twisttool same " + dance + " " + out);
    EXPECT_EQ(same.status, 0) << same.out;
    EXPECT_EQ(lineswith(same.out, "same:"), std::vector<std::string>{"same: OK"});
    for (const char* bone : {"左腕", "右腕", "左ひじ", "右ひじ"}) {
        std::vector<std::string> line = lineswith(same.out, std::string("same ") + bone + ":");
        ASSERT_EQ(line.size(), 1u) << bone;
        double maxang = 1;
        std::sscanf(line[0].c_str() + line[0].find("maxang=") + 7, "%lf", &maxang);
        EXPECT_LE(maxang, 0.35) << line[0];
    }

    ran loose = run("twisttool ins --ea 5 " + dance + " " + out);
    ASSERT_EQ(loose.status, 0) << loose.out;
    EXPECT_NE(loose.out.find("twisttool: LeftArm added 1 keys\ntwisttool: RightArm added 0 keys\n"),
              std::string::npos)
        << loose.out;

    // The dance with the x of one left-arm rotation changed.
    std::string bytes = readfile(dance);
    const std::size_t at = firstleftarmkey(bytes);
    ASSERT_LE(at + 111, bytes.size());
    bytes[at + 31] = static_cast<char>(bytes[at + 31] ^ 0x40);
    const std::string changed = dir + "/changed.vmd";
    writefile(changed, bytes);
    ran refused = run("twisttool checkins " + dance + " " + changed);
    EXPECT_EQ(refused.status, 1) << refused.out;
    EXPECT_EQ(lineswith(refused.out, "checkins:"),
              std::vector<std::string>{"checkins: FAIL LeftArm IN key rotation changed at " +
                                       std::to_string(le32(bytes, at + 15))});
}

// The motion comparison: a changed key fails it at that key, a named bone limits it,
// and a tolerance loosens it; position changes count as well.
TEST_F(TwistTool, SameComparesEveryFrame)
{
    std::string bytes = readfile(dance);
    const std::size_t at = firstleftarmkey(bytes);
    ASSERT_LE(at + 111, bytes.size());
    const std::string frame = std::to_string(le32(bytes, at + 15));
    std::string turned = bytes;
    turned[at + 33] = static_cast<char>(turned[at + 33] ^ 0x40);  // the rotation's x: its top mantissa bit
    const std::string changed = dir + "/changed.vmd";
    writefile(changed, turned);

    ran self = run("twisttool same " + dance + " " + dance);
    EXPECT_EQ(self.status, 0) << self.out;
    EXPECT_NE(self.out.find("same 左腕: frames=2810 maxang=0.0000 "), std::string::npos) << self.out;

    ran fail = run("twisttool same " + dance + " " + changed);
    EXPECT_EQ(fail.status, 1) << fail.out;
    std::vector<std::string> verdict = lineswith(fail.out, "same:");
    ASSERT_EQ(verdict.size(), 1u) << fail.out;
    EXPECT_EQ(verdict[0].rfind("same: FAIL 左腕 angle ", 0), 0u) << verdict[0];
    EXPECT_EQ(verdict[0].substr(verdict[0].rfind(" at ")), " at " + frame);

    ran named = run("twisttool same --bone 右腕 --bone 左ひじ " + dance + " " + changed);
    EXPECT_EQ(named.status, 0) << named.out;
    EXPECT_EQ(lineswith(named.out, "same ").size(), 2u) << named.out;
    ran loose = run("twisttool same --tol 90 --bone 左腕 " + dance + " " + changed);
    EXPECT_EQ(loose.status, 0) << loose.out;
    ran missing = run("twisttool same --bone 無い " + dance + " " + changed);
    EXPECT_EQ(missing.status, 1) << missing.out;
    EXPECT_EQ(lineswith(missing.out, "same:"), std::vector<std::string>{"same: FAIL 無い not in both files"});

    std::string moved = bytes;
    moved[at + 22] = static_cast<char>(moved[at + 22] ^ 0x40);  // the position's x: its top exponent bit
    writefile(changed, moved);
    ran pos = run("twisttool same --tol 180 --bone 左腕 " + dance + " " + changed);
    EXPECT_EQ(pos.status, 1) << pos.out;
    EXPECT_EQ(lineswith(pos.out, "same: FAIL 左腕 position ").size(), 1u) << pos.out;
}

// Every arm-chain bone gets a key at every key frame of every other one: the motion
// stays within 0.35 degrees everywhere.
TEST_F(TwistTool, AligningTheArmChainKeepsTheMotion)
{
    const std::string out = dir + "/align.vmd";
    ran align = run("twisttool align " + dance + " " + out, true);
    ASSERT_EQ(align.status, 0) << align.out;
    std::vector<std::string> counts = lineswith(align.out, "twisttool: Left");
    ASSERT_EQ(counts.size(), 6u) << align.out;
    for (const std::string& line : counts) EXPECT_NE(line.find(" 598 keys, "), std::string::npos) << line;
    ran same = run("twisttool same " + dance + " " + out);
    EXPECT_EQ(same.status, 0) << same.out;
    EXPECT_EQ(lineswith(same.out, "same:"), std::vector<std::string>{"same: OK"});
}

// The separation with key insertion before the arm and the elbow splits: the same
// added counts as the insertion alone, and the outside check passes.
TEST_F(TwistTool, SeparatesWithKeyInsertion)
{
    const std::string out = dir + "/ai.vmd";
    ran sep = run("twisttool sep --ai " + dance + " " + out, true);
    ASSERT_EQ(sep.status, 0) << sep.out;
    const std::vector<std::string> want = {
        "twisttool: LeftArm added 15 keys",
        "twisttool: RightArm added 19 keys",
        "twisttool: LeftArm 437 keys -> LeftArmTwist 437 keys",
        "twisttool: RightArm 500 keys -> RightArmTwist 500 keys",
        "twisttool: parent tables left last=2809 right last=2809",
        "twisttool: LeftElbow added 99 keys",
        "twisttool: RightElbow added 137 keys",
        "twisttool: LeftElbow 532 keys -> LeftHandTwist 532 keys",
        "twisttool: RightElbow 602 keys -> RightHandTwist 602 keys",
        "twisttool: maxTA=160.8 maxSA=130.2 maxSR=1.19",
        "twisttool: result=0",
    };
    std::vector<std::string> lines = lineswith(sep.out, "twisttool:");
    ASSERT_EQ(lines.size(), 16u) << sep.out;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end()), want);

    ran check = run("twisttool check " + dance + " " + out);
    EXPECT_EQ(check.status, 0) << check.out;
    std::vector<std::string> pairs = lineswith(check.out, "check ");
    ASSERT_EQ(pairs.size(), 5u) << check.out;
    const char* labels[4] = {"check LA: keys=437 added=15 ", "check RA: keys=500 added=19 ",
                             "check LH: keys=532 added=99 ", "check RH: keys=602 added=137 "};
    for (std::size_t i = 0; i < 4; i++) {
        EXPECT_EQ(pairs[i].rfind(labels[i], 0), 0u) << pairs[i];
        // The split itself strays between keys; the inserted keys add only rounding.
        double maxerr = 180;
        std::sscanf(pairs[i].c_str() + pairs[i].find("maxerr=") + 7, "%lf", &maxerr);
        EXPECT_LE(maxerr, 6.0) << pairs[i];
    }
    EXPECT_EQ(pairs[4], "check others: equal");
    EXPECT_EQ(lineswith(check.out, "check:"), std::vector<std::string>{"check: OK"});
}

TEST_F(TwistTool, RefusesBadArguments)
{
    for (const char* args : {"", "sep", "sep a.vmd", "check -D 1 a.vmd b.vmd", "mix a.vmd b.vmd", "ins a.vmd",
                             "ins --ai a.vmd b.vmd", "sep --ea x a.vmd b.vmd", "checkins --axes f a.vmd b.vmd",
                             "align -D 1 a.vmd b.vmd", "same a.vmd", "same --tol x a.vmd b.vmd",
                             "same --bone a.vmd b.vmd"}) {
        ran r = run(std::string("twisttool ") + args);
        EXPECT_EQ(r.status, 2) << args;
    }
}
