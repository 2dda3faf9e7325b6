/*
 * Checks the VMD reader, vmdreadpath and vmdreadpathW, against sample dances and files built byte
 * by byte. The tests cover header rejection, model-name handling on append, cuts at every length,
 * store limits, growth of the block memory, the trailer dump, the interpolation check and the
 * lines each display level prints. Each test loads through the fixture, which captures stdout. It
 * then compares the return code, the printed text and the global stores. As these checks show, 0
 * means a clean read or a read that ends at a section boundary, 2 means a bad header, a cut inside
 * a section or keys over a limit, and 1 means too many IK entries in one key.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/motion/motiontest.h"

namespace {

using vmdbuild::bone;
using vmdbuild::camera;
using vmdbuild::light;
using vmdbuild::morph;
using vmdbuild::shadow;
using vmdbuild::showik;

std::string afterreading(const std::string& out)
{
    // Drops the first line, the one that names the path. If there is no newline, npos + 1 wraps to
    // 0 and the whole text is kept.
    return out.substr(out.find('\n') + 1);
}

// One record of every kind, for the cut and level tables.
vmdbuild::file everysection()
{
    vmdbuild::file f;
    f.bones = {bone{"\x8D\xB6\x98\x72", 3, {1.0f, 2.0f, 3.0f}, {0.1f, 0.2f, 0.3f, 0.9f}}};
    f.morphs = {morph{"\x82\xA0", 4, 0.5f}};
    f.cameras = {camera{5}};
    // Colours are scaled by 255 and truncated when printed: 0.5, 0.25 and 1.0 print as 127, 63 and
    // 255.
    f.lights = {light{6, {0.5f, 0.25f, 1.0f, -1.0f, 2.0f, 3.0f}}};
    f.shadows = {shadow{7, 1, 0.125f}};
    // Two entries make this show-IK record 9 + 2 × 21 bytes long, which the cut test checks
    // against the file size.
    f.showiks = {showik{8, 1, {{"\x8D\xB6\x91\xAB\x82\x68\x82\x6A", 0}, {"abc", 1}}}};
    return f;
}

}  // namespace

TEST_F(MotionTest, ReadsTheSampleDances)
{
    std::string out;
    ASSERT_EQ(loadbytes(readfile(TESTDATA "/wavefile/wavefile_v2.vmd"), 0, &out), 0);
    EXPECT_EQ(afterreading(out), " 14160 bone keys ... OK. \n 1279 morph keys ... OK. \n 0 camera key ... OK. \n"
                                 " 0 light key ... OK. \n 0 self-shadow key ... OK. \n"
                                 "  info: VMD ended with self-shadow data. \ndone. \n\n");
    EXPECT_EQ(numdat, 14160);
    EXPECT_EQ(nummorphdat, 1279);
    // A fresh load sizes the block memory as twice the bone count plus vmdfreshroom (640000 here):
    // 2 × 14160 + 640000.
    EXPECT_EQ(maxalloc, 2 * 14160 + 640000);

    ASSERT_EQ(loadbytes(readfile(TESTDATA "/wavefile/wavefile_camera.vmd"), 0, &out), 0);
    EXPECT_EQ(afterreading(out), " 0 bone key ... OK. \n 0 morph key ... OK. \n 70 camera keys ... \nOK. \n"
                                 " 0 light key ... OK. \n  info: VMD ended with light data. \ndone. \n\n");
    EXPECT_STREQ(motionmodelname, "\x83\x4A\x83\x81\x83\x89\x81\x45\x8F\xC6\x96\xBE");  // カメラ・照明
    ASSERT_EQ(numcameradat, 70);
    // Camera keys come out sorted by frame.
    for (int k = 1; k < numcameradat; k++) EXPECT_LE(cameradat[k - 1].frame, cameradat[k].frame);

    ASSERT_EQ(loadbytes(readfile(TESTDATA "/babylon-mmd-tests/physics_toggle_test_yyb10th.vmd"), 0, &out), 0);
    EXPECT_TRUE(contains(out, " 454 bone keys ... OK. \n 100 morph keys ... OK. \n"));
    EXPECT_TRUE(contains(out, " 1 show-and-IK key ... OK. \n"));
    EXPECT_FALSE(contains(out, "bz["));  // bytes 2 and 3 hold other values and are never examined
    ASSERT_EQ(numshowikdat, 1);
    // The entry count read for this record is 4.
    EXPECT_EQ(showikdat[0].count, 4);
    EXPECT_EQ(std::strlen(motionmodelname), 20u);  // a 20-byte name without NUL stays whole
    EXPECT_STREQ(lastmotionmodelname, motionmodelname);

    for (const char* name : {"/babylon-mmd-tests/physics_toggle_test_v2_yyb10th.vmd",
                             "/babylon-mmd-tests/physics_toggle_test_v3_yyb10th.vmd"}) {
        EXPECT_EQ(loadbytes(readfile(std::string(TESTDATA) + name), 0, &out), 0) << name;
        EXPECT_FALSE(contains(out, "bz[")) << name;
    }
}

TEST_F(MotionTest, ReadsTheSameByUtf16Path)
{
    std::string path = dir + "/\xE5\xB7\xA6.vmd";  // 左.vmd
    writefile(path, vmdbuild::bytes(everysection()));
    char16_t wide[512];
    ASSERT_GE(plat_utf8toutf16(path.c_str(), wide, 512), 0);
    testing::internal::CaptureStdout();
    int rc = vmdreadpathW(wide, 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0);
    // The first line carries no path text when reading through the UTF-16 entry.
    EXPECT_EQ(out.substr(0, 16), "Reading from:  \n");
    EXPECT_EQ(numdat, 1);
    EXPECT_EQ(numshowikdat, 1);
}

TEST_F(MotionTest, RejectsBadHeaders)
{
    struct Row {
        std::string data;
        std::string message;
    };
    std::string good = vmdbuild::bytes(vmdbuild::file{});
    std::string wrong21 = good;
    // Changing byte 21 makes the reader stop at offset hex 16 = 22.
    wrong21[21] = '1';
    std::string untested = good;
    for (int k : {4, 10, 20, 25, 26, 27, 28, 29}) untested[static_cast<std::size_t>(k)] = 'J';
    // Each message shows, in hex, how many bytes were consumed and the last value read, or
    // FFFFFFFF at end of file. "X" stops after 1 byte, and the 23-byte file hits its end after 23
    // (hex 17).
    const Row rows[] = {
        {"", "Illegal file format at 000000=(FFFFFFFF) \n"},
        {"X" + good.substr(1), "Illegal file format at 000001=(58) \n"},
        {wrong21, "Illegal file format at 000016=(31) \n"},
        {good.substr(0, 23), "Illegal file format at 000017=(FFFFFFFF) \n"},
    };
    for (const Row& row : rows) {
        std::string out;
        EXPECT_EQ(loadbytes(row.data, 0, &out), 2);
        EXPECT_EQ(afterreading(out), row.message);
    }
    // Changing these bytes does not reject the file.
    EXPECT_EQ(loadbytes(untested), 0);
}

TEST_F(MotionTest, ModelNameFollowsItsLastNul)
{
    const std::string first = "first";
    struct Row {
        std::string model;    // the 20 bytes of the appended file
        std::string expected; // motionmodelname afterwards
    };
    const Row rows[] = {
        {std::string("\0", 1) + std::string(19, '\xFD'), first},  // only NUL at byte 0: names kept
        {std::string(20, '\0'), ""},                               // empties them, also on an append
        {"12345678901234567890", "12345678901234567890"},
        {"1234567890123456789\x82", "1234567890123456789"},        // a dangling lead byte is cut
        {"second", "second"},
    };
    // Each row starts fresh with "first" and then appends a file carrying the row's model bytes.
    for (const Row& row : rows) {
        vmdbuild::file f;
        f.model = first;
        ASSERT_EQ(load(f), 0);
        f.model = row.model;
        ASSERT_EQ(load(f, 0xFF), 0);
        EXPECT_EQ(std::string(motionmodelname), row.expected);
        EXPECT_EQ(std::string(lastmotionmodelname), row.expected);
    }
    vmdbuild::file f;
    f.model = std::string("\0", 1) + std::string(19, '\xFD');
    // The same bytes that kept the names on append empty them on a fresh load.
    ASSERT_EQ(load(f), 0);  // a fresh load has emptied both
    EXPECT_STREQ(motionmodelname, "");
}

// Every prefix of a file with one record of each kind: a code, the keys read
// before the cut, never a crash. A record cut anywhere is never stored.
TEST_F(MotionTest, CutFilesKeepWholeRecordsOnly)
{
    const std::string full = vmdbuild::bytes(everysection());
    // End offsets of the bone count and of each section's count and records.
    const std::size_t bonecount = 54, bonesend = bonecount + 111;
    const std::size_t morphcount = bonesend + 4, morphsend = morphcount + 23;
    const std::size_t cameracount = morphsend + 4, camerasend = cameracount + 61;
    const std::size_t lightcount = camerasend + 4, lightsend = lightcount + 28;
    const std::size_t shadowcount = lightsend + 4, shadowsend = shadowcount + 9;
    const std::size_t showikcount = shadowsend + 4;
    ASSERT_EQ(full.size(), showikcount + 9 + 2 * 21);

    for (std::size_t len = 0; len <= full.size(); len++) {
        SCOPED_TRACE(len);
        int expected;
        std::int32_t bones = 0, morphs = 0, cameras = 0, lights = 0, shadows = 0, showiks = 0;
        // A cut before byte 25 rejects the header. A cut inside a count or at a section's end is a
        // normal end (0), but a cut that leaves a count with its records missing returns 2. For
        // example, len = 169 has the morph count but not its record, so it returns 2; len = 168
        // ends inside the morph count and returns 0.
        if (len < 25) {
            expected = 2;
        } else if (len < morphcount) {
            expected = 0;
            bones = len >= bonesend ? 1 : 0;
        } else if (len < morphsend) {
            expected = 2, bones = 1;
        } else if (len < cameracount) {
            expected = 0, bones = 1, morphs = 1;
        } else if (len < camerasend) {
            expected = 2, bones = 1, morphs = 1;
        } else if (len < lightcount) {
            expected = 0, bones = 1, morphs = 1, cameras = 1;
        } else if (len < lightsend) {
            expected = 2, bones = 1, morphs = 1, cameras = 1;
        } else if (len < shadowcount) {
            expected = 0, bones = 1, morphs = 1, cameras = 1, lights = 1;
        } else if (len < shadowsend) {
            expected = 2, bones = 1, morphs = 1, cameras = 1, lights = 1;
        } else if (len < showikcount) {
            expected = 0, bones = 1, morphs = 1, cameras = 1, lights = 1, shadows = 1;
        } else if (len < full.size()) {
            expected = 2, bones = 1, morphs = 1, cameras = 1, lights = 1, shadows = 1;
        } else {
            expected = 0, bones = 1, morphs = 1, cameras = 1, lights = 1, shadows = 1, showiks = 1;
        }
        std::string out;
        ASSERT_EQ(loadbytes(full.substr(0, len), 0, &out), expected);
        // A cut inside the bone section is said, and so is one inside the header, the model
        // name or the bone count (past the bytes a header is known by): once each.
        EXPECT_EQ(contains(out, " OK. \n Attn: the file ended after 0 of 1 bone keys. \n  info: VMD ended"),
                  len >= bonecount && len < bonesend);
        EXPECT_EQ(contains(out, " OK. \n Attn: the file ended inside its header. \n  info: VMD ended"),
                  len >= 25 && len < bonecount);
        const std::size_t attn = out.find("Attn");
        EXPECT_EQ(attn != std::string::npos, len >= 25 && len < bonesend);
        if (attn != std::string::npos) {
            EXPECT_EQ(out.find("Attn", attn + 1), std::string::npos);
        }
        if (len < 25) continue;  // a bad header leaves the previous block memory in place
        EXPECT_EQ(numdat, bones);
        EXPECT_EQ(nummorphdat, morphs);
        EXPECT_EQ(numcameradat, cameras);
        EXPECT_EQ(numlightdat, lights);
        EXPECT_EQ(numselfshadowdat, shadows);
        EXPECT_EQ(numshowikdat, showiks);
    }
    ASSERT_EQ(numshowikdat, 1);
    EXPECT_EQ(showikdat[0].frame, 8);
    EXPECT_EQ(showikdat[0].count, 2);
    EXPECT_EQ(std::memcmp(showikdat[0].entries[1].name, "abc\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20), 0);
    // The bone name is stored in 16 bytes: the 15 bytes read, with NULs after the 4 real ones.
    EXPECT_EQ(std::string(vmddat[0].name, 16), std::string("\x8D\xB6\x98\x72", 4) + std::string(12, '\0'));
    // The light's x is stored as written, -1.
    EXPECT_EQ(lightdat[0].x, -1.0f);
}

TEST_F(MotionTest, BoneSectionCutShortIsReportedOnce)
{
    const std::string dance = readfile(TESTDATA "/wavefile/wavefile_v2.vmd");
    std::string out;
    ASSERT_EQ(loadbytes(dance.substr(0, 800000), 0, &out), 0);
    EXPECT_EQ(afterreading(out), " 14160 bone keys ... OK. \n Attn: the file ended after 7206 of 14160 bone keys. \n"
                                 "  info: VMD ended with only bone motion(s). \ndone. \n\n");
    // The whole keys are (800000 − 54) / 111 = 7206.7, so 7206: 7206 × 111 + 54 = 799920 fits, but
    // one more key would need 800031 bytes.
    EXPECT_EQ(numdat, 7206);

    japaneseuser = sjisconsole = 0xFF;
    int rc = loadbytes(dance.substr(0, 800000), 0, &out);
    // Reset at once so that no later test prints the Japanese text.
    japaneseuser = sjisconsole = 0;
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(contains(out, " OK. \n \x92\x8D\x88\xD3: "));  // 注意
    EXPECT_TRUE(contains(out, " (\x83\x7B\x81\x5B\x83\x93 7206 / 14160). \n  info: "));  // (ボーン 7206 / 14160)

    // Whole records only count: a cut in each field of the third of five keys.
    vmdbuild::file f;
    for (int k = 0; k < 5; k++) f.bones.push_back(bone{"b", k});
    const std::string full = vmdbuild::bytes(f);
    // The third key starts at byte 276. Its field offsets are name 0–14, frame 15–18, position
    // 19–30, rotation 31–46 and interpolation 47–110, so each cut below falls inside the third
    // key.
    const std::size_t third = 54 + 2 * 111;
    for (std::size_t field : {0, 7, 15, 20, 35, 47, 100, 110}) {
        ASSERT_EQ(loadbytes(full.substr(0, third + field), 0, &out), 0) << field;
        EXPECT_TRUE(contains(out, " Attn: the file ended after 2 of 5 bone keys. \n")) << field;
    }
    // 54 + 5 × 111 is exactly the end of the bone section, and with no sections after it the read
    // simply stops.
    ASSERT_EQ(loadbytes(full.substr(0, third + 3 * 111), 0, &out), 0);  // ends right after the section
    EXPECT_FALSE(contains(out, "Attn"));
}

TEST_F(MotionTest, ShowIkEntryLimits)
{
    vmdbuild::file f;
    // 127 entries in one key are accepted.
    f.showiks = {showik{1, 1, std::vector<vmdbuild::ikentry>(127, {"ik"})}};
    EXPECT_EQ(load(f), 0);
    EXPECT_EQ(showikdat[0].count, 127);

    std::string out;
    f.showiks = {showik{1, 1, {}}, showik{2, 1, std::vector<vmdbuild::ikentry>(128, {"ik"})}};
    // A second key with 128 entries stops the read with 1.
    EXPECT_EQ(load(f, 0, &out), 1);
    EXPECT_TRUE(contains(out, "Err: Simultaneous IK-on-off of more than 128. \ndone. \n"));
    EXPECT_EQ(numshowikdat, 1);  // the key before stays

    f.showiks = {showik{1, 1, {{"12345678901234567890", 1}}}};
    EXPECT_EQ(load(f), 0);
    EXPECT_EQ(std::string(showikdat[0].entries[0].name, 20), "12345678901234567890");  // no byte lost

    f.showiks = {showik{1, 1, {}, -5}};  // a negative entry count is no record
    // The record is dropped and the read returns 2.
    EXPECT_EQ(load(f), 2);
    EXPECT_EQ(numshowikdat, 0);
}

TEST_F(MotionTest, KeysBeyondAStoreAreReportedNotDropped)
{
    struct Row {
        const char* section;
        std::int32_t* count;
        std::int32_t limit;
    };
    const Row rows[] = {
        {"morph", &nummorphdat, maxmorphblocks - 1},
        {"camera", &numcameradat, MAXCAMBLOCKS - 1},
        {"light", &numlightdat, MAXLIGHTBLOCKS - 1},
        {"self-shadow", &numselfshadowdat, MAXSELFSHADOWBLOCKS - 1},
        {"show-and-IK", &numshowikdat, MAXSHOWANDIKENBLOCKS - 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.section);
        vmdbuild::file f;
        // One key more than each store's limit: the read returns 2, the store keeps exactly limit
        // keys and the excess is reported.
        std::size_t n = static_cast<std::size_t>(row.limit) + 1;
        std::string s = row.section;
        if (s == "morph") f.morphs.resize(n);
        if (s == "camera") f.cameras.resize(n);
        if (s == "light") f.lights.resize(n);
        if (s == "self-shadow") f.shadows.resize(n);
        if (s == "show-and-IK") f.showiks.resize(n);
        std::string out;
        EXPECT_EQ(load(f, 0, &out), 2);
        EXPECT_EQ(*row.count, row.limit);
        EXPECT_TRUE(contains(out, "Err: 1 " + s + " key(s) over the limit of " + std::to_string(row.limit) +
                                      " were dropped. \ndone. \n"));
    }
}

TEST_F(MotionTest, AppendGrowsTheBlockMemory)
{
    vmdbuild::file f;
    f.bones = {bone{"first"}};
    ASSERT_EQ(load(f), 0);
    std::int32_t capacity = maxalloc;
    // The block memory is only told it is full; only the first key and the last appended key are
    // checked below.
    numdat = capacity - 2;  // as if earlier appends had nearly filled it
    f.bones = {bone{"a", 1}, bone{"b", 2}, bone{"c", 3}};
    std::string out;
    ASSERT_EQ(load(f, 0xFF, &out), 0);
    EXPECT_FALSE(contains(out, "Err:"));
    EXPECT_GT(maxalloc, capacity);
    // capacity − 2 + 3 = capacity + 1, which fits only because the block memory grew.
    EXPECT_EQ(numdat, capacity + 1);
    EXPECT_STREQ(vmddat[0].name, "first");
    EXPECT_STREQ(vmddat[numdat - 1].name, "c");

    // Without block memory there is nothing to grow: the keys are reported.
    vmdfreeblockmem();
    // With no block memory, the allocation failure is printed once and every key is dropped
    // against a limit of 0.
    ASSERT_EQ(load(f, 0xFF, &out), 2);
    EXPECT_EQ(numdat, 0);
    EXPECT_TRUE(contains(out, "Failed allocating memory 71680000 bytes. \n"));
    EXPECT_EQ(out.find("Failed allocating"), out.rfind("Failed allocating"));  // once
    EXPECT_TRUE(contains(out, "Err: 3 bone key(s) over the limit of 0 were dropped. \ndone. \n"));
}

TEST_F(MotionTest, TrailerIsDumpedByteByByte)
{
    vmdbuild::file f;
    f.trailer = std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\xF0\xF1", 18);
    const std::string dump = "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \nF0 F1 ";
    struct Row {
        int level;
        std::string text;
    };
    // The trailer is printed 16 bytes to a line, at every level. Level 1 adds the header line and
    // the total, and level 2 also adds a blank line before the total.
    const Row rows[] = {
        {0, "OK. \n" + dump + "done. \n"},
        {1, "OK. \nUnrecognized data bytes found. \n" + dump + "Unrecognized block: Total 18 bytes.\ndone. \n"},
        {2, "OK. \nUnrecognized data bytes found. \n" + dump + "\nUnrecognized block: Total 18 bytes.\ndone. \n"},
    };
    for (const Row& row : rows) {
        Info.displayLevel = static_cast<std::int8_t>(row.level);
        std::string out;
        EXPECT_EQ(load(f, 0, &out), 0);
        EXPECT_TRUE(contains(out, row.text)) << out;
    }
}

TEST_F(MotionTest, InterpolationRowsAreChecked)
{
    struct Row {
        int byte;
        std::string line;  // empty: nothing is printed
    };
    // Byte 16r + j of rows 1 to 3 is checked only while j + r ≤ 15. Bytes 31, 46, 47 and 61–63 lie
    // past that edge, and bytes 2 and 3 of row 0 are never checked. Some lines also print both
    // values (05 against 14, that is 20).
    const Row rows[] = {
        {16, "  bz[16](=05)!=Yax(=14) \n"},
        {17, "  bz[17](=05)!=Zax(=14) \n"},
        {18, "  bz[18](=05)!=Rax(=14) \n"},
        {19, "  bz[19]!=Xay \n"},
        {35, "  bz[35]!=Yay \n"},
        {48, "  bz[48]!=Rax \n"},
        {60, "  bz[60]!=Rby \n"},
        {2, ""}, {3, ""}, {31, ""}, {46, ""}, {47, ""}, {61, ""}, {62, ""}, {63, ""},
    };
    for (const Row& row : rows) {
        vmdbuild::file f;
        bone b{"x"};
        b.interp[static_cast<std::size_t>(row.byte)] = 5;
        f.bones = {b};
        std::string out;
        ASSERT_EQ(load(f, 0, &out), 0);
        std::size_t start = out.find(" bone key ... ") + 14;
        EXPECT_EQ(out.substr(start, out.find("OK. \n") - start), row.line) << row.byte;
        EXPECT_EQ(vmddat[0].interp[row.byte], 5);  // stored as read
    }
    // Bytes 32 and 33 serve as references themselves: changing them changes the reference.
    vmdbuild::file f;
    bone b{"x"};
    b.interp[32] = 5;
    f.bones = {b};
    std::string out;
    ASSERT_EQ(load(f, 0, &out), 0);
    // Byte 17 is compared against byte 32, so the 5 now shows as the reference.
    EXPECT_TRUE(contains(out, "  bz[17](=14)!=Zax(=05) \n"));

    // A key whose rows 1-3 differ everywhere gives all 40 lines, in byte order (bytes
    // 32 and 33 are compared with themselves).
    bone bad{"x"};
    // Bytes 32 and 33 stay 0, which is why their comparisons pass and bytes 17 and 18 print Zax
    // and Rax as 00.
    for (int k = 16; k < 64; k++) bad.interp[static_cast<std::size_t>(k)] = k == 32 || k == 33 ? 0 : 0xEE;
    f.bones = {bad};
    ASSERT_EQ(load(f, 0, &out), 0);
    std::vector<int> bytes;
    for (std::size_t at = out.find("  bz["); at != std::string::npos; at = out.find("  bz[", at + 1))
        bytes.push_back(std::stoi(out.substr(at + 5, 2)));
    std::vector<int> expected;
    for (int r = 1; r <= 3; r++)
        for (int j = 0; j + r <= 15; j++)
            if (16 * r + j != 32 && 16 * r + j != 33) expected.push_back(16 * r + j);
    EXPECT_EQ(bytes, expected);
    EXPECT_TRUE(contains(out, " bone key ...   bz[16](=EE)!=Yax(=14) \n  bz[17](=EE)!=Zax(=00) \n"
                              "  bz[18](=EE)!=Rax(=00) \n  bz[19]!=Xay \n"))
        << out;
    EXPECT_TRUE(contains(out, "  bz[59]!=Zby \n  bz[60]!=Rby \nOK. \n"));
}

TEST_F(MotionTest, DisplayLevelsGateTheLines)
{
    struct Line {
        std::string text;
        int lo, hi;  // printed at these levels
    };
    const Line lines[] = {
        {"model name = model \n", 4, 9},
        {"max blocks of frames = 1 \n", 4, 9},
        {"Block 1 \n  bone name = \x8D\xB6\x98\x72 \n  frame time = 3 \n", 2, 9},
        {"  pos (X,Y,Z) = 1 2 3 \n", 3, 9},
        {"\nMorph exist. \nmax morph frames = 1 \n => max morph frames = 1 (cnv) \n", 1, 127},
        {"\nCamera exist. \n", 1, 127},
        {" => max shoe-and-IK data = 1 (cnv) \n", 1, 127},
        {"  Light 1: frametime=6  RGB=(127 63 255)  pos=<-1 2 3> \n", 0, 127},
        {"  Self-shadow 1: frametime=7  dist=0.125  mode=1 \n", 0, 127},
    };
    // Levels 9 and 10 lie on either side of the upper bound of the model and block lines.
    for (int level : {0, 1, 2, 3, 4, 5, 9, 10}) {
        Info.displayLevel = static_cast<std::int8_t>(level);
        std::string out;
        ASSERT_EQ(load(everysection(), 0, &out), 0);
        for (const Line& line : lines)
            EXPECT_EQ(contains(out, line.text), level >= line.lo && level <= line.hi) << level << ": " << line.text;
    }
}

TEST_F(MotionTest, LightLineSurvivesOddColours)
{
    vmdbuild::file f;
    f.lights = {light{1, {NAN, 1e30f, -0.5f, 0.0f, 0.0f, 0.0f}}};
    std::string out;
    ASSERT_EQ(load(f, 0, &out), 0);
    // The third colour, −0.5 × 255 = −127.5, truncates toward zero to −127.
    EXPECT_TRUE(contains(out, "RGB=(-2147483648 -2147483648 -127)"));
}

TEST_F(MotionTest, CapacityOfAFreshLoad)
{
    struct Row {
        std::int32_t count;
        std::int32_t capacity;
    };
    // Capacity is 2 × count + 640000, where a negative count counts as 0 and the total is capped
    // at 2560000. So 10 gives 640020, and 960000 gives exactly the cap.
    for (Row row : {Row{-5, 640000}, Row{0, 640000}, Row{10, 640020}, Row{960000, 2560000},
                    Row{2000000000, 2560000}}) {
        vmdbuild::file f;
        // With sections = 0 the file ends right after the claimed count, so the read returns 0
        // with no keys.
        f.bonecount = row.count;  // no records follow: the load ends at the cut
        f.sections = 0;
        EXPECT_EQ(load(f), 0);
        EXPECT_EQ(maxalloc, row.capacity) << row.count;
        EXPECT_EQ(numdat, 0);
    }
}

// A lowered limit, as the fuzz targets set it: a count field that claims far more
// keys costs no more memory, and keys that are really there grow the block memory.
TEST_F(MotionTest, SmallLimitGrowsTheBlockMemoryOnAFreshLoad)
{
    vmdfreshroom = 4;
    vmdfreshlimit = 8;
    vmdbuild::file claim;
    claim.bonecount = 2000000000;
    claim.sections = 0;
    EXPECT_EQ(load(claim), 0);
    // The claimed 2000000000 keys are capped at vmdfreshlimit, 8.
    EXPECT_EQ(maxalloc, 8);
    vmdbuild::file f;
    for (int k = 0; k < 20; k++) f.bones.push_back(bone{"b", k});
    ASSERT_EQ(load(f), 0);
    EXPECT_EQ(numdat, 20);
    // The 20 keys that are really there outgrow the 8 slots, and the block memory grows to hold
    // them.
    EXPECT_GE(maxalloc, 21);
    for (int k = 0; k < 20; k++) EXPECT_EQ(vmddat[k].frame, k);
    // The defaults are put back for the tests that follow, which expect capacities built from
    // 640000 and 2560000.
    vmdfreshroom = 640000;
    vmdfreshlimit = 2560000;
}

TEST_F(MotionTest, SmallRoomGrowsTheBlockMemoryOnAppend)
{
    vmdfreshroom = 4;  // what the fuzz targets use for most inputs
    vmdbuild::file f;
    for (int k = 0; k < 3; k++) f.bones.push_back(bone{"b", k});
    ASSERT_EQ(load(f), 0);
    // The fresh-load formula with the smaller room: 2 × 3 + 4 = 10.
    EXPECT_EQ(maxalloc, 2 * 3 + 4);
    vmdbuild::file more;
    for (int k = 0; k < 20; k++) more.bones.push_back(bone{"c", k});
    EXPECT_EQ(load(more, 0xFF), 0);
    EXPECT_EQ(numdat, 23);
    EXPECT_GE(maxalloc, 24);
    // The appended keys follow the first three in file order.
    for (int k = 0; k < 20; k++) EXPECT_EQ(vmddat[3 + k].frame, k);
    vmdfreshroom = 640000;
}
