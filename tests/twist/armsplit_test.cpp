// The arm twist split as a whole: the projection of the plain modes, the
// properties every mode keeps (on random inputs and on the keys of a real dance),
// the measurement of bend and roll, degenerate axes, and known values through the
// core and through the twistnn tool.
#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/twist/armsplittest.h"
#include "tests/testfiles.h"

using namespace armsplittest;

namespace {

// A random direction of random length whose unit vector a keeps |a x (1, 0, 0)| at
// or above mincross (outside the band where the frame change is no shortest arc).
quat randomaxis(std::mt19937& rng, double mincross = 1e-3)
{
    for (;;) {
        quat d = randomrotation(rng);
        double len = uniform(rng, 0.05, 20.0);
        double n = std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y +
                             static_cast<double>(d.z) * d.z);
        if (std::sqrt(static_cast<double>(d.y) * d.y + static_cast<double>(d.z) * d.z) / n < mincross) continue;
        return quat{static_cast<float>(d.x / n * len), static_cast<float>(d.y / n * len),
                    static_cast<float>(d.z / n * len), 0.0f};
    }
}

void unitof(const quat& axis, double a[3])
{
    double n = std::sqrt(static_cast<double>(axis.x) * axis.x + static_cast<double>(axis.y) * axis.y +
                         static_cast<double>(axis.z) * axis.z);
    a[0] = axis.x / n;
    a[1] = axis.y / n;
    a[2] = axis.z / n;
}

// The built-in twist axes of the programs (x, y, z, w as they are stored).
constexpr quat builtinaxes[4] = {
    {0.22654f, -0.158278f, -0.0f, 0.961055f},
    {0.288649f, -0.247435f, -0.000899802f, 0.924909f},
    {0.311656f, 0.217746f, -0.0f, 0.924908f},
    {0.154554f, 0.132486f, 0.000481796f, 0.97906f},
};

// Whether rounding in the unit axis is amplified: an axis near +-X (the frame
// change's roots of 1 -+ a.x cancel), a fold past 150 degrees (a short projection,
// a near-opposite shortest arc) or, in the estimated modes, a fold inside the
// blend band where the weight moves 0.1 per degree.
bool illconditioned(const splitargs& c)
{
    float len = veclength(&c.axis);
    quat unit{c.axis.x / len, c.axis.y / len, c.axis.z / len, 0.0f};
    armsplitmeas m;
    armsplitmeasure(&m, &c.rot, &unit, 12);
    bool estimated = c.mode == modeElbow || c.mode == modeSleeve;
    return std::fabs(unit.x) > 0.95f || m.angfold > 150.0f || (estimated && m.angfold >= 3.0f && m.angfold < 22.0f);
}

// Checks what holds for every mode: the twist is about the axis with w >= 0, rest
// and twist recompose to rot, rest is canonical, the estimated modes keep the
// twist within 178 degrees times the ratio, update 0 writes nothing back, the
// axis's w is never read and its length does not matter (within 1e-6, or 1e-4
// where the geometry amplifies rounding).
void checkproperties(const splitargs& c)
{
    splitresult r = callcore(c);
    double a[3];
    unitof(c.axis, a);
    double cx = r.twist.y * a[2] - r.twist.z * a[1];
    double cy = r.twist.z * a[0] - r.twist.x * a[2];
    double cz = r.twist.x * a[1] - r.twist.y * a[0];
    EXPECT_LE(std::sqrt(cx * cx + cy * cy + cz * cz), 1e-6) << "twist off the axis";
    EXPECT_GE(r.twist.w, 0.0f);
    EXPECT_GE(r.rest.w, 0.0f);
    quat back = c.mode == modeStd ? product(r.rest, r.twist) : product(r.twist, r.rest);
    EXPECT_LE(distanceuptosign(back, c.rot), 2e-6) << "recomposition";
    if (c.mode == modeElbow || c.mode == modeSleeve) {
        EXPECT_LE(angledeg(r.twist), 178.0 * c.ratio + 1e-3);
    }

    if (c.update == 0) {
        EXPECT_TRUE(samebits(r.st, c.st)) << "state written without update";
        if (c.outputs) {
            EXPECT_EQ(r.foutP, -999.0f);
            EXPECT_EQ(r.foutM, -999.0f);
            EXPECT_EQ(r.nnused, 0xA5);
            EXPECT_EQ(r.tanginrange, 0xA5);
        }
    }

    splitargs withw = c;
    withw.axis.w = 0.7071068f;
    EXPECT_TRUE(samebits(callcore(withw), r)) << "axis.w was read";
    withw.axis.w = -3.0f;
    EXPECT_TRUE(samebits(callcore(withw), r)) << "axis.w was read";

    splitargs scaled = c;
    scaled.axis = quat{c.axis.x * 3.7f, c.axis.y * 3.7f, c.axis.z * 3.7f, 0.0f};
    if (c.mode != modeSleeve) scaled.axis2 = scaled.axis;
    splitresult s = callcore(scaled);
    double eps = illconditioned(c) ? 1e-4 : 1e-6;
    EXPECT_TRUE(near(s.rest, r.rest, eps)) << "scaled axis, rest";
    EXPECT_TRUE(near(s.twist, r.twist, eps)) << "scaled axis, twist";
}

// A call of the given mode with random everything else.
splitargs randomcall(std::mt19937& rng, std::int32_t mode, const quat& rot, const quat& axis)
{
    splitargs c;
    c.rot = rot;
    c.axis = axis;
    c.axis2 = mode == modeSleeve ? randomaxis(rng) : axis;
    c.mode = mode;
    c.side = mode == modeElbow || mode == modeSleeve ? (rng() % 2 == 0 ? 12 : 3) : 0;
    c.ratio = static_cast<float>(uniform(rng, 0.0, 1.0));
    c.hinge = static_cast<float>(uniform(rng, -40.0, 40.0));
    c.parent = randomrotation(rng);
    c.st = armsplitstate{static_cast<float>(uniform(rng, -400.0, 400.0)), static_cast<float>(uniform(rng, 0.0, 1.0)),
                         static_cast<float>(uniform(rng, -400.0, 400.0)), static_cast<float>(uniform(rng, 0.0, 1.0)),
                         static_cast<float>(uniform(rng, -200.0, 200.0)), static_cast<float>(uniform(rng, 0.0, 1.0))};
    c.update = rng() % 2 == 0 ? 0 : 255;
    c.collector = rng() % 2 == 0;
    c.jumpframe = static_cast<std::int32_t>(rng() % 3) - 1;
    c.outputs = rng() % 2 == 0;
    c.frame = static_cast<std::int32_t>(rng() % 100) - 1;
    return c;
}

void randomsettings(std::mt19937& rng)
{
    NeuralNet = rng() % 2 == 0 ? 0 : 255;
    constexpr std::uint8_t sleevemodes[] = {0, 1, 2, 3, 255};
    SleeveMode = sleevemodes[rng() % 5];
    kSLV = static_cast<float>(uniform(rng, 0.0, 1.0));
}

// The rotations of the keys of one bone in a VMD file: the bone records follow a
// 50-byte header and a 4-byte count, 111 bytes each, the name in bytes 0..14 and
// the rotation (x, y, z, w, little-endian floats) in bytes 31..46.
std::vector<quat> bonerotations(const std::string& path, const char* name)
{
    constexpr std::size_t recordbytes = 111;
    std::vector<quat> out;
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    if (fp == nullptr) return out;
    std::vector<unsigned char> data;
    for (int c; (c = std::fgetc(fp)) != EOF;) data.push_back(static_cast<unsigned char>(c));
    std::fclose(fp);
    if (data.size() < 54) return out;
    std::uint32_t count = data[50] | data[51] << 8 | data[52] << 16 | static_cast<std::uint32_t>(data[53]) << 24;
    for (std::size_t i = 0; i < count && 54 + (i + 1) * recordbytes <= data.size(); i++) {
        const unsigned char* rec = data.data() + 54 + i * recordbytes;
        char bone[16] = {};
        std::memcpy(bone, rec, 15);
        if (std::strcmp(bone, name) != 0) continue;
        float v[4];
        for (int k = 0; k < 4; k++) {
            std::uint32_t bits = rec[31 + 4 * k] | rec[32 + 4 * k] << 8 | rec[33 + 4 * k] << 16 |
                                 static_cast<std::uint32_t>(rec[34 + 4 * k]) << 24;
            v[k] = std::bit_cast<float>(bits);
        }
        out.push_back(quat{v[0], v[1], v[2], v[3]});
    }
    return out;
}

}  // namespace

TEST_F(ArmSplit, PlainModesTakeTheNormalisedProjectionAndLeaveNoRoll)
{
    const unsigned seed = 20240617u;
    std::mt19937 rng(seed);
    for (int i = 0; i < 2000; i++) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " case " << i);
        splitargs c;
        c.rot = randomrotation(rng);
        c.axis = randomaxis(rng);
        c.axis2 = c.axis;
        double a[3];
        unitof(c.axis, a);
        // Next to +-X the frame change's roots of 1 -+ a.x lose digits: the closed
        // form then holds to 1e-4 only.
        double base = std::sqrt(a[1] * a[1] + a[2] * a[2]) < 0.1 ? 1e-4 : 2e-6;

        // The expected twist: ((q . a) a, q.w) normalised, q = canonical(rot), w >= 0.
        quat q = c.rot.w < 0.0f ? negated(c.rot) : c.rot;
        double u = q.x * a[0] + q.y * a[1] + q.z * a[2];
        double v = q.w;
        double l = std::sqrt(u * u + v * v);
        // A short pair (a fold near 180 degrees) magnifies the rounding of its parts.
        double eps = std::fmax(base, 2e-7 / l);
        quat want{0.0f, 0.0f, 0.0f, 1.0f};
        if (l >= 1e-6) {
            u /= l;
            v /= l;
            if (v < 0.0) {
                u = -u;
                v = -v;
            }
            want = quat{static_cast<float>(u * a[0]), static_cast<float>(u * a[1]), static_cast<float>(u * a[2]),
                        static_cast<float>(v)};
        }
        for (std::int32_t mode : {modeStd, modeFWD}) {
            c.mode = mode;
            c.ratio = 1.0f;
            splitresult r = callcore(c);
            EXPECT_TRUE(near(r.twist, want, eps)) << "mode " << mode;
            quat back = mode == modeStd ? product(r.rest, r.twist) : product(r.twist, r.rest);
            EXPECT_LE(distanceuptosign(back, c.rot), 2e-6) << "mode " << mode;
            EXPECT_LE(std::fabs(r.rest.x * a[0] + r.rest.y * a[1] + r.rest.z * a[2]), eps) << "mode " << mode;

            // Another ratio scales the angle about the same axis.
            c.ratio = static_cast<float>(uniform(rng, 0.0, 1.5));
            splitresult k = callcore(c);
            double dot = k.twist.x * a[0] + k.twist.y * a[1] + k.twist.z * a[2];
            double signedangle = (dot < 0.0 ? -1.0 : 1.0) * angledeg(k.twist);
            double wantdeg = l < 1e-6 ? 0.0 : 2.0 * std::atan2(u, v) * 180.0 / pi;
            EXPECT_NEAR(signedangle, wantdeg * c.ratio, eps * 120.0 * (1.0 + c.ratio)) << "mode " << mode << " ratio " << c.ratio;
        }
    }
}

TEST_F(ArmSplit, HalfTurnAcrossTheAxisGivesTheIdentityTwist)
{
    const quat axes[] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f, 0.0f}, builtinaxes[0], builtinaxes[3]};
    for (const quat& axis : axes) {
        // A direction perpendicular to the axis, and the half turn about it of either sign.
        double a[3];
        unitof(axis, a);
        double p[3] = {a[1], -a[0], 0.0};
        if (std::fabs(a[0]) < 1e-3 && std::fabs(a[1]) < 1e-3) p[0] = 1.0;
        for (double sign : {1.0, -1.0}) {
            quat rot = rotation(p[0], p[1], p[2], 180.0 * sign);
            for (std::int32_t mode : {modeStd, modeFWD}) {
                splitargs c;
                c.rot = rot;
                c.axis = axis;
                c.axis2 = axis;
                c.mode = mode;
                splitresult r = callcore(c);
                EXPECT_TRUE(samebits(r.twist, quat{0.0f, 0.0f, 0.0f, 1.0f}));
                EXPECT_TRUE(near(r.rest, rot.w < 0.0f ? negated(rot) : rot, 0.0));
            }
        }
    }
}

TEST_F(ArmSplit, EveryModeKeepsItsPropertiesOnRandomInputs)
{
    const unsigned seed = 777001u;
    std::mt19937 rng(seed);
    for (int i = 0; i < 3000; i++) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " case " << i);
        randomsettings(rng);
        for (std::int32_t mode : {modeStd, modeFWD, modeElbow, modeSleeve}) {
            quat rot = randomrotation(rng);
            quat axis = randomaxis(rng);
            splitargs c = randomcall(rng, mode, rot, axis);
            SCOPED_TRACE(::testing::Message() << "mode " << mode);
            checkproperties(c);
        }
        numtwistwarn = 0;
    }
}

TEST_F(ArmSplit, EveryModeKeepsItsPropertiesOnTheKeysOfADance)
{
    const std::string path = TESTDATA "/wavefile/wavefile_v2.vmd";
    std::vector<quat> arm = bonerotations(path, "左腕"_sj);
    std::vector<quat> elbow = bonerotations(path, "左ひじ"_sj);
    ASSERT_EQ(arm.size(), 422u);
    ASSERT_EQ(elbow.size(), 433u);
    std::vector<quat> rots = arm;
    rots.insert(rots.end(), elbow.begin(), elbow.end());

    const unsigned seed = 4242u;
    std::mt19937 rng(seed);
    for (std::size_t i = 0; i < rots.size(); i++) {
        for (const quat& axis : builtinaxes) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << " key " << i << " axis " << axis.x);
            randomsettings(rng);
            for (std::int32_t mode : {modeStd, modeFWD, modeElbow, modeSleeve}) {
                SCOPED_TRACE(::testing::Message() << "mode " << mode);
                checkproperties(randomcall(rng, mode, rots[i], axis));
            }
        }
        numtwistwarn = 0;
    }
}

TEST_F(ArmSplit, FoldIsTheAngleBetweenTheAxisAndItsImage)
{
    const unsigned seed = 99u;
    std::mt19937 rng(seed);
    for (int i = 0; i < 2000; i++) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " case " << i);
        quat rot = randomrotation(rng);
        quat axis = randomaxis(rng);
        double a[3];
        unitof(axis, a);
        quat unit{static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2]), 0.0f};
        armsplitmeas m;
        armsplitmeasure(&m, &rot, &unit, 12);

        // rot(a) in double.
        double x = rot.x, y = rot.y, z = rot.z, w = rot.w;
        double t[3] = {2.0 * (y * a[2] - z * a[1]), 2.0 * (z * a[0] - x * a[2]), 2.0 * (x * a[1] - y * a[0])};
        double img[3] = {a[0] + w * t[0] + (y * t[2] - z * t[1]), a[1] + w * t[1] + (z * t[0] - x * t[2]),
                         a[2] + w * t[2] + (x * t[1] - y * t[0])};
        double cosang = (img[0] * a[0] + img[1] * a[1] + img[2] * a[2]) /
                        std::sqrt(img[0] * img[0] + img[1] * img[1] + img[2] * img[2]);
        double want = std::acos(std::fmax(-1.0, std::fmin(1.0, cosang))) * 180.0 / pi;
        if (want < 0.3 || want > 179.7) continue;  // where acos of a float cannot hold 1e-3 degrees
        EXPECT_NEAR(m.angfold, want, 1e-3);
    }
}

TEST_F(ArmSplit, PureRollGivesNoFoldAndTheRollAngle)
{
    const quat axes[] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.3f, -0.5f, 0.8f, 0.0f},
                         builtinaxes[0], builtinaxes[1], builtinaxes[2], builtinaxes[3]};
    for (const quat& axis : axes) {
        double a[3];
        unitof(axis, a);
        quat unit{static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2]), 0.0f};
        for (int deg = -179; deg <= 179; deg++) {
            SCOPED_TRACE(::testing::Message() << "axis " << a[0] << " " << a[1] << " " << a[2] << " roll " << deg);
            quat rot = rotation(a[0], a[1], a[2], deg);
            for (std::int8_t side : {std::int8_t{12}, std::int8_t{3}}) {
                armsplitmeas m;
                armsplitmeasure(&m, &rot, &unit, side);
                EXPECT_EQ(m.angfold, 0.0f);
                EXPECT_NEAR(m.tang, deg, 1e-4);
                quat neg = negated(rot);
                armsplitmeasure(&m, &neg, &unit, side);
                EXPECT_NEAR(m.tang, deg, 1e-4) << "negated rotation";
            }
        }
    }
}

TEST_F(ArmSplit, BendsOfKnownDirectionMirroredBySide)
{
    // Axis +X. A quarter turn about Z bends it to +Y, one about Y to -Z; neither
    // leaves a roll. The right side mirrors the bend vector, so its direction
    // lies half a turn away.
    struct row {
        quat rot;
        std::int8_t side;
        float b1, b2, fulls;
    };
    const row rows[] = {
        {rotation(0.0, 0.0, 1.0, 90.0), 12, 1.0f, 0.0f, 90.0f},
        {rotation(0.0, 0.0, 1.0, 90.0), 3, -1.0f, 0.0f, -90.0f},
        {rotation(0.0, 1.0, 0.0, 90.0), 12, 0.0f, 1.0f, 0.0f},
        {rotation(0.0, 1.0, 0.0, 90.0), 3, 0.0f, -1.0f, 180.0f},
    };
    const quat xaxis{1.0f, 0.0f, 0.0f, 0.0f};
    for (const row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "side " << int(r.side) << " fulls " << r.fulls);
        armsplitmeas m;
        armsplitmeasure(&m, &r.rot, &xaxis, r.side);
        EXPECT_NEAR(m.angfold, 90.0, 1e-4);
        EXPECT_NEAR(m.tang, 0.0, 1e-4);
        EXPECT_NEAR(m.b1, r.b1, 1e-6);
        EXPECT_NEAR(m.b2, r.b2, 1e-6);
        EXPECT_NEAR(m.fulls, r.fulls, 1e-4);
    }
}

TEST_F(ArmSplit, NetworksSeeTheAxisTurnedByTheParentMirroredBySide)
{
    // Axis +X under a parent turned a quarter about Z points along +Y; the left
    // side feeds (x, y, -z), the right side (x, -y, z). The key bends the axis a
    // quarter about Z: fold 90, roll 0.
    struct row {
        std::int8_t side;
        float d1, d2, d3, b1, b2;
    };
    const row rows[] = {{12, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f}, {3, 0.0f, -1.0f, 0.0f, -1.0f, 0.0f}};
    for (const row& r : rows) {
        SCOPED_TRACE(int(r.side));
        splitargs c;
        c.rot = rotation(0.0, 0.0, 1.0, 90.0);
        c.axis = c.axis2 = quat{1.0f, 0.0f, 0.0f, 0.0f};
        c.parent = rotation(0.0, 0.0, 1.0, 90.0);
        c.mode = modeElbow;
        c.side = r.side;
        c.update = 255;
        c.outputs = true;
        splitresult got = callcore(c);

        armsplitmeas m;
        armsplitmeasure(&m, &c.rot, &c.axis, r.side);
        nnsetinput(m.tang, r.d1, r.d2, r.d3, m.angfold, r.b1, r.b2);
        float p = nnfoutP();
        float q = nnfoutM();
        EXPECT_NEAR(got.foutP, p, 1e-6);
        EXPECT_NEAR(got.foutM, q, 1e-6);
        EXPECT_EQ(got.nnused, 255);
        EXPECT_EQ(got.tanginrange, 255);
    }
}

TEST_F(ArmSplit, ZeroAxisGivesTheIdentityTwistAndTouchesNothing)
{
    for (std::int32_t mode : {modeStd, modeFWD, modeElbow, modeSleeve}) {
        splitargs c;
        c.rot = rotation(0.2, -0.7, 0.4, 230.0);  // w < 0
        c.axis = quat{0.0f, 0.0f, 0.0f, 0.7071068f};
        c.axis2 = mode == modeSleeve ? quat{1.0f, 0.0f, 0.0f, 0.0f} : c.axis;
        c.mode = mode;
        c.side = mode == modeElbow || mode == modeSleeve ? 12 : 0;
        c.st = armsplitstate{300.0f, 0.9f, 300.0f, 0.9f, 10.0f, 0.5f};  // any estimate would jump
        c.update = 255;
        c.collector = true;
        c.jumpframe = 0;
        c.outputs = true;
        c.frame = 10;
        NeuralNet = 255;
        Info.displayLevel = 1;
        ::testing::internal::CaptureStdout();
        splitresult r = callcore(c);
        std::string printed = ::testing::internal::GetCapturedStdout();
        Info.displayLevel = 0;
        EXPECT_TRUE(samebits(r.twist, quat{0.0f, 0.0f, 0.0f, 1.0f})) << "mode " << mode;
        EXPECT_TRUE(samebits(r.rest, negated(c.rot))) << "mode " << mode;
        EXPECT_TRUE(samebits(r.st, c.st)) << "mode " << mode;
        EXPECT_EQ(r.jumpframe, 0);
        EXPECT_EQ(r.foutP, -999.0f);
        EXPECT_EQ(r.nnused, 0xA5);
        EXPECT_EQ(r.tanginrange, 0xA5);
        EXPECT_EQ(numtwistwarn, 0);
        EXPECT_EQ(printed, "");
    }
}

TEST_F(ArmSplit, SleeveWithZeroSecondAxisTakesNoRollOut)
{
    // With SleeveMode 2 and kSLV 1 the twist angle is sleevefulls: the roll about
    // the arm axis left after the roll about the second axis is taken out.
    SleeveMode = 2;
    kSLV = 1.0f;
    splitargs c;
    c.axis = quat{0.0f, 1.0f, 0.0f, 0.0f};
    c.rot = rotation(0.0, 1.0, 0.0, 40.0);
    c.mode = modeSleeve;
    c.side = 3;
    c.axis2 = quat{0.0f, 0.0f, 0.0f, 0.0f};
    splitresult none = callcore(c);
    EXPECT_NEAR(angledeg(none.twist), 40.0, 1e-3);
    EXPECT_GT(none.twist.y, 0.0f);
    c.axis2 = c.axis;
    splitresult all = callcore(c);
    EXPECT_NEAR(angledeg(all.twist), 0.0, 1e-3);
}

TEST_F(ArmSplit, AxisOppositeXTwistsLikeX)
{
    const quat plus{1.0f, 0.0f, 0.0f, 0.0f};
    const quat minus{-1.0f, 0.0f, 0.0f, 0.0f};
    for (double deg : {-150.0, -30.0, 30.0, 100.0}) {
        quat rot = rotation(1.0, 0.0, 0.0, deg);
        for (std::int32_t mode : {modeStd, modeFWD, modeElbow}) {
            // The window [-45, 120] of the estimate is not symmetric: -150 about +X
            // reads as 210, 150 about -X as 150.
            if (mode == modeElbow && deg == -150.0) continue;
            SCOPED_TRACE(::testing::Message() << "roll " << deg << " mode " << mode);
            splitargs c;
            c.rot = rot;
            c.mode = mode;
            c.side = mode == modeElbow ? 12 : 0;
            c.axis = c.axis2 = plus;
            splitresult p = callcore(c);
            c.axis = c.axis2 = minus;
            splitresult m = callcore(c);
            EXPECT_LE(distanceuptosign(p.twist, m.twist), 1e-6);
            EXPECT_LE(distanceuptosign(p.rest, m.rest), 1e-6);
            if (mode != modeElbow) {
                EXPECT_TRUE(near(m.rest, quat{0.0f, 0.0f, 0.0f, 1.0f}, 1e-6));
            }
        }
    }
}

TEST_F(ArmSplit, RestMayBeTheRecordOfRot)
{
    for (std::int32_t mode : {modeStd, modeFWD, modeElbow, modeSleeve}) {
        splitargs c;
        c.rot = rotation(0.3, 0.8, -0.2, 75.0);
        c.axis = builtinaxes[2];
        c.axis2 = mode == modeSleeve ? builtinaxes[3] : c.axis;
        c.mode = mode;
        c.side = mode == modeElbow || mode == modeSleeve ? 3 : 0;
        SleeveMode = 1;
        kSLV = 0.5f;
        splitresult apart = callcore(c);

        quat inplace = c.rot;
        quat twist;
        armsplitstate st{};
        armtwistsplitcore(&inplace, &twist, &inplace, &c.axis, &c.axis2, 1.0f, 0.0f, &c.parent, &st.lastArm,
                          &st.valArm, &st.lastHand, &st.valHand, &st.lastSleeve, &st.valSleeve, 0, nullptr, nullptr,
                          nullptr, nullptr, nullptr, c.mode, c.side, 0);
        EXPECT_TRUE(samebits(inplace, apart.rest)) << "mode " << mode;
        EXPECT_TRUE(samebits(twist, apart.twist)) << "mode " << mode;
    }
}

// Known splits; the last row is a 60-degree roll in elbow mode: tang 60 and fold 0,
// so the twist angle is 60 * 90 / 210.
struct knownrow {
    const char* args;
    std::int32_t mode;
    std::int8_t side;
    float ratio;
    quat rot;
    quat axis;
    quat rest;
    quat twist;
};

constexpr knownrow knownrows[] = {
    {"0 0 1 0.3 0.4 0.1 0.8602325 1 1 0", 0, 0, 1.0f, {0.3f, 0.4f, 0.1f, 0.8602325f}, {1.0f, 1.0f, 0.0f, 0.0f},
     {-0.008072f, 0.008072f, 0.121941f, 0.992472f}, {0.352655f, 0.352655f, 0.0f, 0.866758f}},
    {"3 0 1 0.3 0.4 0.1 0.8602325 1 1 0", 3, 0, 1.0f, {0.3f, 0.4f, 0.1f, 0.8602325f}, {1.0f, 1.0f, 0.0f, 0.0f},
     {-0.078603f, 0.078603f, 0.051410f, 0.992472f}, {0.352655f, 0.352655f, 0.0f, 0.866758f}},
    {"0 0 0.5 0.3 0.4 0.1 0.8602325 1 1 0", 0, 0, 0.5f, {0.3f, 0.4f, 0.1f, 0.8602325f}, {1.0f, 1.0f, 0.0f, 0.0f},
     {0.151083f, 0.211192f, 0.114863f, 0.958842f}, {0.182512f, 0.182512f, 0.0f, 0.966115f}},
    {"236 12 1 0.5 0 0 0.8660254 1 0 0", 0xEC, 12, 1.0f, {0.5f, 0.0f, 0.0f, 0.8660254f}, {1.0f, 0.0f, 0.0f, 0.0f},
     {0.294755f, 0.0f, 0.0f, 0.955573f}, {0.222521f, 0.0f, 0.0f, 0.974928f}},
};

TEST_F(ArmSplit, KnownSplitsThroughTheCoreAndTheTool)
{
    for (const knownrow& row : knownrows) {
        SCOPED_TRACE(row.args);
        splitargs c;
        c.rot = row.rot;
        c.axis = c.axis2 = row.axis;
        c.ratio = row.ratio;
        c.mode = row.mode;
        c.side = row.side;
        splitresult r = callcore(c);
        EXPECT_TRUE(near(r.rest, row.rest, 2e-6));
        EXPECT_TRUE(near(r.twist, row.twist, 2e-6));

        std::string out = runcapture(testbinfolder() + "twistnn --split " + row.args);
        quat rest{}, twist{};
        ASSERT_EQ(std::sscanf(out.c_str(), "rest %f %f %f %f twist %f %f %f %f", &rest.x, &rest.y, &rest.z, &rest.w,
                              &twist.x, &twist.y, &twist.z, &twist.w),
                  8)
            << out;
        EXPECT_TRUE(near(rest, row.rest, 2e-6)) << out;
        EXPECT_TRUE(near(twist, row.twist, 2e-6)) << out;
    }
}
