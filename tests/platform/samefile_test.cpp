#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "tests/testfiles.h"

// Pairs of paths inside one scratch folder holding file f, its copy g, a hard link h
// to f, a symbolic link s to f, a folder d and a dangling link x.
TEST(SameFile, SameDeviceAndInodeInBothForms)
{
    std::string dir = makescratchdir();
    writefile(dir + "/f", "model");
    writefile(dir + "/g", "model");
    ASSERT_EQ(link((dir + "/f").c_str(), (dir + "/h").c_str()), 0);
    ASSERT_EQ(symlink("f", (dir + "/s").c_str()), 0);
    ASSERT_EQ(symlink("missing", (dir + "/x").c_str()), 0);
    ASSERT_EQ(mkdir((dir + "/d").c_str(), 0755), 0);
    writefile(dir + "/d/\xE3\x83\x86", "x");  // a name beyond ASCII
    struct Row {
        const char* a;
        const char* b;
        int same;
    };
    const Row rows[] = {
        {"f", "f", 1},
        {"f", "./d/../f", 1},  // another spelling
        {"f", "h", 1},         // hard link
        {"f", "s", 1},         // symbolic link followed
        {"f", "g", 0},         // equal bytes, another file
        {"f", "missing", 0},
        {"missing", "missing", 0},
        {"x", "x", 0},  // a dangling link cannot be examined
        {"d", "d/.", 1},
        {"d/\xE3\x83\x86", "d/./\xE3\x83\x86", 1},
        {"d/\xE3\x83\x86", "f", 0},
    };
    for (const Row& r : rows) {
        std::string a = dir + "/" + r.a, b = dir + "/" + r.b;
        EXPECT_EQ(plat_samefile(a.c_str(), b.c_str()), r.same) << r.a << " / " << r.b;
        EXPECT_EQ(plat_samefile16(wide(a).c_str(), wide(b).c_str()), r.same) << r.a << " / " << r.b;
    }
    // A UTF-16 path with a lone surrogate names no file.
    std::u16string bad = wide(dir + "/f");
    bad += u'\xD800';
    EXPECT_EQ(plat_samefile16(bad.c_str(), wide(dir + "/f").c_str()), 0);
    removescratchdir(dir);
}
