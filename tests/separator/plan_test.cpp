// The motion analysis and the conversion plan of one file, run in this process on
// small motions: upper body 2 under two names, twist keys, the moved-bone report, the
// show/IK keys, the plan bits, what is processed, default names and the stop.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "motion/motion.h"
#include "options/options.h"
#include "options/testreset.h"
#include "separator/separator.h"
#include "support/support.h"
#include "tests/motion/vmdbuilder.h"
#include "tests/testfiles.h"

namespace {

using vmdbuild::bone;

// Upper body 2 with the single-byte digit, in Shift-JIS; the reports call this one the normal
// name.
const std::string ub2 = "上半身2"_sj;
// The same bone with the double-byte digit, which the reports call ext.code; the tests count and
// delete the two names apart.
const std::string ub2ext = "上半身２"_sj;
// A unit quaternion with x = sin 10° and w = cos 10°, so a turn of 20 degrees about x; its
// non-zero x makes a key count as moving.
constexpr std::array<float, 4> X20{0.173648f, 0.0f, 0.0f, 0.984808f};
// The identity rotation: with a zero position, a key built with it counts as not moving.
constexpr std::array<float, 4> rest{0.0f, 0.0f, 0.0f, 1.0f};

// Builds one bone key for vmdbuild. By default the key rests in place, so only keys given a rot or
// a pos count as moving in the analysis.
bone key(const std::string& name, int frame, std::array<float, 4> rot = rest, std::array<float, 3> pos = {})
{
    bone b;
    b.name = name;
    b.frame = frame;
    b.rot = rot;
    b.pos = pos;
    return b;
}

// Runs the analysis stage and the plan stage on one motion file written to a scratch folder.
// Options, box answers and the argument globals are reset in both SetUp and TearDown because the
// tested code reads them as globals and the tests change them freely.
class plan : public testing::Test {
protected:
    void SetUp() override
    {
        opttestreset();
        // argcount is saved and restored, and set to 2 with the input at index 1, so the input
        // counts as the last argument; NothingToConvertTexts sets index 0 to make it not the last.
        savedargcount = argcount;
        argcount = 2;
        inputargindex = 1;
        // a.vmd is the name the question boxes print; the wide copy is used only when
        // ansipathfailed is set.
        std::strcpy(foundfilename, "a.vmd");
        unistrcpy(foundfilenameW, u"a.vmd");
        macrofound = 0;
        plat_setboxinput(0, nullptr);
        // Box answers come only from what answers() sets inside a test, so the variable is cleared
        // here and in TearDown, and the box words are reset with it.
        unsetenv("TARNWICK_BOX_ANSWERS");
        plat_resetboxwords();
    }
    void TearDown() override
    {
        argcount = savedargcount;
        foundfilename[0] = '\0';
        foundfilenameW[0] = 0;
        plat_setboxinput(-1, nullptr);
        unsetenv("TARNWICK_BOX_ANSWERS");
        plat_resetboxwords();
        opttestreset();
        // The block memory of the loaded motion and the scratch folder belong to this test and are
        // let go here.
        vmdfreeblockmem();
        removescratchdir(dir);
    }
    // The motion read and spread into the tracks as the input stage does.
    void load(std::vector<bone> bones, std::vector<vmdbuild::showik> showiks = {})
    {
        vmdbuild::file f;
        f.bones = std::move(bones);
        f.showiks = std::move(showiks);
        // The motion goes through a real file so that the same reader as a run is used.
        writefile(dir + "/m.vmd", vmdbuild::bytes(f));
        testing::internal::CaptureStdout();
        EXPECT_EQ(vmdreadpath((dir + "/m.vmd").c_str(), 0), 0);
        // The sort runs only when there is at least one key, as numdat - 1 would be -1 on an empty
        // motion; vmdreadfromMEM then spreads the sorted keys into the tracks.
        if (numdat >= 1) vmdsortbones(vmddat, 0, numdat - 1);
        EXPECT_EQ(vmdreadfromMEM(), 0);
        // The reader's console text is dropped so that analyse() sees only what the two stages
        // print.
        testing::internal::GetCapturedStdout();
    }
    // Both stages on the loaded motion; what they printed (box texts in err).
    std::string analyse(int expect = stageconvert)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // The plan runs only when the analysis returns stageconvert; any other stage, such as
        // stageendpass after a Cancel, is checked as it stands.
        int got = motionanalysis();
        if (got == stageconvert) got = conversionplan();
        const std::string out = testing::internal::GetCapturedStdout();
        // Box texts go to standard error, so err holds them for the checks and stays empty when no
        // box is shown.
        err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(got, expect) << out;
        return out;
    }
    void answers(const char* words)
    {
        // The words are comma-separated, one per question in the order the questions come:
        // "no,yes" answers the first question No and the second Yes.
        setenv("TARNWICK_BOX_ANSWERS", words, 1);
        plat_resetboxwords();
    }
    int count(const std::string& name) const
    {
        // Counts the UpperBody2 slots carrying the name, over all maxupperbodyblock2 of them, so a
        // deletion shows as a smaller count.
        int n = 0;
        for (int i = 0; i < maxupperbodyblock2; i++)
            if (UpperBody2[i].name == name) n++;
        return n;
    }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    // gtest makes a fresh fixture for each test, so each test gets its own scratch folder.
    std::string dir = makescratchdir();
    std::string err;
    int savedargcount = 0;
};

TEST_F(plan, UpperBody2UnderTwoNamesKeepsOneByTheAutomaticAnswers)
{
    struct row {
        const char* what;
        int normal, normalnz;  // keys, of them moving
        int ext, extnz;
        std::array<float, 3> extpos;  // of the moving ext.code keys (rotation X20 when zero)
        int leftnormal, leftext;      // keys left
        const char* answers;          // printed, in order
    };
    const row rows[] = {
        {"only the ext.code keys move", 5, 0, 3, 3, {}, 0, 3, " => NO \n => YES \n"},
        {"both move", 2, 1, 5, 5, {}, 2, 0, " => YES \n"},
        {"one ext.code key moves", 3, 0, 3, 1, {}, 3, 0, " => YES \n"},
        {"nothing moves", 2, 0, 2, 0, {}, 2, 0, " => YES \n"},
        {"positions at the limit", 2, 0, 2, 2, {0.0f, 0.01f, 0.0f}, 2, 0, " => YES \n"},
        {"positions past it", 2, 0, 2, 2, {0.0f, 0.0f, -0.0101f}, 0, 2, " => NO \n => YES \n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<bone> bones;
        // Normal keys sit on even frames and ext.code keys on odd ones, so no two keys share a
        // frame; only the first normalnz normal keys turn.
        for (int i = 0; i < r.normal; i++) bones.push_back(key(ub2, 2 * i, i < r.normalnz ? X20 : rest));
        for (int i = 0; i < r.ext; i++) {
            const bool moves = i < r.extnz;
            // A non-zero extpos makes the moving ext.code keys move by position while their
            // rotation stays at rest.
            const bool bypos = r.extpos != std::array<float, 3>{};
            bones.push_back(key(ub2ext, 2 * i + 1, moves && !bypos ? X20 : rest,
                                moves ? r.extpos : std::array<float, 3>{}));
        }
        load(bones);
        // At level 255 the questions answer themselves and no box is shown (err stays empty); each
        // answer is still printed after " => ".
        Displaying.dialogue = 255;
        const std::string out = analyse();
        EXPECT_EQ(count(ub2), r.leftnormal);
        EXPECT_EQ(count(ub2ext), r.leftext);
        std::string printed;
        // Gathers every " => " line in order. Row one traced: no normal key moves and all three
        // ext.code keys do, so the first answer is NO and the second YES, and the five normal keys
        // go while the three ext.code keys stay.
        for (std::size_t at = out.find(" => "); at != std::string::npos; at = out.find(" => ", at + 1))
            printed += out.substr(at, out.find('\n', at) + 1 - at);
        EXPECT_EQ(printed, r.answers);
        EXPECT_EQ(err, "");
    }
}

// The w of a rotation is not looked at: keys turned only in w count as not moving.
TEST_F(plan, UpperBody2NonZeroTestIgnoresW)
{
    // The ext.code key with w = -1 is unmoved in x, y and z, and the one with z = 0.0005 also
    // counts as not moving, so a tiny turn stays below the bound; with none moving, the ext.code
    // keys are deleted.
    load({key(ub2, 0), key(ub2, 10), key(ub2ext, 5, {0.0f, 0.0f, 0.0f, -1.0f}),
          key(ub2ext, 15, {0.0f, 0.0f, 0.0005f, 0.5f})});
    Displaying.dialogue = 255;
    const std::string out = analyse();
    EXPECT_TRUE(has(out, "  Upper body 2 (ext.code): 2 keys  (non-zero keys 0) \n")) << out;
    EXPECT_EQ(count(ub2ext), 0);
}

TEST_F(plan, UpperBody2QuestionsAnsweredInTheBox)
{
    struct row {
        const char* words;
        int expect;
        int leftnormal, leftext;
        const char* last;  // the last line of the question's report
    };
    const row rows[] = {
        {"no,no", stageconvert, 2, 2, "Continue with both Upper body 2 (normal) and (ext.code) remained. \n"},
        {"no,yes", stageconvert, 0, 2, "Upper body 2 (normal) data deleted. \n"},
        {"cancel", stageendpass, 2, 2, " => Cancel \n"},
        {"no,cancel", stageendpass, 2, 2, " => Cancel \n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.words);
        // Both ext.code keys turn by X20 and neither normal key turns, so the automatic answers
        // would keep the ext.code keys; here the box words decide instead.
        load({key(ub2, 0), key(ub2, 10), key(ub2ext, 5, X20), key(ub2ext, 15, X20)});
        // Level 1 shows the question box, and the answers are taken from the words set just below.
        Displaying.dialogue = 1;
        answers(r.words);
        const std::string out = analyse(r.expect);
        EXPECT_EQ(count(ub2), r.leftnormal);
        EXPECT_EQ(count(ub2ext), r.leftext);
        EXPECT_TRUE(has(out, r.last)) << out;
        // A Cancel ends the file before the plan and leaves the result alone.
        EXPECT_EQ(has(out, "Show-and-IKs"), r.expect == stageconvert);
        // A Cancel ends only this file; runresult stays 0 for each row.
        EXPECT_EQ(runresult, 0);
    }
}

TEST_F(plan, UpperBody2QuestionTexts)
{
    struct row {
        const char* what;
        bool japanese;
        int outcp;
        // With ansipathfailed set, the box prints foundfilenameW, so that row expects wide.vmd in
        // place of a.vmd.
        bool widebox;  // only the narrow path failed
        std::string console, box;
    };
    const std::string english =
        "Both Upper body 2 (normal) and (ext.code) bone data exist. \n"
        "  Upper body 2 (normal): 2 keys  (non-zero keys 0) \n"
        "  Upper body 2 (ext.code): 2 keys  (non-zero keys 2) \n"
        "Do you like to delete Upper body 2 (ext.code) data? (Y/N/Cancel) \n";
    const std::string englishbox = "was found to have \nboth Upper body 2 (normal) and (ext.code) bone data. \n \n"
                                   "Do you like to delete Upper body 2 (ext.code) data? \n";
    const std::string japanese = std::string("上半身2 (半角)と上半身２(全角)が混在しています. \n"_sj) +
                                 "  上半身2 (半角): 2 個  (回転or移動なし) \n"_sj +
                                 "  上半身２(全角): 2 個  (うち 2 個:回転or移動あり) \n"_sj +
                                 "上半身２(全角) を消去しますか？ (Y/N/Cancel) \n"_sj;
    const std::string japanesebox = std::string("この VMD ファイル: \n  a.vmd \nには、 \n"_sj) +
                                    "上半身2 (半角)と上半身２(全角)が混在しています. \n \n"_sj +
                                    "上半身２(全角) を消去しますか？ (Y/N/Cancel) \n"_sj;
    const row rows[] = {
        {"English", false, 1252, false, english, "This VMD file: \n  a.vmd \n" + englishbox},
        {"English, UTF-8 console", false, 65001, false, english, "This VMD file: \n  a.vmd \n" + englishbox},
        {"English, UTF-16 box", false, 1252, true, english, "This VMD file: \n  wide.vmd \n" + englishbox},
        {"Japanese", true, 932, false, japanese, japanesebox},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        load({key(ub2, 0), key(ub2, 10), key(ub2ext, 5, X20), key(ub2ext, 15, X20)});
        // Level 0 shows the box; "cancel" ends the file at the first question, so only that
        // question's texts are printed.
        Displaying.dialogue = 0;
        answers("cancel");
        japaneseuser = r.japanese ? 0xFF : 0;
        sjisconsole = r.japanese ? 0xFF : 0;
        // 1252, 65001 and 932 are the Windows code page numbers for Western, UTF-8 and Japanese;
        // the English console text is the same under the first two.
        consoleoutcp = r.outcp;
        ansipathfailed = r.widebox ? 0xFF : 0;
        unistrcpy(foundfilenameW, r.widebox ? u"wide.vmd" : u"a.vmd");
        const std::string out = analyse(stageendpass);
        EXPECT_TRUE(has(out, r.console)) << out;
        // The box goes out in the test's console encoding: the Shift-JIS text as UTF-8.
        std::string box = r.box;
        if (r.japanese) {
            // Each Shift-JIS byte becomes at most three UTF-8 bytes, so 3 * size + 1 leaves room
            // for the text and its terminating zero.
            std::vector<char> utf8(3 * box.size() + 1);
            sjis2utf8(utf8.data(), box.c_str());
            box = utf8.data();
        }
        EXPECT_TRUE(has(err, box)) << err;
    }
}

// The second question without a file name, and the automatic answer Yes.
TEST_F(plan, SecondUpperBody2QuestionBox)
{
    load({key(ub2, 0), key(ub2, 10), key(ub2ext, 5, X20), key(ub2ext, 15, X20)});
    Displaying.dialogue = 0;
    // "no" to the first question leads to the second one, and "cancel" there ends the file once
    // that box has been shown.
    answers("no,cancel");
    analyse(stageendpass);
    EXPECT_TRUE(has(err, "Both Upper body 2 (ext.code) is remaining. \n \n"
                         "Do you like to delete Upper body 2 (normal) data instead? \n"))
        << err;
}

TEST_F(plan, TwistKeysMaskAndTheirListing)
{
    const std::string la = "左腕捩"_sj, lh = "左手捩"_sj, ra = "右腕捩"_sj, rh = "右手捩"_sj;
    // A 20 degree turn about z, laid out like X20.
    const std::array<float, 4> z20{0.0f, 0.0f, 0.173648f, 0.984808f};
    struct row {
        const char* what;
        std::vector<bone> bones;
        std::uint8_t mask;
        std::vector<std::string> lines;
    };
    // The rows show resting keys setting no bit, the right hand twist giving 8 and all four twists
    // 15. The listed range covers only moving keys: the right hand keys at 0 (rest) and 7 give
    // frames 7 - 7.
    const std::vector<row> rows = {
        {"three resting keys", {key(la, 0), key(la, 5), key(la, 10)}, 0, {}},
        {"one moving key", {key(rh, 0), key(rh, 7, z20)}, 8, {"   Right hand twist (frames 7 - 7) \n"}},
        {"all four",
         {key(la, 3, z20), key(ra, 4, z20), key(lh, 0, z20), key(lh, 9, z20), key(rh, 6, z20)},
         15,
         {"   Left arm  twist  (frames 3 - 3) \n", "   Left hand twist  (frames 0 - 9) \n",
          "   Right arm twist  (frames 4 - 4) \n", "   Right hand twist (frames 6 - 6) \n"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Reset inside the loop because each row sets options of its own.
        opttestreset();
        Displaying.dialogue = 255;
        load(r.bones);
        const std::string out = analyse();
        EXPECT_EQ(twistkeysmask, r.mask);
        std::string want;
        if (r.mask != 0) {
            want = "In the VMD, twist bone keys are found. \n";
            for (const std::string& l : r.lines) want += l;
            want += "-- \n \n";
        }
        EXPECT_EQ(has(out, "twist bone keys are found"), r.mask != 0) << out;
        EXPECT_TRUE(has(out, want)) << out;
    }
}

// The report lines of the IK bones: the fixed English lines, the Japanese lines with
// the motion's name and count, and for a Japanese user on a UTF-8 console the English
// words of the name padded to 17 characters.
TEST_F(plan, IkReportLinesPerConsole)
{
    const std::array<float, 3> up{0.0f, 1.0f, 0.0f};
    struct row {
        const char* what;
        std::uint8_t japanese, sjis, utf8;
        std::vector<std::string> lines;
    };
    const std::vector<row> rows = {
        {"English", 0, 0, 0, {"Righ Arm-assigned IK  keys exist. \n", "Left Leg-assigned IK  keys exist. \n"}},
        {"Japanese",
         0xFF,
         0xFF,
         0,
         {"右腕ＩＫ のキーが存在します. \n"_sj, "左足ＩＫ のキーが存在します. (2) \n"_sj,
          "左足IK親 のゼロのキーが存在します. (2) \n"_sj}},
        {"UTF-8 Japanese user", 0xFF, 0, 0xFF, {"Right Arm IK      keys exist. \n", "Left Leg IK       keys exist. \n"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        japaneseuser = r.japanese;
        sjisconsole = r.sjis;
        utf8console = r.utf8;
        Displaying.dialogue = 255;
        // Only the leg IK key at 0 and the arm IK key carry a position; the two IK parent keys
        // rest, so the parent gets a line only in the Japanese text, as zero keys, with their
        // count of 2.
        load({key("左足ＩＫ"_sj, 0, rest, up), key("左足ＩＫ"_sj, 9), key("右腕ＩＫ"_sj, 0, rest, up),
              key("左足IK親"_sj, 0), key("左足IK親"_sj, 5)});
        const std::string out = analyse();
        std::string want;
        for (const std::string& l : r.lines) want += l;
        EXPECT_TRUE(has(out, want)) << out;
        EXPECT_FALSE(has(out, "Parent-assigned")) << out;
    }
}

TEST_F(plan, ForceZeroSwitchesCreateOneShowIkKey)
{
    struct row {
        std::uint8_t leg, toe, parent;
        std::vector<std::string> names;
    };
    const std::vector<row> rows = {
        {1, 0, 0, {"左足ＩＫ"_sj, "右足ＩＫ"_sj}},
        {0, 1, 0, {"左つま先ＩＫ"_sj, "右つま先ＩＫ"_sj}},
        {0, 0, 1, {"左足IK親"_sj, "右足IK親"_sj}},
        {1, 1, 1, {"左足ＩＫ"_sj, "左つま先ＩＫ"_sj, "左足IK親"_sj, "右足ＩＫ"_sj, "右つま先ＩＫ"_sj, "右足IK親"_sj}},
        {0, 0, 0, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.names.size());
        opttestreset();
        Displaying.dialogue = 255;
        // Each switch names the IK bones it zeroes; the expected entries run left leg, left toe,
        // left parent and then the same three on the right.
        IKForceZeroLeg = r.leg;
        IKForceZeroToe = r.toe;
        IKForceZeroLegParent = r.parent;
        // The motion has no show/IK keys, so any key checked below was made by the switches.
        load({key("センター"_sj, 0)});
        const std::string out = analyse();
        EXPECT_TRUE(has(out, "Show-and-IKs 0 \n")) << out;
        if (r.names.empty()) {
            EXPECT_EQ(numshowikdat, 0);
            EXPECT_FALSE(has(out, "=> Show-and-IKs")) << out;
            continue;
        }
        ASSERT_EQ(numshowikdat, 1);
        EXPECT_TRUE(has(out, "=> Show-and-IKs 1 \n  1: frame=0  show-on=1 \n")) << out;
        const showikkey& k = showikdat[0];
        EXPECT_EQ(k.frame, 0);
        EXPECT_EQ(k.show, 1);
        ASSERT_EQ(k.count, static_cast<int>(r.names.size()));
        for (std::size_t e = 0; e < r.names.size(); e++) {
            // The zero-filled buffer makes memcmp check that the bytes after the name are zero as
            // well, across all iknamebytes.
            char padded[iknamebytes] = {};
            std::memcpy(padded, r.names[e].data(), r.names[e].size());
            EXPECT_EQ(std::memcmp(k.entries[e].name, padded, iknamebytes), 0) << e;
            EXPECT_EQ(k.entries[e].onoff, 0);
        }
        // Listed with value 0 and no change.
        EXPECT_FALSE(has(out, "IK set to OFF")) << out;
        // The listing shows the first entry only: the leg when set, else the toe, else the leg IK
        // parent.
        EXPECT_TRUE(has(out, "    1: Left " + std::string(r.leg != 0 ? "Leg IK" : r.toe != 0 ? "Toe IK" : "Leg IKParent") +
                                 " = 0 \n"))
            << out;
    }
}

// Existing entries are switched off by name; a name of all 20 bytes is read whole.
TEST_F(plan, ForceZeroTurnsOffNamedEntries)
{
    vmdbuild::showik s;
    s.entries = {{"右足ＩＫ"_sj, 1}, {"左つま先ＩＫ"_sj, 1}, {"右足IK親"_sj, 1}};
    load({key("センター"_sj, 0)}, {s});
    // The second entry is given a name filling every byte with no zero after it, so the listing
    // has to stop at iknamebytes.
    std::memcpy(showikdat[0].entries[1].name, "ABCDEFGHIJKLMNOPQRST", iknamebytes);  // no NUL
    IKForceZeroLeg = 1;
    Displaying.dialogue = 255;
    std::string out = analyse();
    EXPECT_TRUE(has(out, "Show-and-IKs 1 \n  1: frame=0  show-on=1 \n"
                         "    1: Right Leg IK = 1 => 0  IK set to OFF. \n"
                         "    2: ABCDEFGHIJKLMNOPQRST = 1 \n"
                         "    3: Right Leg IKParent = 1 \n\n"))
        << out;
    // Only the leg switch is on: the right leg IK entry goes from 1 to 0, and the right leg IK
    // parent entry keeps 1.
    EXPECT_EQ(showikdat[0].entries[0].onoff, 0);
    EXPECT_EQ(showikdat[0].entries[2].onoff, 1);

    japaneseuser = 0xFF;
    sjisconsole = 0xFF;
    IKForceZeroLegParent = 1;
    // Loaded again so that the entries start from the file's values; the parent switch then turns
    // off the third entry, and the line comes in Japanese.
    load({key("センター"_sj, 0)}, {s});
    out = analyse();
    EXPECT_TRUE(has(out, "    3: 右足IK親 = 1 => 0  IKをOFFしました. \n"_sj)) << out;
}

TEST_F(plan, EachBoneMixingBit)
{
    const std::array<float, 3> up{0.0f, 1.0f, 0.0f};
    struct row {
        std::uint32_t bit;
        std::function<void()> set;
        // For the rows with an empty bone the plan bit does not depend on the motion; those rows
        // run only with keys, adding one key with an empty name.
        std::string bone;  // keys of this bone in the motion; "" none needed
    };
    const std::vector<row> rows = {
        {0x1, [] { MixMotherToCenter = 1.0f; }, "全ての親"_sj},
        {0x2, [] { MixGrooveToCenterGiven = 0xFF; }, "グルーブ"_sj},
        {0x2, [] { MixGrooveToCenterZ = 0.5f; }, "グルーブ"_sj},
        {0x4, [] { MixGrooveToMotherX = 0.5f; }, "グルーブ"_sj},
        {0x8, [] { MixThumbZero = 1.0f; }, "右親指０"_sj},
        {0x10, [] { MixLegIKParentToLegIK = 1.0f; }, "左足IK親"_sj},
        {0x20, [] { MixShoulderP = 1.0f; }, "右肩P"_sj},
        {0x40, [] { MixWaistToCenter = 1.0f; }, "腰"_sj},
        {0x80, [] { MixPartialLowerBodyToCenter = 0.5f; }, "下半身"_sj},
        {0x100, [] { MixNeckToHead = 0xFF; }, "首"_sj},
        {0x200, [] { MixUpperBody2ToUpperBody = 0xFF; }, ub2},
        {0x400, [] { MixUpperBody3ToUpperBody = 0xFF; }, "上半身３"_sj},
        {0x800, [] { LegIKLegWidthCorrection = -2; }, ""},
        {0x1000, [] { RevLowerBodyToCenter = 1.0f; }, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.bit);
        // Each row runs with and without keys of its bone: the bit is set only when the bone has
        // keys, which move up so they count as moving.
        for (bool keys : {true, false}) {
            if (r.bone.empty() && !keys) continue;
            opttestreset();
            Displaying.dialogue = 255;
            r.set();
            // The head key keeps the motion from ever being empty.
            std::vector<bone> bones = {key("頭"_sj, 0)};
            if (keys) bones.push_back(key(r.bone, 0, rest, up));
            load(bones);
            analyse();
            EXPECT_EQ(bonemixplan, keys ? r.bit : 0u) << keys;
        }
    }
}

TEST_F(plan, IkChangePlanAndConversionBytes)
{
    IKForceZeroToe = 1;
    IKForceZeroLegParent = 1;
    LeftArmMode = 3;
    RightArmMode = 0;
    LeftHandMode = 1;
    RightHandMode = 2;
    Conv.mode = 15;  // what an option stored never reaches the conversion
    Displaying.dialogue = 255;
    load({key("頭"_sj, 0)});
    analyse();
    EXPECT_EQ(ikchangeplan, 5u);
    // 9 is 1 (left arm) plus 8 (right hand), the limbs whose modes are 3 and 2, in the same bit
    // order as m in WhatIsProcessedForEachLimbSet; mode 1 and mode 0 limbs get no conversion byte.
    EXPECT_EQ(Conv.mode, 9);
    EXPECT_EQ(twistmixmask, 0);
    EXPECT_EQ(convleftarm, 0xFF);
    EXPECT_EQ(convrightarm, 0);
    EXPECT_EQ(convlefthand, 0);
    EXPECT_EQ(convrighthand, 0xFF);
}

// Every combination of separated limbs names its limbs; mixing-only limbs are listed.
TEST_F(plan, WhatIsProcessedForEachLimbSet)
{
    // Indexed by the limb bits of m: 1 left arm, 2 right arm, 4 left hand, 8 right hand, the hands
    // printed as elbows; index 0 prints no line.
    const std::array<const char*, 16> english = {
        nullptr,
        "Processing left arm key frames only. \n",
        "Processing right arm key frames only. \n",
        "Processing left arm and right arm key frames. \n",
        "Processing left elbow key frames only. \n",
        "Processing left arm and left elbow key frames. \n",
        "Processing left elbow and right arm key frames. \n",
        "Processing left arm, left elbow and right arm key frames. \n",
        "Processing right elbow key frames only. \n",
        "Processing left arm and right elbow key frames. \n",
        "Processing right arm and right elbow key frames. \n",
        "Processing left arm, right arm and right elbow key frames. \n",
        "Processing left elbow and right elbow key frames. \n",
        "Processing left arm, left elbow and right elbow key frames. \n",
        "Processing left elbow, right arm and right elbow key frames. \n",
        "Processing all arm and elbow key frames. \n",
    };
    const std::array<const char*, 16> japanese = {
        nullptr,
        "左腕のみの処理を行っています. \n"_sj,
        "右腕のみの処理を行っています. \n"_sj,
        "左腕、右腕の処理を行っています. \n"_sj,
        "左ひじのみの処理を行っています. \n"_sj,
        "左腕、左ひじの処理を行っています. \n"_sj,
        "左ひじ、右腕の処理を行っています. \n"_sj,
        "左腕、左ひじ、右腕の処理を行っています. \n"_sj,
        "右ひじのみの処理を行っています. \n"_sj,
        "左腕、右ひじの処理を行っています. \n"_sj,
        "右腕、右ひじの処理を行っています. \n"_sj,
        "左腕、右腕、右ひじのすべての処理を行っています. \n"_sj,
        "左ひじ、右ひじの処理を行っています. \n"_sj,
        "左腕、左ひじ、右ひじの処理を行っています. \n"_sj,
        "左ひじ、右腕、右ひじの処理を行っています. \n"_sj,
        "左腕、左ひじ、右腕、右ひじのすべての処理を行っています. \n"_sj,
    };
    const std::array<float, 4> z20{0.0f, 0.0f, 0.173648f, 0.984808f};
    // Twist keys on every twist bone: a limb of mode 1 is mixed only.
    const std::vector<bone> twists = {key("左腕捩"_sj, 5, z20), key("右腕捩"_sj, 5, z20), key("左手捩"_sj, 5, z20),
                                      key("右手捩"_sj, 5, z20)};
    // Every language, each of the 16 limb sets, and modes 2 (separate) or 1 (mixing only) are run.
    for (int jp = 0; jp < 2; jp++) {
        for (int m = 0; m < 16; m++) {
            for (int mixonly = 0; mixonly < 2; mixonly++) {
                SCOPED_TRACE(testing::Message() << "m=" << m << " jp=" << jp << " mixonly=" << mixonly);
                opttestreset();
                japaneseuser = jp != 0 ? 0xFF : 0;
                sjisconsole = japaneseuser;
                Displaying.dialogue = 255;
                const std::uint8_t on = mixonly != 0 ? 1 : 2;
                LeftArmMode = (m & 1) != 0 ? on : 0;
                RightArmMode = (m & 2) != 0 ? on : 0;
                LeftHandMode = (m & 4) != 0 ? on : 0;
                RightHandMode = (m & 8) != 0 ? on : 0;
                MixNeckToHead = 0xFF;  // a plan besides the arms: no stop
                // With mixing only, twist keys give the mixing work to do; otherwise one neck key
                // and MixNeckToHead keep the plan from being empty.
                load(mixonly != 0 ? twists : std::vector<bone>{key("首"_sj, 0, z20)});
                const std::string out = analyse();
                const std::string line = m == 0 ? "" : (jp != 0 ? japanese : english)[static_cast<std::size_t>(m)];
                int lines = 0;
                for (const char* l : jp != 0 ? japanese : english)
                    if (l != nullptr && has(out, std::string("\n") + l)) lines++;  // whole lines
                EXPECT_EQ(lines, m == 0 ? 0 : 1) << out;
                if (m != 0) {
                    EXPECT_TRUE(has(out, line)) << out;
                }
                // The mixing-only sentence appears only when some limb is on and its mode is 1.
                EXPECT_EQ(has(out, jp != 0 ? "統合(ミキシング)"_sj : "Only the mixing"), mixonly != 0 && m != 0)
                    << out;
            }
        }
    }
}

TEST_F(plan, MixingOnlyLimbsAreNamed)
{
    const std::array<float, 4> z20{0.0f, 0.0f, 0.173648f, 0.984808f};
    LeftArmMode = 1;
    RightArmMode = 1;
    // Only the left hand separates, yet the line names all four limbs; the mixing-only list has
    // the three limbs of mode 1, in the order left arm, right arm, right hand.
    LeftHandMode = 2;
    RightHandMode = 1;
    Displaying.dialogue = 255;
    load({key("左腕捩"_sj, 5, z20), key("右腕捩"_sj, 5, z20), key("右手捩"_sj, 5, z20)});
    std::string out = analyse();
    EXPECT_TRUE(has(out, "Processing all arm and elbow key frames. \n"
                         "Only the mixing will be processed for: \n"
                         "  Left-arm Right-arm Right-hand  \n"
                         "bones. \n \n"))
        << out;
    japaneseuser = 0xFF;
    sjisconsole = 0xFF;
    PoseCorrection = 0xFF;
    load({key("左腕捩"_sj, 5, z20), key("右腕捩"_sj, 5, z20), key("右手捩"_sj, 5, z20)});
    out = analyse();
    EXPECT_TRUE(has(out, "このうち、 \n 左腕捩 右腕捩 右手捩  \nの、統合(ミキシング)を行います. \n \n"_sj)) << out;
}

// Nothing to convert: the box by dialog level, macro and forced YES; the run ends
// only after a shown box without macro.
TEST_F(plan, NothingToConvertStop)
{
    for (std::uint8_t level : {0, 1, 2, 255}) {
        for (std::uint8_t macro : {0, 0xFF}) {
            for (std::uint8_t yes : {0, 0xFF}) {
                SCOPED_TRACE(testing::Message() << "level=" << int(level) << " macro=" << int(macro)
                                                << " yes=" << int(yes));
                opttestreset();
                // Every limb is set to mixing only and the motion has a single center key, so the
                // plan has no bone to convert.
                LeftArmMode = RightArmMode = LeftHandMode = RightHandMode = 1;
                Displaying.dialogue = level;
                ForceSelectingYES = yes;
                macrofound = macro;
                load({key("センター"_sj, 0)});
                // The box shows at level 0, or at level 1 without a macro, unless YES is forced.
                // Example: level 1 with a macro shows nothing and goes on to the conversion stage.
                const bool shown = (level == 0 || (level == 1 && macro == 0)) && yes == 0;
                const bool ends = shown && macro == 0;
                const std::string out = analyse(ends ? stageendpass : stageconvert);
                // Ending the run leaves 16 in runresult; runs that go on leave it at 0.
                EXPECT_EQ(runresult, ends ? 16 : 0);
                EXPECT_EQ(has(err, "No bone left for conversion. \n"), shown) << err;
                EXPECT_TRUE(has(out, " mixing    :  Left-arm Left-hand Right-arm Right-hand  (ON) \n"
                                     " separating:  (none) \n"
                                     "No arm bone for conversion. \n \n"))
                    << out;
                EXPECT_EQ(has(out, "Only macro script commands were processed. \n"), macro != 0);
                EXPECT_EQ(has(out, "No file was converted (or modified). \n"), macro == 0);
            }
        }
    }
}

TEST_F(plan, NothingToConvertTexts)
{
    struct row {
        const char* what;
        std::uint8_t jp;
        int index, written;  // the input's argument index (of 2), files written so far
        std::string console, box;
    };
    // Only the last input with no file written yet prints the closing line and the box; a file
    // written before or a later input leaves just the skip line.
    const std::vector<row> rows = {
        {"English, last argument", 0, 1, 0,
         "Setting of conversion: \n mixing    :  (none) \n separating:  (none) \nNo arm bone for conversion. \n \n"
         "The conversion for this file was skipped (or aborted). \n \nNo file was converted (or modified). \n\n",
         "Setting of conversion: \n mixing    :  (none) \n separating:  (none) \nNo bone left for conversion. \n \n"
         "The conversion for this file was skipped (or aborted). \n"},
        {"English, not the last", 0, 0, 0, "The conversion for this file was skipped (or aborted). \n\n", ""},
        {"English, a file written", 0, 1, 1, "The conversion for this file was skipped (or aborted). \n\n", ""},
        {"Japanese", 0xFF, 1, 0,
         std::string("現在の変換 \n 統合:  (なし) \n 分離:  (なし) \n"_sj) +
             "となっており、変換すべき腕ボーンがありません. \n \n"_sj +
             "この VMD ファイルの変換処理をスキップ(中断)します. \n \n更新(変更)されたデータはありません. \n\n"_sj,
         ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        opttestreset();
        japaneseuser = r.jp;
        sjisconsole = r.jp;
        LeftArmMode = RightArmMode = LeftHandMode = RightHandMode = 0;
        Displaying.dialogue = 0;
        inputargindex = r.index;
        writtenfilecnt = r.written;
        load({key("センター"_sj, 0)});
        const std::string out = analyse(stageendpass);
        EXPECT_TRUE(has(out, r.console)) << out;
        // Rows with no box text check only the console.
        if (!r.box.empty()) {
            EXPECT_TRUE(has(err, r.box)) << err;
        }
    }
}

// Empty name strings get the standard names; a name the motion gave stays, and upper
// body 3 gets none.
TEST_F(plan, DefaultNamesFillOnlyEmptyNames)
{
    Displaying.dialogue = 255;
    MixNeckToHead = 0xFF;
    // The motion names upper body 2 with the double-byte digit, and the neck merge keeps the plan
    // from stopping.
    load({key(ub2ext, 0), key("首"_sj, 0)});
    analyse();
    EXPECT_EQ(std::string(UpperBody2Name), ub2ext);
    int filled = 0;
    for (int id = 0; id < trackcount; id++) {
        // Upper body 3 is skipped because it gets no default name.
        if (id == tkUpperBody3) continue;
        EXPECT_STRNE(bonetracks[id].name, "") << tracklabels[static_cast<std::size_t>(id)];
        if (std::strcmp(bonetracks[id].name, trackbonenames[static_cast<std::size_t>(id)]) == 0) filled++;
    }
    // 65 is trackcount less two: upper body 3, which is skipped, and upper body 2, which keeps the
    // motion's name.
    EXPECT_EQ(filled, 65);  // all but upper body 2, which keeps the motion's name
    // The leg IK parent gets its default name though the motion has no key for it.
    EXPECT_STREQ(LeftLegIKpName, "左足IK親"_sj);
    EXPECT_STREQ(bonetracks[tkUpperBody3].name, "");
}

// The groove merged into the mother makes the mother go into the center, for the rest
// of the run; an explicit setting of the mother's merge wins.
TEST_F(plan, GrooveToMotherTurnsOnTheMotherMerge)
{
    const std::array<float, 3> up{0.0f, 1.0f, 0.0f};
    const std::vector<bone> bones = {key("全ての親"_sj, 0, rest, up), key("センター"_sj, 0),
                                     key("グルーブ"_sj, 0, rest, up)};
    MixGrooveToMotherGiven = 0xFF;
    MixGrooveToMotherY = 0.5f;
    Displaying.dialogue = 255;
    load(bones);
    std::string out = analyse();
    EXPECT_EQ(MixMotherToCenter, 1.0f);
    // 0x5 is 0x1 for the mother into the center plus 0x4 for the groove into the mother, the bits
    // of EachBoneMixingBit.
    EXPECT_EQ(bonemixplan, 0x5u);
    EXPECT_TRUE(has(out, "mixing MotherBone => Center. \nmixing Groove => MotherBone. \n")) << out;
    // A later file without mother keys keeps the merge switched on.
    load({key("センター"_sj, 0), key("グルーブ"_sj, 0, rest, up)});
    analyse();
    EXPECT_EQ(MixMotherToCenter, 1.0f);

    opttestreset();
    MixGrooveToMotherGiven = 0xFF;
    MixGrooveToMotherY = 0.5f;
    MixMotherToCenterGiven = 0xFF;
    // Given explicitly as 0, the mother's merge stays off, so only the groove bit 0x4 is planned.
    MixMotherToCenter = 0.0f;
    Displaying.dialogue = 255;
    load(bones);
    out = analyse();
    EXPECT_EQ(bonemixplan, 0x4u);
    EXPECT_FALSE(has(out, "MotherBone => Center")) << out;
}

}  // namespace
