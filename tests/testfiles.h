// File helpers for the tests: scratch folders and whole-file reads and writes.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

inline std::string makescratchdir()
{
    char tmpl[] = "/tmp/mmdtest.XXXXXX";
    EXPECT_NE(mkdtemp(tmpl), nullptr);
    return tmpl;
}

inline void removescratchdir(const std::string& dir)
{
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

inline std::string readfile(const std::string& path)
{
    std::string data;
    if (std::FILE* fp = std::fopen(path.c_str(), "rb")) {
        for (int c; (c = std::fgetc(fp)) != EOF;) data += static_cast<char>(c);
        std::fclose(fp);
    }
    return data;
}

inline void writefile(const std::string& path, const std::string& data)
{
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    std::fwrite(data.data(), 1, data.size(), fp);
    std::fclose(fp);
}

// Number of entries in a folder, hidden ones included.
inline int countentries(const std::string& dir)
{
    std::string cmd = "ls -A '" + dir + "' | wc -l";
    std::FILE* p = popen(cmd.c_str(), "r");
    int n = -1;
    if (p != nullptr) {
        if (std::fscanf(p, "%d", &n) != 1) n = -1;
        pclose(p);
    }
    return n;
}
