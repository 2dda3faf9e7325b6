// Whole runs of tarnwick and of seqtool (the driver with its output written right
// after the mixing stretches) through the motion analysis and the conversion plan:
// the console lines, the boxes, the exit status and the motion that comes out.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/support.h"
#include "tests/separator/progrun.h"
#include "tests/testfiles.h"

namespace {

// ---- The records of a written VMD, read by the test's own offsets ----
// A 50-byte header, then each section's count and records: bone 111, morph 23,
// camera 61, light 28, self-shadow 9 bytes; a show/IK key 9 bytes and 21 per entry.

struct vmdrecords {
    std::vector<std::string> bones;   // whole 111-byte records
    std::vector<std::string> morphs;  // whole 23-byte records
    std::vector<std::string> showiks; // each key with its entries
    bool whole = false;               // every section was there in full
};

std::uint32_t le32(const std::string& d, std::size_t at)
{
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; k--) v = v << 8 | static_cast<unsigned char>(d[at + static_cast<std::size_t>(k)]);
    return v;
}

vmdrecords readrecords(const std::string& d)
{
    vmdrecords v;
    std::size_t at = 50;
    auto section = [&](std::vector<std::string>* out, std::size_t bytes) {
        if (at + 4 > d.size()) return false;
        const std::uint32_t n = le32(d, at);
        at += 4;
        if (n > (d.size() - at) / bytes) return false;
        for (std::uint32_t i = 0; i < n; i++, at += bytes) {
            if (out == nullptr) continue;
            // A name is zero after its NUL, as the writer puts it.
            std::string rec = d.substr(at, bytes);
            const std::size_t nul = rec.find('\0');
            if (nul < 15) std::fill(rec.begin() + static_cast<std::ptrdiff_t>(nul), rec.begin() + 15, '\0');
            out->push_back(rec);
        }
        return true;
    };
    if (!section(&v.bones, 111) || !section(&v.morphs, 23) || !section(nullptr, 61) || !section(nullptr, 28) ||
        !section(nullptr, 9))
        return v;
    v.whole = at == d.size();  // older files end after the self-shadow section
    if (v.whole || at + 4 > d.size()) return v;
    const std::uint32_t keys = le32(d, at);
    at += 4;
    for (std::uint32_t k = 0; k < keys; k++) {
        if (at + 9 > d.size()) return v;
        const std::size_t bytes = 9 + 21 * static_cast<std::size_t>(le32(d, at + 5));
        if (bytes > d.size() - at) return v;
        v.showiks.push_back(d.substr(at, bytes));
        at += bytes;
    }
    v.whole = true;
    return v;
}

std::string recname(const std::string& rec) { return rec.substr(0, rec.find('\0') < 15 ? rec.find('\0') : 15); }
std::int32_t recframe(const std::string& rec) { return static_cast<std::int32_t>(le32(rec, 15)); }
float recfloat(const std::string& rec, std::size_t at)
{
    const std::uint32_t v = le32(rec, at);
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

// Frames of one bone's records, in file order.
std::vector<std::int32_t> framesof(const vmdrecords& v, const std::string& name)
{
    std::vector<std::int32_t> out;
    for (const std::string& b : v.bones)
        if (recname(b) == name) out.push_back(recframe(b));
    std::sort(out.begin(), out.end());
    return out;
}

// ---- Console lines ----

// Whether the text holds these whole lines in this order.
testing::AssertionResult inorder(const std::string& text, const std::vector<std::string>& want)
{
    std::size_t k = 0;
    for (const std::string& l : lines(text))
        if (k < want.size() && l == want[k]) k++;
    if (k == want.size()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "missing line \"" << want[k] << "\" in\n" << text;
}

// A scratch folder holding one program, the separator's fixtures in in/ and the dance.
class sepfolder {
public:
    explicit sepfolder(const std::string& program) : s(program)
    {
        const std::string cmd = "'" + testbinfolder() + "sepfixtures' '" + s.path("in") + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        s.copyin(std::string(TESTDATA) + "/wavefile/wavefile_v2.vmd", "in/dance.vmd");
        s.copyin(std::string(TESTDATA) + "/babylon-mmd-tests/physics_toggle_test_yyb10th.vmd", "in/physics.vmd");
    }
    progscratch s;
};

TEST(analysisrun, ConsoleLinesBoxesAndStatus)
{
    sepfolder f("tarnwick");
    struct row {
        std::vector<std::string> args;
        std::string locale, answers;
        std::vector<std::string> want;
        std::vector<std::string> absent;
        int status;
        std::string box;  // a text of the box on stderr; "" no box at all
    };
    const std::vector<row> rows = {
        {{"-ND", "in/dance.vmd"},
         "C",
         "",
         {"Center bone       keys exist. ", "Neck bone         keys exist. ", "Lower Body        keys exist. ",
          "Left Leg-assigned IK  keys exist. ", "Right Leg-assigned IK  keys exist. ", "Show-and-IKs 0 ",
          "Processing all arm and elbow key frames. "},
         {"duplicated", "Upper body 2"},
         0,
         ""},
        {{"-ND", "in/dance.vmd"},
         "ja_JP.SJIS",
         "",
         {"左足ＩＫ のキーが存在します. (292) "_sj, "右足ＩＫ のキーが存在します. (297) "_sj,
          "左腕、左ひじ、右腕、右ひじのすべての処理を行っています. "_sj},
         {},
         0,
         ""},
        {{"-ND", "in/ub2a.vmd"},
         "C",
         "",
         {"Upper body 2 (ext.code) bone data exist. ", "", "Both Upper body 2 (normal) and (ext.code) bone data exist. ",
          "  Upper body 2 (normal): 5 keys  (non-zero keys 0) ", "  Upper body 2 (ext.code): 3 keys  (non-zero keys 3) ",
          " => NO ", " => YES ", "Upper body 2 (normal) data deleted. "},
         {},
         0,
         ""},
        {{"in/ub2a.vmd"}, "C", "", {" => YES ", "Upper body 2 (ext.code) data deleted. "}, {}, 0, "  ub2a.vmd \n"},
        {{"in/ub2a.vmd"}, "C", "cancel", {" => Cancel ", ""}, {"Show-and-IKs", "Processing"}, 0, "  ub2a.vmd \n"},
        {{"-ND", "in/dup.vmd"},
         "C",
         "",
         {" Found duplicated time frame key(s) ... (1) ", " Correctly deleted. (1) "},
         {},
         0,
         ""},
        {{"-ND", "in/twist.vmd"},
         "C",
         "",
         {"Left Arm Twist    keys exist. ", "In the VMD, twist bone keys are found. ",
          "   Left arm  twist  (frames 30 - 30) ", "-- ", " "},
         {},
         0,
         ""},
        {{"-ND", "-LA0", "-RA0", "-LH1", "-RH2", "in/handtwist.vmd"},
         "C",
         "",
         {"   Left hand twist  (frames 0 - 10) ", "Processing left elbow and right elbow key frames. ",
          "Only the mixing will be processed for: ", "  Left-hand  ", "bones. "},
         {},
         0,
         ""},
        {{"-LA1", "-LH1", "-RA1", "-RH1", "in/center.vmd"},
         "C",
         "",
         {"Setting of conversion: ", " mixing    :  Left-arm Left-hand Right-arm Right-hand  (ON) ",
          " separating:  (none) ", "No arm bone for conversion. ", " ",
          "The conversion for this file was skipped (or aborted). ", " ", "No file was converted (or modified). ", ""},
         {"Processing"},
         16,
         "No bone left for conversion. \n"},
        {{"-ND", "-LA1", "-LH1", "-RA1", "-RH1", "in/center.vmd"},
         "C",
         "",
         {"No arm bone for conversion. "},
         {},
         0,
         ""},
        // YES forced: no stop box; the run's summary box is the only one.
        {{"-Y", "-LA1", "-LH1", "-RA1", "-RH1", "in/center.vmd"},
         "C",
         "",
         {"No arm bone for conversion. "},
         {},
         0,
         "[VMD motion converter] (information)\nConverting center.vmd \nwith [Orvane-type standard V.2] model setup ... \n\n"
         "  Auto key-frame insertion is OFF. \n\n\n\ncenter-mix(1).vmd  was output. \n"},
        // An option after the input: the input is not the last argument.
        {{"-LA1", "-LH1", "-RA1", "-RH1", "in/center.vmd", "-ND0"},
         "C",
         "",
         {"The conversion for this file was skipped (or aborted). "},
         {"No file was converted"},
         16,
         "No bone left for conversion. \n"},
        {{"-ND", "-IKFZL", "in/physics.vmd"},
         "C",
         "",
         {"Show-and-IKs 1 ", "  1: frame=0  show-on=1 ", "    1: Right Leg IK = 1 => 0  IK set to OFF. ",
          "    2: Right Toe IK = 1 ", "    3: Left Leg IK = 1 => 0  IK set to OFF. ", "    4: Left Toe IK = 1 "},
         {},
         0,
         ""},
        {{"-ND", "-MXGTMY=0.5", "in/mg.vmd"},
         "C",
         "",
         {"mixing MotherBone => Center. ", "mixing Groove => MotherBone. "},
         {},
         0,
         ""},
        {{"-ND", "-MXGTMY=0.5", "-MXMTC=0", "in/mg.vmd"},
         "C",
         "",
         {"mixing Groove => MotherBone. "},
         {"mixing MotherBone"},
         0,
         ""},
        // An IK name that fills its 20 bytes is read, printed and kept whole.
        {{"-ND", "-IKFZL", "in/ik20.vmd"}, "C", "", {"    1: ABCDEFGHIJKLMNOPQRST = 1 "}, {}, 0, ""},
    };
    for (const row& r : rows) {
        std::string what;
        for (const std::string& a : r.args) what += a + " ";
        SCOPED_TRACE(what + r.locale + " " + r.answers);
        progopts opts;
        opts.locale = r.locale;
        if (!r.answers.empty()) opts.env = {{"TARNWICK_BOX_ANSWERS", r.answers}};
        const progrun run = f.s.run(r.args, opts);
        EXPECT_EQ(run.status, r.status) << run.out;
        EXPECT_TRUE(inorder(run.out, r.want));
        for (const std::string& a : r.absent) EXPECT_EQ(run.out.find(a), std::string::npos) << a << "\n" << run.out;
        if (r.box.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_NE(run.err.find(r.box), std::string::npos) << run.err;
        }
    }
}

// The motion written right after the plan keeps what the analysis settled.
TEST(analysisrun, MotionAfterThePlan)
{
    sepfolder f("seqtool");
    const std::string ub2 = "上半身2"_sj, ub2ext = "上半身２"_sj;
    auto run = [&](std::vector<std::string> args, int status = 0) {
        std::filesystem::remove(f.s.path("O.vmd"));
        args.push_back("O.vmd");
        const progrun r = f.s.run(args);
        EXPECT_EQ(r.status, status) << r.out;
        return readrecords(f.s.read("O.vmd"));
    };

    vmdrecords v = run({"-ND", "in/ub2a.vmd"});
    ASSERT_TRUE(v.whole);
    EXPECT_EQ(framesof(v, ub2ext), (std::vector<std::int32_t>{5, 15, 25}));
    EXPECT_EQ(framesof(v, ub2), std::vector<std::int32_t>{});
    for (const std::string& b : v.bones) EXPECT_NEAR(recfloat(b, 31), 0.173648f, 1e-6f);  // X20 kept

    v = run({"in/ub2a.vmd"});
    EXPECT_EQ(framesof(v, ub2), (std::vector<std::int32_t>{0, 10, 20, 30, 40}));
    EXPECT_EQ(framesof(v, ub2ext), std::vector<std::int32_t>{});

    v = run({"-ND", "in/dup.vmd"});
    const std::string center = "センター"_sj;
    EXPECT_EQ(framesof(v, center), (std::vector<std::int32_t>{0, 5, 9}));
    for (const std::string& b : v.bones)
        if (recframe(b) == 5) {
            EXPECT_EQ(recfloat(b, 23), 3.0f);  // the later key of frame 5 stays
        }

    // The dance keeps every bone and morph record; one show/IK key switches the toes off.
    v = run({"-ND", "-IKFZT", "in/dance.vmd"});
    const vmdrecords in = readrecords(f.s.read("in/dance.vmd"));
    ASSERT_TRUE(v.whole && in.whole);
    EXPECT_EQ(in.bones.size(), 14160u);
    EXPECT_EQ(in.morphs.size(), 1279u);
    std::vector<std::string> a = in.bones, b = v.bones;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_TRUE(a == b);
    a = in.morphs;
    b = v.morphs;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_TRUE(a == b);
    ASSERT_EQ(v.showiks.size(), 1u);
    std::string key = std::string(4, '\0') + '\x01' + std::string("\x02\0\0\0", 4);
    for (const char* name : {"左つま先ＩＫ"_sj, "右つま先ＩＫ"_sj}) {
        std::string entry(21, '\0');
        entry.replace(0, std::strlen(name), name);
        key += entry;
    }
    EXPECT_EQ(v.showiks[0], key);
    EXPECT_EQ(std::string("左つま先ＩＫ"_sj), "\x8D\xB6\x82\xC2\x82\xDC\x90\xE6\x82\x68\x82\x6A");

    // The stop ends the run before anything is written; without dialogs the file goes on.
    std::filesystem::remove(f.s.path("O.vmd"));
    progrun r = f.s.run({"-LA1", "-LH1", "-RA1", "-RH1", "in/center.vmd", "O.vmd"});
    EXPECT_EQ(r.status, 16);
    EXPECT_FALSE(std::filesystem::exists(f.s.path("O.vmd")));
    v = run({"-ND", "-LA1", "-LH1", "-RA1", "-RH1", "in/center.vmd"});
    EXPECT_EQ(f.s.read("O.vmd"), f.s.read("in/center.vmd"));
}

}  // namespace
