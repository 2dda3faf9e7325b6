// The mixing stretches of the separator run whole: Tarnwick's step lines, and the
// tracks seqtool writes after the mixing, read back and sampled with the tests' own
// reader.
#include <algorithm>
#include <array>
#include <iterator>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/sjisliteral.h"
#include "tests/separator/progrun.h"
#include "tests/separator/vmdsample.h"
#include "tests/testfiles.h"

namespace {

using vmdsample::bonerec;
using vmdsample::motion;
using q4 = std::array<double, 4>;
using v3 = std::array<double, 3>;

// A scratch folder with the program, the fixtures in in/ and the dance as in/dance.vmd.
std::unique_ptr<progscratch> scratch(const std::string& program)
{
    auto s = std::make_unique<progscratch>(program);
    // The fixture writer puts its files into in/, with the path in single quotes for the shell.
    runcapture(testbinfolder() + "sepfixtures '" + s->path("in") + "'");
    s->copyin(std::string(TESTDATA) + "/wavefile/wavefile_v2.vmd", "in/dance.vmd");
    return s;
}

// One "Processing ... (k)" line for each k from from to to inclusive; steps(1, 4) gives four
// lines.
std::string steps(int from, int to)
{
    std::string s;
    for (int k = from; k <= to; k++) s += "Processing ... (" + std::to_string(k) + ") \n";
    return s;
}

// What seqtool wrote after the mixing of args (the last one the input).
motion mixed(std::vector<std::string> args)
{
    auto s = scratch("seqtool");
    // -ND goes first and the output name O.vmd last, so the caller's last argument, the input,
    // ends up just before it.
    args.insert(args.begin(), "-ND");
    args.push_back("O.vmd");
    const progrun r = s->run(args);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("seqtool: result=0\n"), std::string::npos) << r.out;
    motion m = vmdsample::read(s->read("O.vmd"));
    // The motion is returned even when reading fails, so later checks run and report on it as
    // well.
    EXPECT_TRUE(m.ok);
    return m;
}

// The fixture as the writer left it, read from a fresh scratch folder, to be compared with what a
// run produced.
motion input(const std::string& file)
{
    auto s = scratch("seqtool");
    return vmdsample::read(s->read("in/" + file));
}

void expectrot(const motion& m, const char* bone, int frame, const q4& want)
{
    // The rotation is sampled at the frame, between keys as well, and allowed 0.05 of
    // degreesapart. On failure the sampled components are printed.
    const q4 got = vmdsample::sample(m, bone, frame).rot;
    EXPECT_LT(vmdsample::degreesapart(got, want), 0.05)
        << "frame " << frame << ": " << got[0] << " " << got[1] << " " << got[2] << " " << got[3];
}

void expectpos(const motion& m, const char* bone, int frame, const v3& want)
{
    const v3 got = vmdsample::sample(m, bone, frame).pos;
    for (std::size_t c = 0; c < 3; c++)
        EXPECT_NEAR(got[c], want[c], 1e-3) << "frame " << frame << " axis " << c;
}

const q4 identity{0, 0, 0, 1};
// 40 degrees about Z, written as (0, 0, sin 20, cos 20).
const q4 Z40{0, 0, 0.342020, 0.939693};

TEST(mixseqrun, RotationOnlyBonesWithPositionsAreListed)
{
    auto s = scratch("tarnwick");
    const progrun r = s->run({"-ND", "in/poskeys.vmd"});
    EXPECT_EQ(r.status, 0);
    const std::string name = "左腕";  // in UTF-8 on this console (LC_ALL=C)
    EXPECT_NE(r.out.find("  bone name = " + name + "   frame time = 10   pos (X,Y,Z) = 0.00011 0 0 \n"
                         "  bone name = " + name + "   frame time = 20   pos (X,Y,Z) = 0 -0.0002 0 \n"),
              std::string::npos)
        << r.out;
    // No key at frame 0 may be listed, only the two keys whose positions are shown.
    EXPECT_EQ(r.out.find("frame time = 0 "), std::string::npos);
}

// What the file printed from the end of the plan up to the twist conversion's heading.
std::string stretch(const std::string& out)
{
    const std::string from = "Checking data structure ... \n";
    const std::size_t a = out.find(from);
    const std::size_t b = out.find(" \nProcessing twist motion ... \n");
    // When a marker is missing or the two are out of order, a marker line and the whole output are
    // returned, so the prefix check fails and shows what was printed.
    if (a == std::string::npos || b == std::string::npos || b < a) return "(no stretch)\n" + out;
    return out.substr(a + from.size(), b - a - from.size());
}

TEST(mixseqrun, StepLinesOfEachFile)
{
    struct row {
        std::vector<std::string> args;
        std::string before;  // printed before the stretch ("" for no check)
        std::string lines;   // the stretch begins with these
        std::string absent;  // nowhere in the stretch ("" for no check)
    };
    // The full list of pose-correction lines in the order they are printed: each side's arm chain
    // and fingers, then each side's leg chain.
    std::string corrected;
    for (const char* side : {"Left", "Right"})
        for (const char* bone : {"Shoulder", "Arm", "Elbow", "Wrist", "Thumb", "Fore finger", "Middle finger",
                                 "Third (Ring) finger", "Little finger"})
            corrected += std::string("Corrected ") + side + " " + bone + " bone angles. \n";
    for (const char* side : {"Left", "Right"})
        for (const char* bone : {"Upper Leg", "Lower Leg (Knee)", "Foot (Ankle)"})
            corrected += std::string("Corrected ") + side + " " + bone + " bone angles. \n";
    std::string thumbzero = corrected;
    // The 15 characters are "Left Thumb bone". With -PCFLT0 the left thumb line names Thumb-0
    // instead.
    thumbzero.replace(thumbzero.find("Left Thumb bone"), 15, "Left Thumb-0 bone");
    std::string noleftarm = corrected;
    // With -PCLUA0 the left upper arm line must be missing, and the correction lines then come
    // before the mixing heading and the step lines.
    noleftarm.erase(noleftarm.find("Corrected Left Arm"), std::string("Corrected Left Arm bone angles. \n").size());
    const std::string mixing = " \nMixing motion ... \n";
    const row rows[] = {
        {{"in/dance.vmd"}, "", "", "\n"},
        {{"-MXNEK", "in/neckhead.vmd"}, "mixing Neck => Head. \n", steps(1, 4), "(5)"},
        {{"-CLIKLW1", "-LEGDW=2", "in/legik.vmd"},
         "correcting LegIK or LegIKp additional leg widths (fix -LEGDW=2) \n", steps(1, 8), "(9)"},
        {{"-ATE", "-WTE", "-RH1", "in/twist.vmd"}, "",
         "\nCorrecting all LEFT arms (upper arm and forearm). \n\n", ""},
        {{"-PC", "in/twist.vmd"}, "", steps(1, 4) + corrected + mixing, "Thumb-0"},
        {{"-PC", "-PCFLT0", "in/twist.vmd"}, "", steps(1, 4) + thumbzero + mixing, ""},
        {{"-PC", "-PCLUA0", "in/twist.vmd"}, "", noleftarm + mixing + steps(1, 4), ""},
        {{"-PC", "-FCAP", "in/twist.vmd"}, "", steps(1, 18) + mixing, "Corrected"},
        // No alignment and no merge before it: the only steps are the twist mixed back.
        {{"-FCAP", "in/twist.vmd"}, "", mixing + steps(1, 4), "Corrected"},
    };
    // One scratch folder serves every row; each run reads its input from in/.
    auto s = scratch("tarnwick");
    for (const row& r : rows) {
        std::vector<std::string> args = r.args;
        args.insert(args.begin(), "-ND");
        // args[1] is the row's first argument, because -ND was put in front.
        SCOPED_TRACE(args[1]);
        const progrun run = s->run(args);
        EXPECT_EQ(run.status, 0);
        const std::string got = stretch(run.out);
        // The stretch is checked only for its beginning, so lines printed after the expected ones
        // do not fail the row.
        EXPECT_EQ(got.substr(0, r.lines.size()), r.lines) << got;
        if (!r.absent.empty()) {
            EXPECT_EQ(got.find(r.absent), std::string::npos) << got;
        }
        EXPECT_EQ(got.find("Err"), std::string::npos) << got;
        if (!r.before.empty()) {
            EXPECT_NE(run.out.find(r.before), std::string::npos);
            // The option's notice must come before the structure check, that is, before the mixing
            // stretch starts.
            EXPECT_LT(run.out.find(r.before), run.out.find("Checking data structure ... \n"));
        }
    }
}

TEST(mixseqrun, NeckIntoHead)
{
    const motion m = mixed({"-MXNEK", "in/neckhead.vmd"});
    // The neck keys are gone, and the head carries the neck's turn combined with its own.
    EXPECT_TRUE(vmdsample::keysof(m, "首"_sj).empty());
    expectrot(m, "頭"_sj, 15, {0.171010, 0.030154, 0.171010, 0.969846});
    expectrot(m, "頭"_sj, 30, Z40);
    // With the head's pivot 1 above the neck's the neck's turn moves the head.
    const motion h = mixed({"-MXNEK", "-NECKDH=1", "in/neckhead.vmd"});
    expectpos(h, "頭"_sj, 15, {-0.342020, -0.060307, 0});
    // With a pivot 1 above, the head moves by R(0, 1, 0) - (0, 1, 0). For a 40-degree turn about Z
    // that is (-sin 40, cos 40 - 1, 0) = (-0.642788, -0.233956, 0).
    expectpos(h, "頭"_sj, 30, {-0.642788, -0.233956, 0});
}

TEST(mixseqrun, UpperBodiesIntoUpperBody)
{
    const motion m = mixed({"-MXUB3", "-MXUB2", "in/upperbody.vmd"});
    // After the merge every record in the file is the upper body, so the other two tracks are
    // fully emptied.
    for (const bonerec& b : m.bones) EXPECT_EQ(b.name, "上半身"_sj) << b.frame;
    expectrot(m, "上半身"_sj, 10, {0.163176, 0, 0.342020, 0.925417});
    expectrot(m, "上半身"_sj, 20, {0.342020, 0, 0, 0.939693});
}

TEST(mixseqrun, GrooveIntoCenterAtEveryFrame)
{
    const motion in = input("groove.vmd");
    const motion m = mixed({"-MXGTC", "in/groove.vmd"});
    EXPECT_TRUE(vmdsample::keysof(m, "グルーブ"_sj).empty());
    // The center must equal center plus groove at every frame from 0 to 70, including frames
    // between keys.
    for (int f = 0; f <= 70; f++) {
        const v3 c = vmdsample::sample(in, "センター"_sj, f).pos;
        const v3 g = vmdsample::sample(in, "グルーブ"_sj, f).pos;
        expectpos(m, "センター"_sj, f, {c[0] + g[0], c[1] + g[1], c[2] + g[2]});
    }
    expectpos(m, "センター"_sj, 20, {1.333333, 1, 0});
}

TEST(mixseqrun, LegWidthMovesTheLegIKs)
{
    const motion in = input("legik.vmd");
    const motion m = mixed({"-CLIKLW1", "-LEGDW=2", "in/legik.vmd"});
    // With mode 1 and width 2 the left IK moves to +2 in X and the right to -2, while the keys'
    // frames, rotations and interpolation bytes stay exactly as they were.
    expectpos(m, "左足ＩＫ"_sj, 0, {2, 0, 0});
    expectpos(m, "左足ＩＫ"_sj, 30, {2, 0.5, 2});
    expectpos(m, "右足ＩＫ"_sj, 0, {-2, 0, 0});
    expectpos(m, "右足ＩＫ"_sj, 30, {-2, 0.5, 2});
    for (const char* bone : {"左足ＩＫ"_sj, "右足ＩＫ"_sj}) {
        const auto a = vmdsample::keysof(in, bone), b = vmdsample::keysof(m, bone);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); i++) {
            EXPECT_EQ(a[i].frame, b[i].frame);
            EXPECT_EQ(a[i].rot, b[i].rot);
            EXPECT_EQ(a[i].interp, b[i].interp);
        }
    }
    // Modes 3, 4 and 7 divide only the left width by the written scale.
    const motion k = mixed({"-CLIKLW3", "-LEGDW=2", "-ALLKX=2", "in/legik.vmd"});
    for (int f : {0, 30}) {
        EXPECT_NEAR(vmdsample::sample(k, "左足ＩＫ"_sj, f).pos[0], 3.0, 1e-3);
        EXPECT_NEAR(vmdsample::sample(k, "右足ＩＫ"_sj, f).pos[0], -4.0, 1e-3);
    }
}

TEST(mixseqrun, ParentOfAllIntoCenterAndLegIK)
{
    // Both the center and the left leg IK take the parent's 90-degree turn about X, and the
    // parent's track is emptied.
    const motion m = mixed({"-MXMTC", "in/mother.vmd"});
    const q4 X90{0.707107, 0, 0, 0.707107};
    EXPECT_TRUE(vmdsample::keysof(m, "全ての親"_sj).empty());
    expectrot(m, "センター"_sj, 30, X90);
    expectpos(m, "センター"_sj, 30, {0, -8.403, 14.403});
    expectrot(m, "左足ＩＫ"_sj, 30, X90);
    expectpos(m, "左足ＩＫ"_sj, 30, {1, 0, 5});
}

TEST(mixseqrun, HalfOfShoulderPIntoShoulderAndUndoneInArm)
{
    const motion m = mixed({"-MXSP=0.5", "in/shoulderp.vmd"});
    const q4 z10{0, 0, 0.087156, 0.996195};
    expectrot(m, "左肩P"_sj, 30, z10);
    expectrot(m, "左肩"_sj, 30, z10);
    // The shoulder P keeps half of its turn and gives the other half to the shoulder, and the arm
    // takes the inverse half so the arm's pose is unchanged.
    expectrot(m, "左腕"_sj, 30, {0, 0, -0.087156, 0.996195});
}

TEST(mixseqrun, WristTwistIntoElbow)
{
    const motion m = mixed({"-WTE", "in/wrist.vmd"});
    EXPECT_TRUE(vmdsample::keysof(m, "左手捩"_sj).empty());
    // At frame 30 the wrist is at rest and the elbow carries the combined turn.
    expectrot(m, "左手首"_sj, 30, identity);
    expectrot(m, "左ひじ"_sj, 30, {0.242263, -0.091079, 0.329790, 0.907883});
    // An empty elbow with an empty hand twist keeps the rest pose as one key.
    const auto right = vmdsample::keysof(m, "右ひじ"_sj);
    // The right side had no elbow and no hand-twist keys, yet one rest key at frame 0 is written.
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(right[0].frame, 0);
    EXPECT_EQ(right[0].rot, (std::array<float, 4>{0, 0, 0, 1}));
}

TEST(mixseqrun, ArmTwistMixedBackIntoArm)
{
    const motion m = mixed({"-LA1", "-LH1", "-RA1", "-RH1", "in/twist.vmd"});
    EXPECT_TRUE(vmdsample::keysof(m, "左腕捩"_sj).empty());
    // Every left arm twist key is gone, with its turn now in the left arm.
    expectrot(m, "左腕"_sj, 30, {0.579645, -0.404984, 0, 0.707107});
}

TEST(mixseqrun, FullCaptureKeysTheChainsAlike)
{
    const motion m = mixed({"-PC", "-FCAP", "in/twist.vmd"});
    // With -PC and -FCAP the left chain, from the shoulder to the little finger's last joint, is
    // keyed at 0, 30 and 60. The right arm and the legs keep a single key at 0.
    for (const char* bone : {"左肩"_sj, "左腕"_sj, "左ひじ"_sj, "左手首"_sj, "左親指０"_sj, "左小指３"_sj})
        EXPECT_EQ(vmdsample::framesof(m, bone), (std::vector<int>{0, 30, 60})) << bone;
    for (const char* bone : {"右肩"_sj, "右腕"_sj, "右手首"_sj, "左足"_sj, "右足首"_sj})
        EXPECT_EQ(vmdsample::framesof(m, bone), (std::vector<int>{0})) << bone;
}

// A bone record as bytes, for comparing records as multisets.
std::string recordbytes(const bonerec& b)
{
    std::string s = b.name + '\0' + std::to_string(b.frame) + '\0';
    s.append(reinterpret_cast<const char*>(b.pos.data()), sizeof b.pos);
    s.append(reinterpret_cast<const char*>(b.rot.data()), sizeof b.rot);
    s.append(reinterpret_cast<const char*>(b.interp.data()), b.interp.size());
    return s;
}

// All bone records except those of the skipped names, so everything a merge should leave alone can
// be compared at once.
std::multiset<std::string> recordsbut(const motion& m, const std::set<std::string>& skip)
{
    std::multiset<std::string> out;
    for (const bonerec& b : m.bones)
        if (skip.count(b.name) == 0) out.insert(recordbytes(b));
    return out;
}

// Morph records encoded the same way, with the weight's raw bytes, so weights must match bit for
// bit.
std::multiset<std::string> morphrecords(const motion& m)
{
    std::multiset<std::string> out;
    for (const vmdsample::morphrec& r : m.morphs) {
        std::string s = r.name + '\0' + std::to_string(r.frame) + '\0';
        s.append(reinterpret_cast<const char*>(&r.weight), sizeof r.weight);
        out.insert(s);
    }
    return out;
}

std::vector<int> commonframes(const motion& m, const char* a, const char* b)
{
    // std::set_intersection needs both lists sorted ascending. Duplicate frames on both sides
    // would be kept, hence the unique step after it.
    const std::vector<int> fa = vmdsample::framesof(m, a), fb = vmdsample::framesof(m, b);
    std::vector<int> both;
    std::set_intersection(fa.begin(), fa.end(), fb.begin(), fb.end(), std::back_inserter(both));
    both.erase(std::unique(both.begin(), both.end()), both.end());
    return both;
}

TEST(mixseqrun, NeckIntoHeadOnTheDance)
{
    const motion in = input("dance.vmd");
    const motion m = mixed({"-MXNEK", "in/dance.vmd"});
    EXPECT_TRUE(vmdsample::keysof(m, "首"_sj).empty());
    const std::vector<int> both = commonframes(in, "首"_sj, "頭"_sj);
    // The dance has 117 frames with both neck and head keys, and at each of them the head must be
    // neck then head of the input.
    EXPECT_EQ(both.size(), 117u);
    for (int f : both) {
        const q4 want = vmdsample::mul(vmdsample::sample(in, "首"_sj, f).rot, vmdsample::sample(in, "頭"_sj, f).rot);
        expectrot(m, "頭"_sj, f, want);
    }
    // Every other bone record and all 1279 morph records must be byte-identical to the input.
    EXPECT_EQ(recordsbut(m, {"首"_sj, "頭"_sj}), recordsbut(in, {"首"_sj, "頭"_sj}));
    EXPECT_EQ(morphrecords(m), morphrecords(in));
    EXPECT_EQ(m.morphs.size(), 1279u);
}

TEST(mixseqrun, LegWidthOnTheDanceFollowsTheTrunk)
{
    const motion in = input("dance.vmd");
    const motion m = mixed({"-CLIKLW1", "-LEGDW=2", "in/dance.vmd"});
    const char* left = "左足ＩＫ"_sj;
    const char* right = "右足ＩＫ"_sj;
    for (const auto& [bone, n] : {std::pair{left, 292u}, std::pair{right, 297u}}) {
        const auto a = vmdsample::keysof(in, bone), b = vmdsample::keysof(m, bone);
        // Key counts (292 and 297), frames, rotations and heights stay exactly as in the input, so
        // only X and Z change.
        ASSERT_EQ(b.size(), n);
        ASSERT_EQ(a.size(), n);
        for (std::size_t i = 0; i < n; i++) {
            EXPECT_EQ(a[i].frame, b[i].frame);
            EXPECT_EQ(a[i].rot, b[i].rot);
            EXPECT_EQ(a[i].pos[1], b[i].pos[1]);
        }
    }
    const std::vector<int> both = commonframes(in, left, right);
    EXPECT_EQ(both.size(), 119u);
    int apart = 0;  // frames where the two changes differ by more than 1e-4
    for (int f : both) {
        SCOPED_TRACE(f);
        const v3 l0 = vmdsample::sample(in, left, f).pos, l1 = vmdsample::sample(m, left, f).pos;
        const v3 r0 = vmdsample::sample(in, right, f).pos, r1 = vmdsample::sample(m, right, f).pos;
        const v3 dl{l1[0] - l0[0], l1[1] - l0[1], l1[2] - l0[2]};
        const v3 dr{r1[0] - r0[0], r1[1] - r0[1], r1[2] - r0[2]};
        // Both shifts are one track, negated; each is cut to its own leg's key times,
        // and a key put into a span samples curves refitted by the keys put there
        // before, so the two legs may differ by a few 1e-4.
        EXPECT_NEAR(dl[0], -dr[0], 5e-4);
        EXPECT_NEAR(dl[2], -dr[2], 5e-4);
        if (std::fabs(dl[0] + dr[0]) > 1e-4 || std::fabs(dl[2] + dr[2]) > 1e-4) apart++;
        // The hip point (1, 0, 0), turned by the lower body and then by the center, both sampled
        // from the input at this frame.
        const v3 hip = vmdsample::turn(vmdsample::sample(in, "センター"_sj, f).rot,
                                       vmdsample::turn(vmdsample::sample(in, "下半身"_sj, f).rot, {1, 0, 0}));
        // Mode 1 leaves the height alone: the shift is the hip point's X and Z.
        EXPECT_LT(std::hypot(dl[0] - hip[0], dl[2] - hip[2]), 0.1) << dl[0] << " " << dl[2];
        EXPECT_EQ(dl[1], 0.0);
    }
    // Of the 119 shared frames, at most two may have left and right shifts more than 1e-4 from
    // exact negatives.
    EXPECT_LE(apart, 2);
}

}  // namespace
