// The name dictionary and the key counts of the loaded motion, called in this process.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "motion/motion.h"
#include "separator/separator.h"
#include "support/support.h"

namespace {

class namedict : public testing::Test {
protected:
    void SetUp() override { dicttestreset(); }
    void TearDown() override
    {
        dicttestreset();
        vmdfreeblockmem();
        nummorphdat = 0;
    }
    // Bone keys of these names in the block memory, morph keys of those.
    static void load(const std::vector<std::string>& bones, const std::vector<std::string>& morphs)
    {
        std::int64_t bytes = 0;
        ASSERT_EQ(vmdallocblockmem(static_cast<std::int32_t>(bones.size()) + 1, &bytes), 0);
        for (std::size_t i = 0; i < bones.size(); i++) {
            std::memset(vmddat[i].name, 0, namebytes);
            std::strncpy(vmddat[i].name, bones[i].c_str(), namebytes - 1);
        }
        numdat = static_cast<std::int32_t>(bones.size());
        for (std::size_t i = 0; i < morphs.size(); i++) {
            std::memset(morphdat[i].name, 0, namebytes);
            std::strncpy(morphdat[i].name, morphs[i].c_str(), namebytes - 1);
        }
        nummorphdat = static_cast<std::int32_t>(morphs.size());
    }
    static std::string check()
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(vmdchkMEM(), 0);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(namedict, NumbersNamesInOrderOfFirstAppearance)
{
    load({"A", "B", "A"}, {"m", "m"});
    EXPECT_EQ(check(), "OK. \n");
    EXPECT_EQ(dictcount(dictbones), 2);
    EXPECT_EQ(chkbonekeycnt[1], 2);
    EXPECT_EQ(chkbonekeycnt[2], 1);
    EXPECT_EQ(dictcount(dictmorphs), 1);
    EXPECT_EQ(chkmorphkeycnt[1], 2);
    char name[dictnamebytes];
    EXPECT_EQ(dictgetname(dictbones, name, 2), 0);
    EXPECT_STREQ(name, "B");
    EXPECT_EQ(dictgetname(dictbones, name, 3), -1);
    EXPECT_EQ(dictgetname(dictbones, name, 0), -1);
    // A second motion keeps the numbers and counts afresh.
    load({"B"}, {});
    check();
    EXPECT_EQ(chkbonekeycnt[1], 0);
    EXPECT_EQ(chkbonekeycnt[2], 1);
    EXPECT_EQ(chkmorphkeycnt[1], 0);
}

// Stored names as patterns: each row adds the stored names, then looks the name up.
TEST_F(namedict, WildcardsOfStoredNames)
{
    struct row {
        std::vector<std::string> stored;
        std::string name;
        int number;  // what dictfindoradd gives; a new number is stored.size() + 1
    };
    const std::string kana = "\x83\x5A";       // one double-byte character
    const std::string fullq = "\x81\x48";      // the full-width question mark
    const row rows[] = {
        {{"ab*"}, "abc", 1},
        {{"ab*"}, "abcdef", 1},
        {{"ab*"}, "ab", 2},            // '*' stands for at least one byte
        {{"ab"}, "abc", 2},            // a prefix is no match
        {{"a?c"}, "abc", 1},
        {{"a?c"}, "a" + kana + "c", 1},  // '?' takes a whole double-byte character
        {{"a?"}, "a", 2},
        {{"a" + fullq}, "a" + kana, 1},
        {{"a" + fullq}, "ab", 2},      // the full-width mark only takes a double-byte character
        {{"x", "*"}, "x", 2},          // the latest number is tried first
        {{"*"}, "", 2},                // '*' needs a byte to stand for
        {{"x*", "xy*"}, "xyz", 2},     // the latest match wins
        {{"\x80"}, "\x80", 1},
        {{"a?"}, "a\x80", 1},          // 0x80 with nothing after it is one byte
    };
    for (const row& r : rows) {
        dicttestreset();
        for (const std::string& s : r.stored) dictadd(dictbones, s.c_str());
        EXPECT_EQ(dictfindoradd(dictbones, r.name.c_str()), r.number) << r.name;
    }
    // Out of range tables and numbers.
    EXPECT_EQ(dictmatch(dictbones, "x", 99), -1);
    EXPECT_EQ(dictadd(16, "x"), 0);
    EXPECT_EQ(dictcount(-1), 0);
}

TEST_F(namedict, NamesAreKeptTo63Bytes)
{
    const std::string longname(80, 'n');
    EXPECT_EQ(dictadd(dictbones, longname.c_str()), 1);
    char name[dictnamebytes];
    dictgetname(dictbones, name, 1);
    EXPECT_EQ(std::string(name), std::string(63, 'n'));
}

// One name more than a table holds: the last key is reported and not counted, and
// every counter stays within its table.
TEST_F(namedict, FullTableReportsTheKeyItCannotNumber)
{
    std::vector<std::string> names;
    for (int i = 0; i <= dictslots; i++) {
        char n[16];
        std::snprintf(n, sizeof n, "n%05d", i);
        names.push_back(n);
    }
    load(names, {});
    const std::string out = check();
    EXPECT_EQ(out, "Cannot find (0): n16384 \nOK. \n");
    EXPECT_EQ(dictcount(dictbones), dictslots);
    EXPECT_EQ(chkbonekeycnt[dictslots], 1);
}

TEST_F(namedict, UnusableBlockMemoryIsReported)
{
    vmdfreeblockmem();
    testing::internal::CaptureStdout();
    EXPECT_EQ(vmdchkMEM(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Fail: vmdreadfromMEM(): data already lost. \n");
}

}  // namespace
