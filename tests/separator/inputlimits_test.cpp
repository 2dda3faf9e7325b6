// Motions and setup files at the limits of what the programs read: a key at the last
// frame a VMD can hold, and a twist axis whose squared length overflows a float or
// falls below its normal range.
// Each run must end with a sound output; no test here measures time (a run that
// stalls is stopped by the harness's timeout and fails).
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/sjisliteral.h"
#include "tests/motion/vmdbuilder.h"
#include "tests/separator/progrun.h"
#include "tests/separator/vmdsample.h"
#include "tests/testfiles.h"

namespace {

using q4 = std::array<double, 4>;
constexpr std::int32_t lastframe = 2147483647;

// The separator's twist fixture (left arm and arm twist keyed at 0, 30 and 60), the
// last key of each at frame `end`.
std::string twistmotion(std::int32_t end)
{
    const std::array<float, 4> la60{0.409871f, -0.286367f, 0.0f, 0.866025f};
    const std::array<float, 4> la30{0.212165f, -0.148234f, 0.0f, 0.965926f};
    auto key = [](const char* name, std::int32_t frame, std::array<float, 4> rot) {
        vmdbuild::bone b;
        b.name = name;
        b.frame = frame;
        b.rot = rot;
        return b;
    };
    vmdbuild::file f;
    f.model = "testmodel";
    const char* arm = "左腕"_sj;
    const char* twist = "左腕捩"_sj;
    f.bones = {key(arm, 0, {0, 0, 0, 1}),   key(arm, 30, la60),  key(arm, end, {0, 0, 0, 1}),
               key(twist, 0, {0, 0, 0, 1}), key(twist, 30, la30), key(twist, end, {0, 0, 0, 1})};
    return vmdbuild::bytes(f);
}

q4 rotof(const vmdsample::motion& m, const char* bone, int frame)
{
    return vmdsample::sample(m, bone, frame).rot;
}

void expectunitkeys(const vmdsample::motion& m)
{
    for (const vmdsample::bonerec& b : m.bones) {
        double len = 0.0;
        for (float c : b.rot) len += static_cast<double>(c) * c;
        EXPECT_NEAR(std::sqrt(len), 1.0, 1e-5) << "frame " << b.frame;
    }
}

}  // namespace

TEST(inputlimits, KeysAtTheLastFrameAreMixedAndSeparated)
{
    // Mixing the arm twist back into the arm measured the span up to the last frame
    // at every one of its two billion frames, again after every key it inserted.
    struct runcase {
        std::string program;
        std::vector<std::string> options;
        std::string output;
    };
    const std::vector<runcase> cases{
        {"tarnwick", {}, "in/far-cnv.vmd"},
        {"tarnwick", {"-AI"}, "in/far-cnv.vmd"},
        {"tarnwick", {"-PC", "-FCAP"}, "in/far-cnv.vmd"},
        {"brellow", {}, "in/far-mix.vmd"},
    };
    const std::string motion = twistmotion(lastframe);
    const vmdsample::motion in = vmdsample::read(motion);
    ASSERT_TRUE(in.ok);
    for (const runcase& c : cases) {
        SCOPED_TRACE(c.program + (c.options.empty() ? "" : " " + c.options[0]));
        progscratch s(c.program);
        s.write("in/far.vmd", motion);
        std::vector<std::string> args{"-ND"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("in/far.vmd");
        const progrun r = s.run(args);
        EXPECT_EQ(r.status, 0) << r.out;
        const vmdsample::motion out = vmdsample::read(s.read(c.output));
        ASSERT_TRUE(out.ok);
        expectunitkeys(out);
        const std::vector<int> arm = vmdsample::framesof(out, "左腕"_sj);
        ASSERT_FALSE(arm.empty());
        EXPECT_EQ(arm.front(), 0);
        EXPECT_EQ(arm.back(), lastframe);
        // The arm with its twist moves as the input's arm with its twist, within the
        // mixing's admittance (1.5 degrees of half angle), near the keys and far out.
        for (int frame : {0, 15, 30, 45, 60, 1 << 20, 1 << 30, lastframe - 1000, lastframe}) {
            const q4 want = vmdsample::mul(rotof(in, "左腕"_sj, frame), rotof(in, "左腕捩"_sj, frame));
            const q4 got = vmdsample::mul(rotof(out, "左腕"_sj, frame), rotof(out, "左腕捩"_sj, frame));
            EXPECT_LE(vmdsample::degreesapart(want, got), 3.5) << "frame " << frame;
        }
    }
}

TEST(inputlimits, TwistAxisOfAnyFiniteLengthGivesUnitRotations)
{
    // An axis of 2e19 squares to beyond a float; 1e19 does not. One of 1e-22 squares
    // to below the smallest normal float, where the square keeps few digits; the tiny
    // axes here give the files that the same directions at ordinary lengths give. Each
    // arm and hand twist axis, on the converted dance (whose arms are mixed and
    // separated again) and with automatic key insertion.
    struct Row {
        const char* what;
        const char* axes;
        const char* same;  // the same directions at ordinary lengths; "" not compared
    };
    const Row rows[] = {
        {"huge", "LAT= 2e19 0 0\nLWT= 0 3e19 1\nRAT= -2e19 2e19 0\nRWT= 0 0 1e19\n", ""},
        {"tiny", "LAT= 3e-23 0 0\nLWT= 0 4e-23 3e-23\nRAT= -1e-22 1e-22 1e-22\nRWT= 0 0 5e-20\n",
         "LAT= 1 0 0\nLWT= 0 4 3\nRAT= -1 1 1\nRWT= 0 0 1\n"},
    };
    const std::vector<std::vector<std::string>> runs = {{"-ND", "in/dance.vmd"}, {"-ND", "-AI", "in/dance-cnv.vmd"}};
    // The files the runs write with these axes in trgpose.ini.
    auto outputs = [&runs](const std::string& axes) {
        progscratch s("tarnwick");
        s.copyin(std::string(TESTDATA) + "/wavefile/wavefile_v2.vmd", "in/dance.vmd");
        s.write("trgpose.ini", "Model=\"target\"\n" + axes);
        std::vector<std::string> files;
        for (const std::vector<std::string>& args : runs) {
            SCOPED_TRACE(args.back());
            const progrun r = s.run(args);
            EXPECT_EQ(r.status, 0) << r.out;
            files.push_back(s.read(args.back().substr(0, args.back().size() - 4) + "-cnv.vmd"));
        }
        return files;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<std::string> files = outputs(row.axes);
        for (const std::string& file : files) {
            const vmdsample::motion out = vmdsample::read(file);
            ASSERT_TRUE(out.ok);
            EXPECT_FALSE(vmdsample::keysof(out, "左腕捩"_sj).empty());
            EXPECT_FALSE(vmdsample::keysof(out, "右手捩"_sj).empty());
            expectunitkeys(out);
        }
        if (row.same[0] != '\0') {
            EXPECT_TRUE(outputs(row.same) == files);
        }
    }
}
