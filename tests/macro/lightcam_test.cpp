// light, cam, mirrorx and reaxis on motions built in memory.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keystore.h"
#include "macro/macrocalc.h"
#include "options/options.h"
#include "support/sjisliteral.h"

namespace {

using keystore::add;
using keystore::bone;
using keystore::bonelist;
using keystore::runline;
using strings = std::vector<std::string>;

// Every test here runs MacroTest's reset and then keystore::clear, so the light, camera, bone and
// show/IK sections hold only the keys each test adds.
class LightCam : public macrotest::MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        keystore::clear();
    }
    // Takes the key by value and stamps frame on that copy, so one template such as grey can sit
    // at both frame 6 and frame 20. Each call appends at numlightdat.
    static void addlight(std::int32_t frame, lightkey k)
    {
        k.frame = frame;
        lightdat[numlightdat++] = k;
    }
    // distance, position x, y, z, rotation x, y, z; view angle; perspective.
    static void addcam(std::int32_t frame, std::array<float, 7> v, std::int32_t va = 30, std::uint8_t pers = 0)
    {
        camerakey k{};
        k.frame = frame;
        std::copy(v.begin(), v.end(), k.values);
        // Interpolation bytes 0..23 form a pattern that CameraAddFormOffsetsAsWritten checks
        // afterwards, to show that += edits leave interpolation alone.
        for (int i = 0; i < 24; i++) k.interp[i] = static_cast<std::uint8_t>(i);
        k.viewangle = static_cast<std::uint32_t>(va);
        k.perspective = pers;
        cameradat[numcameradat++] = k;
    }
};

// The expectations read this as colour 0.6 in each channel and direction (-0.5, -1, 0.5). Its
// frame of 0 is replaced by addlight.
const lightkey grey = {0, 0.6f, 0.6f, 0.6f, -0.5f, -1.0f, 0.5f};
// Each component differs from the others, so a swapped or wrongly scaled one shows in the
// comparison.
const std::array<float, 7> camvalues = {-40.0f, 1.0f, 2.0f, 3.0f, 0.1f, 0.2f, 0.3f};

std::vector<float> lightvalues(const lightkey& k)
{
    return {k.r, k.g, k.b, k.x, k.y, k.z};
}

// Compares element by element within 1e-5, so float rounding such as 0.6 * 0.5 still passes. The
// size ASSERT returns only from this helper, and where tags each failure with the case's line.
void expectnear(const std::vector<float>& got, const std::vector<float>& want, const std::string& where)
{
    ASSERT_EQ(got.size(), want.size()) << where;
    for (std::size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], want[i], 1e-5) << where << " [" << i << "]";
}

TEST_F(LightCam, LightFormsChangeColourAndDirectionBySuffixAndGroups)
{
    const std::string multiplied = "    => 1 light key multiplied by ";
    const std::string changed = "    => 1 light key changed. (=> 2) \n";
    const struct {
        std::string line;
        std::string echo;  // before the range
        std::string report;
        std::vector<float> key;  // r, g, b, x, y, z of the key at frame 6
    } cases[] = {
        {"light *= 0.5", " light *= 0.5 ", multiplied + "0.5. (=> 2) \n", {0.3f, 0.3f, 0.3f, -0.5f, -1, 0.5f}},
        {"light.x *= -1", " light.x *= -1 ", multiplied + "-1. (=> 2) \n", {0.6f, 0.6f, 0.6f, 0.5f, -1, 0.5f}},
        {"LIGHT .rot *= 7", " light.rot *= 7 ", multiplied + "7. (=> 2) \n", {0.6f, 0.6f, 0.6f, -0.5f, -1, 0.5f}},
        {"light.g *= 0", " light.g *= 0 ", multiplied + "0. (=> 2) \n", {0.6f, 0, 0.6f, -0.5f, -1, 0.5f}},
        {"light += 0.1", " light += ", changed, {0.7f, 0.7f, 0.7f, -0.5f, -1, 0.5f}},
        // A closed (Y 90) turns the direction too: x toward -z.
        {"light += 0.1 (Y 90)", " light +=  rot(Y+90) ", changed, {0.7f, 0.7f, 0.7f, -0.5f, -1, -0.5f}},
        {"light += 0.1 (Y 90", " light +=  rot(Y+90", changed, {0.7f, 0.7f, 0.7f, -0.5f, -1, 0.5f}},
        {"light.y += 0.5", " light.y += ", changed, {0.6f, 0.6f, 0.6f, -0.5f, -0.5f, 0.5f}},
        {"light.xz += 0.5", " light.xz += ", changed, {0.6f, 0.6f, 0.6f, 0, -1, 0.5f}},
        {"light.pos += <1 1 1>", " light.pos +=  pos<1 1 1> ", changed, {0.6f, 0.6f, 0.6f, 0.5f, 0, 1.5f}},
    };
    for (const auto& c : cases) {
        numlightdat = 0;
        addlight(6, grey);
        addlight(20, grey);
        // An unclosed (Y 90 is echoed without its bracket and, per the expected key, leaves the
        // direction unturned, unlike the closed form.
        EXPECT_EQ(runline(c.line + " to 10"), c.echo + "to 10 \n" + c.report) << c.line;
        expectnear(lightvalues(lightdat[0]), c.key, c.line);
        expectnear(lightvalues(lightdat[1]), lightvalues(grey), c.line);
    }
}

// Each case starts from one key with perspective 1 and expects two report lines, the second naming
// position XYZ whatever was chosen. cam *= 2 doubles distance and position (-40 to -80, (1,2,3) to
// (2,4,6)) but not rotation, and cam.xyz leaves distance alone. pers ends at 0 for factors -1 and
// 0. va becomes 30 * 1.5 = 45, and ±1e+30 is clamped to the int32 limits.
TEST_F(LightCam, CameraFormsChangeTheirComponents)
{
    const struct {
        std::string line;
        std::string report;
        std::array<float, 7> v;
        std::int32_t va;
        std::uint8_t pers;
    } cases[] = {
        {"cam *= 2", "2", {-80, 2, 4, 6, 0.1f, 0.2f, 0.3f}, 30, 1},
        {"cam.xyz *= 2", "2", {-40, 2, 4, 6, 0.1f, 0.2f, 0.3f}, 30, 1},
        {"cam.pos *= 2", "2", {-80, 2, 4, 6, 0.1f, 0.2f, 0.3f}, 30, 1},
        {"cam.rot *= -1", "-1", {-40, 1, 2, 3, -0.1f, -0.2f, -0.3f}, 30, 1},
        {"cam.dist *= 0.5", "0.5", {-20, 1, 2, 3, 0.1f, 0.2f, 0.3f}, 30, 1},
        {"cam.pers *= -1", "-1", camvalues, 30, 0},
        {"cam.pers *= 0", "0", camvalues, 30, 0},
        {"cam.pers *= 1", "1", camvalues, 30, 1},
        {"cam.va *= 1.5", "1.5", camvalues, 45, 1},
        {"cam.va *= 1e+30", "1e+30", camvalues, 2147483647, 1},  // held within the int32 range
        {"cam.va *= -1e+30", "-1e+30", camvalues, -2147483647 - 1, 1},
    };
    for (const auto& c : cases) {
        numcameradat = 0;
        addcam(0, camvalues, 30, 1);
        const std::string out = runline(c.line);
        EXPECT_EQ(out, " " + c.line + " \n    => 1 camera keys changed (*). (=> 1) \n    => 1 camera keys position XYZ "
                                      "multiplied by " + c.report + ". (=> 1) \n")
            << c.line;
        const camerakey& k = cameradat[0];
        expectnear(std::vector<float>(k.values, k.values + 7), std::vector<float>(c.v.begin(), c.v.end()), c.line);
        EXPECT_EQ(static_cast<std::int32_t>(k.viewangle), c.va) << c.line;
        EXPECT_EQ(k.perspective, c.pers) << c.line;
    }
    // A second run from view angle 25 and perspective 0 shows how a fractional product is stored.
    numcameradat = 0;
    addcam(0, camvalues, 25, 0);
    runline("cam.va *= 1.5");
    EXPECT_EQ(cameradat[0].viewangle, 37u);  // 37.5 truncated
}

// Rotation groups add degrees: (X 10) turns 0.1 into 10.1, and (Y 400) adds only 180 (0.2 to
// 180.2). Unlike the light form, the unclosed (z -1 still applies (0.3 - 1 = -0.7). A scalar adds
// to a named component: cam.y += 5 <1 2 3 gives 2 + 5 + 2 = 9, and cam.va += -5.5 gives 24.
// cam.pers += 1 sets perspective, but not when a group follows.
TEST_F(LightCam, CameraAddFormOffsetsAsWritten)
{
    const struct {
        std::string line;
        std::string echo;
        std::array<float, 7> v;
        std::int32_t va;
        std::uint8_t pers;
    } cases[] = {
        {"cam += (X 10)", " cam +=  rot(X+10) ", {-40, 1, 2, 3, 10.1f, 0.2f, 0.3f}, 30, 0},
        {"cam += (X 10)(Y 400) (z -1", " cam +=  rot(X+10)  rot(Y+400)  rot(Z-1", {-40, 1, 2, 3, 10.1f, 180.2f, -0.7f}, 30, 0},
        {"cam += 5", " cam += ", camvalues, 30, 0},  // a scalar alone selects nothing
        {"cam.dist += 5", " cam.dist += ", {-35, 1, 2, 3, 0.1f, 0.2f, 0.3f}, 30, 0},
        {"cam.y += 5 <1 2 3", " cam.y +=  pos<1 2 3", {-40, 1, 9, 3, 0.1f, 0.2f, 0.3f}, 30, 0},
        {"cam += <1 2 3>", " cam +=  pos<1 2 3> ", {-40, 2, 4, 6, 0.1f, 0.2f, 0.3f}, 30, 0},
        {"cam.rz += 1", " cam.rz += ", {-40, 1, 2, 3, 0.1f, 0.2f, 1.3f}, 30, 0},
        {"cam.va += -5.5", " cam.va += ", camvalues, 24, 0},
        {"cam.pers += 1", " cam.pers += ", camvalues, 30, 1},
        {"cam.pers += 1 (X 0)", " cam.pers +=  rot(X0) ", camvalues, 30, 0},
    };
    for (const auto& c : cases) {
        numcameradat = 0;
        addcam(0, camvalues, 30, 0);
        EXPECT_EQ(runline(c.line), c.echo + "\n    => 1 camera key changed. (=> 1) \n") << c.line;
        const camerakey& k = cameradat[0];
        expectnear(std::vector<float>(k.values, k.values + 7), std::vector<float>(c.v.begin(), c.v.end()), c.line);
        EXPECT_EQ(static_cast<std::int32_t>(k.viewangle), c.va) << c.line;
        EXPECT_EQ(k.perspective, c.pers) << c.line;
        for (int i = 0; i < 24; i++) EXPECT_EQ(k.interp[i], i) << c.line;
    }
}

// The keys are added once and not rebuilt, so a change made by any case would fail every later
// check. = and /= are not accepted for light or camera. from 7 excludes both keys (light at 6,
// camera at 0). W groups and four-number groups are refused.
TEST_F(LightCam, RefusalsAndHandOn)
{
    addlight(6, grey);
    addcam(0, camvalues);
    const struct {
        std::string line;
        std::string out;
    } cases[] = {
        {"light = 1", " light Syntax: light= 1 \n3D(=) Syntax: = 1 \n"},
        {"cam /= 1", " cam Syntax: cam/= 1 \n2F(/) Syntax: /= 1 \n"},
        {"light *= 2 from 7", " light *= 2 from 7 \n*** No light data found in direct calc. \n"},
        {"cam += 1 from 7", " cam += from 7 \n*** cam data not found in direct calc. \n"},
        {"cam *= 1 from 7", " cam *= 1 from 7 \n*** cam data not found in direct calc. \n"},
        {"light += (W 1)", " light += Syntax: light(W 1) \n"},
        {"cam += (0 0 0 1)", " cam += Syntax: cam(0 0 0 1) \n"},  // no quaternion for the camera
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runline(c.line), c.out) << c.line;
        expectnear(lightvalues(lightdat[0]), lightvalues(grey), c.line);
        expectnear(std::vector<float>(cameradat[0].values, cameradat[0].values + 7),
                   std::vector<float>(camvalues.begin(), camvalues.end()), c.line);
    }
}

// ---- mirrorx ----

const std::string leftarm = "左腕"_sj;
const std::string rightarm = "右腕"_sj;
const std::string center = "センター"_sj;

// The one-bone form negates pos.x and the rotation's y and z. (1,2,3) becomes (-1,2,3), and
// (0.1,0.2,0.3,0.927) becomes (0.1,-0.2,-0.3,0.927). The right-arm key keeps x = 1.
TEST_F(LightCam, MirrorOneBoneTwiceRestoresItsKeys)
{
    add(bone(leftarm, 0, {1, 2, 3}, {0.1f, 0.2f, 0.3f, 0.927f}));
    add(bone(rightarm, 0, {1, 2, 3}, {0.1f, 0.2f, 0.3f, 0.927f}));
    // A byte copy of the key, so the second mirror can be shown to restore it exactly, name
    // padding and interpolation included.
    const bonekey before = vmddat[0];
    EXPECT_EQ(runline("mirrorx b\"" + leftarm + "\""),
              " mirrorX b\"" + leftarm + "\" \n    => 1 bone keys mirrored. (=> 2) \n");
    const bonekey& k = vmddat[0];
    EXPECT_EQ(keystore::nameof(k.name), leftarm);  // the one-bone form renames nothing
    EXPECT_EQ(std::vector<float>({k.pos.x, k.pos.y, k.pos.z, k.rot.x, k.rot.y, k.rot.z, k.rot.w}),
              std::vector<float>({-1, 2, 3, 0.1f, -0.2f, -0.3f, 0.927f}));
    EXPECT_EQ(vmddat[1].pos.x, 1.0f);
    runline("mirrorx b\"" + leftarm + "\"");
    EXPECT_EQ(std::memcmp(&before, &vmddat[0], sizeof before), 0);
    // from 1 puts the only left-arm key, at frame 0, out of range, so the name is reported as not
    // found.
    EXPECT_EQ(runline("mirrorx b\"" + leftarm + "\" from 1"),
              " mirrorX b\"" + leftarm + "\" from 1 \n*** Bone name \"" + leftarm + "\" not found in mirrorX. \n");
}

// ALLB mirrors every bone key in range but swaps only names that begin with the left or right
// marker. The first two keys trade names, while the centre key and the x-prefixed key keep theirs.
// Positions are negated (1 to -1, 2 to -2).
TEST_F(LightCam, MirrorAllBonesExchangesLeftAndRightWhereTheNameBeginsWithThem)
{
    add(bone(leftarm, 0, {1, 0, 0}));
    add(bone(rightarm, 5));
    add(bone(center, 5, {2, 0, 0}));
    add(bone("x" + leftarm, 5));
    // With count 2, only the first two entries are expected to have their names swapped.
    showikkey ik{};
    ik.frame = 0;
    ik.count = 2;
    std::memcpy(ik.entries[0].name, "左足ＩＫ"_sj, std::strlen("左足ＩＫ"_sj));
    std::memcpy(ik.entries[1].name, "右つま先ＩＫ"_sj, std::strlen("右つま先ＩＫ"_sj));
    std::memcpy(ik.entries[2].name, "左足"_sj, 4);  // an unused slot stays as it is
    showikdat[numshowikdat++] = ik;
    EXPECT_EQ(runline("mirrorx ALLB"), " mirrorXALLB \n    => 4 bone keys mirrored. (=> 4) \n");
    EXPECT_EQ(bonelist(), (strings{rightarm + "@0", leftarm + "@5", center + "@5", "x" + leftarm + "@5"}));
    EXPECT_EQ(vmddat[0].pos.x, -1.0f);
    EXPECT_EQ(vmddat[2].pos.x, -2.0f);
    EXPECT_EQ(std::string(showikdat[0].entries[0].name), "右足ＩＫ"_sj);
    EXPECT_EQ(std::string(showikdat[0].entries[1].name), "左つま先ＩＫ"_sj);
    EXPECT_EQ(std::string(showikdat[0].entries[2].name), "左足"_sj);

    // Without a bone key in the range the show/IK names still change.
    EXPECT_EQ(runline("mirrorx allb from 10 to 20"),
              " mirrorXALLB from 10 to 20 \n*** No bone found in 10-20 frames in mirrorXALL. \n");
    // The out-of-range run still swapped entry 0 back, while the bone keys stay as they were, as
    // the final bonelist check confirms.
    EXPECT_EQ(std::string(showikdat[0].entries[0].name), "左足ＩＫ"_sj);
    // The range words may come in either order and report the same 10-20 range. from alone names
    // no range in its message.
    EXPECT_EQ(runline("mirrorx ALLB to 20 from 10"),
              " mirrorXALLB to 20 from 10 \n*** No bone found in 10-20 frames in mirrorXALL. \n");
    EXPECT_EQ(runline("mirrorx ALLB from 10"), " mirrorXALLB from 10 \n*** No bone found in mirrorXALL. \n");
    EXPECT_EQ(bonelist(), (strings{rightarm + "@0", leftarm + "@5", center + "@5", "x" + leftarm + "@5"}));
}

// mirrorX light negates the direction's x (-0.5 to 0.5). mirrorX cam negates position x and the y
// and z rotations, leaving distance and rx. An unknown target or an empty bone name prints a
// syntax line without the echo.
TEST_F(LightCam, MirrorLightCameraLogsAndSyntax)
{
    addlight(6, grey);
    addcam(0, camvalues);
    add(bone(leftarm, 3, {0, 0, 2}, {0, 0, 0.6f, 0.8f}));
    EXPECT_EQ(runline("mirrorx light"), " mirrorX light \n    => 1 light keys mirrored. (=> 1) \n");
    EXPECT_EQ(lightdat[0].x, 0.5f);
    EXPECT_EQ(runline("MIRRORX CAM"), " mirrorX cam \n    => 1 camera keys mirrored. (=> 1) \n");
    expectnear(std::vector<float>(cameradat[0].values, cameradat[0].values + 7), {-40, -1, 2, 3, 0.1f, -0.2f, -0.3f}, "cam");
    EXPECT_EQ(runline("mirrorx light from 7"), " mirrorX light from 7 \n*** No light data found in mirrorX. \n");
    EXPECT_EQ(runline("mirrorx cam to -1"), " mirrorX cam to -1 \n*** No camera data found in mirrorX. \n");
    EXPECT_EQ(runline("mirrorx q"), "Syntax: mirrorX q \n");
    EXPECT_EQ(runline("mirrorx b\"\" x"), "Syntax: mirrorX  x \n");
    // At display level 2 each mirrored key is listed as well. For the frame-3 bone, |pos| is 2
    // from (0, 0, 2), and rot= 36.9 agrees with acos(0.8) in degrees.
    Info.displayLevel = 2;
    EXPECT_EQ(runline("mirrorx ALLB"), " mirrorXALLB \nBone block 0   frame time = 3  bone name = " + leftarm +
                                           "  |pos|= 2  rot=  36.9  => (mirrorXALL) \n    => 1 bone keys mirrored. (=> 1) \n");
}

// ---- reaxis ----

TEST_F(LightCam, ReaxisTurnsEachKeyByItsAngleAboutRAboutP)
{
    // (s30, 0, 0, c30) is a 60-degree turn about X. The first group becomes r and the second p,
    // and the key's turn about r moves onto p: (0, 0.5, 0, 0.866) is 60 degrees about Y. x0 scales
    // the turn to nothing. x4 asks for 240 degrees, held at 180, giving (0, 1, 0, about 0).
    const float s30 = 0.5f;
    const float c30 = static_cast<float>(std::cos(3.1415927 / 6));
    const struct {
        std::string groups;
        quat src;
        quat want;
    } cases[] = {
        {"<1 0 0> <0 1 0>", {s30, 0, 0, c30}, {0, 0.5f, 0, 0.866025f}},
        {"<1,0,0><0,1,0>", {-s30, 0, 0, -c30}, {0, 0.5f, 0, 0.866025f}},  // measured with w >= 0
        {"<p 0 2 0> <r 3 0 0> x0", {s30, 0, 0, c30}, {0, 0, 0, 1}},
        {"x4 <1 0 0> <0 1 0>", {s30, 0, 0, c30}, {0, 1, 0, static_cast<float>(std::cos(3.1415927f / 2.0))}},
        {"<1 0 0> <0 1 0>", {0, 0.7071068f, 0, 0.7071068f}, {0, 0, 0, 1}},  // nothing about r
    };
    for (const auto& c : cases) {
        keystore::clear();
        add(bone(leftarm, 4, {1, 2, 3}, c.src));
        const std::string out = runline("reaxis b\"" + leftarm + "\" " + c.groups);
        EXPECT_NE(out.find("=> ang="), std::string::npos) << c.groups;
        EXPECT_NE(out.find("    => 1 bone keys re-axised. (=> 1) \n"), std::string::npos) << c.groups;
        const quat& r = vmddat[0].rot;
        EXPECT_NEAR(r.x, c.want.x, 1e-6) << c.groups;
        EXPECT_NEAR(r.y, c.want.y, 1e-6) << c.groups;
        EXPECT_NEAR(r.z, c.want.z, 1e-6) << c.groups;
        EXPECT_NEAR(r.w, c.want.w, 1e-6) << c.groups;
        EXPECT_EQ(vmddat[0].pos.z, 3.0f);
    }
    // The clamp at 180 degrees leaves w a tiny negative number, not brought to w >= 0.
    keystore::clear();
    add(bone(leftarm, 4, {}, {s30, 0, 0, c30}));
    runline("reaxis b\"" + leftarm + "\" x4 <1 0 0> <0 1 0>");
    EXPECT_LT(vmddat[0].rot.w, 0.0f);
}

// The echo lists each group twice: once as pos<...> and once with its r or p tag. This run turns
// the key to 60 degrees about Y, and the loop then checks that rot.y stays 0.5 after every refusal
// below.
TEST_F(LightCam, ReaxisEchoAndRefusals)
{
    add(bone(leftarm, 4, {}, {0.5f, 0, 0, 0.866025f}));
    EXPECT_EQ(runline("reaxis b\"" + leftarm + "\" <1 0 0> <0 1 0> from 4"),
              " reaxis b\"" + leftarm + "\"  pos<1 0 0> <r 1 0 0> pos<0 1 0> <p 0 1 0>from 4 \n"
              " ( 0.50  0.00  0.00  0.87)  < 1.00  0.00  0.00> => ang=60 \n"
              "    => 1 bone keys re-axised. (=> 1) \n");
    const struct {
        std::string line;
        std::string out;
    } cases[] = {
        {"reaxis b\"" + leftarm + "\" <1 0 0> from 0", " reaxis b\"" + leftarm + "\"  pos<1 0 0> <r 1 0 0>from 0 \n"
                                                       "Zero-length axis assigned: reaxis rot b\"" + leftarm + "\"  \n"},
        // An open group keeps the selection: the second one writes r again.
        {"reaxis b\"" + leftarm + "\" <1 0 0 <0 1 0> x", " reaxis b\"" + leftarm + "\"  pos<1 0 0 pos<0 1 0> <r 0 1 0>x0 \n"
                                                         "Zero-length axis assigned: reaxis rot b\"" + leftarm + "\"  \n"},
        {"reaxis b\"" + leftarm + "\" <1 0 0> <0 1 0> from 5 to 6",
         " reaxis b\"" + leftarm + "\"  pos<1 0 0> <r 1 0 0> pos<0 1 0> <p 0 1 0>from 5 to 6 \n"
         "*** No bone found in 5-6 frames in reaxis. \n"},
        {"reaxis b\"Q\" <1 0 0> <0 1 0>", " reaxis b\"Q\"  pos<1 0 0> <r 1 0 0> pos<0 1 0> <p 0 1 0>\n"
                                          "*** No bone found in reaxis. \n"},
        {"reaxis m\"a\" <1 0 0>", "Unsupported: reaxis \"a\" <1 0 0> \n"},
        {"reaxis q", "Syntax: reaxis q \n"},
        {"reaxis b\"\" <1 0 0>", "Syntax: reaxis <1 0 0> \n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runline(c.line), c.out) << c.line;
        EXPECT_NEAR(vmddat[0].rot.y, 0.5f, 1e-6) << c.line;
    }
    // These are direct calls with an identity source. The result is 1 when the third argument is
    // zero-length and 2 when the fourth is, and only the second prints the angle line. dst starts
    // as 9s, so w = 1 shows that both calls wrote identity.
    quat dst = {9, 9, 9, 9};
    const quat src = {0, 0, 0, 1};
    const vec3 zero = {0, 0, 0};
    const vec3 x = {1, 0, 0};
    EXPECT_EQ(vmdreaxisrotation(&dst, &src, &zero, &x, 1.0f), 1);
    EXPECT_EQ(dst.w, 1.0f);
    dst = {9, 9, 9, 9};
    EXPECT_EQ(macrotest::printed([&] { EXPECT_EQ(vmdreaxisrotation(&dst, &src, &x, &zero, 1.0f), 2); }),
              " ( 0.00  0.00  0.00  1.00)  < 1.00  0.00  0.00> => ang=0 \n");
    EXPECT_EQ(dst.w, 1.0f);
}

}  // namespace
