// A program run in a scratch folder, for the tests of the drivers (Tarnwick and its
// builds, the file mixer, the learning tool): the program is copied from the running
// build's bin folder into a fresh folder (so its own folder, where it reads its setup
// files, is the scratch folder), files are written beside it, and each run gets given
// arguments and environment with standard input from /dev/null.
//
//   progscratch s("tarnwick");                     // copies build/bin/tarnwick
//   s.copyin(std::string(TESTDATA) + "/wavefile/wavefile_v2.vmd", "in/dance.vmd");
//   s.write("angsetup.ini", "-FL5\n");
//   progrun r = s.run({"-ND", "in/dance.vmd"});    // LC_ALL=C
//   EXPECT_EQ(r.status, 0);  EXPECT_EQ(r.err, "");  r.out ...
//
// The run's environment is the test's own without TARNWICK_BOX_ANSWERS and with
// LC_ALL always set (progopts::locale, "C" unless given); progopts::env adds or
// replaces variables. The program starts in the scratch folder (or progopts::cwd
// within it) as argv[0] "./<program>" unless progopts::argv0 says otherwise; it is
// always the copy that runs. A run is killed after progopts::timeout seconds. start()
// and finish() give a run whose standard output the test reads as it comes.
#pragma once

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/testfiles.h"

extern char** environ;

// What one run gave back.
struct progrun {
    std::string out;   // standard output
    std::string err;   // standard error
    int status = -1;   // exit status; -1 when the program did not exit by itself (signal, timeout, no start)
};

// How to run.
struct progopts {
    std::string locale = "C";                                  // LC_ALL
    std::vector<std::pair<std::string, std::string>> env;      // further variables, set after LC_ALL
    std::string cwd;                                           // folder within the scratch folder; "" the folder itself
    std::string argv0;                                         // argv[0]; "" is "./<program>"
    unsigned timeout = 120;                                    // seconds before the run is killed
    long long filesizelimit = -1;                              // RLIMIT_FSIZE of the run in bytes; -1 none
};

class progscratch {
public:
    // Copies the program of the running build's bin folder (testbinfolder()) into a
    // new scratch folder.
    explicit progscratch(const std::string& program) : name(program), folder(makescratchdir()), capture(makescratchdir())
    {
        std::error_code ec;
        std::filesystem::copy_file(testbinfolder() + program, folder + "/" + program, ec);
        EXPECT_FALSE(ec) << "cannot copy " << testbinfolder() + program << ": " << ec.message();
    }
    ~progscratch()
    {
        removescratchdir(folder);
        removescratchdir(capture);
    }
    progscratch(const progscratch&) = delete;
    progscratch& operator=(const progscratch&) = delete;

    const std::string& dir() const { return folder; }
    std::string path(const std::string& relative) const { return folder + "/" + relative; }

    // Writes a file (folders on the way are made) / copies one in / reads one back.
    void write(const std::string& relative, const std::string& data) const
    {
        makeparent(relative);
        writefile(path(relative), data);
    }
    void copyin(const std::string& source, const std::string& relative) const
    {
        makeparent(relative);
        std::error_code ec;
        std::filesystem::copy_file(source, path(relative), std::filesystem::copy_options::overwrite_existing, ec);
        EXPECT_FALSE(ec) << "cannot copy " << source << ": " << ec.message();
    }
    std::string read(const std::string& relative) const { return readfile(path(relative)); }

    progrun run(const std::vector<std::string>& args, const progopts& opts = {}) const
    {
        progrun r;
        // Each run captures into files of its own, so that runs may overlap (from threads).
        const std::string serial = std::to_string(runs++);
        std::string outpath = capture + "/out" + serial, errpath = capture + "/err" + serial;
        const pid_t pid = spawn(args, opts, outpath, errpath, -1);
        if (pid <= 0) return r;
        r.status = reap(pid, false);
        r.out = readfile(outpath);
        r.err = readfile(errpath);
        return r;
    }

    // A run whose standard output is a pipe for the test to read (standard error is
    // captured and dropped): the program's process and the pipe's read end, which the
    // caller closes once the run has ended (finish). pid -1 when it did not start.
    struct started {
        pid_t pid = -1;
        int out = -1;
    };
    started start(const std::vector<std::string>& args, const progopts& opts = {}) const
    {
        started c;
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe failed";
            return c;
        }
        const std::string errpath = capture + "/err" + std::to_string(runs++);
        c.pid = spawn(args, opts, "", errpath, ends[1]);
        close(ends[1]);
        c.out = ends[0];
        return c;
    }
    // Waits for a started run to end and closes its pipe: its status as a shell shows
    // it, the exit code or 128 + the signal that ended it; -1 when it never started.
    static int finish(started& c)
    {
        const int status = c.pid > 0 ? reap(c.pid, true) : -1;
        if (c.out >= 0) close(c.out);
        c = started{};
        return status;
    }

private:
    // Starts the program with standard output to outpath, or to the descriptor outfd
    // when it is not -1, and standard error to errpath. The process id, or -1.
    pid_t spawn(const std::vector<std::string>& args, const progopts& opts, const std::string& outpath,
                const std::string& errpath, int outfd) const
    {
        std::string exe = path(name);
        std::string workdir = opts.cwd.empty() ? folder : path(opts.cwd);

        std::vector<std::string> argstore;
        argstore.push_back(opts.argv0.empty() ? "./" + name : opts.argv0);
        argstore.insert(argstore.end(), args.begin(), args.end());
        std::vector<char*> argvp;
        for (std::string& s : argstore) argvp.push_back(s.data());
        argvp.push_back(nullptr);

        std::vector<std::string> envstore;
        for (char** e = environ; *e != nullptr; e++) {
            std::string v = *e;
            if (v.rfind("LC_ALL=", 0) == 0 || v.rfind("TARNWICK_BOX_ANSWERS=", 0) == 0) continue;
            bool replaced = false;
            for (const auto& [key, value] : opts.env)
                if (v.rfind(key + "=", 0) == 0) replaced = true;
            if (!replaced) envstore.push_back(v);
        }
        envstore.push_back("LC_ALL=" + opts.locale);
        for (const auto& [key, value] : opts.env) envstore.push_back(key + "=" + value);
        std::vector<char*> envp;
        for (std::string& s : envstore) envp.push_back(s.data());
        envp.push_back(nullptr);

        std::fflush(stdout);
        std::fflush(stderr);
        pid_t pid = fork();
        if (pid == 0) {
            // Only async-signal-safe calls between fork and exec.
            int in = open("/dev/null", O_RDONLY);
            int out = outfd >= 0 ? outfd : open(outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
                chdir(workdir.c_str()) != 0)
                _exit(127);
            defaultendsignals();
            alarm(opts.timeout);  // survives exec: a hanging run ends by SIGALRM
            if (opts.filesizelimit >= 0) {
                const rlimit limit{static_cast<rlim_t>(opts.filesizelimit), static_cast<rlim_t>(opts.filesizelimit)};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
            }
            execve(exe.c_str(), argvp.data(), envp.data());
            _exit(127);
        }
        EXPECT_GT(pid, 0) << "fork failed";
        return pid > 0 ? pid : -1;
    }

    // The exit status of a run once it has ended; for one ended by a signal 128 + the
    // signal with signalstatus, else -1.
    static int reap(pid_t pid, bool signalstatus)
    {
        int ws = 0;
        while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
        }
        if (WIFSIGNALED(ws)) return signalstatus ? 128 + WTERMSIG(ws) : -1;
        return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    }

    void makeparent(const std::string& relative) const
    {
        std::filesystem::path p = std::filesystem::path(path(relative)).parent_path();
        std::error_code ec;
        std::filesystem::create_directories(p, ec);
        EXPECT_FALSE(ec) << ec.message();
    }

    mutable std::atomic<int> runs{0};  // runs started, for their capture files
    std::string name;     // the program's file name
    std::string folder;   // the scratch folder holding the copy
    std::string capture;  // a second folder for the captured output, outside the program's sight
};

// The text cut at each end (a line end by default), without the ends.
inline std::vector<std::string> lines(const std::string& text, const std::string& end = "\n")
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t e = text.find(end, at);
        if (e == std::string::npos) e = text.size();
        out.push_back(text.substr(at, e - at));
        at = e + end.size();
    }
    return out;
}

// Whether the lines hold these in this order, each a whole line.
inline bool inorder(const std::vector<std::string>& all, const std::vector<std::string>& want)
{
    std::size_t k = 0;
    for (const std::string& l : all)
        if (k < want.size() && l == want[k]) k++;
    return k == want.size();
}
