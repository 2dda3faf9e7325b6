// Shared by the pose-correction tests: a fixture that starts from the state of a
// fresh process (settings, run state, pose descriptions, solver outputs) with a
// scratch folder, and helpers that read files and compare rotations.
#pragma once

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "options/options.h"
#include "options/testreset.h"
#include "posecorr/posecorr.h"
#include "posecorr/posetestreset.h"
#include "tests/testfiles.h"

namespace posetest {

constexpr float tol = 1e-6f;
constexpr std::uint8_t source = 0;
constexpr std::uint8_t target = 0xFF;

inline void expectquat(const quat& q, float x, float y, float z, float w, const char* what = "")
{
    EXPECT_NEAR(q.x, x, tol) << what;
    EXPECT_NEAR(q.y, y, tol) << what;
    EXPECT_NEAR(q.z, z, tol) << what;
    EXPECT_NEAR(q.w, w, tol) << what;
}

inline void expectidentity(const quat& q, const char* what = "")
{
    expectquat(q, 0.0f, 0.0f, 0.0f, 1.0f, what);
}

class PoseTest : public testing::Test {
protected:
    void SetUp() override
    {
        opttestreset();
        posetestreset();
        dir = makescratchdir();
    }
    void TearDown() override
    {
        removescratchdir(dir);
        opttestreset();
        posetestreset();
    }
    // Writes text as a file and reads it into a side by narrow path; what was printed.
    std::string read(std::uint8_t side, const std::string& text, int* rc = nullptr, const char* name = "pose.ini")
    {
        const std::string path = dir + "/" + name;
        writefile(path, text);
        testing::internal::CaptureStdout();
        const int r = trgposeinforeadpath(path.c_str(), side);
        std::string out = testing::internal::GetCapturedStdout();
        if (rc != nullptr) *rc = r;
        EXPECT_EQ(r, 0);
        return out;
    }
    // The option parser's apply pass over text, its echo dropped.
    static void runoption(const char* text)
    {
        testing::internal::CaptureStdout();
        setoption(&text, 255);
        testing::internal::GetCapturedStdout();
    }
    // posecnvsetup with the switch; what it printed.
    static std::string setup(std::uint8_t report = 0)
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(posecnvsetup(report), 0);
        return testing::internal::GetCapturedStdout();
    }
    std::string dir;
};

}  // namespace posetest
