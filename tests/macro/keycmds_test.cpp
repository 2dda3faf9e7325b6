// The extract, ren and copy commands on motions built in memory.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keystore.h"
#include "macro/macrokeys.h"
#include "support/sjisliteral.h"

namespace {

using keystore::add;
using keystore::bone;
using keystore::bonelist;
using keystore::morph;
using keystore::morphlist;
using keystore::runline;
using strings = std::vector<std::string>;

// Fixture: runs the shared macro setup, then empties the key store, so each test starts with no
// bone or morph keys and its exact key lists count only what it adds.
class KeyCommands : public macrotest::MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        keystore::clear();
    }
};

// Kept as Shift-JIS bytes through the _sj literal, so the name typed into commands and the one
// expected in printed lines match the stored key bytes.
const std::string center = "センター"_sj;

TEST_F(KeyCommands, ExtractRewritesMorphKeysAtTheBoneFramesAndAppendsTheMissing)
{
    add(bone(center, 0, {0.0f, 1.5f, 0.0f}));
    add(bone("K", 30));
    add(bone(center, 30, {0.0f, -2.0f, 0.0f}));
    add(morph("M", 30, 0.75f));
    add(morph("N", 0, 0.5f));
    // Trace: the center keys are at frame 0 (y 1.5) and frame 30 (y -2). M already has a key at
    // 30, so that key is rewritten to -2. Frame 0 has no M key, so a new M@0 of 1.5 is added. That
    // makes 2 keys and 3 morphs. K is another bone and N another morph, so neither is read or
    // changed.
    const std::string out = runline("extract b\"" + center + "\".y m\"M\"");
    EXPECT_EQ(out, " extract b\"" + center +
                       "\".y m\"M\" \n"
                       "    => morph \"M\" already found for frame=30. \n"
                       "       rewrited to -2. \n"
                       "    => 2 morph keys inserted/rewrited. (=> 3) \n");
    // A rewritten key stays in its slot and a new key goes after the last one, so the morph array
    // is not kept in frame order.
    EXPECT_EQ(morphlist(), (strings{"M@30", "N@0", "M@0"}));
    EXPECT_EQ(morphdat[0].weight, -2.0f);
    EXPECT_EQ(morphdat[1].weight, 0.5f);
    EXPECT_EQ(morphdat[2].weight, 1.5f);
    EXPECT_EQ(bonelist(), (strings{center + "@0", "K@30", center + "@30"}));
}

TEST_F(KeyCommands, ExtractSuffixesChooseTheComponentAndEcho)
{
    const vec3 pos{3.0f, 4.0f, 12.0f};
    const quat rot{0.1f, 0.2f, 0.3f, -0.9f};
    // Each case gives the suffix typed, its echo (lowercased, with zx printed as xz) and the
    // weight read from bone A at position (3, 4, 12) and rotation (0.1, 0.2, 0.3, -0.9). Several
    // axes give a length: xy is sqrt(9+16) = 5, pos is sqrt(9+16+144) = 13 and yz is sqrt(160) ≈
    // 12.649. The rotation axes come out negated because w is negative.
    const struct {
        std::string suffix;
        std::string echo;
        float weight;
    } cases[] = {
        {".x", ".x", 3.0f},      {".Y", ".y", 4.0f},   {".z", ".z", 12.0f},    {".pos", ".pos", 13.0f},
        {".xyz", ".xyz", 13.0f}, {".XY", ".xy", 5.0f}, {".yz", ".yz", 12.649111f}, {".zx", ".xz", 12.369317f},
        {".xz", ".xz", 12.369317f},
        {".rx", ".rx", -0.1f},   {".ry", ".ry", -0.2f}, {".rz", ".rz", -0.3f},
        {".x.y", ".y", 4.0f},    {".pos.z", ".z", 12.0f},  // every test runs: the last match wins
        {".rot", ".rot", 0.0f},  {"", "", 0.0f},            // no value: an appended key weighs 0
    };
    for (const auto& c : cases) {
        // Cleared for each case so E is always appended fresh and the morph count is exactly 1.
        keystore::clear();
        add(bone("A", 7, pos, rot));
        const std::string out = runline("extract b\"A\"" + c.suffix + " m\"E\"");
        EXPECT_EQ(out, " extract b\"A\"" + c.echo + " m\"E\" \n    => 1 morph keys inserted/rewrited. (=> 1) \n")
            << c.suffix;
        ASSERT_EQ(nummorphdat, 1) << c.suffix;
        EXPECT_FLOAT_EQ(morphdat[0].weight, c.weight) << c.suffix;
        // An appended key takes the frame of the bone key its value was read from.
        EXPECT_EQ(morphdat[0].frame, 7);
    }
    // Without a value an existing key keeps its weight.
    keystore::clear();
    add(bone("A", 7, pos, rot));
    add(morph("E", 7, 0.25f));
    // With no value to write, the existing key is still reported as rewritten and counted.
    EXPECT_EQ(runline("extract b\"A\".rot m\"E\""),
              " extract b\"A\".rot m\"E\" \n    => morph \"E\" already found for frame=7. \n       rewrited to 0.25. \n"
              "    => 1 morph keys inserted/rewrited. (=> 1) \n");
    EXPECT_EQ(morphdat[0].weight, 0.25f);
    // .rx takes x as it stands when w is not negative.
    keystore::clear();
    add(bone("A", 7, pos, {0.1f, 0.2f, 0.3f, 0.9f}));
    runline("extract b\"A\".rx m\"E\"");
    EXPECT_EQ(morphdat[0].weight, 0.1f);
}

TEST_F(KeyCommands, ExtractSelectsBoneKeysByTheirOwnFrameAndStopsAtTheMorphLimit)
{
    // Each key of A has x equal to its frame, so the extracted weights show which frames were
    // picked.
    for (int f : {5, 10, 20, 21}) add(bone("A", f, {static_cast<float>(f), 0.0f, 0.0f}));
    EXPECT_EQ(runline("extract b\"A\".x m\"E\" from 10 to 20"),
              " extract b\"A\".x m\"E\" from 10 to 20 \n    => 2 morph keys inserted/rewrited. (=> 2) \n");
    // The range is inclusive at both ends: 10 and 20 are taken, 5 and 21 are left out.
    EXPECT_EQ(morphlist(), (strings{"E@10", "E@20"}));

    nummorphdat = macromorphlimit - 1;  // 327,678: no room for an appended key
    // Only frame 5 is selected. With the store one short of its limit, the new F key is not stored
    // and the morph count stays where it was.
    EXPECT_EQ(runline("extract b\"A\".x m\"F\" from 5 to 5"),
              " extract b\"A\".x m\"F\" from 5 to 5 \n*** Over the limit of maximum number of morphs 327679. \n"
              "    => 1 morph keys inserted/rewrited. (=> 327678) \n");
    EXPECT_EQ(nummorphdat, macromorphlimit - 1);
}

TEST_F(KeyCommands, SyntaxMessagesAndSilentEnds)
{
    add(bone("A", 0));
    add(morph("B", 0));
    // Each line runs against A@0 and B@0. An empty name ends the command with no output. A space
    // before the suffix, or a ren or copy between different kinds, prints Syntax. "extractor" is
    // read as extract followed by the word "or". An unquoted bA.x is taken whole as the name A.x.
    const struct {
        std::string line;
        std::string out;
    } cases[] = {
        {"extract b\"A\" .x m\"B\"", "Syntax: extract b\"A\" .x m\"B\" \n"},
        {"extractor b\"A\" m\"x\"", "Syntax: extract or b\"A\" m\"x\" \n"},
        {"extract b\"\" m\"B\"", ""},
        {"extract b\"A\" m\"\"", ""},
        {"extract b\"A\" m\"x\"y", " extract b\"A\" m\"x\" \n    => 1 morph keys inserted/rewrited. (=> 2) \n"},
        {"extract bA.x m\"B\"", " extract b\"A.x\" m\"B\" \n*** Bone name \"A.x\" not found in extract. \n"},
        {"ren x", "Syntax: renx \n"},
        {"ren b\"A\" m\"B\"", "Syntax: ren b\"A\" m\"B\" \n"},
        {"ren m\"B\" b\"A\"", "Syntax: ren m\"B\" b\"A\" \n"},
        {"ren b\"\" b\"C\"", ""},
        {"ren b\"A\" b\"\"", ""},
        {"copy x", "Syntax: copy x \n"},
        {"copy b\"A\" m\"B\"", "Syntax: copy b\"A\" m\"B\" \n"},
        {"copy m\"B\" b\"A\"", " copy m\"B\" Syntax: copy m\"B\" b\"A\" \n"},
        {"copy m\"\" m\"C\"", ""},
        {"copy b\"A\" b\"\"", ""},
        {"ren b\"A", "Syntax: ren b\"A\"  \n"},  // an unclosed quote ends at the line's end
        {"ren b\"" + std::string(130, 'x'), "Err: string end not detected: \"" + std::string(130, 'x') + " \n"},
        {"copy b ", "Err: string end not detected:  \n"},
    };
    for (const auto& c : cases) {
        // No case may touch the bone keys. Only the extract whose trailing y is ignored adds a
        // morph, x@0.
        EXPECT_EQ(runline(c.line), c.out) << c.line;
        EXPECT_EQ(bonelist(), (strings{"A@0"})) << c.line;
        EXPECT_EQ(morphlist(), c.line == "extract b\"A\" m\"x\"y" ? (strings{"B@0", "x@0"}) : (strings{"B@0"}))
            << c.line;
        // Drops any appended x@0 so the next case starts again from B@0 alone.
        nummorphdat = 1;
    }
}

TEST_F(KeyCommands, RenameKeepsKeysInPlaceAndNeverMerges)
{
    // A has keys at 0, 10 and 20, and B has one at 10, so renaming A up to frame 10 makes a second
    // B@10.
    for (int f : {0, 10}) add(bone("A", f));
    add(bone("B", 10));
    add(bone("A", 20));
    EXPECT_EQ(runline("ren b\"A\" b\"B\" to 10"),
              " ren b\"A\" b\"B\" to 10 \n    => 2 bone keys \"A\" renamed to \"B\". (=> 4) \n");
    // Renamed keys keep their slots and both B@10 keys stay. A@20 is past the range.
    EXPECT_EQ(bonelist(), (strings{"B@0", "B@10", "B@10", "A@20"}));
    EXPECT_EQ(runline("ren b\"X\" b\"B\""), " ren b\"X\" b\"B\" \n*** Bone name \"X\" not found in ren. \n");

    add(morph("m1", 3));
    add(morph("m2", 3));
    // The command word and the m prefix are accepted in either case and with a space before the
    // quote. The echo is lowercased and the new name is cut to 15 bytes.
    EXPECT_EQ(runline("REN M \"m1\" M\"12345678901234567890\""),
              " ren m\"m1\" m\"123456789012345\" \n    => 1 morphs \"m1\" renamed to \"123456789012345\". (=> 2) \n");
    EXPECT_EQ(morphlist(), (strings{"123456789012345@3", "m2@3"}));
    // Byte 15 is zero, so a 15-byte name still ends in a NUL inside the stored field.
    EXPECT_EQ(morphdat[0].name[15], '\0');
    EXPECT_EQ(runline("ren m\"m9\" m\"x\""), " ren m\"m9\" m\"x\" \n*** Morph name \"m9\" not found in ren. \n");
}

TEST_F(KeyCommands, CopyPutsEachCopyRightAfterItsKey)
{
    add(bone("A", 0, {1.0f, 2.0f, 3.0f}, {0.5f, 0.5f, 0.5f, 0.5f}));
    add(bone("K", 5));
    add(bone("A", 10));
    EXPECT_EQ(runline("copy b\"A\" b\"B\""), " copy b\"A\" b\"B\" \n    => 2 bone keys copied and inserted. (=> 5) \n");
    EXPECT_EQ(bonelist(), (strings{"A@0", "B@0", "K@5", "A@10", "B@10"}));
    // Compares each copy with its source from the frame field to the end of the key, so every byte
    // except the name must match, rotation included.
    EXPECT_EQ(std::memcmp(&vmddat[0].frame, &vmddat[1].frame, sizeof(bonekey) - namebytes), 0);
    EXPECT_EQ(std::memcmp(&vmddat[3].frame, &vmddat[4].frame, sizeof(bonekey) - namebytes), 0);

    add(morph("M", 1, 0.5f));
    add(morph("N", 2));
    add(morph("M", 3, 0.25f));
    EXPECT_EQ(runline("copy m\"M\" m\"C\" from 2"),
              " copy m\"M\"  copy m\"M\" m\"C\" from 2 \n    => 1 morphs copied and inserted. (=> 4) \n");
    // Only M@3 is at frame 2 or later. Its copy C@3 follows it and keeps the 0.25 weight.
    EXPECT_EQ(morphlist(), (strings{"M@1", "N@2", "M@3", "C@3"}));
    EXPECT_EQ(morphdat[3].weight, 0.25f);
}

TEST_F(KeyCommands, CopyIsRefusedWholeWhenItCannotFit)
{
    // The store gets capacity 8; its limit message reads 7.
    keystore::clear(8);
    for (int f : {0, 1, 2}) add(bone("A", f));
    add(bone("K", 0));
    // Four keys plus three copies of A is refused as a whole: no copy is made and the count stays
    // at 4.
    EXPECT_EQ(runline("copy b\"A\" b\"B\""),
              " copy b\"A\" b\"B\" \n*** Over the limit of maximum number of bone keys 7. \n");
    EXPECT_EQ(numdat, 4);
    // From frame 1 only A@1 and A@2 are copied: 4 + 2 = 6, which fits.
    EXPECT_EQ(runline("copy b\"A\" b\"B\" from 1"),
              " copy b\"A\" b\"B\" from 1 \n    => 2 bone keys copied and inserted. (=> 6) \n");
    // Nothing to copy: the not-found line, not the limit line.
    EXPECT_EQ(runline("copy b\"Q\" b\"B\""), " copy b\"Q\" b\"B\" \n*** Bone name \"Q\" not found in copy. \n");

    nummorphdat = macromorphlimit - 2;
    // M@0 and M@1 alternate over the whole store, so "to 0" selects half of them, far more than
    // the room left.
    for (std::int32_t i = 0; i < nummorphdat; i++) morphdat[i] = morph("M", i % 2);
    EXPECT_EQ(runline("copy m\"M\" m\"C\" to 0"),
              " copy m\"M\"  copy m\"M\" m\"C\" to 0 \n*** Over the limit of maximum number of morphs 491516. \n");
    EXPECT_EQ(nummorphdat, macromorphlimit - 2);
    EXPECT_EQ(runline("copy m\"Q\" m\"C\""), " copy m\"Q\"  copy m\"Q\" m\"C\" \n*** Morph name \"Q\" not found in copy. \n");
}

}  // namespace
