// mixbones on a real motion: the neck and head of a dance merged by both mixers,
// checked through the tool's own dump of the input and the output.
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/testfiles.h"

namespace {

struct ran {
    std::string out;
    int status = -1;
};

ran mixbones(const std::string& args)
{
    ran r;
    std::string cmd = testbinfolder() + "mixbones " + args + " 2>&1";
    if (std::FILE* p = popen(cmd.c_str(), "r")) {
        for (int c; (c = std::fgetc(p)) != EOF;) r.out += static_cast<char>(c);
        int st = pclose(p);
        // The status is read with WEXITSTATUS, which keeps only the low eight bits. An exit code
        // of -1 therefore reads as 255, the status the missing-input row below expects.
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    return r;
}

struct dumpkey {
    double pos[3];
    double rot[4];  // x, y, z, w
};
struct dumpedbone {
    // A count of -1 means no "keys:" line was seen for this bone.
    long count = -1;
    std::map<int, dumpkey> keys;  // by frame
};
struct dumped {
    std::map<std::string, long> sections;  // bone, morph, camera, light, selfshadow, showik
    std::vector<dumpedbone> bones;         // in the order asked for
};

// One run of the dump for the bones (names separated by blanks).
dumped dump(const std::string& file, const std::string& bones)
{
    dumped d;
    ran r = mixbones("--dump '" + file + "' " + bones);
    EXPECT_EQ(r.status, 0) << r.out;
    std::istringstream in(r.out);
    // Each "keys:" line opens a new bone, in the order the dump prints them. The "key:" lines
    // after it fill that bone. Key lines before any "keys:" line are dropped, and a repeated frame
    // overwrites the earlier key.
    for (std::string line; std::getline(in, line);) {
        std::istringstream ls(line);
        std::string tag;
        ls >> tag;
        if (tag == "sections:") {
            std::string name;
            long n;
            while (ls >> name >> n) d.sections[name] = n;
        } else if (tag == "keys:") {
            d.bones.emplace_back();
            ls >> d.bones.back().count;
        } else if (tag == "key:" && !d.bones.empty()) {
            int frame;
            dumpkey k;
            ls >> frame >> k.pos[0] >> k.pos[1] >> k.pos[2] >> k.rot[0] >> k.rot[1] >> k.rot[2] >> k.rot[3];
            d.bones.back().keys[frame] = k;
        }
    }
    return d;
}

const std::string input = std::string(TESTDATA) + "/wavefile/wavefile_v2.vmd";

class MixBonesTool : public testing::Test {
protected:
    // Each test gets a fresh scratch directory, removed in TearDown, so output files never carry
    // over between tests.
    void SetUp() override { dir = makescratchdir(); }
    void TearDown() override { removescratchdir(dir); }
    std::string dir;
};

}  // namespace

TEST_F(MixBonesTool, MergesHeadIntoNeckOfARealMotion)
{
    const std::string out = dir + "/out.vmd";
    ran r = mixbones("'" + input + "' 首 頭 '" + out + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    for (int k = 1; k <= 3; k++)
        EXPECT_NE(r.out.find("Processing ... (" + std::to_string(k) + ") \n"), std::string::npos) << k;
    EXPECT_EQ(r.out.find("Processing ... (4)"), std::string::npos);
    EXPECT_EQ(r.out.find("Unmatch calc. block frames"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("mixbones: NeckBone "), std::string::npos);

    const dumped in = dump(input, "首 頭");
    const dumped res = dump(out, "首 頭");
    ASSERT_EQ(in.bones.size(), 2u);
    ASSERT_EQ(res.bones.size(), 2u);
    const dumpedbone& neck = in.bones[0];
    const dumpedbone& head = in.bones[1];
    const dumpedbone& mixed = res.bones[0];
    // These are the source counts: 118 keys on the first bone and 380 on the second.
    ASSERT_EQ(neck.count, 118);
    ASSERT_EQ(head.count, 380);
    // After the merge, the second bone has no keys left in the output.
    EXPECT_EQ(res.bones[1].count, 0);
    // 117 frames are shared (checked below), so the union is 118 + 380 - 117 = 381 frames, and the
    // merged bone needs at least that many.
    ASSERT_GE(mixed.count, 381);
    // Every dumped frame is distinct only if the map holds exactly count keys.
    ASSERT_EQ(static_cast<long>(mixed.keys.size()), mixed.count);

    // Every key frame of either source bone must appear in the merged bone.
    for (const dumpedbone* src : {&neck, &head})
        for (const auto& [frame, key] : src->keys) EXPECT_EQ(mixed.keys.count(frame), 1u) << frame;
    int common = 0;
    for (const auto& [frame, n] : neck.keys) {
        auto h = head.keys.find(frame);
        if (h == head.keys.end()) continue;
        common++;
        // The Hamilton product neck * head, up to sign.
        const double* p = n.rot;
        const double* q = h->second.rot;
        const double e[4] = {p[3] * q[0] + p[0] * q[3] + p[1] * q[2] - p[2] * q[1],
                             p[3] * q[1] - p[0] * q[2] + p[1] * q[3] + p[2] * q[0],
                             p[3] * q[2] + p[0] * q[1] - p[1] * q[0] + p[2] * q[3],
                             p[3] * q[3] - p[0] * q[0] - p[1] * q[1] - p[2] * q[2]};
        const double* m = mixed.keys.at(frame).rot;
        // q and -q give the same rotation. The sign that best aligns the expected product with the
        // stored quaternion is taken before comparing component by component.
        double s = m[0] * e[0] + m[1] * e[1] + m[2] * e[2] + m[3] * e[3] < 0 ? -1.0 : 1.0;
        for (int c = 0; c < 4; c++) EXPECT_NEAR(m[c], s * e[c], 1e-5) << "frame " << frame << " component " << c;
    }
    EXPECT_EQ(common, 117);

    EXPECT_EQ(in.sections.at("bone"), 14160);
    // The bone section loses both source bones' 118 + 380 keys and gains the merged bone's keys.
    EXPECT_EQ(res.sections.at("bone"), 14160 - 498 + mixed.count);
    EXPECT_EQ(res.sections.at("morph"), 1279);
    EXPECT_EQ(res.sections.at("camera"), 0);
}

TEST_F(MixBonesTool, PlainMixKeepsTheHeadsKeyTimesAndName)
{
    const std::string out = dir + "/plain.vmd";
    // The same bones are named by label here, with --plain, which reports only two processing
    // steps.
    ran r = mixbones("--plain '" + input + "' NeckBone HeadBone '" + out + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Processing ... (2) \n"), std::string::npos);
    EXPECT_EQ(r.out.find("Processing ... (3)"), std::string::npos);
    EXPECT_EQ(r.out.find("Unmatch calc. block frames"), std::string::npos) << r.out;
    const dumped in = dump(input, "頭");
    const dumped res = dump(out, "頭 首");
    ASSERT_EQ(in.bones.size(), 1u);
    ASSERT_EQ(res.bones.size(), 2u);
    // The second-named bone receives the merge and keeps exactly its 380 keys, each at its
    // original frame.
    ASSERT_EQ(res.bones[0].count, 380);
    for (const auto& [frame, key] : in.bones[0].keys) EXPECT_EQ(res.bones[0].keys.count(frame), 1u) << frame;
    EXPECT_EQ(res.bones[1].count, 0);
    // Only the first bone's 118 keys leave the bone section.
    EXPECT_EQ(res.sections.at("bone"), 14160 - 118);
}

TEST_F(MixBonesTool, ExitStatusOfUsageAndLoadFailures)
{
    const std::string out = dir + "/x.vmd";
    struct row {
        std::string args;
        int status;
    };
    // One bone under its name and its label, an unknown bone, an input that does not open.
    const row rows[] = {
        {"'" + input + "' 首 NeckBone '" + out + "'", 2},
        {"'" + input + "' 首 nobone '" + out + "'", 2},
        {"'" + dir + "/missing.vmd' 首 頭 '" + out + "'", 255},
    };
    // Usage errors are expected to exit 2 and a failed load 255. The status is reported with the
    // captured output for diagnosis.
    for (const row& r : rows) {
        ran res = mixbones(r.args);
        EXPECT_EQ(res.status, r.status) << r.args << "\n" << res.out;
    }
    // No failing run may leave any file, such as a partial output, in the scratch directory.
    EXPECT_EQ(countentries(dir), 0);
}
