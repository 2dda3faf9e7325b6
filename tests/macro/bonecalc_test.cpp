// ALLB and the bone form b: scaling, offsets and turns, the mixing form, the
// hand-on after a syntax message, on motions built in memory.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keystore.h"
#include "macro/macrocalc.h"
#include "macro/macrokeys.h"
#include "support/sjisliteral.h"
#include "toolkit/toolkit.h"

namespace {

using keystore::add;
using keystore::bone;
using keystore::bonelist;
using keystore::runline;
using strings = std::vector<std::string>;

// Every test starts from MacroTest's setup and then an emptied key store, so vmddat[0] and
// vmddat[1] are the first and second keys a test adds, and bonelist() shows only keys the test
// added or the commands wrote.
class BoneCalc : public macrotest::MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        keystore::clear();
    }
};

const std::string center = "センター"_sj;
const std::string leftarm = "左腕"_sj;
// sin(pi/4) is about 0.7071. A quarter turn has a half-angle of 45 degrees, so (Y 90) is {0, -s45,
// 0, s45}; the y part is negative in the sign the expected values use.
const float s45 = static_cast<float>(std::sin(3.1415927 / 4));
const quat yturn = {0.0f, -s45, 0.0f, s45};  // (Y 90)

// Compares each coordinate within 1e-5 and tags any failure with the macro line being checked.
void expectvec(const vec3& v, const vec3& want, const std::string& where)
{
    EXPECT_NEAR(v.x, want.x, 1e-5) << where;
    EXPECT_NEAR(v.y, want.y, 1e-5) << where;
    EXPECT_NEAR(v.z, want.z, 1e-5) << where;
}

// Compares components directly within 1e-6, so q and -q count as different here; the expected
// quaternions must carry the sign the command produces.
void expectrot(const quat& r, const quat& want, const std::string& where)
{
    EXPECT_NEAR(r.x, want.x, 1e-6) << where;
    EXPECT_NEAR(r.y, want.y, 1e-6) << where;
    EXPECT_NEAR(r.z, want.z, 1e-6) << where;
    EXPECT_NEAR(r.w, want.w, 1e-6) << where;
}

TEST_F(BoneCalc, MultiplyFormsScalePositionsAnglesAndComponents)
{
    // r is a unit quaternion (0.36 + 0.64 = 1) for a turn about y whose half-angle is asin(0.6).
    const quat r = {0.0f, 0.6f, 0.0f, 0.8f};
    // The expected result of .rot *= 0.5 halves the half-angle. asin(0.6) is about 0.6435, half of
    // it is 0.3218, so the key becomes {0, 0.3162, 0, 0.9487}.
    const quat half = {0.0f, static_cast<float>(std::sin(std::asin(0.6) / 2)), 0.0f,
                       static_cast<float>(std::cos(std::asin(0.6) / 2))};
    // Plain *= scales only the position: ALLB *= 2 gives {2,4,6} and leaves r alone. Writes are
    // echoed in one normal form ("allb .ROT*=0" becomes "ALLB.rot *= 0"). 1.0000005 echoes as 1
    // and leaves r unchanged. A missing factor (".z*=") acts as 0. The (=> 2) is the store's
    // total.
    const struct {
        std::string line;
        std::string out;
        vec3 pos;  // of the center key at frame 10
        quat rot;
        vec3 otherpos;  // of the key "K"
    } cases[] = {
        {"ALLB *= 2", " ALLB *= 2 \n    => 2 bone keys position/rot multiplied by 2. (=> 2) \n", {2, 4, 6}, r, {-2, 0, 0}},
        {"ALLB.rot *= 0.5", " ALLB.rot *= 0.5 \n    => 2 bone keys position/rot multiplied by 0.5. (=> 2) \n", {1, 2, 3},
         half, {-1, 0, 0}},
        {"allb .ROT*=0", " ALLB.rot *= 0 \n    => 2 bone keys position/rot multiplied by 0. (=> 2) \n", {1, 2, 3},
         {0, 0, 0, 1}, {-1, 0, 0}},
        {"ALLB.xz *= -1", " ALLB.xz *= -1 \n    => 2 bone keys position/rot multiplied by -1. (=> 2) \n", {-1, 2, -3}, r,
         {1, 0, 0}},
        {"ALLB.y *= 3 from 5 to 10", " ALLB.y *= 3 from 5 to 10 \n    => 2 bone keys position/rot multiplied by 3. (=> 2) \n",
         {1, 6, 3}, r, {-1, 0, 0}},
        {"b\"" + center + "\".pos *= 0.5",
         " b\"" + center + "\".pos *= 0.5 \n    => 1 bone keys position/rot multiplied by 0.5. (=> 2) \n", {0.5f, 1, 1.5f},
         r, {-1, 0, 0}},
        {"b \"" + center + "\".ry *= -1",
         " b\"" + center + "\".ry *= -1 \n    => 1 bone keys position/rot multiplied by -1. (=> 2) \n", {1, 2, 3},
         {0, -0.6f, 0, 0.8f}, {-1, 0, 0}},
        {"B\"" + center + "\".ry *= 1.0000005",
         " b\"" + center + "\".ry *= 1 \n    => 1 bone keys position/rot multiplied by 1. (=> 2) \n", {1, 2, 3}, r,
         {-1, 0, 0}},
        {"b\"" + center + "\".z*=", " b\"" + center + "\".z *= 0 \n    => 1 bone keys position/rot multiplied by 0. (=> 2) \n",
         {1, 2, 0}, r, {-1, 0, 0}},
    };
    // The two keys are rebuilt for each case so factors never stack. center is index 0 and K is
    // index 1, and K shows whether a b"..." line touched only its named bone.
    for (const auto& c : cases) {
        keystore::clear();
        add(bone(center, 10, {1, 2, 3}, r));
        add(bone("K", 10, {-1, 0, 0}, r));
        EXPECT_EQ(runline(c.line), c.out) << c.line;
        expectvec(vmddat[0].pos, c.pos, c.line);
        expectrot(vmddat[0].rot, c.rot, c.line);
        expectvec(vmddat[1].pos, c.otherpos, c.line);
    }
}

// These keys are added once and never reset. Every case must leave them unchanged, or a later case
// would meet altered data.
TEST_F(BoneCalc, MultiplyFormsRefuseAndReportWithoutChange)
{
    // center's only key is at frame 30. That is why "from 10 to 20" and "from 40" find nothing to
    // change.
    add(bone(leftarm, 0, {1, 1, 1}, {0.6f, 0, 0, 0.8f}));
    add(bone(center, 30, {1, 1, 1}));
    const struct {
        std::string line;
        std::string out;
    } cases[] = {
        {"b\"" + leftarm + "\".rx *= 2", " b\"" + leftarm + "\".rx *= 2 .rx .ry .rz *= of other than -1 or +1 are not supported. \n"},
        {"b\"" + center + "\" *= 2 from 10 to 20",
         " b\"" + center + "\" *= 2 from 10 to 20 \n*** Bone name \"" + center + "\" not found in direct calc. \n"},
        {"ALLB *= 2 from 40", " ALLB *= 2 from 40 \n*** Bone keys in the assigned frame range not found in direct calc. \n"},
        {"b\"" + center + "123456789012\" *= 2", " b\"" + center + "123456789012\" *= 2 \n*** Bone name \"" + center +
                                                     "123456789012\" not found in direct calc. \n"},
        // ALLB knows no rotation component, and no operator but *=: the line goes on
        // to the final check.
        {"ALLB.rx *= 2", " ALLB Syntax: b.rx *= 2 \n2E(.) Syntax: .rx *= 2 \n"},
        {"ALLB += 1", " ALLB Syntax: b+= 1 \n2B(+) Syntax: += 1 \n"},
        {"ALLBALLB *= 2", " ALLB Syntax: bALLB *= 2 \n41(A) Syntax: ALLB *= 2 \n"},
        {"b\"" + center + "\" = 1", " b\"" + center + "\" Syntax: b= 1 \n3D(=) Syntax: = 1 \n"},
        {"b\"\" *= 2", "Syntax: b *= 2 \n"},  // the final check passes over the blank
        {"b\"\"*= 2", "Syntax: b*= 2 \n2A(*) Syntax: *= 2 \n"},
        {"b\"" + center + "\" .x *= 2", " b\"" + center + "\" Syntax: b.x *= 2 \n2E(.) Syntax: .x *= 2 \n"},
        {"b" + std::string(130, 'x'), "Err: string end not detected: " + std::string(130, 'x') + " \n"},
    };
    // The two positions and the rotation are checked after every line, including the syntax cases,
    // whose text goes on past the first failure.
    for (const auto& c : cases) {
        EXPECT_EQ(runline(c.line), c.out) << c.line;
        expectrot(vmddat[0].rot, {0.6f, 0, 0, 0.8f}, c.line);
        expectvec(vmddat[0].pos, {1, 1, 1}, c.line);
        expectvec(vmddat[1].pos, {1, 1, 1}, c.line);
    }
}

TEST_F(BoneCalc, AddFormOffsetsAndTurnsBySuffixAndGroups)
{
    // A turn about z, {0, 0, 0.6, 0.8}, so that a turn about y changes all of its components.
    const quat r = {0.0f, 0.0f, 0.6f, 0.8f};
    quat turned;
    // The expected rotation after += (Y 90) is quatmulpos of yturn and r, in that order.
    quatmulpos(&turned, &yturn, &r);
    const struct {
        std::string rest;
        std::string echo;
        vec3 pos;
        quat rot;
    } cases[] = {
        {".pos += <0 10 0>", ".pos +=  pos<0 10 0> ", {1, 12, 3}, r},
        {" += (Y 90))", " +=  rot(Y+90) ", {1, 2, 3}, turned},
        {".pos += (Y 90)", ".pos +=  rot(Y+90) ", {-3, 2, 1}, turned},  // (Y 90) turns x toward -z
        {".x += 5", ".x += ", {6, 2, 3}, r},
        {".xz += 5", ".xz += ", {6, 2, 3}, r},  // only the first selected coordinate
        {".xz += 5 <1 1 1>", ".xz +=  pos<1 1 1> ", {2, 3, 4}, r},  // the closed vector selects all three
        {".y += -1.5", ".y += ", {1, 0.5f, 3}, r},
        {".z += +5", ".z += ", {1, 2, 3}, r},  // "+" starts no scalar
        {" += <1 2 3>", " +=  pos<1 2 3> ", {2, 4, 6}, r},
        {" += <1 2>", " +=  pos<1 2 ", {1, 2, 3}, r},   // an open vector selects nothing
        {" += (X 30", " +=  rot(X+30", {1, 2, 3}, r},   // nor does an open rotation
        {" += (Y 450) ", " +=  rot(Y+450) ", {1, 2, 3}, {0.6f, 0.8f, 0, 0}},  // used as 180 about y
        {" += (0 0 0.6 0.8) to 10", " +=  rot(quat)0 0  0.60  0.80) to 10 ", {1, 2, 3}, {0, 0, 0.96f, 0.28f}},
    };
    // K has the same frame, position and rotation as center. Only the name separates them, so K's
    // position must stay at {1,2,3}.
    for (const auto& c : cases) {
        keystore::clear();
        add(bone(center, 10, {1, 2, 3}, r));
        add(bone("K", 10, {1, 2, 3}, r));
        // Each case's rest is appended to b"<center>" to form the line. The echo and the "1 bone
        // key changed" report are checked together.
        const std::string out = runline("b\"" + center + "\"" + c.rest);
        EXPECT_EQ(out, " b\"" + center + "\"" + c.echo + "\n    => 1 bone key changed. (=> 2) \n") << c.rest;
        expectvec(vmddat[0].pos, c.pos, c.rest);
        expectrot(vmddat[0].rot, c.rot, c.rest);
        expectvec(vmddat[1].pos, {1, 2, 3}, c.rest);
    }
}

TEST_F(BoneCalc, AddFormReportsAndRefusesAnUnknownGroup)
{
    // A has keys at frames 0 and 5. After the first line both have y = 2; every later line must
    // leave them there.
    add(bone("A", 0, {1, 1, 1}));
    add(bone("A", 5, {1, 1, 1}));
    EXPECT_EQ(runline("b\"A\".y += 1"), " b\"A\".y += \n    => 2 bone keys changed. (=> 2) \n");
    // "from 6" is past both of A's keys, so the line reports the name as not found rather than
    // changing nothing quietly.
    EXPECT_EQ(runline("b\"A\".y += 1 from 6"), " b\"A\".y += from 6 \n*** Bone name \"A\" not found in direct calc. \n");
    EXPECT_EQ(runline("b\"A\" += (W 1)"), " b\"A\" += Syntax: b(W 1) \n");
    // The position and rotation groups are echoed, but the bad "(w" that follows stops the line.
    // The final check shows no offset was applied: y is still 2, not 3.
    EXPECT_EQ(runline("b\"A\".pos += <1 1 1> (X 1)(w"), " b\"A\".pos +=  pos<1 1 1>  rot(X+1) Syntax: b(w \n");
    EXPECT_EQ(runline("b\"A\".pos += 2(["), " b\"A\".pos += Syntax: b([ \n");
    // Only the first line changed anything: 1 + 1 = 2 on y for both of A's keys.
    for (int i = 0; i < 2; i++) expectvec(vmddat[i].pos, {1, 2, 1}, "A");
}

// The work tracks after a mixing command: one unused key each.
void expectmixtracksreset()
{
    // Each of the three work tracks must hold exactly one key at frame 0 whose name is the literal
    // shown. Before a mix this shows the starting state; after a mix it shows the tracks were put
    // back.
    for (const bonetrack* t : {&BoneMixA, &BoneMixB, &BoneMixOut}) {
        ASSERT_EQ(t->count, 1);
        EXPECT_EQ(keystore::nameof(t->keys[0].name), "不使用"_sj);
        EXPECT_EQ(t->keys[0].frame, 0);
    }
}

TEST_F(BoneCalc, MixingComposesTheOperandsIntoDestInTheRange)
{
    expectmixtracksreset();  // as they start
    const quat ra = {0.0f, 0.6f, 0.0f, 0.8f};
    // Keys are added out of frame order, so the mix cannot depend on the store being sorted.
    add(bone("D", 0, {7, 7, 7}));
    add(bone("A", 10, {1, 0, 0}, ra));
    add(bone("D", 20, {7, 7, 7}));
    add(bone("A", 0, {1, 0, 0}, ra));
    add(bone("B", 10, {0, 0, 2}));
    add(bone("B", 0, {0, 0, 2}));
    // With "from 5", the only frame where A and B both have keys is 10. D's key at 20 is deleted
    // (6 to 5) and one key is written (5 to 6).
    const std::string out = runline("b\"D\" = b\"A\" +b\"B\" from 5");
    EXPECT_EQ(out, " b\"D\" =  b\"A\" +  b\"B\" from 5 \n"
                   "    => 2 bone keys found. (=> 6) \n"
                   "    => 2 bone keys found. (=> 6) \n"
                   "    => 1 bone keys deleted in the range. (=> 5) \n"
                   "    => 1 bone keys written to MEM. (=> 6) \n");
    // Sorted by frame first; D's key at 0 outside the range stays.
    strings sorted = bonelist();
    ASSERT_EQ(sorted.size(), 6u);
    EXPECT_EQ(sorted.back(), "D@10");
    sorted.pop_back();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (strings{"A@0", "A@10", "B@0", "B@10", "D@0"}));
    // The written key is the last one, index 5. B's rotation is the identity, so D takes A's
    // rotation ra.
    const bonekey& d = vmddat[5];
    expectrot(d.rot, ra, "D");
    // A.pos + A.rot(B.pos): (0, 0, 2) turned about y by asin(0.6) * 2.
    expectvec(d.pos, {1 + 2 * 0.96f, 0, 2 * 0.28f}, "D");
    expectmixtracksreset();
}

TEST_F(BoneCalc, MixingWithOneOrNoOperand)
{
    // D has keys at 0 and 30 and A has one at 5. With no range, both of D's keys are deleted, and
    // A alone gives D one key at 5 with A's position.
    add(bone("D", 0));
    add(bone("D", 30));
    add(bone("A", 5, {1, 2, 3}));
    EXPECT_EQ(runline("b\"D\" = b\"A\" + b\"Q\""), " b\"D\" =  b\"A\" +  b\"Q\" \n"
                                                   "    => 1 bone keys found. (=> 3) \n"
                                                   "*** Bone name \"Q\" not found. \n"
                                                   "    => 2 bone keys deleted in the range. (=> 1) \n"
                                                   "    => 1 bone keys written to MEM. (=> 2) \n");
    EXPECT_EQ(bonelist(), (strings{"A@5", "D@5"}));
    expectvec(vmddat[1].pos, {1, 2, 3}, "D");

    // Neither: DEST becomes one identity key at frame 0 when 0 is in the range.
    EXPECT_EQ(runline("b\"D\" = b\"P\" + b\"Q\" from 1"), " b\"D\" =  b\"P\" +  b\"Q\" from 1 \n"
                                                          "*** Bone name \"P\" not found. \n"
                                                          "*** Bone name \"Q\" not found. \n"
                                                          "    => 1 bone keys deleted in the range. (=> 1) \n");
    EXPECT_EQ(bonelist(), (strings{"A@5"}));
    runline("b\"D\" = b\"P\" + b\"Q\"");
    EXPECT_EQ(bonelist(), (strings{"A@5", "D@0"}));
    expectvec(vmddat[1].pos, {0, 0, 0}, "D");
    expectmixtracksreset();

    // A DEST of more than 15 bytes removes nothing and writes under its first 15.
    runline("b\"D123456789abcdefg\" = b\"A\" + b\"A\"");
    EXPECT_EQ(bonelist(), (strings{"D@0", "A@5", "D123456789abcde@5"}));
    expectvec(vmddat[2].pos, {2, 4, 6}, "D15");
}

TEST_F(BoneCalc, MixingLinesWithMissingPartsEndQuietly)
{
    add(bone("A", 0, {1, 1, 1}));
    // Lines that stop partway: a component on the destination (warned and ignored), a missing "+",
    // an empty name, a second operand that is not a b"..." string, and a "b" with no string after
    // it.
    const struct {
        std::string line;
        std::string out;
    } cases[] = {
        {"b\"A\".rot = b\"A\" +", " b\"A\".rot = \n  WARN: .rot .xyz .x .y .z are not supported in bone mixing command. "
                                   "Ignored. \n b\"A\" + \n"},
        {"b\"A\" = b\"A\" b\"A\"", " b\"A\" =  b\"A\" \n"},
        {"b\"A\" = b\"\" + b\"A\"", " b\"A\" = \n"},
        {"b\"A\" = b\"A\" + m\"A\"", " b\"A\" =  b\"A\" + \n"},
        {"b\"A\" = b\"A\" + b", " b\"A\" =  b\"A\" + Err: string end not detected:  \n"},
    };
    // In each case the store must stay exactly one key, A@0 at {1,1,1}: nothing deleted and
    // nothing written.
    for (const auto& c : cases) {
        EXPECT_EQ(runline(c.line), c.out) << c.line;
        EXPECT_EQ(bonelist(), (strings{"A@0"})) << c.line;
        expectvec(vmddat[0].pos, {1, 1, 1}, c.line);
    }
}

TEST_F(BoneCalc, MixingIsRefusedWhenAnOperandDoesNotFitItsTrack)
{
    keystore::clear(trackmaxkeys + 16);
    // Frames 0 through trackmaxkeys give A trackmaxkeys + 1 keys. The printed totals of 32768
    // found and 32769 in all match numdat == trackmaxkeys + 2 only when trackmaxkeys is 32767.
    for (std::int32_t f = 0; f <= trackmaxkeys; f++) add(bone("A", f));
    add(bone("D", 3, {5, 5, 5}));
    const std::string out = runline("b\"D\" = b\"A\" + b\"D\"");
    EXPECT_EQ(out, " b\"D\" =  b\"A\" +  b\"D\" \n"
                   " over the maximum data length (>32768) \n"
                   "    => 32768 bone keys found. (=> 32769) \n"
                   "    => 1 bone keys found. (=> 32769) \n"
                   "*** Mixing refused: b\"D\" left unchanged. \n");
    // A refused mix deletes nothing and writes nothing. D's one key keeps its frame and its
    // {5,5,5} position.
    EXPECT_EQ(numdat, trackmaxkeys + 2);
    const strings keys = bonelist();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "D@3"), 1);
    for (std::int32_t i = 0; i < numdat; i++)
        if (keystore::nameof(vmddat[i].name) == "D") expectvec(vmddat[i].pos, {5, 5, 5}, "D");
    // The work tracks return to their single key even when the mix is refused.
    expectmixtracksreset();
}

}  // namespace
