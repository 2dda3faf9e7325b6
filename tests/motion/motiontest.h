// Shared helpers of the motion tests: write a built VMD to a scratch file and load it.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "motion/motion.h"
#include "options/options.h"
#include "tests/motion/vmdbuilder.h"
#include "tests/testfiles.h"

class MotionTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir = makescratchdir();
        Info.displayLevel = 0;
        convFromFrame = 0;
        convToFrame = 9999999;
        VMDpose.learningmode = 0;
        setdefaultiknames();
    }
    void TearDown() override
    {
        vmdfreeblockmem();
        removescratchdir(dir);
    }

    // Loads raw bytes as a VMD; the printed text goes to *printed when given.
    int loadbytes(const std::string& data, std::uint8_t append = 0, std::string* printed = nullptr)
    {
        std::string path = dir + "/test" + std::to_string(serial++) + ".vmd";
        writefile(path, data);
        testing::internal::CaptureStdout();
        int rc = vmdreadpath(path.c_str(), append);
        std::string out = testing::internal::GetCapturedStdout();
        if (printed != nullptr) *printed = out;
        return rc;
    }
    int load(const vmdbuild::file& f, std::uint8_t append = 0, std::string* printed = nullptr)
    {
        return loadbytes(vmdbuild::bytes(f), append, printed);
    }
    // Sorts the block memory and fills the tracks; the printed text goes to *printed.
    int filltracks(std::string* printed = nullptr)
    {
        if (numdat > 0) vmdsortbones(vmddat, 0, numdat - 1);
        testing::internal::CaptureStdout();
        int rc = vmdreadfromMEM();
        std::string out = testing::internal::GetCapturedStdout();
        if (printed != nullptr) *printed = out;
        return rc;
    }

    std::string dir;
    int serial = 0;
};

inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}
