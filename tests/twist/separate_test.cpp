// The per-key twist separation: its edge cases, the wrappers, properties on random
// tracks, how well the refitted curves replay a roll, the parent index at negative
// frames, and a jump of the elbow estimate reported end to end.
#include <functional>
#include <random>

#include "tests/twist/separatetest.h"

using namespace separatetest;

namespace {

// The identity rotation, the default parent and the still pose in the roll tests.
constexpr quat identityq{0.0f, 0.0f, 0.0f, 1.0f};

// Every argument of one core call.
struct sepcall {
    // The defaults describe a plain standard call: side 0, X as both axes, ratio 1, hinge 0, and a
    // parent list of one identity entry with parentlast 0.
    std::int32_t mode = modeStd;
    std::int8_t side = 0;
    quat axis{1.0f, 0.0f, 0.0f, 0.0f};
    quat axis2{1.0f, 0.0f, 0.0f, 0.0f};
    float ratio = 1.0f;
    float hinge = 0.0f;
    std::vector<quat> parents{identityq};
    std::int32_t parentlast = 0;
    const char* name = "twist";
};

// Passes every field in the core's own order. The twist count goes by address, so the core sets
// the twist track's length.
std::int32_t runcore(testtrack& src, testtrack& tw, const sepcall& c)
{
    return vmdseparatetwistcore(src.data(), src.count, src.flagdata(), &c.axis, &c.axis2, c.name, c.ratio, tw.data(),
                                &tw.count, tw.flagdata(), c.mode, c.side, c.hinge, c.parents.data(), c.parentlast);
}

// The plain split of one rotation with a zero state, as the separation's first key gets it.
void stdsplit(quat* rest, quat* twist, const quat& rot, const quat& axis)
{
    // The state starts zeroed by {}, which is how the separation's first key meets it. The final
    // argument is 0.
    armsplitstate st{};
    armtwistsplitStd(rest, twist, &rot, &axis, 1.0f, &st.lastArm, &st.valArm, &st.lastHand, &st.valHand, 0);
}

std::string capture(const std::function<void()>& run)
{
    // Collects everything printed during run, so rows can search the fitting output that
    // displayLevel 2 produces.
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
}

// True when each of the sixteen listed interp bytes is at most 127.
bool curvesinrange(const bonekey& k)
{
    static constexpr int bytes[16] = {33, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9, 13, 32, 6, 10, 14};
    for (int b : bytes)
        if (k.interp[b] > 127) return false;
    return true;
}

}  // namespace

// The edge cases of the separation, one row each: how the track is built and set
// up, and what must hold afterwards.
TEST_F(Separate, EdgeCases)
{
    // This axis is not of unit length (its squared length is 0.9525), and the same value is used
    // as both axes of every row.
    const quat ax{0.8f, -0.55f, 0.1f, 0.0f};
    const quat qa = rotation(0.3, 1.0, 0.2, 70.0);
    const quat qb = rotation(-0.5, 0.2, 0.9, 40.0);
    const quat qc = rotation(0.7, -0.3, 0.4, -55.0);

    // setup builds the source and old twist tracks and may change settings. check receives a copy
    // of the source taken before the call, both tracks after it, the core's result and the
    // captured output.
    struct row {
        const char* what;
        std::function<void(testtrack&, testtrack&, sepcall&)> setup;
        std::function<void(const testtrack& before, const testtrack& src, const testtrack& tw, std::int32_t result,
                           const std::string& out)>
            check;
    };
    const std::vector<row> rows = {
        {"a one-key track gives one twist key and writes no curve",
         [&](testtrack& s, testtrack& t, sepcall&) {
             s.add(5, qa, curve4{30, 40, 90, 100}, 0x00);
             t.add(-5, qb);
             t.add(3, qb);
             t.add(9, qb);
         },
         [&](const testtrack& before, const testtrack& s, const testtrack& t, std::int32_t result, const std::string&) {
             quat rest, twist;
             stdsplit(&rest, &twist, qa, ax);
             // The expected -2 is written as the one new twist key less the three keys that the
             // old twist track held.
             EXPECT_EQ(result, 1 - 3);
             ASSERT_EQ(t.count, 1);
             EXPECT_TRUE(samebits(t.keys[0].rot, twist));
             EXPECT_TRUE(samebits(s.keys[0].rot, rest));
             EXPECT_STREQ(t.keys[0].name, "twist");
             EXPECT_EQ(t.flags[0], 0x00);
             EXPECT_TRUE(samebody(t.keys[0], before.keys[0]));
             EXPECT_TRUE(rcurve(s.keys[0]) == (curve4{30, 40, 90, 100}));
             EXPECT_TRUE(rcurve(t.keys[0]) == (curve4{30, 40, 90, 100}));
         }},
        {"an empty track empties the twist track and changes nothing else",
         [&](testtrack&, testtrack& t, sepcall&) {
             t.add(0, qb);
             t.add(4, qc);
         },
         [&](const testtrack&, const testtrack&, const testtrack& t, std::int32_t result, const std::string&) {
             EXPECT_EQ(result, 0);
             EXPECT_EQ(t.count, 0);
             // Only the count is reset, so the second old key stays in its slot.
             EXPECT_TRUE(samebits(t.keys[1].rot, qc));  // the slots themselves are left alone
         }},
        {"an old twist track starting before the conversion range contributes nothing",
         [&](testtrack& s, testtrack& t, sepcall&) {
             // The conversion starts at frame 10. The old twist key at frame 5 lies before it, so
             // the first twist key is the plain split of the first source key.
             convFromFrame = 10;
             s.add(0, qa);
             s.add(20, qb);
             t.add(5, qc);
         },
         [&](const testtrack& before, const testtrack&, const testtrack& t, std::int32_t result, const std::string&) {
             quat rest, twist;
             stdsplit(&rest, &twist, before.keys[0].rot, ax);
             EXPECT_EQ(result, 1);
             EXPECT_TRUE(samebits(t.keys[0].rot, twist));
         }},
        {"an old twist track starting in the range is carried in front of the first twist only",
         [&](testtrack& s, testtrack& t, sepcall&) {
             convFromFrame = 10;
             s.add(0, qa);
             s.add(20, qb);
             t.add(10, qc);
             t.add(12, qa);
         },
         [&](const testtrack& before, const testtrack&, const testtrack& t, std::int32_t result, const std::string&) {
             quat rest, twist, carried;
             stdsplit(&rest, &twist, before.keys[0].rot, ax);
             // The old twist key at frame 10, which lies in the range, is multiplied in front of
             // the first new twist with quatmulpos. The second twist key is the plain split again.
             quatmulpos(&carried, &qc, &twist);
             EXPECT_EQ(result, 0);
             EXPECT_TRUE(samebits(t.keys[0].rot, carried));
             stdsplit(&rest, &twist, before.keys[1].rot, ax);
             EXPECT_TRUE(samebits(t.keys[1].rot, twist));
         }},
        {"equal neighbours of either sign keep their curves; the twist key copies the source's",
         [&](testtrack& s, testtrack&, sepcall&) {
             // Keys 0 and 1 are equal up to sign, so the span between them does not move and keeps
             // its curve. The span from 10 to 20 moves and is refitted.
             s.add(0, qa, curve4{11, 22, 33, 44});
             s.add(10, negated(qa), curve4{60, 10, 70, 120});
             s.add(20, qb, curve4{60, 10, 70, 120});
         },
         [&](const testtrack&, const testtrack& s, const testtrack& t, std::int32_t, const std::string&) {
             EXPECT_TRUE(rcurve(s.keys[1]) == (curve4{60, 10, 70, 120}));
             EXPECT_TRUE(rcurve(t.keys[1]) == (curve4{60, 10, 70, 120}));
             EXPECT_TRUE(rcurve(t.keys[0]) == (curve4{11, 22, 33, 44}));
             EXPECT_FALSE(rcurve(s.keys[2]) == (curve4{60, 10, 70, 120}));  // the moving span is refitted
         }},
        {"a one-frame span fits at fixed times 0.35, 0.65 and the middle",
         [&](testtrack& s, testtrack&, sepcall&) {
             // Level 2 makes the fitting print its points. 0.35 x 127 = 44.45, and the middle
             // point is 0.5 x 127 = 63.5.
             Info.displayLevel = 2;
             s.add(0, qa);
             s.add(1, qb, curve4{40, 10, 90, 120});
         },
         [&](const testtrack&, const testtrack&, const testtrack&, std::int32_t, const std::string& out) {
             EXPECT_NE(out.find("  X  ka="), std::string::npos) << out;
             EXPECT_NE(out.find("(cx,cy)=(44.45,"), std::string::npos) << out;
             EXPECT_NE(out.find("  YZ ka="), std::string::npos) << out;
         }},
        {"fitting level 1 fits the middle point alone",
         [&](testtrack& s, testtrack&, sepcall&) {
             Info.displayLevel = 2;
             // At level 1 only the middle point at 63.5 is fitted, so the 44.45 point of the fixed
             // times is absent.
             Fitting.level = 1;
             s.add(0, qa);
             s.add(1, qb, curve4{40, 10, 90, 120});
         },
         [&](const testtrack&, const testtrack&, const testtrack&, std::int32_t, const std::string& out) {
             EXPECT_NE(out.find("  X  ka="), std::string::npos) << out;
             EXPECT_NE(out.find("(cx,cy)=(63.5,"), std::string::npos) << out;
             EXPECT_EQ(out.find("(cx,cy)=(44.45,"), std::string::npos) << out;
         }},
        {"the quarter point of a 10-frame span lies at 2.5 frames, not at a whole frame",
         [&](testtrack& s, testtrack&, sepcall&) {
             Info.displayLevel = 2;
             s.add(0, qa);
             // A quarter of a 10-frame span is 2.5 frames, which gives 0.25 x 127 = 31.75 rather
             // than a value taken at a whole frame.
             s.add(10, qb, curve4{40, 10, 90, 120});
         },
         [&](const testtrack&, const testtrack&, const testtrack&, std::int32_t, const std::string& out) {
             EXPECT_NE(out.find("(cx,cy)=(31.75,"), std::string::npos) << out;
         }},
        {"fitting level 2 drops the quarter point whose value lies farther from the middle",
         [&](testtrack& s, testtrack&, sepcall&) {
             // A pure roll on a curve that starts slowly: at 2.5 frames the roll has
             // hardly begun (value about 0), at 7.5 it is at about 6 of 127.
             Info.displayLevel = 2;
             Fitting.level = 2;
             s.add(0, identityq);
             s.add(10, rotation(ax.x, ax.y, ax.z, 80.0), curve4{127, 0, 127, 0});
         },
         [&](const testtrack&, const testtrack&, const testtrack&, std::int32_t, const std::string& out) {
             EXPECT_NE(out.find("  X  ka="), std::string::npos) << out;
             // The kept quarter point is the one at 7.5 frames, which gives 0.75 x 127 = 95.25.
             EXPECT_NE(out.find("(cx,cy)=(95.25,"), std::string::npos) << out;
         }},
        {"a span whose twist stays gets a linear twist curve and a fitted rest curve",
         [&](testtrack& s, testtrack&, sepcall& c) {
             // X is the axis and the key swings about Z, so there is no twist and its curve is
             // linear. Only the rest track carries the motion.
             c.axis = c.axis2 = quat{1.0f, 0.0f, 0.0f, 0.0f};
             s.add(0, identityq);
             s.add(30, rotation(0.0, 0.0, 1.0, 80.0), curve4{60, 10, 70, 120});
         },
         [&](const testtrack&, const testtrack& s, const testtrack& t, std::int32_t, const std::string&) {
             EXPECT_TRUE(rcurve(t.keys[1]) == linear);
             curve4 r = rcurve(s.keys[1]);
             // A pure swing progresses as the source curve: the refit finds it again.
             EXPECT_NEAR(r.x1, 60, 6);
             EXPECT_NEAR(r.y1, 10, 6);
             EXPECT_NEAR(r.x2, 70, 6);
             EXPECT_NEAR(r.y2, 120, 6);
         }},
        {"spans of no or negative length keep the source's curves",
         [&](testtrack& s, testtrack&, sepcall&) {
             // The keys at 10, 10 and 4 make spans of 0 and -6 frames, and both keep the source's
             // curves unchanged.
             s.add(10, qa, curve4{1, 2, 3, 4});
             s.add(10, qb, curve4{5, 6, 7, 8});
             s.add(4, qc, curve4{9, 10, 11, 12});
         },
         [&](const testtrack&, const testtrack& s, const testtrack& t, std::int32_t result, const std::string&) {
             EXPECT_EQ(result, 3);
             EXPECT_TRUE(rcurve(s.keys[1]) == (curve4{5, 6, 7, 8}));
             EXPECT_TRUE(rcurve(t.keys[1]) == (curve4{5, 6, 7, 8}));
             EXPECT_TRUE(rcurve(s.keys[2]) == (curve4{9, 10, 11, 12}));
             EXPECT_TRUE(rcurve(t.keys[2]) == (curve4{9, 10, 11, 12}));
             for (int i = 0; i < 3; i++) EXPECT_FALSE(std::isnan(t.keys[i].rot.w));
         }},
        {"a NaN rotation gives linear curves around it, never an undefined one",
         [&](testtrack& s, testtrack&, sepcall&) {
             // Both spans that touch the NaN key must come out linear in both tracks.
             const float nan = std::nanf("");
             s.add(0, qa);
             s.add(10, quat{nan, nan, nan, nan}, curve4{40, 10, 90, 120});
             s.add(20, qb, curve4{40, 10, 90, 120});
         },
         [&](const testtrack&, const testtrack& s, const testtrack& t, std::int32_t, const std::string&) {
             for (int i = 1; i < 3; i++) {
                 EXPECT_TRUE(rcurve(s.keys[i]) == linear) << i;
                 EXPECT_TRUE(rcurve(t.keys[i]) == linear) << i;
             }
         }},
    };

    // The globals are reset before each row, because setups change them and all rows run in one
    // test.
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        Info.displayLevel = 0;
        Fitting.level = 3;
        convFromFrame = 0;
        testtrack src, tw;
        sepcall c;
        c.axis = c.axis2 = ax;
        r.setup(src, tw, c);
        // Copied after setup and before the core, which rewrites src in place.
        const testtrack before = src;
        std::int32_t result = 0;
        std::string out = capture([&] { result = runcore(src, tw, c); });
        r.check(before, src, tw, result, out);
    }
}

// Each wrapper is the core with its own mode, side, second axis, hinge and parent list.
TEST_F(Separate, WrappersAreTheCoreWithTheirSettings)
{
    // A fixed seed gives the same 50 parents and 12 keys on every run.
    std::mt19937 rng(1806);
    // Set once before the rows, so each wrapper and its core call run under the same setting.
    NeuralNet = 255;
    const quat axis{0.8f, -0.55f, 0.05f, 0.0f};
    const quat axis2{0.3f, 0.9f, -0.2f, 0.0f};
    std::vector<quat> parents;
    for (int i = 0; i < 50; i++) parents.push_back(randomrotation(rng));
    const quat yaxis{0.0f, 1.0f, 0.0f, 0.0f};
    const float ratio = 0.7f;
    const float hinge = 15.0f;

    testtrack base;
    for (int i = 0; i < 12; i++)
        base.add(i * 7 - 5, randomrotation(rng), curve4{static_cast<std::uint8_t>(rng() % 128), 30, 100, 90});
    testtrack oldtwist;
    oldtwist.add(0, rotation(1.0, 0.0, 0.0, 5.0));

    using wrapcall = std::function<std::int32_t(testtrack&, testtrack&)>;
    struct row {
        const char* name;
        wrapcall wrapper;
        sepcall core;
    };
    // Builds the core call that a wrapper is expected to make. Side 12 goes with the L wrappers
    // and side 3 with the R ones. The second axis is the first unless the mode is sleeve. Only the
    // elbow and sleeve wrappers pass the list, with 49 as its last index, while the Unlimit ones
    // keep the single identity parent.
    auto elbow = [&](std::int32_t mode, std::int8_t side, const quat& second, float h, bool list) {
        sepcall c;
        c.mode = mode;
        c.side = side;
        c.axis = axis;
        c.axis2 = second;
        c.ratio = ratio;
        c.hinge = h;
        if (list) {
            c.parents = parents;
            c.parentlast = 49;
        }
        return c;
    };
    // Y as both axes, with ratio 1 and hinge 0 left at the sepcall defaults.
    sepcall yrow;
    yrow.mode = modeYaxis;
    yrow.axis = yrow.axis2 = yaxis;
    const std::vector<row> rows = {
        {"Yaxis",
         [&](testtrack& s, testtrack& t) {
             return vmdseparatetwistYaxis(s.data(), s.count, s.flagdata(), "twist", t.data(), &t.count, t.flagdata());
         },
         yrow},
        {"Std",
         [&](testtrack& s, testtrack& t) {
             return vmdseparatetwistStd(s.data(), s.count, s.flagdata(), &axis, "twist", ratio, t.data(), &t.count,
                                        t.flagdata());
         },
         elbow(modeStd, 0, axis, 0.0f, false)},
        {"FWD",
         [&](testtrack& s, testtrack& t) {
             return vmdseparatetwistFWD(s.data(), s.count, s.flagdata(), &axis, "twist", ratio, t.data(), &t.count,
                                        t.flagdata());
         },
         elbow(modeFWD, 0, axis, 0.0f, false)},
        {"ElbowL",
         [&](testtrack& s, testtrack& t) {
             return vmdseparatetwistElbowL(s.data(), s.count, s.flagdata(), &axis, "twist", ratio, hinge, t.data(),
                                           &t.count, t.flagdata(), parents.data(), 49);
         },
         elbow(modeElbow, 12, axis, hinge, true)},
        {"ElbowR",
         [&](testtrack& s, testtrack& t) {
             return vmdseparatetwistElbowR(s.data(), s.count, s.flagdata(), &axis, "twist", ratio, hinge, t.data(),
                                           &t.count, t.flagdata(), parents.data(), 49);
         },
         elbow(modeElbow, 3, axis, hinge, true)},
        {"SleeveL",
         [&](testtrack& s, testtrack& t) {
             return vmdseparatetwistSleeveL(s.data(), s.count, s.flagdata(), &axis, &axis2, "twist", ratio, hinge,
                                            t.data(), &t.count, t.flagdata(), parents.data(), 49);
         },
         elbow(modeSleeve, 12, axis2, hinge, true)},
        {"SleeveR",
         [&](testtrack& s, testtrack& t) {
             return vmdseparatetwistSleeveR(s.data(), s.count, s.flagdata(), &axis, &axis2, "twist", ratio, hinge,
                                            t.data(), &t.count, t.flagdata(), parents.data(), 49);
         },
         elbow(modeSleeve, 3, axis2, hinge, true)},
        {"UnlimitL",
         [&](testtrack& s, testtrack& t) {
             return vmdseparatetwistUnlimitL(s.data(), s.count, s.flagdata(), &axis, "twist", ratio, hinge, t.data(),
                                             &t.count, t.flagdata());
         },
         elbow(modeElbow, 12, axis, hinge, false)},
        {"UnlimitR",
         [&](testtrack& s, testtrack& t) {
             return vmdseparatetwistUnlimitR(s.data(), s.count, s.flagdata(), &axis, "twist", ratio, hinge, t.data(),
                                             &t.count, t.flagdata());
         },
         elbow(modeElbow, 3, axis, hinge, false)},
    };
    // Also set once for all rows, so that the sleeve rows see the same sleeve settings in both
    // runs.
    SleeveMode = 1;
    kSLV = 0.5f;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each wrapper and its core call start from identical copies. They must agree on the
        // result, the report lines, the abnormal count and every byte of both tracks' keys.
        testtrack s1 = base, t1 = oldtwist, s2 = base, t2 = oldtwist;
        clearreport();
        clearabnormal();
        std::int32_t got = r.wrapper(s1, t1);
        std::vector<std::string> lines1 = reportlines();
        std::int32_t n1 = numabnormalframesL + numabnormalframesR;
        clearreport();
        clearabnormal();
        std::int32_t want = runcore(s2, t2, r.core);
        EXPECT_EQ(got, want);
        EXPECT_EQ(reportlines(), lines1);
        EXPECT_EQ(numabnormalframesL + numabnormalframesR, n1);
        ASSERT_EQ(t1.count, t2.count);
        EXPECT_EQ(std::memcmp(s1.keys.data(), s2.keys.data(), sizeof(bonekey) * static_cast<std::size_t>(s1.count)), 0);
        EXPECT_EQ(std::memcmp(t1.keys.data(), t2.keys.data(), sizeof(bonekey) * static_cast<std::size_t>(t1.count)), 0);
    }
}

// On seeded random tracks, in every mode: the twist track has the source's frames,
// flags, positions and X, Y, Z curves; every key splits into a rest and a twist
// about the axis that recompose the old rotation; all curve values stay in 0..127.
TEST_F(Separate, RandomTracksKeepTheMotionAtTheKeys)
{
    // Twelve rounds in each of the five modes make 60 separations, each with its own random
    // settings.
    std::mt19937 rng(4106);
    const std::int32_t modes[] = {modeStd, modeFWD, modeYaxis, modeElbow, modeSleeve};
    for (int round = 0; round < 12; round++) {
        for (std::int32_t mode : modes) {
            SCOPED_TRACE(testing::Message() << "round " << round << " mode " << mode);
            // NeuralNet, the fitting level (0 to 3) and SleeveMode (0 to 2) are drawn again for
            // every run.
            NeuralNet = rng() % 2 == 0 ? 0 : 255;
            Fitting.level = static_cast<std::int8_t>(rng() % 4);
            SleeveMode = static_cast<std::uint8_t>(rng() % 3);
            sepcall c;
            c.mode = mode;
            // A side is needed only for the elbow and sleeve modes: 12 or 3, chosen at random.
            c.side = mode == modeElbow || mode == modeSleeve ? (rng() % 2 == 0 ? 12 : 3) : 0;
            quat d = randomrotation(rng);
            // The axis is the vector part of a random rotation, so its length is below 1. The
            // Y-axis mode always gets Y.
            c.axis = mode == modeYaxis ? quat{0.0f, 1.0f, 0.0f, 0.0f} : quat{d.x, d.y, d.z, 0.0f};
            quat d2 = randomrotation(rng);
            c.axis2 = mode == modeSleeve ? quat{d2.x, d2.y, d2.z, 0.0f} : c.axis;
            // The Y-axis mode is run with ratio 1, while the other modes get a ratio in [0, 1].
            c.ratio = mode == modeYaxis ? 1.0f : static_cast<float>(uniform(rng, 0.0, 1.0));
            c.hinge = static_cast<float>(uniform(rng, -30.0, 30.0));
            if (mode == modeElbow || mode == modeSleeve) {
                c.parents.clear();
                // Between 1 and 120 parents, so keys often lie past the list's end.
                int n = 1 + static_cast<int>(rng() % 120);
                for (int i = 0; i < n; i++) c.parents.push_back(randomrotation(rng));
                c.parentlast = n - 1;
            }

            testtrack src;
            int nkeys = 2 + static_cast<int>(rng() % 29);
            // The first frame is in [-20, 20] and each step adds 1 to 60 frames, so frames
            // strictly increase. There are 2 to 30 keys.
            std::int32_t frame = static_cast<std::int32_t>(rng() % 41) - 20;
            quat prev = randomrotation(rng);
            for (int i = 0; i < nkeys; i++) {
                quat q = randomrotation(rng);
                // One key in five repeats the previous one with either sign, which exercises the
                // path for equal neighbours.
                if (i > 0 && rng() % 5 == 0) q = rng() % 2 == 0 ? prev : negated(prev);
                curve4 cv{static_cast<std::uint8_t>(rng() % 128), static_cast<std::uint8_t>(rng() % 128),
                          static_cast<std::uint8_t>(rng() % 128), static_cast<std::uint8_t>(rng() % 128)};
                // One key in three has flag 0x00 and the rest 0xFF. Both tracks must keep each
                // key's flag.
                src.add(frame, q, cv, rng() % 3 == 0 ? 0x00 : 0xFF);
                prev = q;
                frame += 1 + static_cast<std::int32_t>(rng() % 60);
            }
            const testtrack before = src;
            testtrack tw;
            std::int32_t result = runcore(src, tw, c);

            EXPECT_EQ(result, src.count);
            ASSERT_EQ(tw.count, src.count);
            // The axis is normalised here only for the cross-product check, because the random
            // axes are shorter than 1.
            double a[3] = {c.axis.x, c.axis.y, c.axis.z};
            double len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
            for (double& v : a) v /= len;
            for (int i = 0; i < src.count; i++) {
                const bonekey& r = src.keys[static_cast<std::size_t>(i)];
                const bonekey& t = tw.keys[static_cast<std::size_t>(i)];
                const bonekey& old = before.keys[static_cast<std::size_t>(i)];
                EXPECT_TRUE(samebody(r, old)) << i;
                EXPECT_TRUE(samebody(t, old)) << i;
                EXPECT_STREQ(r.name, "src");
                EXPECT_STREQ(t.name, "twist");
                EXPECT_EQ(src.flags[static_cast<std::size_t>(i)], before.flags[static_cast<std::size_t>(i)]);
                EXPECT_EQ(tw.flags[static_cast<std::size_t>(i)], before.flags[static_cast<std::size_t>(i)]);
                EXPECT_TRUE(curvesinrange(r) && curvesinrange(t)) << i;

                // The standard mode recomposes as rest times twist, and every other mode as twist
                // times rest.
                quat back = mode == modeStd ? product(r.rot, t.rot) : product(t.rot, r.rot);
                EXPECT_LE(distanceuptosign(back, old.rot), 2e-6) << "recomposition at key " << i;
                // A twist about the axis has its vector part parallel to it, so the cross product
                // of the two must vanish, within 1e-6.
                double cx = t.rot.y * a[2] - t.rot.z * a[1];
                double cy = t.rot.z * a[0] - t.rot.x * a[2];
                double cz = t.rot.x * a[1] - t.rot.y * a[0];
                EXPECT_LE(std::sqrt(cx * cx + cy * cy + cz * cz), 1e-6) << "twist off the axis at key " << i;
                // Every twist key is stored with w >= 0.
                EXPECT_GE(t.rot.w, 0.0f);
            }
        }
    }
}

// A track that only rolls about the axis: the twist track's refitted curves replay
// the roll, and the rest stays still, in the three modes that move the whole roll.
TEST_F(Separate, RefittedCurvesReplayARoll)
{
    struct row {
        std::int32_t mode;
        quat axis;
    };
    const row rows[] = {
        {modeStd, quat{0.81974f, -0.57273f, 0.0f, 0.0f}},
        {modeFWD, quat{0.3f, 0.2f, -0.9f, 0.0f}},
        {modeYaxis, quat{0.0f, 1.0f, 0.0f, 0.0f}},
    };
    // The key at 91 follows 90 after one frame, and the step from -20 to 90 turns 110 degrees.
    // Each key has its own curve.
    const double rolls[] = {0.0, 60.0, -20.0, 90.0, 95.0};
    const std::int32_t frames[] = {0, 30, 45, 90, 91};
    const curve4 curves[] = {linear, curve4{40, 10, 90, 120}, linear, curve4{100, 20, 30, 110}, curve4{64, 0, 64, 127}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << r.mode);
        testtrack src, tw;
        for (int i = 0; i < 5; i++) src.add(frames[i], rotation(r.axis.x, r.axis.y, r.axis.z, rolls[i]), curves[i]);
        const testtrack before = src;
        sepcall c;
        c.mode = r.mode;
        c.axis = c.axis2 = r.axis;
        runcore(src, tw, c);
        double worst = 0.0;
        // Every frame from 0 to 91 is sampled. Rest times twist, in the mode's order, must stay
        // within 0.1 degree of the original, and the rest must stay within 1e-3 degree of the
        // identity.
        for (int f = 0; f <= 91; f++) {
            qd rest = sampletrack(src.data(), src.count, f);
            qd twist = sampletrack(tw.data(), tw.count, f);
            qd back = r.mode == modeStd ? muld(rest, twist) : muld(twist, rest);
            worst = std::max(worst, angledegd(back, sampletrack(before.keys.data(), before.count, f)));
            EXPECT_LE(angledegd(rest, qd{0.0, 0.0, 0.0, 1.0}), 1e-3) << f;
        }
        EXPECT_LE(worst, 0.1);
        // The rest never moves, so from key 1 on its curves are linear.
        for (int i = 1; i < 5; i++) EXPECT_TRUE(rcurve(src.keys[static_cast<std::size_t>(i)]) == linear) << i;
    }
}

// Keys before frame 0 and past the list's end split with the list's first and last
// entry; the list is never read outside (the sanitizer build checks the reads).
TEST_F(Separate, ParentIndexesStayInsideTheList)
{
    std::mt19937 rng(3);
    const quat axis{0.8f, -0.55f, 0.05f, 0.0f};
    const quat bent = rotation(0.1, 0.3, 1.0, 80.0);
    // A parentlast of 2 covers the three entries. For -4 the list holds one entry, which must
    // still serve every key.
    for (std::int32_t parentlast : {2, -4}) {
        SCOPED_TRACE(parentlast);
        std::vector<quat> parents = {randomrotation(rng), randomrotation(rng), randomrotation(rng)};
        testtrack src, tw;
        // The key at frame -10 lies before frame 0, so its split uses the list's first entry.
        src.add(-10, bent);
        src.add(0, rotation(0.2, -0.4, 1.0, 95.0));
        src.add(5, rotation(-0.3, 0.5, 1.0, 60.0));
        std::vector<quat> list(parents.begin(), parents.begin() + (parentlast < 0 ? 1 : 3));
        vmdseparatetwistElbowL(src.data(), src.count, src.flagdata(), &axis, "twist", 1.0f, 15.0f, tw.data(), &tw.count,
                               tw.flagdata(), list.data(), parentlast);
        ASSERT_EQ(tw.count, 3);

        // The first key's split is a trial split with a zero state and the list's first entry.
        armsplitstate st{};
        quat rest, twist;
        // Ratio 1, hinge 15 and frame -10, as in the wrapper call, with list[0] as the parent.
        armtwistsplitElbowL(&rest, &twist, &bent, &axis, 1.0f, &list[0], &st.lastArm, &st.valArm, &st.lastHand,
                            &st.valHand, 0, 15.0f, -10);
        EXPECT_TRUE(samebits(tw.keys[0].rot, twist));
        EXPECT_TRUE(samebits(src.keys[0].rot, rest));
    }
}

// Pure rolls of 0, 100, 150, 179, -170, -100 and -40 degrees: the estimate follows
// the roll out of the window by continuity up to 260 and then jumps back to -40, so
// one stretch is reported from the last key in the window (frame 10) to the jump,
// with one abnormal frame for the fall of the hand value across 37.5.
TEST_F(Separate, JumpOfTheElbowEstimateIsReportedOnce)
{
    struct row {
        std::int8_t side;
        bool reset;  // the jump frame is a reset frame of the side
        const char* first;
    };
    // The reset row marks frame 60 as a reset frame of the left side. It then expects no warning
    // and no abnormal frame. The right-arm text carries two spaces before "frames".
    const row rows[] = {
        {12, false, "Left arm (between shoulder and wrist): frames 10 - 60 "},
        {3, false, "Right arm (between shoulder and wrist):  frames 10 - 60 "},
        {12, true, nullptr},
    };
    const quat axis{0.81974f, -0.57273f, 0.0f, 0.0f};
    const double rolls[] = {0.0, 100.0, 150.0, 179.0, -170.0, -100.0, -40.0};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "side " << static_cast<int>(r.side) << " reset " << r.reset);
        clearreport();
        clearabnormal();
        if (r.reset) {
            // resetframesL and numresetframesL are set only for this row.
            resetframesL[0] = 60;
            numresetframesL = 1;
        }
        testtrack src, tw;
        for (int i = 0; i < 7; i++) src.add(i * 10, rotation(axis.x, axis.y, axis.z, rolls[i]));
        sepcall c;
        c.mode = modeElbow;
        c.side = r.side;
        c.axis = c.axis2 = axis;
        // Keys every 10 frames, at 0 to 60, roll about the elbow axis with the default parent and
        // hinge 0.
        runcore(src, tw, c);

        // Chooses the abnormal list of the side under test. The total over both sides must still
        // be exactly 1.
        std::int32_t n = r.side == 12 ? numabnormalframesL : numabnormalframesR;
        const std::int32_t* list = r.side == 12 ? abnormalframesL : abnormalframesR;
        if (r.first == nullptr) {
            EXPECT_EQ(numtwistwarn, 0);
            EXPECT_EQ(n, 0);
            continue;
        }
        std::vector<std::string> lines = reportlines();
        ASSERT_GE(lines.size(), 1u);
        // At least one and at most two report lines. The first must be exactly the expected
        // stretch, and twistwarnlistdlg must hold the same text.
        EXPECT_LE(lines.size(), 2u);
        EXPECT_EQ(lines[0], r.first);
        EXPECT_STREQ(twistwarnlistdlg[0], r.first);
        ASSERT_EQ(n, 1);
        // The one abnormal frame must lie between 0 and 60, the track's frames.
        EXPECT_GE(list[0], 0);
        EXPECT_LE(list[0], 60);
        EXPECT_EQ(numabnormalframesL + numabnormalframesR, 1);
    }
}

// A mode or side the separation does not know changes nothing.
TEST_F(Separate, UnknownModeOrMissingSideChangesNothing)
{
    // Three mode and side pairs that the core does not act on. Each must return 0 and leave both
    // tracks' keys and the twist count as they were.
    const std::pair<std::int32_t, std::int8_t> calls[] = {{1, 0}, {0xEC, 0}, {0xEF, 7}};
    for (auto [mode, side] : calls) {
        testtrack src, tw;
        src.add(0, rotation(1.0, 0.2, 0.0, 40.0));
        src.add(10, rotation(1.0, -0.2, 0.3, 80.0));
        tw.add(0, rotation(0.0, 1.0, 0.0, 10.0));
        const testtrack before = src, twbefore = tw;
        sepcall c;
        c.mode = mode;
        c.side = side;
        EXPECT_EQ(runcore(src, tw, c), 0);
        EXPECT_EQ(tw.count, 1);
        EXPECT_EQ(std::memcmp(src.keys.data(), before.keys.data(), sizeof(bonekey) * 2), 0);
        EXPECT_EQ(std::memcmp(tw.keys.data(), twbefore.keys.data(), sizeof(bonekey)), 0);
    }
}
