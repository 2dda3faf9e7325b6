// The key-range primitives (find, delete, write, replace on bone and morph keys) and
// the name lists of "del allbut".
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keystore.h"
#include "macro/macrokeys.h"

namespace {

using keystore::add;
using keystore::bone;
using keystore::bonelist;
using keystore::morph;
using keystore::morphlist;
using macrotest::printed;
using strings = std::vector<std::string>;

// Fixture: empties the store for each test and owns static buffers of MAXTRACKBLOCKS keys and
// flags for the find and replace calls to fill.
class KeyRange : public macrotest::MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        keystore::clear();
    }
    static bonekey buf[MAXTRACKBLOCKS];
    static std::uint8_t flags[MAXTRACKBLOCKS];
    static morphkey morphbuf[MAXTRACKBLOCKS];
};
bonekey KeyRange::buf[MAXTRACKBLOCKS];
std::uint8_t KeyRange::flags[MAXTRACKBLOCKS];
morphkey KeyRange::morphbuf[MAXTRACKBLOCKS];

TEST_F(KeyRange, FindCopiesWhatTheBufferHoldsAndCountsEverySelectedKey)
{
    // Capacity 50000 lets the store hold all 40001 keys.
    keystore::clear(50000);
    add(bone("other", 3));
    // A's keys are stored in falling frame order, 40000 down to 1, after other@3.
    for (int i = 0; i < 40000; i++) add(bone("A", 40000 - i));
    std::int32_t found = -1;
    std::int32_t selected = -1;
    int rc = 0;
    const std::string out = printed(
        [&] { rc = vmdfindbonekeys(buf, &found, flags, MAXTRACKBLOCKS, "A", -1, 999999, &selected); });
    EXPECT_EQ(out, " over the maximum data length (>32768) \n    => 40000 bone keys found. (=> 40001) \n");
    // Only 32767 keys are copied into the buffer, while selected and the printed line count all
    // 40000 A keys.
    EXPECT_EQ(rc, 32767);
    EXPECT_EQ(found, 32767);
    EXPECT_EQ(selected, 40000);
    EXPECT_EQ(buf[0].frame, 40000);  // store order
    EXPECT_EQ(buf[32766].frame, 40000 - 32766);
    // The buffer follows store order: buf[5] is store key 6 because other@3 sits at index 0.
    EXPECT_EQ(std::memcmp(&buf[5], &vmddat[6], sizeof(bonekey)), 0);  // the whole key
    EXPECT_EQ(flags[0], 0xFF);
    EXPECT_EQ(flags[32766], 0xFF);
    EXPECT_EQ(numdat, 40001);
}

TEST_F(KeyRange, FindSelectsByNameAndInclusiveRange)
{
    const std::string fifteen = "123456789012345";
    add(bone("A", 5));
    add(bone("A", 10));
    add(bone("B", 10));
    add(bone(fifteen, 7));  // its field holds no NUL
    add(bone("A", 20));
    const struct {
        std::string name;
        std::int32_t from, to;
        strings frames;
    } cases[] = {
        {"A", 10, 10, {"A@10"}},
        {"A", 10, 5, {}},
        {"A", -1, 999999, {"A@5", "A@10", "A@20"}},
        {"", 10, 20, {"A@10", "B@10", "A@20"}},  // an empty name: every name
        {fifteen, -1, 999999, {fifteen + "@7"}},
        {fifteen + "6", -1, 999999, {}},  // 16 bytes: no key
        {"a", -1, 999999, {}},            // names keep their case
    };
    for (const auto& c : cases) {
        std::int32_t found = -1;
        const std::string out =
            printed([&] { vmdfindbonekeys(buf, &found, nullptr, MAXTRACKBLOCKS, c.name.c_str(), c.from, c.to); });
        strings got;
        for (int i = 0; i < found; i++) got.push_back(keystore::nameof(buf[i].name) + "@" + std::to_string(buf[i].frame));
        EXPECT_EQ(got, c.frames) << c.name << " " << c.from << ".." << c.to;
        // The found line always reports the whole store size, 5. The not-found line names what was
        // searched for.
        const std::string expect = c.frames.empty() ? "*** Bone name \"" + c.name + "\" not found. \n"
                                                    : "    => " + std::to_string(c.frames.size()) +
                                                          " bone keys found. (=> 5) \n";
        EXPECT_EQ(out, expect) << c.name;
    }
}

TEST_F(KeyRange, MorphFindAndDeleteWorkOnTheMorphArray)
{
    add(morph("M", 1, 0.5f));
    add(morph("N", 1));
    add(morph("M", 2, 0.25f));
    std::int32_t found = 0;
    // With room for 2, the buffer gets one M key, the first in store order, while the message
    // reports both as found.
    EXPECT_EQ(printed([&] { vmdfindmorphkeys(morphbuf, &found, 2, "M", -1, 999999); }),
              " over the maximum data length (>2) \n    => 2 morph keys found. (=> 3) \n");
    EXPECT_EQ(found, 1);
    EXPECT_EQ(morphbuf[0].weight, 0.5f);
    EXPECT_EQ(printed([&] { vmdfindmorphkeys(morphbuf, &found, 8, "X", -1, 999999); }),
              "*** Morph name \"X\" not found. \n");
    EXPECT_EQ(found, 0);
    // Deletes only the M keys at frame 2 or later, leaving M@1 and N@1 in their order.
    EXPECT_EQ(printed([&] { vmddeletemorphkeys("M", 2, 999999); }),
              "    => 1 morph keys deleted in the range. (=> 2) \n");
    EXPECT_EQ(morphlist(), (strings{"M@1", "N@1"}));
    // Nothing in 5..9, so no line is printed at all.
    EXPECT_EQ(printed([&] { vmddeletemorphkeys("M", 5, 9); }), "");
}

TEST_F(KeyRange, ReplaceDeletesTheRangeAndWritesTheBufferKeysInsideIt)
{
    const struct {
        std::vector<bonekey> buffer;
        strings store;
        std::string out;
    } cases[] = {
        {{}, {"A@0", "B@5", "A@30"}, "    => 2 bone keys deleted in the range. (=> 3) \n"},
        {{bone("X", 5), bone("X", 15), bone("X", 25)},
         {"A@0", "B@5", "A@30", "A@15"},
         "    => 2 bone keys deleted in the range. (=> 3) \n    => 1 bone keys written to MEM. (=> 4) \n"},
    };
    for (const auto& c : cases) {
        keystore::clear();
        for (int f : {0, 10, 20}) add(bone("A", f));
        add(bone("B", 5));
        add(bone("A", 30));
        numdat = 5;
        // The store is left unsorted to show that the delete checks each key's own frame rather
        // than a sorted run.
        std::swap(vmddat[1], vmddat[3]);  // A@0 B@5 A@20 A@10 A@30
        const std::string out = printed([&] {
            // Every A key in 10..20 is deleted. Then each buffer key inside 10..20 is appended
            // under the name A. X@5 and X@25 fall outside the range and are dropped.
            vmdreplacebonekeys(c.buffer.data(), static_cast<int>(c.buffer.size()), "A", 10, 20);
        });
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(bonelist(), c.store);
    }
    // Over every frame every buffer key goes in under the name, body unchanged.
    const bonekey x = bone("X", 99, {1.0f, 2.0f, 3.0f});
    // The store is A@0 B@5 A@30 A@15. Every A key is deleted and X@99 is written in as A@99,
    // leaving B@5 and A@99.
    printed([&] { vmdreplacebonekeys(&x, 1, "A", -1, 999999); });
    EXPECT_EQ(bonelist(), (strings{"B@5", "A@99"}));
    EXPECT_EQ(std::memcmp(&vmddat[1].frame, &x.frame, sizeof(bonekey) - namebytes), 0);
}

TEST_F(KeyRange, WriteNamesKeysWithAtMostFifteenBytesAndZeroesTheRest)
{
    // "longoldname1234" is 15 bytes long, so it fills the name field with no NUL.
    bonekey k = bone("longoldname1234", 1);
    morphkey m = morph("old", 1);
    // Names over 15 bytes are cut to 15. In the last case, 14 bytes followed by a two-byte
    // character would leave only that character's first byte in the 15th place, so the name is cut
    // to 14.
    const struct {
        std::string newname;
        std::string stored;
    } cases[] = {
        {"ab", "ab"},
        {"", "longoldname1234"},  // keeps its own name
        {"12345678901234567890", "123456789012345"},
        {std::string(14, 'x') + "\x83\x5A", std::string(14, 'x')},  // a lead byte left alone is dropped
    };
    for (const auto& c : cases) {
        // Both stores are emptied so each write lands at index 0.
        numdat = 0;
        nummorphdat = 0;
        printed([&] {
            vmdwritebonekeystoMEM(&k, 1, c.newname.c_str(), -1, 999999);
            vmdwritemorphkeystoMEM(&m, 1, c.newname.c_str(), -1, 999999);
        });
        ASSERT_EQ(numdat, 1);
        EXPECT_EQ(keystore::nameof(vmddat[0].name), c.stored);
        // Every byte after the new name must be zero. With an empty name the old bytes are kept,
        // so they are not checked.
        for (std::size_t i = c.stored.size(); !c.newname.empty() && i < namebytes; i++)
            EXPECT_EQ(vmddat[0].name[i], '\0') << c.newname << " byte " << i;
        EXPECT_EQ(keystore::nameof(morphdat[0].name), c.newname.empty() ? "old" : c.stored);
    }
}

TEST_F(KeyRange, WriteIntoAFullStoreWritesNothingAndSaysSoOnce)
{
    keystore::clear(10);
    for (int i = 0; i < 9; i++) add(bone("A", i));
    const bonekey two[] = {bone("B", 1), bone("B", 2)};
    // With 9 keys in a capacity-10 store, neither key is written and the over-length line prints
    // once.
    EXPECT_EQ(printed([&] { vmdwritebonekeystoMEM(two, 2, "", -1, 999999); }),
              " over the maximum data length (>10) \n");
    EXPECT_EQ(numdat, 9);

    numdat = 8;
    // From 8 keys, only the first buffer key is written, bringing the count to 9.
    EXPECT_EQ(printed([&] { vmdwritebonekeystoMEM(two, 2, "", -1, 999999); }),
              " over the maximum data length (>10) \n    => 1 bone keys written to MEM. (=> 9) \n");

    nummorphdat = macromorphlimit;
    const morphkey m = morph("M", 0);
    EXPECT_EQ(printed([&] { vmdwritemorphkeystoMEM(&m, 1, "", -1, 999999); }),
              " over the maximum data length (>327680) \n");
    EXPECT_EQ(nummorphdat, macromorphlimit);
}

// A replace that the store could not hold after its delete keeps the keys it would
// have deleted.
TEST_F(KeyRange, ReplaceThatWouldOverflowChangesNothing)
{
    keystore::clear(100);
    // 98 keys in all, with a single A at frame 50.
    for (int i = 0; i < 98; i++) add(bone(i == 50 ? "A" : "K", i));
    const strings before = bonelist();
    const bonekey three[] = {bone("X", 1), bone("X", 2), bone("X", 3)};
    // After deleting A@50 there would be 97 + 3 = 100 keys, which is too many, so the call returns
    // -1 and A@50 stays.
    EXPECT_EQ(printed([&] { EXPECT_EQ(vmdreplacebonekeys(three, 3, "A", -1, 999999), -1); }),
              " over the maximum data length (>100) \n");
    EXPECT_EQ(bonelist(), before);
    // Two keys fit exactly: maxalloc - 1.
    EXPECT_EQ(printed([&] { EXPECT_EQ(vmdreplacebonekeys(three, 2, "A", -1, 999999), 0); }),
              "    => 1 bone keys deleted in the range. (=> 97) \n    => 2 bone keys written to MEM. (=> 99) \n");

    nummorphdat = macromorphlimit - 1;
    // Every slot holds M, each at its own frame.
    for (std::int32_t i = 0; i < nummorphdat; i++) morphdat[i] = morph("M", i);
    const morphkey two[] = {morph("N", 1), morph("N", 2)};
    // Q has no keys, yet two more keys would overflow the store, so the call is refused with -1.
    EXPECT_EQ(printed([&] { EXPECT_EQ(vmdreplacemorphkeys(two, 2, "Q", -1, 999999), -1); }),
              " over the maximum data length (>327680) \n");
    EXPECT_EQ(nummorphdat, macromorphlimit - 1);
    // Only M@5 is deleted. N@1 and N@2 lie outside 5..5 and are not written.
    EXPECT_EQ(printed([&] { vmdreplacemorphkeys(two, 2, "M", 5, 5); }),
              "    => 1 morph keys deleted in the range. (=> 327677) \n");
    EXPECT_EQ(nummorphdat, macromorphlimit - 2);
}

TEST_F(KeyRange, AllbutListsFindTheirNamesFromTheFirstEntry)
{
    allbutbonecnt = 0;
    // Fills allbutmax entries, bone0 to bone62, which makes the count 63.
    for (int i = 0; i < allbutmax; i++) std::snprintf(allbutbones[allbutbonecnt++], allbutnamebytes, "bone%d", i);
    EXPECT_EQ(allbutbonecnt, 63);
    // chkallbutbone returns -1 for a listed name and 0 for any other. bone6 is listed but bone is
    // not, so a prefix of a listed name does not match.
    EXPECT_EQ(chkallbutbone("bone62"), -1);
    EXPECT_EQ(chkallbutbone("bone63"), 0);
    EXPECT_EQ(chkallbutbone("bone6"), -1);
    EXPECT_EQ(chkallbutbone("bone"), 0);
    allbutbonecnt = 2;  // entries past the count are not consulted
    // With the count set to 2, only bone0 and bone1 are searched.
    EXPECT_EQ(chkallbutbone("bone5"), 0);

    allbutmorphcnt = 0;
    std::strcpy(allbutmorphs[allbutmorphcnt++], "M");
    std::strcpy(allbutmorphs[allbutmorphcnt++], "M");
    // A repeated entry still matches, and names keep their case: m is not M.
    EXPECT_EQ(chkallbutmorph("M"), -1);
    EXPECT_EQ(chkallbutmorph("m"), 0);
}

}  // namespace
