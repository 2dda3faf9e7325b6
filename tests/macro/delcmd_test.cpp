// The del command: every target, the allbut lists, sorting and the log lines.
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
using keystore::runline;
using strings = std::vector<std::string>;

// Fixture for the del tests. The base MacroTest setup runs first, then the key store is emptied,
// so each test starts with every key array at count zero.
class DelCommand : public macrotest::MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        keystore::clear();
    }
};

// Appends one camera key at index numcameradat and raises the count. The key is reset to its
// defaults, then only the frame and values[0] are set. The display-level test shows values[0]
// logged as dist.
void addcamera(std::int32_t frame, float dist = 0.0f)
{
    camerakey& k = cameradat[numcameradat++];
    // Without this reset, a slot reused after keystore::clear would keep fields written by an
    // earlier test.
    k = camerakey{};
    k.frame = frame;
    k.values[0] = dist;
}

// Appends one show-and-IK key. Its show byte copies the frame, and entry i is named "ik<i>" with
// onoff alternating 0, 1, 0. These patterns let a test check that the flag and the entries travel
// with their key.
void addshowik(std::int32_t frame, int entries)
{
    showikkey& k = showikdat[numshowikdat++];
    k.frame = frame;
    k.show = static_cast<std::uint8_t>(frame);
    k.count = entries;
    for (int i = 0; i < entries; i++) {
        std::snprintf(k.entries[i].name, iknamebytes, "ik%d", i);
        k.entries[i].onoff = static_cast<std::uint8_t>(i & 1);
    }
}

// A motion with a few keys in every section.
void fill()
{
    // Bone keys go in out of frame order (A@30, A@10, A@20, then B@15). The expected lists show
    // whether a command sorted the bone section before it deleted.
    for (int f : {30, 10, 20}) add(bone("A", f));
    add(bone("B", 15));
    // Morphs M@25, M@5, N@15 are also unsorted. The cameras (40, 12) and the self-shadow keys (13,
    // 3) below are added the same way.
    for (int f : {25, 5}) add(morph("M", f));
    add(morph("N", 15));
    addcamera(40);
    addcamera(12);
    lightdat[numlightdat++] = lightkey{11, 0.5f, 0.5f, 0.5f, 0.0f, -1.0f, 0.0f};
    selfshadowdat[numselfshadowdat++] = shadowkey{13, 1, 0.5f};
    selfshadowdat[numselfshadowdat++] = shadowkey{3, 0, 0.5f};
    addshowik(14, 2);
}

// Lists the frames of the first n keys as strings, in storage order. A comparison against it
// therefore checks the order as well as the contents.
template <class K>
strings frames(const K* keys, std::int32_t n)
{
    strings v;
    for (std::int32_t i = 0; i < n; i++) v.push_back(std::to_string(keys[i].frame));
    return v;
}

// Each row pins the same pattern. Only the named section is sorted by frame; then keys inside the
// inclusive range are dropped, and "(=> n)" gives the count left. Example: "del allb from 12 to
// 20" sorts to A@10 B@15 A@20 A@30 and drops 15 and 20, leaving 2. The sort happens even when
// nothing matches, as in allb from 50, shadow to 1 and cam to 1. The untouched sections keep their
// fill() order.
TEST_F(DelCommand, EachTargetDeletesItsSectionInTheRangeAfterSorting)
{
    const struct {
        std::string line;
        std::string out;
        strings bones, morphs, cameras, lights, shadows, showiks;
    } cases[] = {
        {"del allb from 12 to 20", " del ALLB from 12 to 20 \n    => 2 bone keys deleted. (=> 2) \n",
         {"A@10", "A@30"}, {"M@25", "M@5", "N@15"}, {"40", "12"}, {"11"}, {"13", "3"}, {"14"}},
        {"DEL allbones", " del ALLB \n    => 4 bone keys deleted. (=> 0) \n",  // allb and ignored text
         {}, {"M@25", "M@5", "N@15"}, {"40", "12"}, {"11"}, {"13", "3"}, {"14"}},
        {"del allb from 50", " del ALLB from 50 \n    => No bone found in del. \n",
         {"A@10", "B@15", "A@20", "A@30"}, {"M@25", "M@5", "N@15"}, {"40", "12"}, {"11"}, {"13", "3"}, {"14"}},
        {"del allm to 20", " del ALLM to 20 \n    => 2 morphs deleted. (=> 1) \n",
         {"A@30", "A@10", "A@20", "B@15"}, {"M@25"}, {"40", "12"}, {"11"}, {"13", "3"}, {"14"}},
        {"del allm from 99", " del ALLM from 99 \n    => No morph found in del. \n",
         {"A@30", "A@10", "A@20", "B@15"}, {"M@5", "N@15", "M@25"}, {"40", "12"}, {"11"}, {"13", "3"}, {"14"}},
        {"del showik", " del showik \n    => 1 show-and-IK keys deleted. (=> 0) \n",
         {"A@30", "A@10", "A@20", "B@15"}, {"M@25", "M@5", "N@15"}, {"40", "12"}, {"11"}, {"13", "3"}, {}},
        {"del showik from 0 to 0", " del showik from 0 to 0 \n",
         {"A@30", "A@10", "A@20", "B@15"}, {"M@25", "M@5", "N@15"}, {"40", "12"}, {"11"}, {"13", "3"}, {"14"}},
        {"del shadow to 5", " del shadow to 5 \n    => 1 self-shadow keys deleted. (=> 1) \n",
         {"A@30", "A@10", "A@20", "B@15"}, {"M@25", "M@5", "N@15"}, {"40", "12"}, {"11"}, {"13"}, {"14"}},
        {"del shadow to 1", " del shadow to 1 \n",
         {"A@30", "A@10", "A@20", "B@15"}, {"M@25", "M@5", "N@15"}, {"40", "12"}, {"11"}, {"3", "13"}, {"14"}},
        {"del light", " del light \n    => 1 light keys deleted. (=> 0) \n",
         {"A@30", "A@10", "A@20", "B@15"}, {"M@25", "M@5", "N@15"}, {"40", "12"}, {}, {"13", "3"}, {"14"}},
        {"del light from 12", " del light from 12 \n*** No light key found in del. \n",
         {"A@30", "A@10", "A@20", "B@15"}, {"M@25", "M@5", "N@15"}, {"40", "12"}, {"11"}, {"13", "3"}, {"14"}},
        {"del cam from 13", " del cam from 13 \n    => 1 camera keys deleted. (=> 1) \n",
         {"A@30", "A@10", "A@20", "B@15"}, {"M@25", "M@5", "N@15"}, {"12"}, {"11"}, {"13", "3"}, {"14"}},
        {"del cam to 1", " del cam to 1 \n*** No camera key found in del. \n",
         {"A@30", "A@10", "A@20", "B@15"}, {"M@25", "M@5", "N@15"}, {"12", "40"}, {"11"}, {"13", "3"}, {"14"}},
        {"del b\"A\" from 15", " del b\"A\" from 15 \n    => 2 bone keys deleted. (=> 2) \n",
         {"A@10", "B@15"}, {"M@25", "M@5", "N@15"}, {"40", "12"}, {"11"}, {"13", "3"}, {"14"}},
        {"del b \"Q\"", " del b\"Q\" \n*** Bone name \"Q\" not found in del. \n",  // sorted all the same
         {"A@10", "B@15", "A@20", "A@30"}, {"M@25", "M@5", "N@15"}, {"40", "12"}, {"11"}, {"13", "3"}, {"14"}},
        {"del M\"M\"", " del m\"M\" \n    => 2 morphs deleted. (=> 1) \n",
         {"A@30", "A@10", "A@20", "B@15"}, {"N@15"}, {"40", "12"}, {"11"}, {"13", "3"}, {"14"}},
        {"del m\"Q\"", " del m\"Q\" \n*** Morph name \"Q\" not found in del. \n",
         {"A@30", "A@10", "A@20", "B@15"}, {"M@5", "N@15", "M@25"}, {"40", "12"}, {"11"}, {"13", "3"}, {"14"}},
        {"del b\"\" m\"M\"", "Syntax: del b\"\" m\"M\" \n",  // an empty name: on to the m test, then the message
         {"A@30", "A@10", "A@20", "B@15"}, {"M@25", "M@5", "N@15"}, {"40", "12"}, {"11"}, {"13", "3"}, {"14"}},
        {"del m\"\"", "Syntax: del m\"\" \n",
         {"A@30", "A@10", "A@20", "B@15"}, {"M@25", "M@5", "N@15"}, {"40", "12"}, {"11"}, {"13", "3"}, {"14"}},
        {"del x", "Syntax: del x \n",
         {"A@30", "A@10", "A@20", "B@15"}, {"M@25", "M@5", "N@15"}, {"40", "12"}, {"11"}, {"13", "3"}, {"14"}},
    };
    // The store is rebuilt for each row, because every row deletes or reorders keys.
    for (const auto& c : cases) {
        keystore::clear();
        fill();
        EXPECT_EQ(runline(c.line), c.out) << c.line;
        EXPECT_EQ(bonelist(), c.bones) << c.line;
        EXPECT_EQ(morphlist(), c.morphs) << c.line;
        EXPECT_EQ(frames(cameradat, numcameradat), c.cameras) << c.line;
        EXPECT_EQ(frames(lightdat, numlightdat), c.lights) << c.line;
        EXPECT_EQ(frames(selfshadowdat, numselfshadowdat), c.shadows) << c.line;
        EXPECT_EQ(frames(showikdat, numshowikdat), c.showiks) << c.line;
    }
}

// Both frame-0 keys fall in 0..0 and are removed. The survivor keeps values[0] = 3, which shows
// that whole records are moved, not only their frame fields.
TEST_F(DelCommand, CameraKeysOnOneFrameGoTogether)
{
    addcamera(0, 1.0f);
    addcamera(0, 2.0f);
    addcamera(10, 3.0f);
    EXPECT_EQ(runline("del cam from 0 to 0"), " del cam from 0 to 0 \n    => 2 camera keys deleted. (=> 1) \n");
    ASSERT_EQ(numcameradat, 1);
    EXPECT_EQ(cameradat[0].frame, 10);
    EXPECT_EQ(cameradat[0].values[0], 3.0f);
}

// Deleting the frame-0 key leaves the frame-5 key at index 0. Its show byte, count and all three
// entries must still match what addshowik wrote.
TEST_F(DelCommand, ShowIkKeyMovesWithItsFlagAndEntries)
{
    addshowik(5, 3);
    addshowik(0, 1);
    EXPECT_EQ(runline("del showik from 0 to 0"), " del showik from 0 to 0 \n    => 1 show-and-IK keys deleted. (=> 1) \n");
    ASSERT_EQ(numshowikdat, 1);
    const showikkey& k = showikdat[0];
    EXPECT_EQ(k.frame, 5);
    EXPECT_EQ(k.show, 5);
    ASSERT_EQ(k.count, 3);
    for (int i = 0; i < 3; i++) {
        EXPECT_STREQ(k.entries[i].name, ("ik" + std::to_string(i)).c_str());
        EXPECT_EQ(k.entries[i].onoff, i & 1);
    }
}

// allbut keeps only the listed names whose frames lie in the range. Everything else in the bone
// and morph sections goes. With 10..25, the sorted bones A@10 B@15 A@20 A@30 lose B@15 (not
// listed) and A@30 (out of range). The morphs lose M@5 and N@15. The camera, light, shadow and
// show-IK counts stay 2, 1, 2 and 1.
TEST_F(DelCommand, AllbutKeepsTheListedNamesInsideTheRange)
{
    fill();
    EXPECT_EQ(runline("del allbut b\"A\" m\"M\" from 10 to 25"),
              " del AllBut b\"A\" m\"M\" from 10 to 25 \n    => 2 bone keys deleted. (=> 2) \n"
              "    => 2 morphs deleted. (=> 1) \n");
    EXPECT_EQ(bonelist(), (strings{"A@10", "A@20"}));
    EXPECT_EQ(morphlist(), (strings{"M@25"}));
    EXPECT_EQ(numcameradat + numlightdat + numselfshadowdat + numshowikdat, 2 + 1 + 2 + 1);

    // Only a morph list: the bone keys stay as they are, unsorted.
    keystore::clear();
    fill();
    EXPECT_EQ(runline("DEL ALLBUT M \"N\""), " del AllBut m\"N\" \n    => 2 morphs deleted. (=> 1) \n");
    EXPECT_EQ(bonelist(), (strings{"A@30", "A@10", "A@20", "B@15"}));
    EXPECT_EQ(morphlist(), (strings{"N@15"}));

    // Nothing deleted: no line for that section.
    EXPECT_EQ(runline("del allbut m\"N\""), " del AllBut m\"N\" \n");

    // Without any names, allbut only reports the error, and the morphs below are still N@15.
    EXPECT_EQ(runline("del allbut from 0"), " del AllBut from 0 \n*** No bone nor morph assigned in del allbut. \n");
    // Empty names are dropped from the echo and do not count as assigned.
    EXPECT_EQ(runline("del allbut b\"\" m\"\""), " del AllBut \n*** No bone nor morph assigned in del allbut. \n");
    EXPECT_EQ(morphlist(), (strings{"N@15"}));
}

// Bone i is named names[i] and sits at frame i. Only the first 63 names are kept, so the last 7
// bones are deleted and vmddat[62] is the one named by names[62].
TEST_F(DelCommand, AllbutHoldsSixtyThreeNamesCutToFifteenBytes)
{
    // 70 one-byte bone names fit one line; the list stops at 63 without a word.
    const std::string names = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$&()*+";
    ASSERT_EQ(names.size(), 70u);
    std::string line = "del allbut ";
    std::string echo = " del AllBut ";
    for (std::size_t i = 0; i < names.size(); i++) {
        line += std::string("b") + names[i] + " ";
        if (i < 63) echo += std::string("b\"") + names[i] + "\" ";
        add(bone(std::string(1, names[i]), static_cast<std::int32_t>(i)));
    }
    // Keeping the line under this length means the 63 cap comes from the name list itself, not
    // from the line reader.
    ASSERT_LT(line.size(), 253u);
    EXPECT_EQ(runline(line), echo + "\n    => 7 bone keys deleted. (=> 63) \n");
    EXPECT_EQ(allbutbonecnt, 63);
    EXPECT_EQ(numdat, 63);
    EXPECT_EQ(keystore::nameof(vmddat[62].name), "!");

    // The 17-byte name is stored cut to 15 bytes. No bone has that name, so all 63 bone keys are
    // deleted while the morph list is counted separately.
    EXPECT_EQ(runline("del allbut b\"12345678901234567\" m\"M\""),
              " del AllBut b\"123456789012345\" m\"M\" \n    => 63 bone keys deleted. (=> 0) \n");
    EXPECT_STREQ(allbutbones[0], "123456789012345");
    EXPECT_EQ(allbutbonecnt, 1);
    EXPECT_EQ(allbutmorphcnt, 1);
}

// The opening quote has no closing quote within 127 bytes, so reading fails. Parsing then resumes
// at the text after the quote, where "bA" reads as bone A. A is kept and B is deleted.
TEST_F(DelCommand, AllbutGoesOnFromTheNamesTextAfterAReadError)
{
    add(bone("A", 0));
    add(bone("B", 0));
    const std::string rest = "bA " + std::string(130, 'y');  // no closing quote within 127 bytes
    EXPECT_EQ(runline("del allbut b\"" + rest),
              " del AllBut Err: string end not detected: \"" + rest + " \nb\"A\" \n    => 1 bone keys deleted. (=> 1) \n");
    EXPECT_EQ(bonelist(), (strings{"A@0"}));
}

// At display level 2, each deleted key is logged with its index after sorting. For example, A@9
// sorts behind A@1, so it is block 1, and |pos| = 5 is the length of <3 4 0>. Camera and light
// keys are logged with the "Bone block" prefix.
TEST_F(DelCommand, DisplayLevelTwoLogsEachDeletedKeyWithItsSortedIndex)
{
    Info.displayLevel = 2;
    add(bone("A", 9, {3.0f, 4.0f, 0.0f}, {0.0f, 0.0f, 0.0f, -0.5f}));
    add(bone("A", 1));
    add(morph("M", 4, 0.5f));
    cameradat[numcameradat++] = camerakey{2, {1, 2, 3, 4, 5, 6, 7}, {}, 30, 0};
    lightdat[numlightdat++] = lightkey{3, 0.6f, 0.6f, 0.6f, -0.5f, -1.0f, 0.5f};
    selfshadowdat[numselfshadowdat++] = shadowkey{7, 1, 0.125f};
    addshowik(8, 2);
    const struct {
        std::string line;
        std::string out;
    } cases[] = {
        {"del b\"A\" from 5",
         " del b\"A\" from 5 \nBone block 1   frame time = 9  bone name = A  |pos|= 5  rot=  60.0  => (del) \n"
         "    => 1 bone keys deleted. (=> 1) \n"},
        {"del m\"M\"", " del m\"M\" \n    => 1 morphs deleted. (=> 0) \n"},  // no log in the name form
        {"del cam", " del cam \nBone block 0   frame time = 2   dist = 1   pos = <2 3 4>   rotXYZ = (5 6 7)  => (del) \n"
                    "    => 1 camera keys deleted. (=> 0) \n"},
        {"del light", " del light \nBone block 0   frame time = 3   RGB = (  1   1   1)   pos = <-0.5 -1 0.5>  => (del) \n"
                      "    => 1 light keys deleted. (=> 0) \n"},
        {"del shadow", " del shadow \nSelf-shadow block 0   frame time = 7   dist = 0.125   mode = 1  => (del) \n"
                       "    => 1 self-shadow keys deleted. (=> 0) \n"},
        {"del showik", " del showik \nShow-and-IK block 0   frame time = 8   show-on = 8   numIK = 2  => (del) \n"
                       "    => 1 show-and-IK keys deleted. (=> 0) \n"},
    };
    for (const auto& c : cases) EXPECT_EQ(runline(c.line), c.out) << c.line;

    // With M@6 and N@2 added, allm from 3 sorts to N@2, M@6 and removes the key at index 1. Then
    // allbut m"Q" removes N@2 at index 0, because Q is not present.
    add(morph("M", 6, 0.25f));
    add(morph("N", 2));
    EXPECT_EQ(runline("del allm from 3"),
              " del ALLM from 3 \nMorph block 1   frame time = 6   morph name = M   value = 0.25  => (del) \n"
              "    => 1 morphs deleted. (=> 1) \n");
    EXPECT_EQ(runline("del allbut m\"Q\""),
              " del AllBut m\"Q\" \nMorph block 0   frame time = 2   morph name = N   value = 0  => (del) \n"
              "    => 1 morphs deleted. (=> 0) \n");
}

}  // namespace
