// inskey, type and the bone calculations on the dance: what they print, the keys
// they leave, and the listing fed back as a script.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keystore.h"
#include "support/sjisliteral.h"
#include "toolkit/toolkit.h"

namespace {

using keystore::runline;
using macrotest::dance;

const std::string center = "センター"_sj;
const std::string lowerbody = "下半身"_sj;
const std::string lefteye = "左目"_sj;

// Every test here starts with the dance motion loaded into the store under the name "dance".
class CalcOnDance : public macrotest::MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        load(dance, "dance");
    }
};

// Every bone key as the bytes of its record: name (15 bytes), frame, position,
// rotation and curves, sorted.
std::vector<std::string> records()
{
    // Each key becomes one string of its bytes: 15 name bytes, frame, position, rotation and curve
    // bytes. After sorting, two stores compare equal only if they hold bit-identical keys, in any
    // order.
    std::vector<std::string> v;
    for (std::int32_t i = 0; i < numdat; i++) {
        const bonekey& k = vmddat[i];
        // Exactly 15 bytes are taken, including any bytes after the name's terminator, so those
        // bytes must match too.
        std::string r(k.name, 15);
        r.append(reinterpret_cast<const char*>(&k.frame), sizeof k.frame);
        r.append(reinterpret_cast<const char*>(&k.pos), sizeof k.pos);
        r.append(reinterpret_cast<const char*>(&k.rot), sizeof k.rot);
        r.append(reinterpret_cast<const char*>(k.interp), interpbytes);
        v.push_back(r);
    }
    std::sort(v.begin(), v.end());
    return v;
}

// Maps frame to key for one bone name. If a name had two keys at one frame, the later one would
// win.
std::map<std::int32_t, bonekey> keysof(const std::string& name)
{
    std::map<std::int32_t, bonekey> m;
    for (std::int32_t i = 0; i < numdat; i++)
        if (keystore::nameof(vmddat[i].name) == name) m[vmddat[i].frame] = vmddat[i];
    return m;
}

TEST_F(CalcOnDance, TypeListsKeysAsLinesThatRewriteThemUnchanged)
{
    EXPECT_EQ(runline("type b\"左目\""_sj), " type b\"" + lefteye + "\" \n  inskey b\"" + lefteye +
                                                "\"= <0 0 0> (0 0 0 1) to 0 \n  inskey b\"" + lefteye +
                                                "\"= <0 0 0> (0 0 0 1) to 2795 \n");
    // center's frame-0 key as listed. The position is printed as -0.05 and -0.45, and the curve
    // groups of the Y and Z channels are shown.
    const std::string listed = "  inskey b\"" + center + "\"= <0 -0.05 -0.45> [Y 64 0 64 127] [Z 64 0 64 127] to 0 \n";
    EXPECT_EQ(runline("type b\"" + center + "\" from 0 to 0"), " type b\"" + center + "\" from 0 to 0 \n" + listed);

    // The line rewrites the key with what it holds. Its z, -0.45000002 in the file,
    // reads back from the six digits as the float nearest -0.45, one step away.
    bonekey* key = nullptr;
    // Finds center's key at frame 0 by scanning the whole store.
    for (std::int32_t i = 0; i < numdat; i++)
        if (vmddat[i].frame == 0 && keystore::nameof(vmddat[i].name) == center) key = &vmddat[i];
    ASSERT_NE(key, nullptr);
    // The stored z is the float just below -0.45, toward -1.
    EXPECT_EQ(key->pos.z, std::nextafter(-0.45f, -1.0f));
    // The key is set to the value the listing will read back, so the rewrite must leave every byte
    // of every record the same.
    key->pos.z = -0.45f;
    const std::vector<std::string> before = records();
    // substr(2) removes the two leading spaces of the listing. The echo shows the line taken as an
    // inskey over the key already at frame 0.
    EXPECT_EQ(runline(listed.substr(2)), " inskey b\"" + center + "\" = pos<0 -0.05 -0.45> crv[Y 64   0  64 127] " +
                                             "crv[Z 64   0  64 127] to 0 \n    => bone \"" + center +
                                             "\" already found for frame=0. \n       rewrited to 0. \n");
    EXPECT_EQ(records(), before);
}

TEST_F(CalcOnDance, EveryListedKeyReadBackReplacesItselfInPlace)
{
    // The listing's first line echoes the command; every later line is one key's inskey line.
    const std::string listing = runline("type ALLB");
    std::vector<bonekey> before(vmddat, vmddat + numdat);  // sorted by the listing
    std::istringstream lines(listing);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, " type ALLB ");
    std::int32_t n = 0;
    // Output from the dispatch loop is captured so it can be searched for "inserted" afterwards.
    testing::internal::CaptureStdout();
    while (std::getline(lines, line)) {
        // Each line loses its two leading spaces and is passed to macrodispatch with 0 and the
        // dispatch rows.
        const macrotest::scriptline text(line.substr(2));
        macrodispatch(text.c_str(), 0, macrodispatchrows());
        n++;
    }
    const std::string out = testing::internal::GetCapturedStdout();
    // 14160 lines, one for each key. No "inserted" and an unchanged count mean each line replaced
    // an existing key.
    EXPECT_EQ(n, 14160);
    EXPECT_EQ(out.find("inserted"), std::string::npos);
    ASSERT_EQ(numdat, 14160);
    // Compared index by index, so the replacements must also keep the keys in their positions in
    // the store.
    for (std::int32_t i = 0; i < numdat; i++) {
        const bonekey& a = before[i];
        const bonekey& b = vmddat[i];
        ASSERT_EQ(std::memcmp(a.name, b.name, 15), 0) << i;
        ASSERT_EQ(a.frame, b.frame) << i;
        ASSERT_EQ(std::memcmp(a.interp, b.interp, interpbytes), 0) << i;
        // A tolerance of 0.001 on positions covers the digits the listing prints, for example
        // -0.05 for a stored -0.05000….
        EXPECT_NEAR(a.pos.x, b.pos.x, 0.001) << i;
        EXPECT_NEAR(a.pos.y, b.pos.y, 0.001) << i;
        EXPECT_NEAR(a.pos.z, b.pos.z, 0.001) << i;
        // inskey rebuilds w from x, y, z: against the listed key with w rebuilt the
        // same way, so only the listing's six digits count (a few keys of the dance are
        // up to 8e-6 off unit length, and their rebuilt w moves by up to 1.7e-5).
        quat want = a.rot;
        // w is rebuilt as sqrt(1 - x² - y² - z²). It is 0 when that remainder is 0 or less, and it
        // takes the sign of the original w.
        const float rest = 1.0f - (want.x * want.x + want.y * want.y + want.z * want.z);
        const float w = rest <= 0.0f ? 0.0f : static_cast<float>(std::sqrt(static_cast<double>(rest)));
        want.w = want.w < 0.0f ? -w : w;
        // q and -q are the same turn, so if the dot product is negative the stored key is flipped
        // before its components are compared.
        const float sign = want.x * b.rot.x + want.y * b.rot.y + want.z * b.rot.z + want.w * b.rot.w < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(want.x, sign * b.rot.x, 1e-5) << i;
        EXPECT_NEAR(want.y, sign * b.rot.y, 1e-5) << i;
        EXPECT_NEAR(want.z, sign * b.rot.z, 1e-5) << i;
        EXPECT_NEAR(want.w, sign * b.rot.w, 1e-5) << i;
        EXPECT_NEAR(a.rot.w, sign * b.rot.w, 2e-5) << i;
    }
}

TEST_F(CalcOnDance, InsertAndReplaceCenterKeys)
{
    // The store grows from 14160 to 14161 because center had no key at frame 5000.
    EXPECT_EQ(runline("inskey b\"" + center + "\" = <0 1 0> to 5000"),
              " inskey b\"" + center + "\" = pos<0 1 0> to 5000 \n    => 1 bone key \"" + center +
                  "\" inserted to frame=5000. (=> 14161) \n");
    // The store is written to a file and read back. printed keeps both calls' output out of the
    // test's output.
    const std::string out = dir + "/out.vmd";
    macrotest::printed([&] {
        ASSERT_EQ(vmdwritepath(out.c_str(), dance.c_str()), 0);
        ASSERT_EQ(vmdreadpath(out.c_str(), 0), 0);
    });
    EXPECT_EQ(numdat, 14161);
    // center's last frame after the round trip is 5000, so the inserted key was written and read
    // back.
    EXPECT_EQ(keysof(center).rbegin()->first, 5000);

    // The line gives only a rotation, yet the echo reports a rewrite and the position becomes
    // 0,0,0, not the earlier <0 -0.05 -0.45>.
    EXPECT_EQ(runline("inskey b\"" + center + "\" = (Y 30) to 0"),
              " inskey b\"" + center + "\" = rot(Y+30)  to 0 \n    => bone \"" + center +
                  "\" already found for frame=0. \n       rewrited to 30. \n");
    EXPECT_EQ(numdat, 14161);
    const bonekey k = keysof(center).at(0);
    EXPECT_EQ(k.pos.x, 0.0f);
    EXPECT_EQ(k.pos.y, 0.0f);
    EXPECT_EQ(k.pos.z, 0.0f);
    // (Y 30) has a half-angle of 15 degrees: sin 15 = 0.258819 and cos 15 = 0.965926, with y
    // negative as in the other (Y ...) turns.
    EXPECT_NEAR(k.rot.y, -0.258819, 1e-6);
    EXPECT_NEAR(k.rot.w, 0.965926, 1e-6);
    float cp[4];
    // The key's earlier Y and Z curves ([Y 64 0 64 127] and the Z group) are gone. All four
    // channels now read 20 20 107 107.
    for (int ch = 0; ch < 4; ch++) {
        beziergetcurve(cp, k.interp, ch);
        EXPECT_EQ(std::vector<float>(cp, cp + 4), (std::vector<float>{20, 20, 107, 107})) << ch;
    }
}

TEST_F(CalcOnDance, ScaleAllBonesAndRefuseComponentScaling)
{
    // The frame-0 key at <0 -0.05 -0.45> becomes <0 -0.1 -0.9>.
    EXPECT_EQ(runline("ALLB *= 2"), " ALLB *= 2 \n    => 14160 bone keys position/rot multiplied by 2. (=> 14160) \n");
    const bonekey k = keysof(center).at(0);
    EXPECT_FLOAT_EQ(k.pos.x, 0.0f);
    EXPECT_FLOAT_EQ(k.pos.y, -0.1f);
    EXPECT_FLOAT_EQ(k.pos.z, -0.9f);

    // Taken before the two refused lines; both must leave every record byte-identical.
    const std::vector<std::string> before = records();
    EXPECT_EQ(runline("b\"左腕\".rx *= 2"_sj),
              " b\"" + std::string("左腕"_sj) + "\".rx *= 2 .rx .ry .rz *= of other than -1 or +1 are not supported. \n");
    EXPECT_EQ(runline("ALLB += 1"), " ALLB Syntax: b+= 1 \n2B(+) Syntax: += 1 \n");
    EXPECT_EQ(records(), before);
}

TEST_F(CalcOnDance, MixCenterIntoLowerBody)
{
    const auto centerbefore = keysof(center);
    const auto lowerbefore = keysof(lowerbody);
    const std::string out = runline("b\"" + lowerbody + "\" = b\"" + center + "\" + b\"" + lowerbody + "\"");
    // Before the mix: 393 center keys, 318 lower-body keys. All 318 lower-body keys are deleted,
    // so 14160 - 318 = 13842.
    const std::string head = " b\"" + lowerbody + "\" =  b\"" + center + "\" +  b\"" + lowerbody + "\" \n"
                             "    => 393 bone keys found. (=> 14160) \n"
                             "    => 318 bone keys found. (=> 14160) \n"
                             "    => 318 bone keys deleted in the range. (=> 13842) \n";
    ASSERT_EQ(out.substr(0, head.size()), head);
    int written = 0;
    int total = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + head.size(), "    => %d bone keys written to MEM. (=> %d) \n", &written, &total), 2)
        << out;
    // The lower bound 422 is 393 + 318 - 289, where 289 is the count of frames checked below at
    // which both bones had keys.
    EXPECT_GE(written, 422);
    EXPECT_EQ(total, 13842 + written);
    EXPECT_EQ(numdat, total);

    const auto lowerafter = keysof(lowerbody);
    int both = 0;
    // At each shared frame the new rotation is c.rot times l.rot, through quatmulpos. The new
    // position is c.pos plus l.pos turned by c.rot: c.rot · (l.pos, 0) · conj(c.rot), built with
    // two quatmul calls.
    for (const auto& [frame, c] : centerbefore) {
        const auto low = lowerbefore.find(frame);
        if (low == lowerbefore.end()) continue;
        both++;
        const bonekey& l = low->second;
        quat rot;
        quatmulpos(&rot, &c.rot, &l.rot);
        const quat p = {l.pos.x, l.pos.y, l.pos.z, 0.0f};
        const quat conj = {-c.rot.x, -c.rot.y, -c.rot.z, c.rot.w};
        quat turned;
        quatmul(&turned, &c.rot, &p);
        quatmul(&turned, &turned, &conj);
        const bonekey& m = lowerafter.at(frame);
        // q and -q are the same turn, so the written key is flipped if its dot product with the
        // expected rotation is negative.
        const float sign = rot.x * m.rot.x + rot.y * m.rot.y + rot.z * m.rot.z + rot.w * m.rot.w < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(m.rot.x * sign, rot.x, 1e-5) << frame;
        EXPECT_NEAR(m.rot.y * sign, rot.y, 1e-5) << frame;
        EXPECT_NEAR(m.rot.z * sign, rot.z, 1e-5) << frame;
        EXPECT_NEAR(m.rot.w * sign, rot.w, 1e-5) << frame;
        EXPECT_NEAR(m.pos.x, c.pos.x + turned.x, 1e-5) << frame;
        EXPECT_NEAR(m.pos.y, c.pos.y + turned.y, 1e-5) << frame;
        EXPECT_NEAR(m.pos.z, c.pos.z + turned.z, 1e-5) << frame;
    }
    EXPECT_EQ(both, 289);
    // The center operand is read only: the same frames and the same bytes after the mix.
    const auto centerafter = keysof(center);
    ASSERT_EQ(centerafter.size(), centerbefore.size());
    for (const auto& [frame, c] : centerbefore)
        EXPECT_EQ(std::memcmp(&c, &centerafter.at(frame), sizeof c), 0) << frame;
}

}  // namespace

namespace {

const std::string camerafile = std::string(TESTDATA) + "/wavefile/wavefile_camera.vmd";
const std::string showikfile = std::string(TESTDATA) + "/babylon-mmd-tests/physics_toggle_test_yyb10th.vmd";

// Has no setup of its own; each test loads the sample it needs.
class MirrorOnSamples : public macrotest::MacroTest {};

TEST_F(MirrorOnSamples, CameraMirrorScaleAndOffset)
{
    load(camerafile, "camera");
    // The camera sample holds 70 keys. Mirroring must negate exactly values 1, 5 and 6 and leave
    // every other byte the same.
    ASSERT_EQ(numcameradat, 70);
    const std::vector<camerakey> before(cameradat, cameradat + numcameradat);
    EXPECT_EQ(runline("mirrorx cam"), " mirrorX cam \n    => 70 camera keys mirrored. (=> 70) \n");
    for (std::int32_t i = 0; i < numcameradat; i++) {
        camerakey want = before[i];
        for (int k : {1, 5, 6}) want.values[k] = -want.values[k];
        EXPECT_EQ(std::memcmp(&want, &cameradat[i], sizeof want), 0) << i;
    }
    // A second mirror negates the same three values again, which brings back the exact bytes.
    runline("mirrorx cam");
    for (std::int32_t i = 0; i < numcameradat; i++) EXPECT_EQ(std::memcmp(&before[i], &cameradat[i], sizeof before[i]), 0);

    EXPECT_EQ(runline("cam.va *= 1.5"), " cam.va *= 1.5 \n    => 70 camera keys changed (*). (=> 70) \n"
                                        "    => 70 camera keys position XYZ multiplied by 1.5. (=> 70) \n");
    // Maps each old view angle to its new one. The products are truncated: 37 * 1.5 = 55.5 becomes
    // 55, and 33 * 1.5 = 49.5 becomes 49.
    std::map<std::uint32_t, std::uint32_t> turned;
    for (std::int32_t i = 0; i < numcameradat; i++) turned[before[i].viewangle] = cameradat[i].viewangle;
    EXPECT_EQ(turned, (std::map<std::uint32_t, std::uint32_t>{{37, 55}, {27, 40}, {20, 30}, {28, 42}, {33, 49}, {26, 39}}));

    EXPECT_EQ(runline("cam += (X 10)"), " cam +=  rot(X+10) \n    => 70 camera keys changed. (=> 70) \n");
    // += (X 10) adds exactly 10 to values[4] of every key; the earlier 1.5 scale left values[4]
    // unchanged.
    for (std::int32_t i = 0; i < numcameradat; i++) EXPECT_EQ(cameradat[i].values[4], before[i].values[4] + 10.0f) << i;
    // A factor of 1e30 gives every key a view angle of 2147483647, the largest int32 value.
    runline("cam.va *= 1e30");
    for (std::int32_t i = 0; i < numcameradat; i++) EXPECT_EQ(cameradat[i].viewangle, 2147483647u) << i;
}

TEST_F(MirrorOnSamples, MirrorAllBonesOfTheDanceAndReaxisTheLeftArm)
{
    load(dance, "dance");
    const auto centerbefore = keysof(center);
    // Mirroring moves keys between the two arm names. The 481 and 422 here are the reverse of the
    // 422 left-arm keys that reaxis finds after the reload below.
    EXPECT_EQ(runline("mirrorx ALLB"), " mirrorXALLB \n    => 14160 bone keys mirrored. (=> 14160) \n");
    EXPECT_EQ(keysof("左腕"_sj).size(), 481u);
    EXPECT_EQ(keysof("右腕"_sj).size(), 422u);
    int left = 0;
    int right = 0;
    for (std::int32_t i = 0; i < numdat; i++) {
        // Counts names whose first two bytes match each side's literal.
        left += std::strncmp(vmddat[i].name, "左"_sj, 2) == 0;
        right += std::strncmp(vmddat[i].name, "右"_sj, 2) == 0;
    }
    EXPECT_EQ(left, 6289);
    EXPECT_EQ(right, 5906);
    // center's x position and the y and z of its rotation are negated exactly, while the x of the
    // rotation is kept as it was.
    for (const auto& [frame, k] : keysof(center)) {
        const bonekey& b = centerbefore.at(frame);
        EXPECT_EQ(k.pos.x, -b.pos.x);
        EXPECT_EQ(k.rot.y, -b.rot.y);
        EXPECT_EQ(k.rot.z, -b.rot.z);
        EXPECT_EQ(k.rot.x, b.rot.x);
    }

    // Reloading undoes the mirror, so reaxis works on the original left-arm keys.
    load(dance, "dance");
    const std::string out = runline("reaxis b\"左腕\" <1 0 0> <0 1 0>"_sj);
    std::size_t lines = 0;
    // Counts the per-key "=> ang=" lines: one for each of the 422 left-arm keys.
    for (std::size_t at = out.find("=> ang="); at != std::string::npos; at = out.find("=> ang=", at + 1)) lines++;
    EXPECT_EQ(lines, 422u);
    EXPECT_NE(out.find("    => 422 bone keys re-axised. (=> 14160) \n"), std::string::npos);
    for (const auto& [frame, k] : keysof("左腕"_sj)) {
        EXPECT_EQ(k.rot.x, 0.0f) << frame;
        EXPECT_EQ(k.rot.z, 0.0f) << frame;
    }
    // With no light keys the line prints a "not found" message; "=" is not an operator light
    // accepts.
    EXPECT_EQ(runline("light *= 0.5"), " light *= 0.5 \n*** No light data found in direct calc. \n");
    EXPECT_EQ(runline("light = 1"), " light Syntax: light= 1 \n3D(=) Syntax: = 1 \n");
}

TEST_F(MirrorOnSamples, ShowIkNamesChangeSidesOutsideTheRange)
{
    load(showikfile, "showik");
    const std::vector<std::string> before = records();
    // No bone key lies at frame 5000, so the mirror stops with its message and changes nothing.
    EXPECT_EQ(runline("mirrorx ALLB from 5000 to 5000"),
              " mirrorXALLB from 5000 to 5000 \n*** No bone found in 5000-5000 frames in mirrorXALL. \n");
    const std::string out = dir + "/out.vmd";
    macrotest::printed([&] {
        ASSERT_EQ(vmdwritepath(out.c_str(), showikfile.c_str()), 0);
        ASSERT_EQ(vmdreadpath(out.c_str(), 0), 0);
    });
    // After writing the file and reading it back there is one show-IK key with four entries, in
    // the order of names, each switched on.
    ASSERT_EQ(numshowikdat, 1);
    const showikkey& k = showikdat[0];
    ASSERT_EQ(k.count, 4);
    const std::string names[] = {"左足ＩＫ"_sj, "左つま先ＩＫ"_sj, "右足ＩＫ"_sj, "右つま先ＩＫ"_sj};
    for (int e = 0; e < 4; e++) {
        // strnlen is bounded by iknamebytes because a name can fill its whole field with no
        // terminator.
        EXPECT_EQ(std::string(k.entries[e].name, strnlen(k.entries[e].name, iknamebytes)), names[e]) << e;
        EXPECT_NE(k.entries[e].onoff, 0) << e;
    }
    // The bone keys come through the refused mirror and the file round trip byte-identical.
    EXPECT_EQ(records(), before);
}

}  // namespace
