// inskey and type on motions built in memory: the groups and their echo, where a
// new key goes, the replace pass, the limits, the listing's forms.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keystore.h"
#include "macro/macrokeys.h"
#include "support/sjisliteral.h"
#include "toolkit/toolkit.h"

namespace {

using keystore::add;
using keystore::bone;
using keystore::bonelist;
using keystore::morph;
using keystore::morphlist;
using keystore::runline;
using strings = std::vector<std::string>;

// Fixture for inskey and type. It runs the base setup and then empties the key store, in the same
// way as the del tests.
class InsKey : public macrotest::MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        keystore::clear();
    }
};

// A name given in Shift-JIS bytes through the _sj literal, so that replacement and echo are
// checked with a multibyte bone name.
const std::string center = "センター"_sj;

// The curves x1, y1, x2, y2 of channel ch (0 R, 1 X, 2 Y, 3 Z) of a key.
std::vector<float> curveof(const bonekey& k, int ch)
{
    float cp[4] = {};
    beziergetcurve(cp, k.interp, ch);
    return {cp[0], cp[1], cp[2], cp[3]};
}

// Compares each quaternion component within 1e-6, which leaves room for float error in angle-built
// rotations.
void expectrot(const quat& r, const quat& want, const std::string& where)
{
    EXPECT_NEAR(r.x, want.x, 1e-6) << where;
    EXPECT_NEAR(r.y, want.y, 1e-6) << where;
    EXPECT_NEAR(r.z, want.z, 1e-6) << where;
    EXPECT_NEAR(r.w, want.w, 1e-6) << where;
}

TEST_F(InsKey, GroupsComposeAsWrittenAndEchoAsTheyWereRead)
{
    // s45 is sin(45°) ≈ 0.7071, the half-angle sine and cosine of a 90-degree turn.
    const float s45 = static_cast<float>(std::sin(3.1415927 / 4));
    quat yx;  // (Y 90) then (X 90): Y turns by -90 degrees
    const quat qy = {0.0f, -s45, 0.0f, s45};
    const quat qx = {s45, 0.0f, 0.0f, s45};
    // yx is qy * qx. The xy on the next lines uses the opposite order, and the two cases expect
    // different results, so the groups compose in the order they are written.
    quatmulpos(&yx, &qy, &qx);
    quat xy;
    quatmulpos(&xy, &qx, &qy);
    const struct {
        std::string groups;
        std::string echo;
        vec3 pos;
        quat rot;
        std::int32_t frame;
    } cases[] = {
        {"", "=", {}, {0, 0, 0, 1}, 0},
        {"(Y 90)(X 90) to 4", "= rot(Y+90)  rot(X+90)  to 4 ", {}, yx, 4},
        {"(X 90) (Y 90)", "= rot(X+90)  rot(Y+90) ", {}, xy, 0},
        {"(Y 30)", "= rot(Y+30) ", {}, {0.0f, -0.258819f, 0.0f, 0.965926f}, 0},
        // Used as 180: cos(h) falls just below 0, the product is negated to w >= 0,
        // and w is rebuilt as 0.
        {"(x 270)", "= rot(X+270) ", {}, {-1.0f, 0.0f, 0.0f, 0.0f}, 0},
        {"(Z -0)", "= rot(Z0) ", {}, {0, 0, 0, 1}, 0},
        {"(0 0 0.6 0.6)", "= rot(quat)0 0  0.60  0.60) ", {}, {0.0f, 0.0f, 0.6f, 0.8f}, 0},
        {"(0,0,1.2,1)", "= rot(quat)0 0  1.20 1) ", {}, {0.0f, 0.0f, 1.2f, 0.0f}, 0},
        {"(0 0 0.6)", "= rot(quat)0 0  0.60 ", {}, {0, 0, 0, 1}, 0},  // fewer than four: nothing
        {"<1 2> to 10", "= pos<1 2 ", {1.0f, 2.0f, 0.0f}, {0, 0, 0, 1}, 0},
        {"<1 2 > to 10", "= pos<1 2 0> to 10 ", {1.0f, 2.0f, 0.0f}, {0, 0, 0, 1}, 10},
        {"<1,-2, 3.5>(Y 30)to 7", "= pos<1 -2 3.5> rot(Y+30)  to 7 ", {1.0f, -2.0f, 3.5f},
         {0.0f, -0.258819f, 0.0f, 0.965926f}, 7},
        {"<1 2 3> <5>", "= pos<1 2 3> pos<5 ", {5.0f, 2.0f, 3.0f}, {0, 0, 0, 1}, 0},
        {"x <1 2 3>", "=", {}, {0, 0, 0, 1}, 0},  // no group stands next: the groups end
    };
    // Every case inserts C into a store holding K@0. C has no keys yet, so it is placed first and
    // is read back from vmddat[0].
    for (const auto& c : cases) {
        keystore::clear();
        add(bone("K", 0));
        const std::string out = runline("inskey b\"C\" = " + c.groups);
        const std::string frame = std::to_string(c.frame);
        EXPECT_EQ(out, " inskey b\"C\" " + c.echo + "\n    => 1 bone key \"C\" inserted to frame=" + frame + ". (=> 2) \n")
            << c.groups;
        ASSERT_EQ(bonelist(), (strings{"C@" + frame, "K@0"})) << c.groups;
        const bonekey& k = vmddat[0];
        EXPECT_EQ(k.pos.x, c.pos.x) << c.groups;
        EXPECT_EQ(k.pos.y, c.pos.y) << c.groups;
        EXPECT_EQ(k.pos.z, c.pos.z) << c.groups;
        expectrot(k.rot, c.rot, c.groups);
        // Only curve groups change the curves, and none of these cases has one, so all four
        // channels hold the default 20 20 107 107.
        for (int ch = 0; ch < 4; ch++) EXPECT_EQ(curveof(k, ch), (std::vector<float>{20, 20, 107, 107})) << c.groups;
    }
}

// Each value is reduced to its low byte: -1 becomes 255 and 300 becomes 300 - 256 = 44. A group
// with no axis letter sets all four channels. A group that stops after two values sets those two,
// ends the groups, and leaves 107 107 in place.
TEST_F(InsKey, CurveGroupsKeepTheLowEightBitsOfEachInteger)
{
    const struct {
        std::string groups;
        std::string echo;
        std::vector<std::vector<float>> curves;  // R, X, Y, Z
    } cases[] = {
        {"[R 200 -1 64 64]", " crv[R200  -1  64  64]", {{200, 255, 64, 64}, {20, 20, 107, 107}, {20, 20, 107, 107},
                                                         {20, 20, 107, 107}}},
        {"[10 20 30 40] [z 1 2 3 4]", " crv[10 20 30 40] crv[Z  1   2   3   4]",
         {{10, 20, 30, 40}, {10, 20, 30, 40}, {10, 20, 30, 40}, {1, 2, 3, 4}}},
        {"[X 1 2]", " crv[X  1   2 ", {{20, 20, 107, 107}, {1, 2, 107, 107}, {20, 20, 107, 107}, {20, 20, 107, 107}}},
        {"[Y 0 0 127 127 [R 300 5 5 5]", " crv[Y  0   0 127 127 crv[R300   5   5   5]",
         {{44, 5, 5, 5}, {20, 20, 107, 107}, {0, 0, 127, 127}, {20, 20, 107, 107}}},
    };
    for (const auto& c : cases) {
        keystore::clear();
        // There is no space before '=' here; the echo still prints " =".
        const std::string out = runline("inskey b\"C\"=" + c.groups);
        EXPECT_EQ(out, " inskey b\"C\" =" + c.echo + "\n    => 1 bone key \"C\" inserted to frame=0. (=> 1) \n")
            << c.groups;
        ASSERT_EQ(numdat, 1);
        for (int ch = 0; ch < 4; ch++) EXPECT_EQ(curveof(vmddat[0], ch), c.curves[ch]) << c.groups << " " << ch;
    }
}

// With keys A0 B5 A10 B20, the new A@5 is placed behind A@0, the last A key whose frame is not
// above 5. It does not go behind A@10, the last A key overall.
TEST_F(InsKey, NewKeyFollowsTheLastKeyOfItsNameNotAfterItsFrame)
{
    add(bone("A", 0));
    add(bone("B", 5));
    add(bone("A", 10));
    add(bone("B", 20));
    runline("inskey b\"A\" = to 5");
    EXPECT_EQ(bonelist(), (strings{"A@0", "A@5", "B@5", "A@10", "B@20"}));
    // The block's bytes the builder leaves alone come from the key before it.
    EXPECT_EQ(vmddat[1].interp[31], 31);
    EXPECT_EQ(vmddat[1].interp[61], 61);

    // A name without keys goes first, its free bytes from the old first key.
    runline("inskey b\"C\" = to 3");
    EXPECT_EQ(bonelist(), (strings{"C@3", "A@0", "A@5", "B@5", "A@10", "B@20"}));
    EXPECT_EQ(vmddat[0].interp[46], 46);

    // Into an empty store: a zero-filled block under the curves.
    keystore::clear();
    runline("inskey b\"C\" = to 3");
    EXPECT_EQ(vmddat[0].interp[31], 0);
    EXPECT_EQ(vmddat[0].interp[63], 0);
}

// Both keys with the multibyte name at frame 5 are rewritten in place; K@5 between them is
// untouched. No key is added, and the "already found … rewrited to" report replaces the insert
// line. The new key gets position y 2 and the default rotation curve.
TEST_F(InsKey, ReplaceOverwritesEveryKeyOfNameAndFrame)
{
    add(bone(center, 5, {9, 9, 9}, {0.6f, 0, 0, 0.8f}));
    add(bone("K", 5));
    add(bone(center, 5, {1, 1, 1}));
    const std::string out = runline("inskey b\"" + center + "\" = <1 2 3> (X 30) (Y -200) to 5");
    EXPECT_EQ(out, " inskey b\"" + center + "\" = pos<1 2 3> rot(X+30)  rot(Y-200)  to 5 \n" +
                       "    => bone \"" + center + "\" already found for frame=5. \n" +
                       "       rewrited to -180. \n");
    EXPECT_EQ(bonelist(), (strings{center + "@5", "K@5", center + "@5"}));
    for (int i : {0, 2}) {
        EXPECT_EQ(vmddat[i].pos.y, 2.0f);
        EXPECT_EQ(vmddat[i].interp[31], 31 + 5);  // each keeps its own free bytes
        EXPECT_EQ(curveof(vmddat[i], 0), (std::vector<float>{20, 20, 107, 107}));
    }
    EXPECT_EQ(vmddat[1].pos.y, 0.0f);

    // Without a single-axis angle the rewrite reports 0.
    EXPECT_EQ(runline("inskey b\"K\" = (0.6 0 0 0.8) to 5"),
              " inskey b\"K\" = rot(quat) 0.60 0 0  0.80)  to 5 \n    => bone \"K\" already found for frame=5. \n"
              "       rewrited to 0. \n");
    expectrot(vmddat[1].rot, {0.6f, 0.0f, 0.0f, 0.8f}, "K");

    // Both M@2 keys receive the new weight, and the morph count stays at 2.
    add(morph("M", 2, 0.5f));
    add(morph("M", 2, 0.25f));
    EXPECT_EQ(runline("inskey m\"M\"= -0.5 to 2"),
              " inskey m\"M\" = -0.5 to 2 \n    => morph \"M\" already found for frame=2. \n       rewrited to -0.5. \n");
    EXPECT_EQ(morphdat[0].weight, -0.5f);
    EXPECT_EQ(morphdat[1].weight, -0.5f);
    EXPECT_EQ(nummorphdat, 2);
}

// M@4 goes behind M@0 and ahead of N@4. A bare "=" inserts weight 0 at frame 0, and since X has no
// keys it goes first.
TEST_F(InsKey, MorphKeysAndTheirLimit)
{
    add(morph("M", 0));
    add(morph("N", 4));
    add(morph("M", 9));
    EXPECT_EQ(runline("inskey M \"M\" =0.75 to 4"),
              " inskey m\"M\" = 0.75 to 4 \n    => 1 morph key \"M\" inserted to frame=4. (=> 4) \n");
    EXPECT_EQ(morphlist(), (strings{"M@0", "M@4", "N@4", "M@9"}));
    EXPECT_EQ(morphdat[1].weight, 0.75f);
    EXPECT_EQ(runline("inskey m\"X\" ="), " inskey m\"X\" = 0 \n    => 1 morph key \"X\" inserted to frame=0. (=> 5) \n");
    EXPECT_EQ(morphlist().front(), "X@0");

    // The count is forced near the limit. The first insert raises it to macromorphlimit - 1, and
    // the next one is refused, so the count never reaches macromorphlimit.
    nummorphdat = macromorphlimit - 2;
    EXPECT_EQ(runline("inskey m\"Y\" = 1 to 1"),
              " inskey m\"Y\" = 1 to 1 \n    => 1 morph key \"Y\" inserted to frame=1. (=> 327678) \n");
    EXPECT_EQ(runline("inskey m\"Y\" = 1 to 2"),
              " inskey m\"Y\" = 1 to 2 \n*** Over the limit of maximum number of morphs 327679. \n");
    EXPECT_EQ(nummorphdat, macromorphlimit - 1);
}

// With the store built by clear(4), an insert on top of 2 bone keys is refused. After numdat is
// cut to 1, the same insert succeeds and makes 2.
TEST_F(InsKey, BoneLimitKeepsOneSlotFree)
{
    keystore::clear(4);
    add(bone("A", 0));
    add(bone("A", 1));
    EXPECT_EQ(runline("inskey b\"A\" = to 2"),
              " inskey b\"A\" = to 2 \n*** Over the limit of maximum number of bones 5. \n");
    EXPECT_EQ(numdat, 2);
    numdat = 1;
    EXPECT_EQ(runline("inskey b\"A\" = to 2"), " inskey b\"A\" = to 2 \n    => 1 bone key \"A\" inserted to frame=2. (=> 2) \n");
}

// The store is not reset between rows. Each row must leave A's position x at 1 and M's weight at
// 1, and a row that changed anything would also fail every later row.
TEST_F(InsKey, SyntaxErrorsAndRefusalsChangeNothing)
{
    add(bone("A", 0, {1, 1, 1}));
    add(morph("M", 0, 1.0f));
    const struct {
        std::string line;
        std::string out;
    } cases[] = {
        {"inskey x\"A\" = to 1", "Syntax: inskey x\"A\" = to 1 \n"},
        {"inskey b\"\" = to 1", "Syntax: inskey = to 1 \n"},
        {"inskey b\"A\" <1 2 3>", " inskey b\"A\" Syntax: inskey b\"A\" <1 2 3> \n"},
        {"inskey m\"M\" 1", " inskey m\"M\" Syntax: inskey m\"M\" 1 \n"},
        {"inskey b\"A", " inskey b\"A\" Syntax: inskey b\"A\"  \n"},
        {"inskey b" + std::string(130, 'x'), "Err: string end not detected: " + std::string(130, 'x') + " \n"},
        // A group opener that opens nothing ends the line at once.
        {"inskey b\"A\" = (W 10)", " inskey b\"A\" =Syntax: inskey b\"A\" (W 10) \n"},
        {"inskey b\"A\" = <1 2 3> [a 1 2 3 4] to 0",
         " inskey b\"A\" = pos<1 2 3>Syntax: inskey b\"A\" [a 1 2 3 4] to 0 \n"},
        {"inskey b\"A\" = (X 5)(Q 1) to 0", " inskey b\"A\" = rot(X+5) Syntax: inskey b\"A\" (Q 1) to 0 \n"},
        // The file cannot hold a negative frame.
        {"inskey b\"A\" = <5 5 5> to -1", " inskey b\"A\" = pos<5 5 5> to -1 \n*** Negative frame -1 refused in inskey. \n"},
        {"inskey m\"M\" = 0.5 to -5", " inskey m\"M\" = 0.5 to -5 \n*** Negative frame -5 refused in inskey. \n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runline(c.line), c.out) << c.line;
        ASSERT_EQ(numdat, 1) << c.line;
        EXPECT_EQ(vmddat[0].pos.x, 1.0f) << c.line;
        ASSERT_EQ(nummorphdat, 1) << c.line;
        EXPECT_EQ(morphdat[0].weight, 1.0f) << c.line;
    }
}

// The 16-byte name is stored as 15 bytes. "%41B" is echoed raw in parentheses and then decoded,
// %41 being hex 41, 'A', giving AB.
TEST_F(InsKey, NameIsCutToFifteenBytesAndEchoedRaw)
{
    EXPECT_EQ(runline("inskey b\"1234567890123456\" = to 1"),
              " inskey b\"123456789012345\" = to 1 \n"
              "    => 1 bone key \"123456789012345\" inserted to frame=1. (=> 1) \n");
    EXPECT_EQ(runline("inskey b \"%41B\"=to 1"),
              "(\"%41B\") inskey b\"AB\" = to 1 \n    => 1 bone key \"AB\" inserted to frame=1. (=> 2) \n");
}

// ---- type ----

class TypeCommand : public InsKey {};

// Builds a bone key with explicit curves. c[ch][v] is indexed by channel (X, Y, Z, R) and then by
// value. The values are passed to vmdmakebezierblock grouped by value index across the four
// channels, each cast to a byte.
bonekey curved(const std::string& name, std::int32_t frame, const std::array<std::array<int, 4>, 4>& c, vec3 pos = {},
               quat rot = {0, 0, 0, 1})
{
    bonekey k = bone(name, frame, pos, rot);
    const auto b = [&](int ch, int v) { return static_cast<std::uint8_t>(c[ch][v]); };  // ch: X, Y, Z, R
    vmdmakebezierblock(k.interp, b(0, 0), b(1, 0), b(2, 0), b(3, 0), b(0, 1), b(1, 1), b(2, 1), b(3, 1), b(0, 2),
                       b(1, 2), b(2, 2), b(3, 2), b(0, 3), b(1, 3), b(2, 3), b(3, 3));
    return k;
}

// The default curve that inskey writes; type leaves channels with this curve unprinted.
constexpr std::array<int, 4> lin = {20, 20, 107, 107};

// type prints a position only when it is not zero and a rotation only when it is not the identity;
// when neither differs, both are printed. The cases fix which tiny values count as zero. Curves
// equal on all four channels print as one group without an axis letter. Otherwise only the
// channels that differ from lin are printed, each with its axis.
TEST_F(TypeCommand, BoneLinesShowWhatDiffersFromTheRest)
{
    const struct {
        bonekey key;
        std::string line;
    } cases[] = {
        {curved("A", 3, {lin, lin, lin, lin}), "<0 0 0> (0 0 0 1) "},
        {curved("A", 3, {lin, lin, lin, lin}, {0.0f, 1.5f, -0.001f}), "<0 1.5 -0.001> "},
        {curved("A", 3, {lin, lin, lin, lin}, {0.0009f, 0, 0}, {0.0f, 0.6f, 0.0f, 0.8f}), "(0 0.6 0 0.8) "},
        {curved("A", 3, {lin, lin, lin, lin}, {}, {0.0000009f, 0, 0, 0.5f}), "<0 0 0> (0 0 0 1) "},
        {curved("A", 3, {lin, lin, lin, lin}, {}, {0.6f, 0, 0, 0}), "(0.6 0 0 0) "},
        {curved("A", 3, {lin, lin, lin, lin}, {}, {0.000001f, 0, 0, 1}), "(1e-06 0 0 1) "},
        {curved("A", 3, {lin, lin, lin, lin}, {-2, 0, 0}, {0, 0, -0.6f, -0.8f}), "<-2 0 0> (0 0 -0.6 -0.8) "},
        {curved("A", 3, {{{1, 2, 3, 4}, lin, lin, lin}}), "<0 0 0> (0 0 0 1) [X 1 2 3 4] "},
        {curved("A", 3, {{{10, 20, 30, 40}, {10, 20, 30, 40}, {10, 20, 30, 40}, {10, 20, 30, 40}}}),
         "<0 0 0> (0 0 0 1) [10 20 30 40] "},
        {curved("A", 3, {{lin, lin, {64, 0, 64, 127}, {0, 0, 127, 127}}}),
         "<0 0 0> (0 0 0 1) [R 0 0 127 127] [Z 64 0 64 127] "},
    };
    for (const auto& c : cases) {
        keystore::clear();
        add(c.key);
        EXPECT_EQ(runline("type b\"A\""), " type b\"A\" \n  inskey b\"A\"= " + c.line + "to 3 \n") << c.line;
    }
}

// type sorts the store by frame and lists the A keys inside the range in that order. A reversed
// range finds nothing. The 16-byte name is echoed whole here, not cut to 15 bytes.
TEST_F(TypeCommand, ListsInFrameOrderAndLeavesTheStoreSorted)
{
    add(curved("A", 20, {lin, lin, lin, lin}, {1, 0, 0}));
    add(curved("B", 5, {lin, lin, lin, lin}));
    add(curved("A", 10, {lin, lin, lin, lin}));
    add(curved("A", 30, {lin, lin, lin, lin}));
    const std::string out = runline("type b\"A\" from 10 to 20");
    EXPECT_EQ(out, " type b\"A\" from 10 to 20 \n"
                   "  inskey b\"A\"= <0 0 0> (0 0 0 1) to 10 \n"
                   "  inskey b\"A\"= <1 0 0> to 20 \n");
    EXPECT_EQ(bonelist(), (strings{"B@5", "A@10", "A@20", "A@30"}));
    EXPECT_EQ(runline("type B\"A\" from 30 to 10"),
              " type b\"A\" from 30 to 10 \n*** Bone name \"A\" not found in type. \n");
    EXPECT_EQ(runline("type b\"A123456789012345\""),
              " type b\"A123456789012345\" \n*** Bone name \"A123456789012345\" not found in type. \n");
}

// Morph keys are listed in frame order, with -0.0 printed as 0. Written without a space,
// "b\"\"m\"N\"" is read as the morph form; with a space it is a syntax error. Setting nummorphdat
// to 0 empties the morph section for the last check.
TEST_F(TypeCommand, MorphsAllKeysAndTheEmptyBoneNameForm)
{
    add(morph("M", 7, 1.0f));
    add(morph("N", 2, -0.0f));
    add(morph("M", 1, 0.25f));
    EXPECT_EQ(runline("type m\"M\""), " type m\"M\" \n  inskey m\"M\"= 0.25 to 1 \n  inskey m\"M\"= 1 to 7 \n");
    EXPECT_EQ(morphlist(), (strings{"M@1", "N@2", "M@7"}));
    EXPECT_EQ(runline("type allm to 2"), " type ALLM to 2 \n  inskey m\"M\"= 0.25 to 1 \n  inskey m\"N\"= 0 to 2 \n");
    EXPECT_EQ(runline("type b\"\"m\"N\""), " type m\"N\" \n  inskey m\"N\"= 0 to 2 \n");
    EXPECT_EQ(runline("type b\"\" m\"N\""), "Syntax: type  m\"N\" \n");
    EXPECT_EQ(runline("type m\"\"x"), "Syntax: type x \n");
    EXPECT_EQ(runline("type x"), "Syntax: type x \n");
    EXPECT_EQ(runline("type m\"Q\""), " type m\"Q\" \n*** Morph name \"Q\" not found in type. \n");
    EXPECT_EQ(runline("type ALLB"), " type ALLB \n    => No bone found in type. \n");
    add(curved("B", 0, {lin, lin, lin, lin}));
    EXPECT_EQ(runline("TYPE allb from 0"), " type ALLB from 0 \n  inskey b\"B\"= <0 0 0> (0 0 0 1) to 0 \n");
    nummorphdat = 0;
    EXPECT_EQ(runline("type ALLM"), " type ALLM \n    => No morph found in type. \n");
}

}  // namespace
