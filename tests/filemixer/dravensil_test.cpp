// Whole runs of dravensil in scratch folders: the choice of the input that names the
// output, the model name, header and trailing bytes, the output names, sort mode and
// the runs that end without output.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/motion/vmdbuilder.h"
#include "tests/separator/progrun.h"
#include "tests/testfiles.h"

namespace {

namespace fs = std::filesystem;

// A VMD starts with a 30-byte header and a 20-byte model name, so the sections begin at byte 50.
constexpr std::size_t headerbytes = 30;
constexpr std::size_t modelbytes = 20;

// The search resumes one byte past each hit, so overlapping matches count: "aa" occurs twice in
// "aaa".
int occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// Reads four bytes in host order. It gives 0 when fewer than four bytes remain, so splitvmd sees
// an empty section at a cut end.
std::int32_t getint(const std::string& b, std::size_t at)
{
    std::int32_t v = 0;
    if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The records of the six sections of a VMD, names zero-filled after their NUL (as
// the writer stores them), and what follows the last section.
struct sections {
    // Indices 0-5 in file order; the test reads the bone count from index 0.
    std::vector<std::string> recs[6];  // bones, morphs, cameras, lights, shadows, show/IK
    std::string trailer;
};

sections splitvmd(const std::string& b)
{
    // Record sizes of the first five sections. Only the first two have 15-byte names, which are
    // normalized below.
    constexpr std::size_t fixed[5] = {111, 23, 61, 28, 9};
    constexpr std::size_t namebytes[5] = {15, 15, 0, 0, 0};
    sections s;
    std::size_t at = headerbytes + modelbytes;
    // Stops early when a section's count field lies past the end of the bytes.
    for (int k = 0; k < 6 && at + 4 <= b.size(); k++) {
        const std::int32_t n = getint(b, at);
        at += 4;
        for (std::int32_t i = 0; i < n; i++) {
            std::size_t len = 0;
            if (k < 5)
                len = fixed[k];
            else
                len = 9 + 21 * static_cast<std::size_t>(getint(b, at + 5));
            std::string rec = b.substr(at, len);
            if (k < 5 && namebytes[k] > 0)
                for (std::size_t z = rec.find('\0'); z < namebytes[k]; z++) rec[z] = '\0';
            s.recs[k].push_back(rec);
            at += len;
        }
    }
    // The min keeps substr from throwing when the counts ran past the end.
    s.trailer = b.substr(std::min(at, b.size()));
    return s;
}

// Bones and morphs keep their frame number after the 15-byte name at offset 15; the other sections
// keep it at offset 0.
std::int32_t framealong(int section, const std::string& rec) { return getint(rec, section < 2 ? 15 : 0); }

// Equal neighbouring frames pass; only a decrease fails.
bool inframeorder(const sections& s)
{
    for (int k = 0; k < 6; k++)
        for (std::size_t i = 1; i < s.recs[k].size(); i++)
            if (framealong(k, s.recs[k][i - 1]) > framealong(k, s.recs[k][i])) return false;
    return true;
}

std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// A motion of n bone keys (one bone, frames 0 .. n - 1), a model name, a header tag
// in bytes 26 to 29 and trailing bytes.
std::string motion(int n, const std::string& model, const std::string& tag = "", const std::string& trailer = "")
{
    vmdbuild::file f;
    f.model = model;
    // One bone named "bone" with frames 0 to n-1.
    for (int i = 0; i < n; i++) f.bones.push_back({"bone", i});
    // An empty tag replaces nothing, so the header stays as vmdbuild makes it.
    f.header.replace(26, tag.size(), tag);
    f.trailer = trailer;
    return vmdbuild::bytes(f);
}

std::string danceof() { return std::string(TESTDATA) + "/wavefile/wavefile_v2.vmd"; }
std::string cameraof() { return std::string(TESTDATA) + "/wavefile/wavefile_camera.vmd"; }
std::string physicsof() { return std::string(TESTDATA) + "/babylon-mmd-tests/physics_toggle_test_yyb10th.vmd"; }
std::string seedof(const std::string& name) { return std::string(TESTDATA) + "/../fuzz/seeds/fuzz_vmdread/" + name; }

// Every file under the scratch folder, by its path there.
std::vector<std::string> listing(const progscratch& s)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(s.dir(), ec))
        if (!e.is_directory()) out.push_back(fs::relative(e.path(), s.dir()).string());
    return sorted(out);
}

}  // namespace

// Each row: synthetic inputs, the arguments, and what the merged file must be.
TEST(Dravensil, ChoosesNameModelHeaderAndTrailer)
{
    struct Row {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // scratch path, bytes
        std::vector<std::string> args;
        int status;
        // An empty output is enforced by the listing check: the run may add no file at all.
        std::string output;  // the merged file; "" none may exist
        std::string model;   // its 20-byte model name (zero-filled)
        std::string tag;     // its header bytes 26 to 29
        std::string trailer;
        int bones;
        std::vector<std::string> outlines;  // in this order
        bool box;                           // the final box on stderr
        std::vector<std::string> dirs = {};  // folders made first
    };
    const std::string mixed2 = " Total 2 files were mixed. ";
    // The reader takes a header name as empty when its only NUL is the first byte.
    const std::string emptyname = std::string(1, '\0') + std::string(19, 'x');
    // In the first row, the input that brings the most keys names the output. b with 250 comes
    // before c with 250, so b wins the tie. The model name follows b, while the header tag and
    // trailer come from the last input, c. The bone total is 100 + 250 + 250 = 600.
    const Row rows[] = {
        {"gains 100, 250, 250",
         {{"in/a.vmd", motion(100, "ma", "AAAA", "ta")},
          {"in/b.vmd", motion(250, "mb", "BBBB", "tb")},
          {"in/c.vmd", motion(250, "mc", "CCCC", "tc")}},
         {"in/a.vmd", "in/b.vmd", "in/c.vmd"}, 0, "in/b-mix.vmd", "mb", "CCCC", "tc", 600,
         {" Total 3 files were mixed. ", "", " b-mix.vmd was output. ", ""}, true},
        {"empty header name after a named input",
         {{"in/a.vmd", motion(1, "named")}, {"in/b.vmd", motion(5, emptyname)}},
         {"in/a.vmd", "in/b.vmd"}, 0, "in/b-mix.vmd", "named", std::string(4, '\0'), "", 6,
         {mixed2, "", " b-mix.vmd was output. "}, true},
        {"an option between the inputs acts on both",
         {{"in/a.vmd", motion(3, "ma")}, {"in/b.vmd", motion(3, "mb")}},
         {"in/a.vmd", "-ND", "in/b.vmd"}, 0, "in/a-mix.vmd", "ma", std::string(4, '\0'), "", 6, {}, false},
        {"options after the last input change nothing there",
         {{"in/a.vmd", motion(2, "ma")}},
         {"in/a.vmd", "-D1"}, 0, "in/a-mix.vmd", "ma", std::string(4, '\0'), "", 2,
         {" 1 file mixed (just copied and sorted). ", "", " a-mix.vmd was output. "}, true},
        {"only options", {}, {"-D1"}, 0, "", "", "", "", 0, {" No file was output. ", ""}, true},
        {"a missing middle input",
         {{"in/a.vmd", motion(3, "ma")}, {"in/c.vmd", motion(3, "mc")}},
         {"in/a.vmd", "in/nosuch.vmd", "in/c.vmd"}, 255, "", "", "", "", 0,
         {"Could not open VMD file: ", "  nosuch.vmd ", "Error code -1. ", ": cannot open file. ", " No file was output. "},
         true},
        {"a cut morph section", {{"in/a.vmd", motion(3, "ma")}, {"in/cut.vmd", readfile(seedof("cut_in_morph.vmd"))}},
         {"in/a.vmd", "in/cut.vmd"}, 2, "", "", "", "", 0,
         {"Error code 2. ", ": file format mismatch. ", " No file was output. "}, true},
        {"a show/IK key of 128 entries",
         {{"in/a.vmd", motion(3, "ma")}, {"in/ik.vmd", readfile(seedof("ik_128_entries.vmd"))}},
         {"in/a.vmd", "in/ik.vmd"}, 1, "", "", "", "", 0, {"Error code 1. ", " No file was output. "}, true},
        {"a fixed name with a blank", {{"in/a.vmd", motion(2, "ma")}}, {"-FNFIX=my out", "in/a.vmd"}, 0, "my.vmd",
         "ma", std::string(4, '\0'), "", 2, {" my.vmd was output. "}, true},
        {"a fixed name cut to nothing", {{"in/a.vmd", motion(2, "ma")}}, {"-FNFIX=-x", "in/a.vmd"}, 0, "tmp.vmd",
         "ma", std::string(4, '\0'), "", 2, {" tmp.vmd was output. "}, true},
        {"-mix and -mix(1) taken",
         {{"in/a.vmd", motion(2, "ma")}, {"in/a-mix.vmd", "old"}, {"in/a-mix(1).vmd", "old"}},
         {"in/a.vmd"}, 0, "in/a-mix(2).vmd", "ma", std::string(4, '\0'), "", 2, {" a-mix(2).vmd was output. "}, true},
        {"a folder at the -mix name", {{"in/a.vmd", motion(2, "ma")}}, {"in/a.vmd"}, 0, "in/a-mix(1).vmd", "ma",
         std::string(4, '\0'), "", 2, {" a-mix(1).vmd was output. "}, true, {"in/a-mix.vmd"}},
        {"a dot in a folder name, none in the file name", {{"in/v1.2/take", motion(2, "mt")}}, {"in/v1.2/take"}, 0,
         "in/v1.2/take-mix.vmd", "mt", std::string(4, '\0'), "", 2, {" take-mix.vmd was output. "}, true},
        {"the fixed name is the last input: refused, the input kept",
         {{"in/x.vmd", motion(5, "mx")}, {"a.vmd", motion(3, "ma", "AAAA", "ta")}},
         {"-FNFIX=a", "in/x.vmd", "a.vmd"}, 255, "", "", "", "", 0,
         {"Error code -1. ", ": cannot open file. ", " No file was output. "}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        progscratch s("dravensil");
        for (const auto& [path, bytes] : r.files) s.write(path, bytes);
        // Folders are made after the files, so a folder can occupy the -mix name and push the
        // output to -mix(1).
        for (const std::string& dir : r.dirs) fs::create_directories(s.path(dir));
        // The snapshot includes the program itself; the check after the run expects it unchanged.
        std::vector<std::string> before = listing(s);
        const progrun run = s.run(r.args);
        EXPECT_EQ(run.status, r.status);
        // The expected lines must appear in the order given.
        EXPECT_TRUE(inorder(lines(run.out), r.outlines)) << run.out;
        EXPECT_EQ(run.out.find("Unmatch calc."), std::string::npos);
        // Exactly one information box on stderr when the row expects it, none otherwise. A box
        // with no output must also say that nothing was mixed.
        EXPECT_EQ(occurrences(run.err, "(information)"), r.box ? 1 : 0) << run.err;
        if (r.box && r.output.empty()) {
            EXPECT_NE(run.err.find("No file was mixed. "), std::string::npos) << run.err;
        }

        std::vector<std::string> after = listing(s);
        // The expected output is added only if it is new, so the listing after the run must be the
        // one before plus at most that file.
        if (!r.output.empty() && std::find(before.begin(), before.end(), r.output) == before.end())
            before.push_back(r.output);
        EXPECT_EQ(after, sorted(before));  // nothing else written, no temporary left
        if (r.output.empty()) continue;
        const std::string out = s.read(r.output);
        const sections sec = splitvmd(out);
        std::string model = r.model;
        // The expected name is padded with zeros to 20 bytes, the way the writer fills the field.
        model.resize(modelbytes, '\0');
        EXPECT_EQ(out.substr(headerbytes, modelbytes), model);
        EXPECT_EQ(out.substr(26, 4), r.tag);
        EXPECT_EQ(sec.trailer, r.trailer);
        EXPECT_EQ(sec.recs[0].size(), static_cast<std::size_t>(r.bones));
        EXPECT_TRUE(inframeorder(sec));
        for (const auto& [path, bytes] : r.files) {
            // Files that already held a -mix name must keep their bytes.
            if (path.find("-mix") != std::string::npos) {
                EXPECT_EQ(s.read(path), bytes);  // taken names untouched
            }
        }
    }
}

// The dance and the camera file, then the same run in the other order.
TEST(Dravensil, MixesDanceAndCameraEitherWay)
{
    progscratch s("dravensil");
    s.copyin(danceof(), "in/wavefile_v2.vmd");
    s.copyin(cameraof(), "in/wavefile_camera.vmd");
    const std::string dance = readfile(danceof()), camera = readfile(cameraof());
    const sections d = splitvmd(dance), c = splitvmd(camera);

    progrun r = s.run({"in/wavefile_v2.vmd", "in/wavefile_camera.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(inorder(lines(r.out), {"", "ext: .vmd ", "-- ", "Reading from: in/wavefile_v2.vmd ", "", "ext: .vmd ",
                                       "-- ", "Reading from: in/wavefile_camera.vmd ", " Total 2 files were mixed. ",
                                       "", " wavefile_v2-mix.vmd was output. ", ""}))
        << r.out;
    EXPECT_EQ(r.out.find("Unmatch calc."), std::string::npos);
    EXPECT_EQ(occurrences(r.err, "[VMD motion converter]"), 1) << r.err;

    const std::string first = s.read("in/wavefile_v2-mix.vmd");
    ASSERT_EQ(first.size(), 1605521u);
    // The header tag comes from the camera file, the last input.
    EXPECT_EQ(first.substr(26, 4), "JKLM");                               // the camera file's header
    // c_str cuts at the first NUL, and resize then zero-fills, matching the writer's output.
    std::string model = dance.substr(headerbytes, modelbytes).c_str();  // zero-filled after its NUL
    model.resize(modelbytes, '\0');
    EXPECT_EQ(first.substr(headerbytes, modelbytes), model);
    const sections m = splitvmd(first);
    EXPECT_TRUE(inframeorder(m));
    EXPECT_EQ(sorted(m.recs[0]), sorted(d.recs[0]));
    EXPECT_EQ(sorted(m.recs[1]), sorted(d.recs[1]));
    EXPECT_EQ(sorted(m.recs[2]), sorted(c.recs[2]));
    // The camera keys keep their count of 70.
    EXPECT_EQ(m.recs[2].size(), 70u);

    // The dance adds the most keys from second place too; its -mix name is taken.
    r = s.run({"in/wavefile_camera.vmd", "in/wavefile_v2.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(inorder(lines(r.out), {" wavefile_v2-mix(1).vmd was output. "})) << r.out;
    const std::string second = s.read("in/wavefile_v2-mix(1).vmd");
    ASSERT_EQ(second.size(), first.size());
    // The header now comes from the dance, the last input this time.
    EXPECT_EQ(second.substr(26, 4), std::string(4, '\0'));  // the dance's header
    const sections m2 = splitvmd(second);
    // Each of the six sections holds the same records as before, in any order.
    for (int k = 0; k < 6; k++) EXPECT_EQ(sorted(m2.recs[k]), sorted(m.recs[k])) << k;
    EXPECT_EQ(s.read("in/wavefile_v2-mix.vmd"), first);
}

// Two copies of the dance: a tie, the earlier names the output; duplicates are kept.
TEST(Dravensil, TieKeepsEarlierAndEveryDuplicateKey)
{
    progscratch s("dravensil");
    s.copyin(danceof(), "in/a.vmd");
    s.copyin(danceof(), "in/b.vmd");
    // With -ND the run writes nothing to stderr, as in the row where an -ND run shows no box.
    const progrun r = s.run({"-ND", "in/a.vmd", "in/b.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::string out = s.read("in/a-mix.vmd");
    EXPECT_EQ(out.size(), 3202428u);
    const sections m = splitvmd(out), d = splitvmd(readfile(danceof()));
    // Every bone key of the dance is expected twice, so duplicates are kept rather than merged.
    std::vector<std::string> twice = d.recs[0];
    twice.insert(twice.end(), d.recs[0].begin(), d.recs[0].end());
    EXPECT_EQ(sorted(m.recs[0]), sorted(twice));
    EXPECT_EQ(m.recs[1].size(), 2558u);
    EXPECT_TRUE(inframeorder(m));
}

TEST(Dravensil, ThreeInputsAddEverySection)
{
    progscratch s("dravensil");
    s.copyin(danceof(), "in/wavefile_v2.vmd");
    s.copyin(physicsof(), "in/physics.vmd");
    s.copyin(cameraof(), "in/wavefile_camera.vmd");
    const progrun r = s.run({"-ND", "in/wavefile_v2.vmd", "in/physics.vmd", "in/wavefile_camera.vmd"});
    EXPECT_EQ(r.status, 0);
    const std::string out = s.read("in/wavefile_v2-mix.vmd");
    EXPECT_EQ(out.size(), 1658308u);
    const sections m = splitvmd(out);
    // Expected record counts of the six sections after adding all three inputs.
    const std::size_t want[6] = {14614, 1379, 70, 0, 0, 1};
    for (int k = 0; k < 6; k++) EXPECT_EQ(m.recs[k].size(), want[k]) << k;
}

TEST(Dravensil, SortModeWritesEachInputAndNoMix)
{
    progscratch s("dravensil");
    s.copyin(danceof(), "in/wavefile_v2.vmd");
    s.copyin(cameraof(), "in/wavefile_camera.vmd");
    const progrun r = s.run({"-SORT", "in/wavefile_v2.vmd", "in/wavefile_camera.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(inorder(lines(r.out), {"done. ", "done. ", " Total 2 files converted. ", ""})) << r.out;
    EXPECT_EQ(r.out.find("was output"), std::string::npos);
    EXPECT_NE(r.err.find(" 2 VMD files were sorted \n in the frame-time order. "), std::string::npos) << r.err;
    // Sort mode writes one -sort file per input and no -mix file; the program binary is in the
    // listing too.
    EXPECT_EQ(listing(s), sorted({"dravensil", "in/wavefile_v2.vmd", "in/wavefile_camera.vmd", "in/wavefile_v2-sort.vmd",
                                  "in/wavefile_camera-sort.vmd"}));
    EXPECT_EQ(s.read("in/wavefile_v2-sort.vmd").size(), 1601251u);
    EXPECT_EQ(s.read("in/wavefile_camera-sort.vmd").size(), 4344u);
}

// A run that ends without the merged file never reports a mix.
TEST(Dravensil, FailedWriteAndCancelReportNoMix)
{
    progscratch s("dravensil");
    s.copyin(danceof(), "in/wavefile_v2.vmd");
    s.copyin(cameraof(), "in/cam.txt");
    const std::vector<std::string> inputs = listing(s);
    progrun r;
    {
        // The size limit is held only inside this block, so the cancel run below writes without
        // it. This run must end with status 4 and leave the folder as it was.
        FileSizeLimit limit(1000 * 1024);
        r = s.run({"in/wavefile_v2.vmd", "in/cam.txt"});
    }
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(inorder(lines(r.out), {"Re-opening in UTF-16. ", "Failed in re-opening in UTF-16. ", "Error code 4. ",
                                       " No file was output. "}))
        << r.out;
    EXPECT_NE(r.err.find("No file was mixed. "), std::string::npos) << r.err;
    EXPECT_EQ(listing(s), inputs);

    progopts cancel;
    // The environment answers the box with cancel, which gives status 1 and no file.
    cancel.env = {{"TARNWICK_BOX_ANSWERS", "cancel"}};
    r = s.run({"in/wavefile_v2.vmd", "in/cam.txt"}, cancel);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(inorder(lines(r.out), {" => Cancel ", "Error code 1. ", " No file was output. "})) << r.out;
    EXPECT_EQ(r.out.find("files were mixed"), std::string::npos);
    EXPECT_EQ(listing(s), inputs);
}

// The axes of vmdsetup.ini stand in the report; the model name lines on a UTF-8
// console of a Japanese user.
TEST(Dravensil, AxisReportAndModelNameLines)
{
    progscratch s("dravensil");
    s.copyin(danceof(), "in/wavefile_v2.vmd");
    // Four axes with CRLF line ends and surrounding blanks, read by the -PC run below.
    s.write("vmdsetup.ini", "Model=\"testmodel\"\r\n  LA= 0.8 -0.6 0 \r\n  LH= 1 0 0 \r\n  RA= 0.8 0.6 -0 \r\n"
                            "  RH= 0.6 -0.8 -0 \r\n");
    progrun r = s.run({"-ND", "-PC", "in/wavefile_v2.vmd"});
    EXPECT_EQ(r.status, 0);
    // Each axis component is multiplied by 0.707107, which is also the fourth value. For example,
    // 0.8 gives 0.565685 and -0.6 gives -0.424264.
    EXPECT_TRUE(inorder(lines(r.out), {"Converting setup: Model read from vmdsetup.ini ", "-- ",
                                       "LAT (0.565685 -0.424264 0 0.707107) ", "LHT (0.707107 0 0 0.707107) ",
                                       "RAT (0.565685 0.424264 -0 0.707107) ", "RHT (0.424264 -0.565685 -0 0.707107) ",
                                       "-- ", "Reading from: in/wavefile_v2.vmd "}))
        << r.out;

    progopts ja;
    // The same input run under a Japanese UTF-8 locale; only the model name lines are checked.
    ja.locale = "ja_JP.UTF-8";
    r = s.run({"-ND", "in/wavefile_v2.vmd"}, ja);
    EXPECT_EQ(r.status, 0);
    const std::string name = "\xE5\x88\x9D\xE9\x9F\xB3\xE3\x83\x9F\xE3\x82\xAF";  // the dance's model, in UTF-8
    // The first run already took the -mix name, so this output is -mix(1).
    EXPECT_TRUE(inorder(lines(r.out), {"done. ", "Model Name: " + name + " ", "", "Output model name: " + name + " ", "",
                                       "Writing to  : in/wavefile_v2-mix(1).vmd "}))
        << r.out;
}
