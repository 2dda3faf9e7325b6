// Whole runs of the programs against what they must never do to the files around
// them: an output that would replace an input of the run (also one given in quotes, or
// found only when the output is complete), two runs ending in one file, a write
// stopped by a file-size limit or by a signal, and a command line longer than the tables.
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "support/support.h"
#include "tests/learnpose/pmxbuilder.h"
#include "tests/separator/learnfixture.h"
#include "tests/separator/progrun.h"

namespace {

const std::string standref = std::string(TESTDATA) + "/babylon-mmd-tests/physics_toggle_test_yyb10th.vmd";
const std::string cameraref = std::string(TESTDATA) + "/wavefile/wavefile_camera.vmd";

// Every entry under the folder: a file by its bytes, a link by its target.
std::map<std::string, std::string> snapshot(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(e.path(), folder).string();
        if (e.is_symlink())
            entries[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file())
            entries[name] = readfile(e.path().string());
        else
            entries[name] = "(folder)";
    }
    return entries;
}

// Names under the folder that begin with head.
std::vector<std::string> startingwith(const std::string& folder, const std::string& head)
{
    std::vector<std::string> names;
    for (const auto& [name, bytes] : snapshot(folder))
        if (name.rfind(head, 0) == 0) names.push_back(name);
    return names;
}

}  // namespace

TEST(OutputSafety, AnOutputAtAnInputIsRefusedAndTheInputKept)
{
    struct Row {
        const char* what;
        const char* program;
        std::vector<std::string> args;
        std::string refused;  // the path in the refusal line; "@" stands for the program folder
        void (*prepare)(const progscratch&);
    };
    const auto none = [](const progscratch&) {};
    const std::vector<Row> rows = {
        {"fixed name", "tarnwick", {"-ND", "-FNFIX=stand", "stand.vmd"}, "@stand.vmd", none},
        {"fixed name, mixer", "brellow", {"-ND", "-FNFIX=stand", "stand.vmd"}, "@stand.vmd", none},
        {"fixed name from a setup file", "tarnwick", {"-ND", "stand.vmd"}, "@stand.vmd",
         [](const progscratch& s) { s.write("angsetup.ini", "-FNFIX=stand\n"); }},
        {"symbolic link at the fixed name", "tarnwick", {"-ND", "-FNFIX=name", "m/stand.vmd"}, "@name.vmd",
         [](const progscratch& s) { ASSERT_EQ(symlink("m/stand.vmd", s.path("name.vmd").c_str()), 0); }},
        {"hard link at the fixed name", "tarnwick", {"-ND", "-FNFIX=name", "m/stand.vmd"}, "@name.vmd",
         [](const progscratch& s) { ASSERT_EQ(link(s.path("m/stand.vmd").c_str(), s.path("name.vmd").c_str()), 0); }},
        {"link at the plain name, every number taken", "tarnwick", {"-ND", "m/stand.vmd"}, "m/stand-cnv.vmd",
         [](const progscratch& s) {
             for (int n = 1; n <= 99; n++) s.write("m/stand-cnv(" + std::to_string(n) + ").vmd", "taken");
             ASSERT_EQ(symlink("stand.vmd", s.path("m/stand-cnv.vmd").c_str()), 0);
         }},
        {"a later input at the fixed name", "tarnwick", {"-ND", "-FNFIX=stand", "m/stand.vmd", "stand.vmd"},
         "@stand.vmd", none},
        {"file mixer, fixed name", "dravensil", {"-ND", "-FNFIX=stand", "stand.vmd", "m/cam.vmd"}, "@stand.vmd",
         none},
        {"file mixer, fixed name is the second input", "dravensil", {"-ND", "-FNFIX=cam", "m/stand.vmd", "cam.vmd"},
         "@cam.vmd", [](const progscratch& s) { s.copyin(cameraref, "cam.vmd"); }},
        // An argument that begins with a quote opens what the quotes hold, and is guarded so.
        {"a later input given in quotes", "tarnwick", {"-ND", "-FNFIX=cam", "m/stand.vmd", "\"cam.vmd\""},
         "@cam.vmd", [](const progscratch& s) { s.copyin(cameraref, "cam.vmd"); }},
        {"a later input with an unclosed quote", "tarnwick", {"-ND", "-FNFIX=cam", "m/stand.vmd", "\"cam.vmd"},
         "@cam.vmd", [](const progscratch& s) { s.copyin(cameraref, "cam.vmd"); }},
        {"file mixer, an input in quotes", "dravensil", {"-ND", "-FNFIX=cam", "m/stand.vmd", "\"cam.vmd\""},
         "@cam.vmd", [](const progscratch& s) { s.copyin(cameraref, "cam.vmd"); }},
        {"file mixer, an input in quotes with a tail", "dravensil",
         {"-ND", "-FNFIX=cam", "m/stand.vmd", "\"cam.vmd\"tail"}, "@cam.vmd",
         [](const progscratch& s) { s.copyin(cameraref, "cam.vmd"); }},
        {"every number taken, the plain name an input in quotes", "tarnwick",
         {"-ND", "m/stand.vmd", "\"m/stand-cnv.vmd\""}, "m/stand-cnv.vmd",
         [](const progscratch& s) {
             for (int n = 1; n <= 99; n++) s.write("m/stand-cnv(" + std::to_string(n) + ").vmd", "taken");
             s.copyin(cameraref, "m/stand-cnv.vmd");
         }},
        {"learning, vmdsetup.ini a link to an input in quotes", "quistel", {"-ND", "m/learn.vmd", "\"m/n.pmx\""},
         "@vmdsetup.ini",
         [](const progscratch& s) {
             s.write("m/learn.vmd", learningfixture());
             s.write("m/n.pmx", pmxbuild::bytes(pmxbuild::twistmodel()));
             ASSERT_EQ(symlink("m/n.pmx", s.path("vmdsetup.ini").c_str()), 0);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        progscratch s(row.program);
        s.copyin(standref, "stand.vmd");
        s.copyin(standref, "m/stand.vmd");
        s.copyin(cameraref, "m/cam.vmd");
        row.prepare(s);
        const auto before = snapshot(s.dir());
        progrun r = s.run(row.args);
        EXPECT_EQ(r.status, 255) << r.out;
        std::string refused = row.refused;
        if (refused[0] == '@') refused = s.dir() + "/" + refused.substr(1);
        EXPECT_NE(r.out.find("\nOutput would replace the input file: " + refused + " \n"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Writing to"), std::string::npos) << "nothing is written";
        EXPECT_TRUE(snapshot(s.dir()) == before) << "a file of the folder changed";
    }

    // A fixed name that names no input still replaces what stands there.
    progscratch s("tarnwick");
    s.copyin(standref, "m/stand.vmd");
    s.write("other.vmd", "old");
    progrun r = s.run({"-ND", "-FNFIX=other", "m/stand.vmd"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(s.read("other.vmd"), "old");
}

// vmdsetup.ini is a link to a later model: the learning of the first model finds it only
// when its file is complete. The run ends as a refusal before the write does: the line
// once, 255, the later model and the link as they were.
TEST(OutputSafety, AnInputFoundWhenTheOutputIsCompleteIsRefusedOnce)
{
    struct Row {
        const char* what;
        std::vector<std::string> args;
        bool hard;  // a hard link, else a symbolic one
    };
    const std::vector<Row> rows = {
        {"symbolic link", {"-ND", "m/m.pmx", "m/n.pmx"}, false},
        {"hard link", {"-ND", "m/m.pmx", "m/n.pmx"}, true},
        {"symbolic link, the later model in quotes", {"-ND", "m/m.pmx", "\"m/n.pmx\""}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        progscratch s("mornaveth");
        pmxbuild::file later = pmxbuild::twistmodel();
        later.english = "later";
        s.write("m/m.pmx", pmxbuild::bytes(pmxbuild::twistmodel()));
        s.write("m/n.pmx", pmxbuild::bytes(later));
        if (row.hard)
            ASSERT_EQ(link(s.path("m/n.pmx").c_str(), s.path("vmdsetup.ini").c_str()), 0);
        else
            ASSERT_EQ(symlink("m/n.pmx", s.path("vmdsetup.ini").c_str()), 0);
        const auto before = snapshot(s.dir());
        progrun r = s.run(row.args);
        EXPECT_EQ(r.status, 255) << r.out;
        const std::string refusal = "Output would replace the input file: ";
        ASSERT_NE(r.out.find(refusal), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(refusal), r.out.rfind(refusal)) << r.out;
        EXPECT_EQ(r.out.find("Cannot write to file"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Setup correctly recorded."), std::string::npos) << r.out;
        EXPECT_TRUE(snapshot(s.dir()) == before) << "a file of the folder changed";
    }
}

TEST(OutputSafety, TwoRunsAtOnceOnOneInputLeaveTwoOutputs)
{
    progscratch s("tarnwick");
    s.copyin(standref, "m/stand.vmd");
    for (int pair = 1; pair <= 20; pair++) {
        SCOPED_TRACE(pair);
        progrun a, b;
        std::thread other([&] { a = s.run({"-ND", "m/stand.vmd"}); });
        b = s.run({"-ND", "m/stand.vmd"});
        other.join();
        EXPECT_EQ(a.status, 0) << a.out;
        EXPECT_EQ(b.status, 0) << b.out;
        ASSERT_EQ(startingwith(s.dir(), "m/stand-cnv").size(), static_cast<std::size_t>(2 * pair));
    }
    // Every output is the whole converted motion.
    const std::vector<std::string> outputs = startingwith(s.dir(), "m/stand-cnv");
    const std::string first = s.read(outputs.front());
    for (const std::string& name : outputs) EXPECT_TRUE(s.read(name) == first) << name;
}

TEST(OutputSafety, FileSizeLimitGivesTheWriteErrorAndLeavesNoTemporaryFile)
{
    struct Row {
        const char* program;
        std::vector<std::string> args;
    };
    const std::vector<Row> rows = {
        {"tarnwick", {"-ND", "m/stand.vmd"}},
        {"brellow", {"-ND", "m/stand.vmd"}},
        {"quistel", {"-ND", "m/learn.vmd"}},
        {"dravensil", {"-ND", "m/stand.vmd", "m/cam.vmd"}},
        {"mornaveth", {"-ND", "m/twist.pmx"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.program);
        progscratch s(row.program);
        s.copyin(standref, "m/stand.vmd");
        s.copyin(cameraref, "m/cam.vmd");
        s.write("m/learn.vmd", learningfixture());
        s.write("m/twist.pmx", pmxbuild::bytes(pmxbuild::twistmodel()));
        const auto before = snapshot(s.dir());
        progopts o;
        o.filesizelimit = 16;  // less than any output (the captured console text is cut there too)
        progrun r = s.run(row.args, o);
        EXPECT_EQ(r.status, 4) << r.out;
        EXPECT_TRUE(snapshot(s.dir()) == before) << "a file was left or changed";
    }
}

// Ctrl-C, SIGTERM or SIGHUP while the output is written: the run ends by the signal
// (a shell shows 128 + its number), and the folder is as before, the input whole and no
// temporary file left. The program's standard output is a pipe of one page that the
// test stops reading at "Writing to", so the program, which prints some 70 KB while it
// writes at -D2, waits on the full pipe with its temporary file open until the signal.
TEST(OutputSafety, AnInterruptedWriteLeavesNoTemporaryFile)
{
    const std::string dance = std::string(TESTDATA) + "/wavefile/wavefile_v2.vmd";
    const struct {
        const char* program;
        std::vector<std::string> args;
        int sig;
    } rows[] = {
        {"tarnwick", {"-ND", "-D2", "in/dance.vmd"}, SIGINT},
        {"brellow", {"-ND", "-D2", "in/dance.vmd"}, SIGTERM},
        {"dravensil", {"-ND", "-D2", "in/dance.vmd", "in/cam.vmd"}, SIGHUP},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.program);
        progscratch s(row.program);
        s.copyin(dance, "in/dance.vmd");
        s.copyin(cameraref, "in/cam.vmd");
        const auto before = snapshot(s.dir());
        const int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, s.path("in").c_str(), IN_CREATE), 0);

        progscratch::started run = s.start(row.args);
        ASSERT_GT(run.pid, 0);
        EXPECT_GE(fcntl(run.out, F_SETPIPE_SZ, 4096), 0);
        std::string seen;
        char buf[4096];
        for (ssize_t n; seen.find("\nWriting to  : ") == std::string::npos && (n = read(run.out, buf, sizeof buf)) > 0;)
            seen.append(buf, static_cast<std::size_t>(n));
        EXPECT_NE(seen.find("\nWriting to  : "), std::string::npos) << seen.substr(0, 2000);

        // The temporary file's creation; the timeout only keeps a broken run from hanging.
        std::string temp;
        while (temp.empty()) {
            pollfd p{watch, POLLIN, 0};
            if (poll(&p, 1, 60000) != 1) break;
            alignas(inotify_event) char events[4096];
            const ssize_t n = read(watch, events, sizeof events);
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(events + at);
                if (e->len > 0 && std::string(e->name).rfind(".~wr", 0) == 0) temp = e->name;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        close(watch);
        EXPECT_NE(temp, "") << "no temporary file was made";
        EXPECT_EQ(access(s.path("in/" + temp).c_str(), F_OK), 0) << "the run did not wait with its output open";

        kill(run.pid, row.sig);
        EXPECT_EQ(progscratch::finish(run), 128 + row.sig);
        EXPECT_TRUE(snapshot(s.dir()) == before) << "a file was left or changed";
    }
}

TEST(OutputSafety, ArgumentsBeyondTheTextAreaAreNeverCut)
{
    progscratch s("tarnwick");
    s.copyin(standref, "m/stand.vmd");

    // One argument longer than the text area: left out, said, and the run fails.
    progrun r = s.run({"-ND", "m/stand.vmd", std::string(70000, 'x')});
    EXPECT_EQ(r.status, argsleftoutresult) << r.out;
    EXPECT_NE(r.out.find("\nToo many command line parameters.\n1 command line parameter(s) not taken.\n"),
              std::string::npos);
    EXPECT_EQ(r.out.find("xxxx"), std::string::npos);
    EXPECT_EQ(startingwith(s.dir(), "m/stand-cnv").size(), 1u);

    // Options filling most of the area, then a file whose path would cross its end: the
    // path is not taken in half, so no shortened name is ever tried.
    std::string folder = "m";
    for (int k = 0; k < 9; k++) folder += "/" + std::string(200, 'd');
    std::filesystem::create_directories(s.path(folder));
    s.copyin(standref, folder + "/stand.vmd");
    std::vector<std::string> args(64, "-D" + std::string(998, '0'));
    args.push_back(folder + "/stand.vmd");
    args.push_back("m/stand.vmd");
    r = s.run(args);
    EXPECT_EQ(r.status, argsleftoutresult) << r.out.substr(r.out.size() - std::min<std::size_t>(r.out.size(), 2000));
    EXPECT_NE(r.out.find("\nToo many command line parameters.\n2 command line parameter(s) not taken.\n"),
              std::string::npos);
    EXPECT_EQ(r.out.find("could not open"), std::string::npos);
    EXPECT_EQ(r.out.find(" No file was output. \n"), r.out.size() - std::string(" No file was output. \n\n").size());
}
