// The PMX model reader and its pose writer, on models made by the PMX builder.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "learnpose/learnpose.h"
#include "options/options.h"
#include "options/testreset.h"
#include "tests/learnpose/pmxbuilder.h"
#include "tests/testfiles.h"

namespace {

using pmxbuild::autocount;

// Each test starts from reset options and reader state, display level 1 and an empty scratch
// folder. TearDown deletes the folder and resets again, so globals such as the kept name and twist
// axes never carry over into the next test.
class PmxRead : public testing::Test {
protected:
    void SetUp() override
    {
        opttestreset();
        pmdinforeset();
        Info.displayLevel = 1;
        dir = makescratchdir();
    }
    void TearDown() override
    {
        removescratchdir(dir);
        opttestreset();
        pmdinforeset();
    }
    // Writes the bytes as a model file, resets, reads it by narrow path (or by UTF-16
    // path); what the reader printed.
    std::string read(const std::string& bytes, int* rc, bool wide = false)
    {
        const std::string path = dir + "/model.pmx";
        writefile(path, bytes);
        // Clears the reader's globals before each read, so keptname() and axes() reflect only this
        // file. A truncated read leaves a slot unfound rather than keeping an earlier value.
        pmdinforeset();
        testing::internal::CaptureStdout();
        *rc = wide ? pmdinforeadpathW(::wide(path).c_str()) : pmdinforeadpath(path.c_str());
        return testing::internal::GetCapturedStdout();
    }
    // Serializes a builder model with pmxbuild::bytes and reads it by narrow path.
    std::string read(const pmxbuild::file& f, int* rc) { return read(pmxbuild::bytes(f), rc); }
    std::string dir;
};

// Returns "-" while pmdmodelnameflag is 0 (no name kept). Otherwise it returns the kept name as
// stored.
std::string keptname()
{
    return pmdmodelnameflag == 0 ? "-" : std::string(pmdmodelname);
}

// Gives one entry per twist slot up to pmdtwistcount: "- " for a slot not found, else x,y,z,w and
// a space. For example, the axis {0.8,-0.6,0} stored with w 0 gives "0.8,-0.6,0,0 ".
std::string axes()
{
    std::string s;
    for (int k = 0; k < pmdtwistcount; k++) {
        char buf[64];
        const quat& q = pmdtwistaxis[k];
        if (pmdtwistfound[k] == 0)
            std::snprintf(buf, sizeof buf, "- ");
        else
            std::snprintf(buf, sizeof buf, "%g,%g,%g,%g ", q.x, q.y, q.z, q.w);
        s += buf;
    }
    return s;
}

// Lists the fixed axes of twistmodel's bones 2 to 5, in slot order, each with w 0.
const std::string allaxes = "0.8,-0.6,0,0 2,0,0,0 -0.8,-0.6,0,0 -3,4,0,0 ";

// The lines of a whole read at display level 1, between the header and the end.
std::string sectionlines(int vertices, int bones, const std::string& found, int morphs)
{
    // Surfaces are face indexes divided by three: the builder's 3 indexes give "1 Surfaces.".
    return std::to_string(vertices) + " Vertices.\n1 Surfaces.\n1 Textures.\n1 Materials.\n" + std::to_string(bones) +
           " Bones.\n" + found + std::to_string(morphs) + " Morphs.\n1 Frames.\n1 Rigid-bodies.\n1 Joints.\nOK. \n";
}

// At the default console the found twist bones print by English name, in bone order.
const std::string foundenglish = "(found:[Left Arm Twist])\n(found:[Left Wrist Twist])\n"
                                 "(found:[Right Arm Twist])\n(found:[Right Wrist Twist])\n";

}  // namespace

TEST_F(PmxRead, KeepsNameAndTwistAxesOfTheTestModels)
{
    struct row {
        const char* file;
        std::string name;
        std::string axes;
    };
    const row rows[] = {
        {"twist_utf16.pmx", "testmodel", allaxes},
        {"twist_utf8.pmx", "テスト"_sj, allaxes},
        {"twist_english.pmx", "testmodel", allaxes},
        {"no_rh.pmx", "testmodel", "0.8,-0.6,0,0 2,0,0,0 -0.8,-0.6,0,0 - "},
    };
    const auto models = pmxbuild::models();
    // The rows are matched to the models by position, so the count and the file name at each index
    // are checked first.
    ASSERT_EQ(models.size(), std::size(rows));
    for (std::size_t i = 0; i < models.size(); i++) {
        const row& r = rows[i];
        ASSERT_EQ(models[i].first, r.file);
        for (bool wide : {false, true}) {
            // Starts rc at -9, so a read that never sets it fails the check.
            int rc = -9;
            const std::string out = read(pmxbuild::bytes(models[i].second), &rc, wide);
            EXPECT_EQ(rc, 0) << r.file;
            EXPECT_EQ(keptname(), r.name) << r.file;
            EXPECT_EQ(axes(), r.axes) << r.file;
            // Only the first model's whole output is compared. It has 4 vertices, 6 bones and 10
            // morphs (kinds 0 to 9).
            if (i == 0) {
                EXPECT_EQ(out, "Reading from: " + dir + "/model.pmx \nPMX Ver 2.00 \nModel: testmodel \n" +
                                   sectionlines(4, 6, foundenglish, 10) +
                                   "PMX 2.0: correctly read-in: OK. \ndone. \n\n");
            }
        }
    }
}

TEST_F(PmxRead, NamesAndTwistBonesFollowEncodingAndConsole)
{
    // On a Shift-JIS console the Japanese name is shown and the found bones in
    // Shift-JIS; on a UTF-8 console the English name and the bones in UTF-8.
    pmxbuild::file f = pmxbuild::models()[1].second;
    int rc;
    // Marks the user as Japanese on a Shift-JIS console.
    japaneseuser = sjisconsole = 0xFF;
    std::string out = read(f, &rc);
    EXPECT_NE(out.find("Model: テスト \n"_sj), std::string::npos) << out;
    EXPECT_EQ(out.find("english"), std::string::npos);
    EXPECT_NE(out.find("(found:[左腕捩])\n(found:[左手捩])\n"_sj), std::string::npos);
    sjisconsole = 0;
    utf8console = 0xFF;
    out = read(f, &rc);
    EXPECT_NE(out.find("Model: english \n"), std::string::npos);
    EXPECT_NE(out.find("(found:[右腕捩])\n(found:[右手捩])\n"), std::string::npos) << out;
    // Restores the default console, so the later read below prints found bones by English name
    // again.
    japaneseuser = utf8console = 0;

    // A twist bone without its fixed axis is never found; a later match overwrites.
    f = pmxbuild::twistmodel();
    // Dropping fixedaxis from bone 2 (the left arm twist) leaves slot 0 unfound, which is shown as
    // "-".
    f.bones[2].flags = pmxbuild::tailindex;
    // The appended bone matches slot 1 again, so its axis 0,0,5 replaces 2,0,0. It is reported
    // last, under the name "foo".
    f.bones.push_back(pmxbuild::twistbone("foo", "wrist twist_L", {0.0f, 0.0f, 5.0f}));
    out = read(f, &rc);
    EXPECT_EQ(axes(), "- 0,0,5,0 -0.8,-0.6,0,0 -3,4,0,0 ");
    EXPECT_EQ(out.find("Left Arm Twist"), std::string::npos) << out;
    EXPECT_NE(out.find("(found:[Right Wrist Twist])\n(found:[foo])\n10 Morphs."), std::string::npos) << out;
}

TEST_F(PmxRead, EveryPrefixKeepsOnlyWholeRecords)
{
    const pmxbuild::file model = pmxbuild::twistmodel();
    const std::string full = pmxbuild::bytes(model);
    // Where each bone record begins: the model with only its first bones and empty
    // later sections, less those four counts. The last entry is the end of the bones.
    std::vector<std::size_t> bonestart;
    // For k bones, the model with emptied later sections ends exactly where bone k begins.
    // Subtracting 16 removes its four 4-byte counts (morphs, frames, rigid bodies, joints).
    for (std::size_t k = 0; k <= model.bones.size(); k++) {
        pmxbuild::file part = model;
        part.bones.resize(k);
        part.morphs.clear();
        part.frames.clear();
        part.rigidbodies = part.joints = 0;
        bonestart.push_back(pmxbuild::bytes(part).size() - 16);
    }
    // 17 header bytes (4 magic, 4 version, 3 bytes, 6 sizes), a 4-byte empty Japanese name, then a
    // 4-byte length and 18 UTF-16 bytes: 43 in all.
    const std::size_t nameend = 17 + 4 + 4 + 2 * 9;  // header, empty Japanese name, "testmodel"
    ASSERT_EQ(full.substr(nameend - 18, 18), pmxbuild::utf16le("testmodel"));

    // Quiets the per-section lines; the end-of-file errors checked below are still printed at
    // level 0.
    Info.displayLevel = 0;
    // Reads every prefix of the file, from empty to whole.
    for (std::size_t n = 0; n <= full.size(); n++) {
        int rc = -9;
        const std::string out = read(full.substr(0, n), &rc);
        // Fewer than 17 bytes cannot hold the header and give rc 2. Every longer prefix returns 0,
        // however early it is cut.
        ASSERT_EQ(rc, n < 17 ? 2 : 0) << n;
        if (n < 17) {
            ASSERT_NE(out.find("Illegal file format at "), std::string::npos) << n;
            continue;
        }
        // The name is kept only once all of its bytes are present; a part of a name is never kept.
        ASSERT_EQ(keptname(), n >= nameend ? "testmodel" : "-") << n;
        for (int k = 0; k < pmdtwistcount; k++) {
            // Slot k belongs to bone k+2, so it counts as found only once that bone ends, at
            // bonestart[k+3]. For example, slot 0 needs n ≥ bonestart[3].
            const bool whole = n >= bonestart[static_cast<std::size_t>(k) + 3];
            ASSERT_EQ(pmdtwistfound[k], whole ? 0xFF : 0) << n << " twist " << k;
            if (whole) {
                ASSERT_EQ(pmdtwistaxis[k].x, model.bones[static_cast<std::size_t>(k) + 2].axis[0]);
            }
        }
        // A cut inside a bone is reported at that bone.
        for (std::size_t b = 0; b + 1 < bonestart.size(); b++)
            if (n >= bonestart[b] && n < bonestart[b + 1]) {
                ASSERT_NE(out.find("Err: file ended at bone " + std::to_string(b) + ". \n"), std::string::npos)
                    << n << out;
            }
        // "done. \n\n" is 8 characters and ends the output only for the whole file.
        ASSERT_EQ(out.find("done. "), n == full.size() ? out.size() - 8 : std::string::npos) << n;
    }
}

// Each row claims 0x7FFFFFFF items where the data holds far fewer. The read still returns 0, and
// the error naming the record is the last line printed.
TEST_F(PmxRead, CountsAndLengthsBeyondTheDataEndTheReading)
{
    struct row {
        const char* what;
        void (*change)(pmxbuild::file&);
        const char* message;
    };
    const row rows[] = {
        {"IK links", [](pmxbuild::file& f) { f.bones[5].iklinkcount = 0x7FFFFFFF; }, "Err: file ended at bone 5. \n"},
        {"morph offsets", [](pmxbuild::file& f) { f.morphs[3].offsetcount = 0x7FFFFFFF; },
         "Err: file ended at morph 3. \n"},
        {"frame elements", [](pmxbuild::file& f) { f.frames[0].elementcount = 0x7FFFFFFF; },
         "Err: file ended at display frame 0. \n"},
        {"text length", [](pmxbuild::file& f) { f.bones[1].english.length = 0x7FFFFFFF; },
         "Err: file ended at bone 1. \n"},
        {"joint count", [](pmxbuild::file& f) { f.counts[8] = 0x7FFFFFFF; }, "Err: file ended at joint 1. \n"},
    };
    // Each row starts from a fresh twistmodel, so only one count or length is wrong at a time.
    for (const row& r : rows) {
        pmxbuild::file f = pmxbuild::twistmodel();
        r.change(f);
        int rc = -9;
        const std::string out = read(f, &rc);
        EXPECT_EQ(rc, 0) << r.what;
        EXPECT_NE(out.find(r.message), std::string::npos) << r.what << "\n" << out;
        // Checks that nothing follows the error line except a single newline.
        EXPECT_EQ(out.substr(out.size() - std::strlen(r.message) - 1), std::string(r.message) + "\n") << r.what;
    }

    // Negative counts read nothing, a negative length gives an empty text.
    pmxbuild::file f = pmxbuild::twistmodel();
    // A length of -5 with no bytes leaves the name unkept, so keptname() gives "-".
    f.english = pmxbuild::text::bytes("", -5);
    f.bones[5].iklinkcount = -1;
    f.bones[5].iklinks.clear();
    // A texture count of -1 with no texture records is printed as it is, and reading goes on.
    f.counts[2] = -1;
    f.textures = 0;
    int rc;
    std::string out = read(f, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NE(out.find("-1 Textures.\n1 Materials."), std::string::npos) << out;
    EXPECT_NE(out.find("PMX 2.0: correctly read-in"), std::string::npos) << out;
    EXPECT_EQ(keptname(), "-");
    EXPECT_EQ(axes(), allaxes);
}

TEST_F(PmxRead, UndefinedIndexSizeStopsAtTheFirstIndex)
{
    pmxbuild::file f = pmxbuild::twistmodel();
    // With faceindexes 0 and a count of 2147483646, the surface line shows 2147483646 / 3 =
    // 715827882 before the undefined size stops the read.
    f.sizes[0] = 0;  // vertex indexes: only the faces use them
    f.faceindexes = 0;
    f.counts[1] = 2147483646;
    int rc = -9;
    std::string out = read(f, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NE(out.find("4 Vertices.\n715827882 Surfaces.\nundef(size=0) err.\n\n"), std::string::npos) << out;
    EXPECT_EQ(out.size() - out.find("undef"), std::strlen("undef(size=0) err.\n\n"));

    // A bone index of size 3 stops in the first vertex; nothing later is kept.
    f = pmxbuild::twistmodel();
    // A bone index size of 3 is undefined; the first vertex's bone index already uses it.
    f.sizes[3] = 3;
    out = read(f, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NE(out.find("Model: testmodel \n4 Vertices.\nundef(size=3) err.\n\n"), std::string::npos) << out;
    // Reading stops before the bones, so no twist slot is found.
    EXPECT_EQ(axes(), "- - - - ");
}

TEST_F(PmxRead, OddUtf16TextsDropTheirLastByte)
{
    pmxbuild::file f = pmxbuild::twistmodel();
    // Five raw bytes in a UTF-16 file: the odd last byte is dropped, leaving the two units "a" and
    // "b".
    f.english = pmxbuild::text::bytes(std::string("a\0b\0c", 5));
    // Eleven raw ASCII bytes in a UTF-16 field: odd, so the last byte is dropped.
    f.bones[2].english = pmxbuild::text::bytes(std::string("arm twist_L", 11));  // bytes, not units
    // A trailing "x" makes the Japanese name odd-length. Dropping that byte restores the plain
    // name, and all four axes are still found.
    f.bones[2].japanese = pmxbuild::text::bytes(pmxbuild::utf16le("左腕捩") + "x");
    int rc;
    const std::string out = read(f, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(keptname(), "ab");
    EXPECT_EQ(axes(), allaxes);
    EXPECT_NE(out.find("Model: ab \n"), std::string::npos);
}

TEST_F(PmxRead, HeaderNameAndTrailerEdges)
{
    // A 22-byte Shift-JIS name whose 20th byte leads a pair keeps 19 bytes.
    pmxbuild::file f = pmxbuild::models()[1].second;
    // models()[1] is the UTF-8 model. Clearing its Japanese name leaves the English name as the
    // only one here.
    f.japanese = "";
    f.english = "1234567890123456789あb";
    for (int level : {0, 1}) {
        Info.displayLevel = static_cast<std::int8_t>(level);
        int rc;
        const std::string out = read(f, &rc);
        // The kept name stops at 19 bytes, before the pair, at both display levels.
        EXPECT_EQ(keptname(), "1234567890123456789");
        // The truncation note is printed only at level 1.
        EXPECT_EQ(out.find("(>20 DBCS-trancated) ") != std::string::npos, level == 1) << out;
        // The printed model line still holds the whole name, including the pair and the "b".
        EXPECT_NE(out.find("Model: 1234567890123456789"
                           "\x82\xA0"
                           "b \n"),
                  std::string::npos);
    }
    Info.displayLevel = 1;

    struct header {
        std::string magic;
        int count;
        int rc;
        const char* line;
    };
    // A wrong magic and a header count below 8 both give rc 2 and an error naming a byte offset. A
    // count of 10 is read, skipping the extra bytes.
    const header headers[] = {
        {"PMY ", 8, 2, "Illegal file format at 000003=(59) \n"},
        {"PMX ", 7, 2, "Illegal file format at 000009=(07) \n"},
        {"PMX ", 10, 0, "Model: testmodel \n"},
    };
    for (const header& h : headers) {
        f = pmxbuild::twistmodel();
        f.magic = h.magic;
        f.headercount = h.count;
        // Pads the header with 0x05 bytes beyond the eight; a count of 10 adds two.
        f.extraheader = std::string(static_cast<std::size_t>(h.count > 8 ? h.count - 8 : 0), '\x05');
        int rc;
        const std::string out = read(f, &rc);
        EXPECT_EQ(rc, h.rc) << h.count;
        EXPECT_NE(out.find(h.line), std::string::npos) << out;
    }

    // The 2.1 trailer: counted always, shown from level 1, called unrecognized from 2.
    f = pmxbuild::models()[1].second;
    // Replaces the UTF-8 model's 4 trailing zero bytes with 17 bytes after its 2.1 data.
    f.trailer = std::string(17, '\xAB');
    // At level 1 the trailer is dumped 16 bytes per line, then the remainder. Level 2 adds the
    // unrecognized note.
    const char* trailers[] = {
        "PMX 2.1: reading extended data ...\nSoftBody block: Total 17 bytes.\ndone. \n\n",
        "PMX 2.1: reading extended data ...\n"
        "AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB \nAB \nSoftBody block: Total 17 bytes.\ndone. \n\n",
        "PMX 2.1: reading extended data ...\nUnrecognized data bytes found. \n"
        "AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB \nAB \nUnrecognized block: Total 17 bytes.\ndone. \n\n",
    };
    for (int level = 0; level <= 2; level++) {
        Info.displayLevel = static_cast<std::int8_t>(level);
        int rc;
        const std::string out = read(f, &rc);
        EXPECT_EQ(rc, 0);
        // Compares everything after the first "OK. \n", that is, the trailer report through the
        // end.
        EXPECT_EQ(out.substr(out.find("OK. \n") + 5), trailers[level]) << level;
    }
}

TEST_F(PmxRead, PoseWriterWritesTheStandardBones)
{
    pmxbuild::file f = pmxbuild::twistmodel();
    f.japanese = "テスト";
    f.bones = {pmxbuild::plainbone("上半身２", "", {0.0f, 12.0f, 0.5f}),
               pmxbuild::plainbone("左足", "", {1.0f, 10.0f, 0.0f}),
               pmxbuild::plainbone("右足", "", {-1.0f, 10.5f, 0.0f}),
               pmxbuild::plainbone("左目", "", {0.5f, 20.0f, -1.0f}),
               pmxbuild::plainbone("右目", "", {-0.5f, 20.5f, -1.0f}),
               pmxbuild::plainbone("左手首", "", {6.0f, 14.0f, 0.0f}),
               pmxbuild::plainbone("左手先", "", {9.0f, 9.0f, 9.0f}),
               pmxbuild::plainbone("右手先", "", {-7.0f, 13.0f, 0.0f}),
               pmxbuild::twistbone("左腕捩", "", {0.8f, -0.6f, 0.0f})};
    // Flags 0 store the tail as an offset from the bone. LHT is then 6+1.5, 14-0.5, 0 = 7.5 13.5
    // 0.
    f.bones[5].flags = 0;  // tail as an offset
    f.bones[5].tail = {1.5f, -0.5f, 0.0f};
    int rc;
    read(f, &rc);
    ASSERT_EQ(rc, 0);
    // Fixes the version text, so the written Ver line is known.
    std::strcpy(versionstring, "1.2115");
    const std::string path = dir + "/pose.ini";
    testing::internal::CaptureStdout();
    EXPECT_EQ(pmdposeinfowritepath(path.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Writing to  : " + path + " \nOK. \n");
    // The eye values combine both eye bones: ELY is (20 + 20.5) / 2 = 20.25, and EYC's x is (0.5 +
    // -0.5) / 2 = 0.
    EXPECT_EQ(readfile(path), "Model=\"テスト\"\r\nType=\"PMX2.0-utf16\"\r\nVer= 1.2115 \r\nU2T= 2 \r\nLTY= 10.5 \r\n"
                              "ELY= 20.25 \r\n"
                              "  EYC= 0 20.25 -1 \r\n  LEY= 0.5 20 -1 \r\n  REY= -0.5 20.5 -1 \r\n"
                              "  UB2= 0 12 0.5 \r\n  LAT= 0.8 -0.6 0 \r\n  LW= 6 14 0 \r\n  LHT= 7.5 13.5 0 \r\n"
                              "  RHT= -7 13 0 \r\n  LUL= 1 10 0 \r\n  RUL= -1 10.5 0 \r\n");

    // A failed write leaves no file, a missing folder no file either.
    testing::internal::CaptureStdout();
    // Writing to /dev/full fails with rc 4 and a "Cannot write" message.
    EXPECT_EQ(pmdposeinfowritepath("/dev/full"), 4);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Cannot write to file at 000"), std::string::npos);
    testing::internal::CaptureStdout();
    // A folder that does not exist gives rc -1.
    EXPECT_EQ(pmdposeinfowritepathW(wide(dir + "/none/pose.ini").c_str()), -1);
    testing::internal::GetCapturedStdout();
    // Exactly two entries remain, so neither failed write left a file behind.
    EXPECT_EQ(countentries(dir), 2);  // model.pmx and pose.ini
}

TEST_F(PmxRead, ToolsWriteAndPrintTheModels)
{
    const std::string bin = testbinfolder();
    // pmxmake writes the four builder models into a new subfolder.
    EXPECT_EQ(std::system(("'" + bin + "pmxmake' '" + dir + "/m'").c_str()), 0);
    // Each written file must match the builder's bytes exactly.
    for (const auto& [name, model] : pmxbuild::models()) EXPECT_EQ(readfile(dir + "/m/" + name), pmxbuild::bytes(model));
    // The C locale keeps the tool's output independent of the host's locale. no_rh.pmx has no
    // right hand twist, so RH is "-".
    const std::string out = runcapture("LC_ALL=C '" + bin + "pmxinfo' -D 0 -w '" + dir + "/m/no_rh.pmx'");
    EXPECT_NE(out.find("\npmxinfo: result=0 name=74 65 73 74 6D 6F 64 65 6C LA=0.8,-0.6,0 LH=2,0,0 RA=-0.8,-0.6,0 RH=-\n"),
              std::string::npos)
        << out;

    // A sample model from the test data with no twist bones and no names prints the plain section
    // counts and a result of all "-".
    const std::string sample = runcapture("LC_ALL=C '" + bin + "pmxinfo' '" TESTDATA
                                          "/babylon-mmd-tests/bone_flag_test.pmx'");
    EXPECT_EQ(sample, "Reading from: " TESTDATA "/babylon-mmd-tests/bone_flag_test.pmx \nPMX Ver 2.00 \n"
                      "0 Vertices.\n0 Surfaces.\n0 Textures.\n0 Materials.\n3 Bones.\n0 Morphs.\n2 Frames.\n"
                      "0 Rigid-bodies.\n0 Joints.\nOK. \nPMX 2.0: correctly read-in: OK. \ndone. \n\n"
                      "pmxinfo: result=0 name=- LA=- LH=- RA=- RH=-\n");
}
