// Shared by the macro script tests: a fixture that starts from the state of a
// fresh process with a scratch folder, loads motions quietly and runs scripts,
// returning what they printed.
#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "macro/macro.h"
#include "motion/motion.h"
#include "options/options.h"
#include "options/testreset.h"
#include "posecorr/posecorr.h"
#include "posecorr/posetestreset.h"
#include "support/support.h"
#include "tests/testfiles.h"

namespace macrotest {

inline const std::string dance = std::string(TESTDATA) + "/wavefile/wavefile_v2.vmd";
inline const std::string fixtures = std::string(TESTDATA) + "/macro";

// A script line in its buffer: the text, then NULs to the buffer's end.
struct scriptline {
    std::array<char, 512> bytes{};
    explicit scriptline(const std::string& text) { text.copy(bytes.data(), std::min<std::size_t>(text.size(), 253)); }
    const char* c_str() const { return bytes.data(); }
};

// What f printed on stdout.
template <class F>
std::string printed(F&& f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

class MacroTest : public testing::Test {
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
        printed([] { vmdfreeblockmem(); });
        opttestreset();
        posetestreset();
    }
    // Reads the motion fresh and names it the current input, as the driver does.
    static void load(const std::string& path, const char* name)
    {
        std::string out = printed([&] { EXPECT_EQ(vmdreadpath(path.c_str(), 0), 0) << path; });
        std::snprintf(curvmdfilename, sizeof curvmdfilename, "%s", name);
        for (int i = 0; name[i] != '\0'; i++) curvmdfilenameW[i] = static_cast<unsigned char>(name[i]);
    }
    // Writes bytes as a script file in the scratch folder; its path.
    std::string script(const std::string& bytes, const char* name = "macro.ini")
    {
        const std::string path = dir + "/" + name;
        writefile(path, bytes);
        return path;
    }
    // Runs the script at path; everything it printed. *rc gets the result.
    static std::string run(const std::string& path, int* rc = nullptr)
    {
        int r = 0;
        std::string out = printed([&] { r = execmacropath(path.c_str()); });
        if (rc != nullptr) *rc = r;
        return out;
    }
    // What the script's lines printed: the output after "Commands: \n".
    static std::string commands(const std::string& out)
    {
        const std::string head = "Commands: \n";
        const std::size_t at = out.find(head);
        EXPECT_NE(at, std::string::npos) << out;
        return at == std::string::npos ? out : out.substr(at + head.size());
    }
    std::string dir;
};

}  // namespace macrotest
