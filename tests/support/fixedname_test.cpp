/*
 * Tests cutfixedoutputname, which trims a name in place to its leading run of ASCII letters,
 * digits, '_' and '-'. A leading '-' leaves nothing, any other byte ends the run, and the name is
 * kept to 32 characters. It also tests fixedoutputname, which makes the same cut and builds narrow
 * and UTF-16 paths of the kept name plus .vmd in the program folder, using tmp when nothing is
 * kept.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/support.h"

TEST(FixedOutputName, CutInPlace)
{
    struct Row {
        std::string given;
        const char* cut;
    };
    const std::string forty(40, 'a');
    const Row rows[] = {
        {"take_01", "take_01"},
        {"my out", "my"},
        {"-abc", ""},
        {"a-b-", "a-b-"},
        {"A9z_Z0", "A9z_Z0"},
        {"x.vmd", "x"},
        {"name/../up", "name"},
        {"\x83\x82x", ""},            // a Shift-JIS lead byte ends it
        {"ab\xC3\xA9", "ab"},         // so does UTF-8
        {forty, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {"", ""},
    };
    for (const Row& r : rows) {
        char buf[64] = {};
        std::memcpy(buf, r.given.c_str(), r.given.size());
        // Bytes past the terminator are set to 'Z', so the expected result cannot come from
        // leftover zeros in the buffer.
        std::memset(buf + r.given.size() + 1, 'Z', sizeof buf - r.given.size() - 1);
        cutfixedoutputname(buf);
        EXPECT_STREQ(buf, r.cut) << r.given;
    }
}

TEST(FixedOutputName, FullBufferEndsWithinIt)
{
    // A 32-byte name with its NUL at index 32 is expected to stay whole within the 33-byte buffer.
    char buf[33];
    std::memset(buf, 'q', 32);
    buf[32] = '\0';
    cutfixedoutputname(buf);
    EXPECT_EQ(std::strlen(buf), 32u);
}

TEST(FixedOutputName, PairInProgramFolderAndCutKept)
{
    // exedir and exedirW are globals. They are saved here and written back at the end so that
    // other tests see the program folder unchanged.
    const std::string savedir = exedir;
    const std::u16string savedirW = exedirW;
    std::strcpy(exedir, "/opt/tools/");
    std::u16string dirW = u"/opt/tools/";
    std::memcpy(exedirW, dirW.c_str(), (dirW.size() + 1) * sizeof(char16_t));

    struct Row {
        const char* given;
        const char* kept;
        const char* file;
    };
    const Row rows[] = {
        {"my out", "my", "my.vmd"},
        {"-x", "", "tmp.vmd"},
        {"", "", "tmp.vmd"},
        {"take_01", "take_01", "take_01.vmd"},
    };
    for (const Row& r : rows) {
        char fixed[33] = {};
        std::strcpy(fixed, r.given);
        std::string name;
        std::u16string nameW;
        fixedoutputname(name, nameW, fixed);
        EXPECT_STREQ(fixed, r.kept) << r.given;
        EXPECT_EQ(name, std::string("/opt/tools/") + r.file) << r.given;
        const std::string file = r.file;
        EXPECT_EQ(nameW, u"/opt/tools/" + std::u16string(file.begin(), file.end())) << r.given;
    }

    std::strcpy(exedir, savedir.c_str());
    std::memcpy(exedirW, savedirW.c_str(), (savedirW.size() + 1) * sizeof(char16_t));
}
