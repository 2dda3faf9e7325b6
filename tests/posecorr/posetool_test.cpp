// posetool end to end: what the library prints on stdout, the tool's lines and
// dumps on stderr.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include <sys/wait.h>

#include "tests/posecorr/posetest.h"

using namespace posetest;

namespace {

// Holds one tool run: stdout read through the pipe, stderr read back from a file, and the exit
// code. `status` stays -1 when popen fails or the child does not exit normally.
struct ran {
    std::string out, err;
    int status = -1;
};

class PoseTool : public PoseTest {
protected:
    // Runs posetool from inside `dir`, so relative names in `args` resolve there. `args` is pasted
    // into the shell line unquoted, so it splits on spaces unless a part carries its own quotes.
    // `ASAN_OPTIONS` keeps any value it already has and gets `detect_leaks=0` after a colon.
    ran run(const std::string& args)
    {
        ran r;
        const std::string errfile = dir + "/stderr.txt";
        const std::string cmd = "cd '" + dir + "' && ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 " +
                                testbinfolder() + "posetool " + args + " 2>'" + errfile + "'";
        if (std::FILE* p = popen(cmd.c_str(), "r")) {
            // Reads stdout to EOF before pclose, so the child is never left blocked on a full
            // pipe.
            for (int c; (c = std::fgetc(p)) != EOF;) r.out += static_cast<char>(c);
            const int st = pclose(p);
            r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        }
        // Read only after pclose, so the stderr file is complete; it is read even when popen
        // failed.
        r.err = readfile(errfile);
        return r;
    }
    // Writes into `dir`, where `run` starts the tool.
    void file(const char* name, const std::string& text) { writefile(dir + "/" + name, text); }
};

}  // namespace

TEST_F(PoseTool, ReadSetUpAndDump)
{
    file("echo.ini", "Type=VRMA\nlat=-0.9 0.1 0.2\nLHT= 2 2 2\nLW= 1 2\n");
    // Several names after one `--dump` give one "name=value" line each on stderr, in the order
    // given.
    const ran r = run("--trg echo.ini --setup 0 --dump trgposeUB2Type trgmodelVRM trgmodelVRMA trgmodelPMX "
                      "trgposeLeftHandToe trgposeLeftWristgiven twistvecLeftArmT trgposetypeW");
    EXPECT_EQ(r.status, 0);
    // The `lat` key echoes as LeftArmTwist. The `LW` line lacks its third number and is echoed
    // with the ignore note.
    EXPECT_EQ(r.out, "Reading : echo.ini \n Type= VRMA \n LeftArmTwist= -0.9 0.1 0.2 \n LeftHandToe= 2 2 2 \n"
                     " LW= 1 2 -- ignored: missing or bad number. \n  \n"
                     "bonevecLeftArmT=(0.9 -0.1) \nbonevecRightArmT=(-1 -0) \n");
    // Flags print as 255 or 0 and vectors as four floats to nine digits. The twist vector is `lat`
    // negated, with 0 as fourth component.
    EXPECT_EQ(r.err, "posetool: read=0\ntrgposeUB2Type=0\ntrgmodelVRM=255\ntrgmodelVRMA=255\ntrgmodelPMX=0\n"
                     "trgposeLeftHandToe=[2,2,2,0]\ntrgposeLeftWristgiven=0\n"
                     "twistvecLeftArmT=[0.899999976,-0.100000001,-0.200000003,0]\n"
                     "trgposetypeW=[0056,0052,004D,0041]\n");

    // By UTF-16 path, and a file that is missing.
    EXPECT_EQ(run("--trgw echo.ini --srcw missing.ini").err, "posetool: read=0\nposetool: read=-1\n");
    // An unknown dump name makes the tool exit with status 2.
    EXPECT_EQ(run("--dump nosuchitem").status, 2);
}

TEST_F(PoseTool, ReportLabelsFollowTheConsole)
{
    // The first 22 bytes are the "-- " line and the Head line with the identity rotation (0 0 0
    // 1).
    EXPECT_EQ(run("--setup 1").out.substr(0, 22), "-- \nHead - (0 0 0 1) \n");
    // Offset 4 skips "-- \n", so the label's first bytes start there; each language is checked by
    // those bytes only.
    EXPECT_EQ(run("--lang ja-sjis --setup 1").out.substr(4, 2), "\x93\xAA");
    EXPECT_EQ(run("--lang ja-utf8 --setup 1").out.substr(4, 3), "\xE9\xA0\xAD");
    EXPECT_EQ(run("--lang en-utf8 --setup 1").out.substr(4, 4), "Head");
}

TEST_F(PoseTool, TwistAxisHandOver)
{
    file("lat.ini", "LAT= -0.9 0.1 0.2\n");
    file("lat2.ini", "LAT= 1 2 3\n");
    file("vrm.ini", "Type=VRM\n");
    // The same tool run reads two files one after the other. The expected stderr shows the axis
    // from lat.ini is still in place after lat2.ini is read and filled.
    ran r = run("--trg lat.ini --setup 0 --fill --axisreport 1 --dump twistaxisLA twistaxisLAset twistaxisLHset "
                "--trg lat2.ini --setup 0 --fill --dump twistaxisLA");
    // The report lines sit between "-- " separators. LAT carries the negated vector with w 0; the
    // unset axes show the identity rotation.
    const std::string lines = "-- \nLAT (0.9 -0.1 -0.2 0) \nLHT (0 0 0 1) \nRAT (0 0 0 1) \nRHT (0 0 0 1) \n-- \n";
    EXPECT_NE(r.out.find(lines), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "posetool: read=0\ntwistaxisLA=[0.899999976,-0.100000001,-0.200000003,0]\ntwistaxisLAset=255\n"
                     "twistaxisLHset=0\nposetool: read=0\n"
                     "twistaxisLA=[0.899999976,-0.100000001,-0.200000003,0]\n");
    // A VRM type with no LAT line gets its left arm axis filled as (0.866025, -0.5, 0, 0), and the
    // left hand axis stays unset.
    r = run("--trg vrm.ini --setup 0 --fill --axisreport 0 --dump twistaxisLA twistaxisLHset");
    const std::string tail = "bonevecRightArmT=(-0.5 -0.866025) \n-- \n";
    // Guards the substr below against a short output.
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    EXPECT_EQ(r.err, "posetool: read=0\ntwistaxisLA=[0.866025388,-0.5,0,0]\ntwistaxisLHset=0\n");
}

TEST_F(PoseTool, LearnedAxisWriter)
{
    // The same four reference rotations as the PoseWrite fixture, given on the command line.
    const std::string rots = "--refrot LA 0.5 0 0 0.866 --refrot LH 0 -0.6 0.8 0 --refrot RA -0.6 0.8 0 0 "
                             "--refrot RH 0.3 0 0 0.95 ";
    // The lines end in CRLF. The model name and version each add a line ahead of Type.
    ran r = run("--model testmodel --version 1.218100 " + rots + "--poswrite p.ini");
    EXPECT_EQ(r.out, "Checking ... \nOK. \nWriting to  : p.ini \nOK. \n");
    EXPECT_EQ(r.err, "posetool: write=0\n");
    EXPECT_EQ(readfile(dir + "/p.ini"), "Model=\"testmodel\"\r\nType=\"VMD-ext\"\r\nVer= 1.218100 \r\n"
                                        "  LAT= 1 0 0 \r\n  LWT= 0 -0.6 0.8 \r\n  RAT= -0.6 0.8 0 \r\n"
                                        "  RWT= -1 -0 -0 \r\n");
    // The later `--refrot LA` replaces the first one. Its near-identity rotation is refused with
    // code 3, and q.ini reads back empty.
    r = run(rots + "--refrot LA 0.001 0 0 1 --poswritew q.ini");
    EXPECT_EQ(r.out, "Checking ... \nRecorded \x8D\xB6\x98\x72\x9D\x80 bone data not appropreate for learning. \n");
    EXPECT_EQ(r.err, "posetool: write=3\n");
    EXPECT_EQ(readfile(dir + "/q.ini"), "");
}

TEST_F(PoseTool, CorrectsTheTracksOfALoadedMotion)
{
    const ran r = run("--opt '-PCLTZ -FPCTZ -FLTZRX=90' --vmd " TESTDATA
                      "/wavefile/wavefile_v2.vmd --setup 0 --dump-track LeftThumb1 --cnv all "
                      "--dump-track LeftThumb0 --dump-track LeftThumb1");
    EXPECT_EQ(r.status, 0);
    // `rfind(..., 0) == 0` tests for a prefix. The prefix is 16 bytes, which is why line parsing
    // starts at 16.
    ASSERT_EQ(r.err.rfind("posetool: vmd=0\n", 0), 0u) << r.err;
    std::vector<std::string> lines;
    // Splits the rest of stderr into lines; text after the last newline is not taken.
    for (std::size_t pos = 16, end; (end = r.err.find('\n', pos)) != std::string::npos; pos = end + 1)
        lines.push_back(r.err.substr(pos, end - pos));
    // The first LeftThumb1 dump gives n lines, LeftThumb0 gives none and the second LeftThumb1
    // dump gives n lines, so there are 2n in all.
    ASSERT_EQ(lines.size() % 2, 0u);  // LeftThumb0 has no keys: the same count before and after
    const std::size_t n = lines.size() / 2;
    ASSERT_GT(n, 10u);
    for (std::size_t i = 0; i < n; i++) {
        long f0 = 0, f1 = 0;
        double q[4], c[4];
        // Each track line is the name, the frame, then x y z w.
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "LeftThumb1 %ld %lf %lf %lf %lf", &f0, &q[0], &q[1], &q[2], &q[3]), 5);
        ASSERT_EQ(std::sscanf(lines[n + i].c_str(), "LeftThumb1 %ld %lf %lf %lf %lf", &f1, &c[0], &c[1], &c[2], &c[3]), 5);
        EXPECT_EQ(f0, f1);
        // q ⊗ (-s, 0, 0, s), brought to w >= 0.
        const double s = std::sqrt(0.5);
        // Hamilton product in x,y,z,w order. For example, q = (0,0,0,1) gives e = (-s, 0, 0, s),
        // which already has w >= 0.
        double e[4] = {-q[3] * s + q[0] * s, q[1] * s - q[2] * s, q[2] * s + q[1] * s, q[3] * s + q[0] * s};
        // q and -q are the same rotation. The tool writes the form with w >= 0, so the expectation
        // is flipped to match.
        if (e[3] < 0)
            for (double& v : e) v = -v;
        for (int k = 0; k < 4; k++) EXPECT_NEAR(c[k], e[k], 1e-6) << lines[n + i];
    }
    // An unknown bone for `--cnv` gives exit status 2.
    EXPECT_EQ(run("--cnv LeftToe").status, 2);
}

namespace {

std::string processinglines()
{
    std::string s;
    // Fourteen lines, numbered 1 to 14.
    for (int n = 1; n <= 14; n++) s += "Processing ... (" + std::to_string(n) + ") \n";
    return s;
}

// The "NAME: f f ..." line of --dump-frames in err.
std::string framesline(const std::string& err, const std::string& name)
{
    // The leading newline and the trailing colon match only a whole "NAME:" line start, never a
    // track line or a longer name. The first line of err is never searched.
    const std::size_t at = err.find("\n" + name + ":");
    if (at == std::string::npos) return "";
    // When no newline follows, find gives npos, and substr takes the rest of the text.
    return err.substr(at + 1, err.find('\n', at + 1) - at - 1);
}

int wordcount(const std::string& line)
{
    // In "NAME: f f ...", each frame follows exactly one space, so the space count is the frame
    // count.
    int n = 0;
    for (std::size_t i = 0; i < line.size(); i++)
        if (line[i] == ' ') n++;
    return n;
}

}  // namespace

// The dance aligned in full-capture mode: fourteen progress lines after the reader's
// and nothing else; the arm chains' "Starting Frame" lines count their key indices.
TEST_F(PoseTool, AlignsAndConvertsTheDance)
{
    const std::string vmd = " --vmd " TESTDATA "/wavefile/wavefile_v2.vmd --setup 0 --align";
    ran r = run("--opt -PC" + vmd + " --dump-frames LeftShoulder --dump-frames LeftLittle3 --dump-frames RightFoot");
    EXPECT_EQ(r.status, 0);
    const std::string lines = processinglines();
    ASSERT_GE(r.out.size(), lines.size());
    EXPECT_EQ(r.out.substr(r.out.size() - lines.size()), lines);
    EXPECT_NE(r.out.find("reloading done. \n" + lines), std::string::npos) << r.out;
    // The LeftShoulder frame list must start at frame 0.
    EXPECT_EQ(r.err.rfind("posetool: vmd=0\nposetool: align=0\nLeftShoulder: 0 ", 0), 0u) << r.err;
    const std::string left = framesline(r.err, "LeftShoulder");
    // LeftLittle3 must have exactly LeftShoulder's frame list; the name prefix is swapped before
    // the two are compared.
    EXPECT_EQ(framesline(r.err, "LeftLittle3"), "LeftLittle3" + left.substr(std::string("LeftShoulder").size()));
    EXPECT_NE(framesline(r.err, "RightFoot"), "");

    r = run("--opt '-PC -D1'" + vmd + " --chains --dump-frames LeftArm --dump-frames RightArm");
    EXPECT_EQ(r.status, 0);
    const int nl = wordcount(framesline(r.err, "LeftArm"));
    const int nr = wordcount(framesline(r.err, "RightArm"));
    ASSERT_GT(nl, 100);
    ASSERT_GT(nr, 100);
    std::string starting;
    // Left chain first, then right. Each counts from 0 up to its key count minus one.
    for (int n : {nl, nr})
        for (int i = 0; i < n; i++) starting += "Starting Frame=" + std::to_string(i) + " \n";
    EXPECT_NE(r.out.find(lines + starting), std::string::npos);
    // The "Starting Frame" lines must also end stdout.
    EXPECT_EQ(r.out.substr(r.out.size() - starting.size()), starting);
    EXPECT_EQ(r.err.rfind("posetool: vmd=0\nposetool: align=0\nposetool: chains=0\n", 0), 0u) << r.err;
}

// One key at frame 0 per arm bone and a second one at 20 on the right upper arm:
// the right arm chain gets frame 20 everywhere, the rest only frame 0, and no
// rotation moves.
TEST_F(PoseTool, AlignsAMotionWithOneSecondKey)
{
    std::string args = "--opt -PC --vmd " TESTDATA "/babylon-mmd-tests/physics_toggle_test_v3_yyb10th.vmd --setup 0 "
                       "--align --chains";
    const char* right[] = {"RightShoulder", "RightArm", "RightElbow", "RightWrist", "RightThumb0", "RightThumb2",
                           "RightIndex3", "RightLittle1", "RightRing2"};
    const char* other[] = {"LeftShoulder", "LeftArm", "LeftWrist", "LeftThumb1", "LeftMiddle3", "LeftUpperLeg",
                           "LeftFoot", "RightLowerLeg"};
    // Each bone gets both a frame-list dump and a track dump.
    for (const char* t : right) args += std::string(" --dump-frames ") + t + " --dump-track " + t;
    for (const char* t : other) args += std::string(" --dump-frames ") + t + " --dump-track " + t;
    const ran r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.rfind("posetool: vmd=0\nposetool: align=0\nposetool: chains=0\n", 0), 0u) << r.err;
    for (const char* t : right) {
        EXPECT_EQ(framesline(r.err, t), std::string(t) + ": 0 20");
        // Track lines are "name frame x y z w", so this checks the identity rotation at frames 0
        // and 20.
        EXPECT_NE(r.err.find(std::string("\n") + t + " 0 0 0 0 1\n" + t + " 20 0 0 0 1\n"), std::string::npos) << t;
    }
    for (const char* t : other) {
        EXPECT_EQ(framesline(r.err, t), std::string(t) + ": 0");
        EXPECT_NE(r.err.find(std::string("\n") + t + " 0 0 0 0 1\n"), std::string::npos) << t;
    }
    // An unknown bone for `--dump-frames` gives status 2.
    EXPECT_EQ(run("--dump-frames LeftToe").status, 2);
}
