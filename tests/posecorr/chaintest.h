// Shared by the tests of the limb-chain alignment and conversion: the chains'
// tracks, a fixture that starts and ends with every track empty, and key makers.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "motion/motion.h"
#include "tests/posecorr/posetest.h"
#include "toolkit/toolkit.h"

namespace posetest {

inline constexpr std::array<trackid, 19> leftarmtracks = {
    tkLeftShoulder, tkLeftArm,     tkLeftElbow,   tkLeftWrist,   tkLeftThumb0,  tkLeftThumb1, tkLeftThumb2,
    tkLeftIndex1,   tkLeftIndex2,  tkLeftIndex3,  tkLeftMiddle1, tkLeftMiddle2, tkLeftMiddle3, tkLeftRing1,
    tkLeftRing2,    tkLeftRing3,   tkLeftLittle1, tkLeftLittle2, tkLeftLittle3};
inline constexpr std::array<trackid, 19> rightarmtracks = {
    tkRightShoulder, tkRightArm,     tkRightElbow,   tkRightWrist,   tkRightThumb0,  tkRightThumb1, tkRightThumb2,
    tkRightIndex1,   tkRightIndex2,  tkRightIndex3,  tkRightMiddle1, tkRightMiddle2, tkRightMiddle3, tkRightRing1,
    tkRightRing2,    tkRightRing3,   tkRightLittle1, tkRightLittle2, tkRightLittle3};
inline constexpr std::array<trackid, 3> leftlegtracks = {tkLeftUpperLeg, tkLeftLowerLeg, tkLeftFoot};
inline constexpr std::array<trackid, 3> rightlegtracks = {tkRightUpperLeg, tkRightLowerLeg, tkRightFoot};

// The four chains in the order of the count check and the conversion.
inline std::vector<std::vector<trackid>> chaintracks()
{
    return {{leftarmtracks.begin(), leftarmtracks.end()},
            {rightarmtracks.begin(), rightarmtracks.end()},
            {leftlegtracks.begin(), leftlegtracks.end()},
            {rightlegtracks.begin(), rightlegtracks.end()}};
}

inline std::vector<int> framesof(trackid t)
{
    std::vector<int> f;
    for (int i = 0; i < bonetracks[t].count; i++) f.push_back(bonetracks[t].keys[i].frame);
    return f;
}

// A key of track t at frame: the bone's name, a position, the rotation and an eased
// (far from linear) curve on every channel; flag 0xFF as read from a file.
inline void addkey(trackid t, int frame, const quat& rot)
{
    bonetrack& tr = bonetracks[t];
    bonekey& k = tr.keys[tr.count];
    k = bonekey{};
    std::strncpy(k.name, trackbonenames[static_cast<std::size_t>(t)], sizeof k.name - 1);
    k.frame = frame;
    k.pos = vec3{0.5f, 1.0f, -0.25f};
    k.rot = rot;
    // Per channel x1 = 60, y1 = 5, x2 = 70, y2 = 122: slow, fast, slow.
    const std::uint8_t point[4] = {60, 5, 70, 122};
    for (int row = 0; row < 4; row++)
        for (int c = 0; c < 16; c++) k.interp[static_cast<std::size_t>(row * 16 + c)] = point[c / 4];
    tr.flags[tr.count] = 0xFF;
    tr.count++;
}

inline void emptytracks()
{
    for (int k = 0; k < trackcount; k++) bonetracks[k].count = 0;
}

class ChainTest : public PoseTest {
protected:
    void SetUp() override
    {
        PoseTest::SetUp();
        emptytracks();
    }
    void TearDown() override
    {
        emptytracks();
        PoseTest::TearDown();
    }
    // Runs fn with stdout captured; what it printed.
    template <class F>
    static std::string printed(F fn)
    {
        testing::internal::CaptureStdout();
        fn();
        return testing::internal::GetCapturedStdout();
    }
};

}  // namespace posetest
