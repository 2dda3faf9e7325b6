// Runs option text through one of the two readers for the keyword tests.
#pragma once

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "options/options.h"
#include "tests/testfiles.h"

enum class source { cmd, skip, file, fileraw };  // apply pass, skip pass, setup file (+ line end), as is

// What the reader printed for text, without a setup file's encoding line; a
// setup file is written into dir. The command line must end on its NUL.
inline std::string runoptiontext(const std::string& dir, source from, const std::string& text)
{
    if (from == source::cmd || from == source::skip) {
        const char* cursor = text.c_str();
        testing::internal::CaptureStdout();
        setoption(&cursor, from == source::cmd ? 255 : 0);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(cursor, text.c_str() + text.size()) << text;
        return out;
    }
    static const std::string utf8line = " -- (UTF-8 setup reading ...) \n";
    std::string path = dir + "/setup.ini";
    writefile(path, from == source::file ? text + "\n" : text);
    testing::internal::CaptureStdout();
    EXPECT_EQ(setupreadpath(path.c_str()), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind(utf8line, 0), 0u) << text;
    return out.erase(0, std::min(out.size(), utf8line.size()));
}
