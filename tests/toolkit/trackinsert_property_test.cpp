// Inserting keys keeps the motion: random tracks get keys at random reference
// frames, and the motion before and after is compared frame by frame.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/toolkit/tracktest.h"

namespace {

using curve = std::array<std::uint8_t, 4>;
constexpr curve linear{20, 20, 107, 107};

// The distinct curves of the real motions that are not straight lines.
const std::vector<curve>& realcurves()
{
    static std::vector<curve> curves;
    if (!curves.empty()) return curves;
    std::set<curve> found;
    for (const char* file : {"/wavefile/wavefile_v2.vmd", "/babylon-mmd-tests/physics_toggle_test_yyb10th.vmd",
                             "/babylon-mmd-tests/physics_toggle_test_v2_yyb10th.vmd",
                             "/babylon-mmd-tests/physics_toggle_test_v3_yyb10th.vmd"}) {
        testing::internal::CaptureStdout();
        int rc = vmdreadpath((std::string(TESTDATA) + file).c_str(), 0);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(rc, 0) << file;
        for (int i = 0; i < numdat; i++) {
            for (int ch = 0; ch < 4; ch++) {
                float cp[4];
                beziergetcurve(cp, vmddat[i].interp, ch);
                curve c{static_cast<std::uint8_t>(cp[0]), static_cast<std::uint8_t>(cp[1]),
                        static_cast<std::uint8_t>(cp[2]), static_cast<std::uint8_t>(cp[3])};
                if (c[0] != c[1] || c[2] != c[3]) found.insert(c);
            }
        }
    }
    vmdfreeblockmem();
    curves.assign(found.begin(), found.end());
    return curves;
}

struct runconfig {
    unsigned seed;
    int tracks;
    int maxkeys;           // 2..maxkeys keys
    int mingap, maxgap;    // frames between neighbouring keys
    bool curved;           // curves from the real motion, else all linear
    bool single;           // one vmdforceinsertkeyframe per frame, else vmdinsertvacantkeys
    double betweenkeys;    // admitted change between keys, share of the span's change
};

// Old track, new track and reference frames of one case.
bonetrack& oldtrack() { return scratchtrack(0); }
bonetrack& newtrack() { return scratchtrack(1); }
bonetrack& reftrack() { return scratchtrack(2); }

constexpr int bakeslots = 1 << 16;
quat oldbake[bakeslots];
quat newbake[bakeslots];

quat randomrotation(std::mt19937& gen)
{
    std::normal_distribution<double> n(0.0, 1.0);
    double v[4] = {n(gen), n(gen), n(gen), n(gen)};
    double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
    return quat{static_cast<float>(v[0] / len), static_cast<float>(v[1] / len), static_cast<float>(v[2] / len),
                static_cast<float>(v[3] / len)};
}

void setcurve(bonekey* keys, int i, int ch, const curve& c)
{
    switch (ch) {
    case bezierchR: vmdsetbezierR(keys, i, c[0], c[1], c[2], c[3]); break;
    case bezierchX: vmdsetbezierX(keys, i, c[0], c[1], c[2], c[3]); break;
    case bezierchY: vmdsetbezierY(keys, i, c[0], c[1], c[2], c[3]); break;
    default: vmdsetbezierZ(keys, i, c[0], c[1], c[2], c[3]); break;
    }
}

void makeoldtrack(std::mt19937& gen, const runconfig& cfg)
{
    std::uniform_int_distribution<int> keycount(2, cfg.maxkeys);
    std::uniform_int_distribution<int> gap(cfg.mingap, cfg.maxgap);
    std::uniform_int_distribution<int> start(0, 60);
    std::uniform_real_distribution<float> pos(-100.0f, 100.0f);
    std::uniform_int_distribution<int> kind(0, 9);
    const std::vector<curve>& curves = realcurves();
    std::uniform_int_distribution<std::size_t> pick(0, curves.size() - 1);

    bonetrack& t = oldtrack();
    t.count = keycount(gen);
    int frame = start(gen);
    for (int i = 0; i < t.count; i++) {
        quat r = randomrotation(gen);
        if (i > 0) {
            int k = kind(gen);
            if (k == 0) r = t.keys[i - 1].rot;  // equal to its neighbour
            const quat& p = t.keys[i - 1].rot;
            if (k == 1) r = quat{-p.x, -p.y, -p.z, -p.w};  // equal up to sign
        }
        t.keys[i] = makekey("bone", frame, {pos(gen), pos(gen), pos(gen)}, r);
        t.flags[i] = 0xFF;
        for (int ch = 0; ch < 4; ch++) setcurve(t.keys, i, ch, cfg.curved ? curves[pick(gen)] : linear);
        frame += gap(gen);
    }
}

// Reference frames inside spans, on keys, before the first key (from 0) and after
// the last, sorted and distinct.
// On curved spans, at most one frame per span: a second key would cut a refitted
// curve, whose motion is only near the old one.
std::vector<int> makeframes(std::mt19937& gen, bool onperspan)
{
    const bonetrack& t = oldtrack();
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> keyindex(0, t.count - 1);
    std::uniform_int_distribution<int> count(1, 12);
    std::set<int> frames;
    std::set<int> spans;
    for (int n = count(gen); n > 0; n--) {
        int k = kind(gen);
        int first = t.keys[0].frame;
        int last = t.keys[t.count - 1].frame;
        if (k == 0 && first > 0) {
            frames.insert(std::uniform_int_distribution<int>(0, first - 1)(gen));
        } else if (k == 1) {
            frames.insert(last + std::uniform_int_distribution<int>(1, 100)(gen));
        } else if (k == 2) {
            frames.insert(t.keys[keyindex(gen)].frame);
        } else {
            int i = std::uniform_int_distribution<int>(0, t.count - 2)(gen);
            int a = t.keys[i].frame, b = t.keys[i + 1].frame;
            if (onperspan && !spans.insert(i).second) continue;
            if (b - a >= 2) frames.insert(std::uniform_int_distribution<int>(a + 1, b - 1)(gen));
        }
    }
    return {frames.begin(), frames.end()};
}

float component(const bonekey& k, int ch)
{
    return ch == bezierchX ? k.pos.x : ch == bezierchY ? k.pos.y : k.pos.z;
}

// Position channel ch of a track at frame: a key's value on its frame (the first
// key's before it, the last key's after it), else through the span's curve.
double posat(const bonetrack& t, int ch, int frame)
{
    if (frame <= t.keys[0].frame) return component(t.keys[0], ch);
    if (frame >= t.keys[t.count - 1].frame) return component(t.keys[t.count - 1], ch);
    int i = vmdsearchframetimeblk(0, t.keys, t.count, frame);
    if (frame == t.keys[i].frame) return component(t.keys[i], ch);
    const bonekey& a = t.keys[i];
    const bonekey& b = t.keys[i + 1];
    float cp[4];
    beziergetcurve(cp, b.interp, ch);
    float x = static_cast<float>(
        static_cast<double>(static_cast<float>(frame - a.frame) / static_cast<float>(b.frame - a.frame)) * 127.0);
    double r = static_cast<double>(bezierinterp(x, cp[0], cp[1], cp[2], cp[3])) / 127.0;
    return component(a, ch) + (static_cast<double>(component(b, ch)) - component(a, ch)) * r;
}

// The old span (index) holding frame; -1 at or after the old last key.
int oldspan(int frame)
{
    const bonetrack& t = oldtrack();
    if (frame >= t.keys[t.count - 1].frame) return -1;
    return vmdsearchframetimeblk(0, t.keys, t.count, frame);
}

void insertall(const runconfig& cfg, const std::vector<int>& frames, std::mt19937& gen)
{
    bonetrack& o = oldtrack();
    bonetrack& t = newtrack();
    vmdcopyall(t.keys, &t.count, t.flags, o.keys, o.count, o.flags);
    if (!cfg.single) {
        bonetrack& ref = reftrack();
        ref.count = 0;
        for (int f : frames) ref.keys[ref.count++] = makekey("ref", f);
        vmdinsertvacantkeys(t.keys, &t.count, t.flags, ref.keys, ref.count);
        return;
    }
    std::vector<int> order = frames;
    std::shuffle(order.begin(), order.end(), gen);
    for (int f : order) {
        int at = vmdfindframeblock(t.keys, f, t.count);
        if (at >= 0 && t.keys[at].frame == f) continue;
        int blk = vmdsearchframetimeblk(0, t.keys, t.count, f);
        if (blk < 0) blk = -blk;
        int rc = vmdforceinsertkeyframe(&blk, t.keys, &t.count, t.flags, f);
        EXPECT_GE(rc, 1) << "frame " << f;
        EXPECT_EQ(t.keys[blk].frame, f);
    }
}

// Keys: every old key kept with its values and flag, the new ones at the reference
// frames (and a neutral key at 0 before an early reference) with flag 0, in order.
void checkkeys(const std::vector<int>& frames)
{
    const bonetrack& o = oldtrack();
    const bonetrack& t = newtrack();
    std::set<int> expected(frames.begin(), frames.end());
    for (int i = 0; i < o.count; i++) expected.insert(o.keys[i].frame);
    if (!frames.empty() && frames.front() < o.keys[0].frame) expected.insert(0);
    ASSERT_EQ(framesof(t), std::vector<int>(expected.begin(), expected.end()));
    int j = 0;
    for (int i = 0; i < t.count; i++) {
        if (j < o.count && t.keys[i].frame == o.keys[j].frame) {
            const bonekey& a = o.keys[j];
            const bonekey& b = t.keys[i];
            EXPECT_EQ(std::memcmp(&a.pos, &b.pos, sizeof a.pos), 0) << "old key " << j;
            EXPECT_EQ(std::memcmp(&a.rot, &b.rot, sizeof a.rot), 0) << "old key " << j;
            EXPECT_EQ(t.flags[i], 0xFF);
            j++;
        } else {
            EXPECT_EQ(t.flags[i], 0) << "new key at " << t.keys[i].frame;
        }
    }
}

// The motion from the old first key on.
void checkmotion(const runconfig& cfg)
{
    const bonetrack& o = oldtrack();
    const bonetrack& t = newtrack();
    ASSERT_EQ(vmdbakerotframes(oldbake, o.keys, o.count, bakeslots), o.keys[o.count - 1].frame - o.keys[0].frame + 1);
    ASSERT_EQ(vmdbakerotframes(newbake, t.keys, t.count, bakeslots), t.keys[t.count - 1].frame - t.keys[0].frame + 1);
    const int first = o.keys[0].frame;
    const int oldlast = o.keys[o.count - 1].frame;
    for (int f = first, key = 0; f <= t.keys[t.count - 1].frame; f++) {
        while (t.keys[key].frame < f) key++;
        int s = oldspan(f);
        bool onkey = t.keys[key].frame == f;
        const quat& was = oldbake[std::min(f, oldlast) - first];
        // On a key its own rotation; between keys the motion.
        quat now = onkey ? t.keys[key].rot : newbake[f - t.keys[0].frame];
        double angle = degreesbetween(was, now);
        double spanangle = s < 0 ? 0.0 : degreesbetween(o.keys[s].rot, o.keys[s + 1].rot);
        double rottol = onkey ? 0.005 : std::max(0.005, cfg.betweenkeys * spanangle);
        EXPECT_LE(angle, rottol) << "rotation at frame " << f;
        for (int ch = bezierchX; ch <= bezierchZ; ch++) {
            double a = posat(o, ch, f);
            double b = posat(t, ch, f);
            double change = s < 0 ? 0.0 : std::fabs(static_cast<double>(component(o.keys[s + 1], ch)) -
                                                    component(o.keys[s], ch));
            double tol = onkey ? 1e-5 * (change + std::fabs(a)) + 1e-9
                                  : 1e-4 * change + 1e-6 * std::fabs(a) + 1e-9;
            if (!onkey && cfg.betweenkeys > 0) tol = std::max(tol, cfg.betweenkeys * change);
            EXPECT_LE(std::fabs(a - b), tol) << "channel " << ch << " at frame " << f;
        }
        if (testing::Test::HasFailure()) return;
    }
}

void run(const runconfig& cfg)
{
    std::mt19937 gen(cfg.seed);
    for (int n = 0; n < cfg.tracks; n++) {
        makeoldtrack(gen, cfg);
        std::vector<int> frames = makeframes(gen, cfg.curved);
        testing::internal::CaptureStdout();
        insertall(cfg, frames, gen);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "");
        checkkeys(frames);
        checkmotion(cfg);
        if (!cfg.curved && cfg.betweenkeys == 0.0) {
            // A linear span is cut into two linear pieces, short or long.
            const bonetrack& t = newtrack();
            for (int i = 0; i < t.count; i++)
                for (int ch = 0; ch < 4; ch++) EXPECT_EQ(curveof(t.keys[i], ch), linearcurve) << "key " << i;
        }
        if (testing::Test::HasFailure()) {
            ADD_FAILURE() << "seed " << cfg.seed << " track " << n;
            return;
        }
    }
}

class InsertKeepsMotion : public TrackTest {};

}  // namespace

TEST_F(InsertKeepsMotion, LinearShortSpans)
{
    run({101, 300, 40, 1, 60, false, false, 0.0});
    run({102, 200, 40, 1, 60, false, true, 0.0});
}

TEST_F(InsertKeepsMotion, LinearLongSpans)
{
    run({201, 60, 8, 200, 700, false, false, 0.0});
    run({202, 60, 8, 200, 700, false, true, 0.0});
}

TEST_F(InsertKeepsMotion, CurvedSpansKeepKeysAndStayNearTheMotion)
{
    ASSERT_EQ(realcurves().size(), 147u);
    run({301, 150, 12, 2, 60, true, false, 0.1});
    run({302, 150, 12, 2, 60, true, true, 0.1});
}
