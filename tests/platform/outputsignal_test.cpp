// Outputs interrupted by a signal: the temporary file goes, the target keeps what it
// held, and the process ends by the signal. Each case runs in a forked child that
// raises the signal itself while its output is open, so nothing depends on timing.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"
#include "tests/testfiles.h"

namespace {

// Child exit codes for a step that failed before the signal.
constexpr int childopenfailed = 90;
constexpr int childwritefailed = 91;
constexpr int childcommitfailed = 92;
constexpr int childsurvived = 93;  // the signal did not end the child

// Opens path as an output and writes data into its temporary file.
int startoutput(const std::string& path, plat_output* out, const char* data)
{
    if (plat_outputopen(path.c_str(), out) != 0) return childopenfailed;
    const int n = static_cast<int>(std::strlen(data));
    if (plat_write(out->fd, data, n) != n) return childwritefailed;
    return 0;
}

int finishoutput(plat_output* out)
{
    if (plat_close(out->fd) != 0 || plat_outputcommit(out) != 0) return childcommitfailed;
    return 0;
}

// Runs body in a forked child, which ends with body's code; the status as a shell
// shows it: the exit code, or 128 + the signal that ended the child. The child starts
// with the three signals at their default action, whatever this process has (a
// background job of a script ignores SIGINT; an earlier case set the handler).
template <typename Body>
int shellstatus(Body body)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        defaultendsignals();
        _exit(body());
    }
    EXPECT_GT(pid, 0) << "fork failed";
    if (pid <= 0) return -1;
    int ws = 0;
    while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(ws)) return 128 + WTERMSIG(ws);
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
}

// The folder's entries, sorted, each as "name=content".
std::string listing(const std::string& dir)
{
    std::string cmd = "cd '" + dir + "' && for f in $(ls -A | sort); do printf '%s=%s;' \"$f\" \"$(cat \"$f\")\"; done";
    std::string out;
    if (std::FILE* p = popen(cmd.c_str(), "r")) {
        for (int c; (c = std::fgetc(p)) != EOF;) out += static_cast<char>(c);
        pclose(p);
    }
    return out;
}

}  // namespace

// One output, or several in sequence or at once, with the signal coming while one is
// written: every temporary file goes, a target keeps its old content, an output
// committed before the signal stays whole.
TEST(OutputSignal, RemovesTheTemporaryFilesAndEndsByTheSignal)
{
    enum class scene { replace, afteracommit, twoatonce };
    const struct {
        const char* what;
        scene how;
        int sig;
        const char* left;  // the folder afterwards
    } rows[] = {
        {"Ctrl-C while an existing file is replaced", scene::replace, SIGINT, "out.vmd=old;"},
        {"SIGTERM while an existing file is replaced", scene::replace, SIGTERM, "out.vmd=old;"},
        {"SIGHUP while an existing file is replaced", scene::replace, SIGHUP, "out.vmd=old;"},
        {"the second of two outputs in sequence", scene::afteracommit, SIGINT, "first.vmd=first;out.vmd=old;"},
        {"two outputs open at once", scene::twoatonce, SIGTERM, "out.vmd=old;"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string dir = makescratchdir();
        writefile(dir + "/out.vmd", "old");
        const int status = shellstatus([&] {
            plat_output first{}, out{};
            if (row.how == scene::afteracommit) {
                if (int rc = startoutput(dir + "/first.vmd", &first, "first"); rc != 0) return rc;
                if (int rc = finishoutput(&first); rc != 0) return rc;
            }
            if (row.how == scene::twoatonce)
                if (int rc = startoutput(dir + "/second.vmd", &first, "second"); rc != 0) return rc;
            if (int rc = startoutput(dir + "/out.vmd", &out, "partial"); rc != 0) return rc;
            raise(row.sig);
            return childsurvived;
        });
        EXPECT_EQ(status, 128 + row.sig);
        EXPECT_EQ(listing(dir), row.left);
        removescratchdir(dir);
    }
}

// A signal the process ignores (SIGHUP under nohup) stays ignored: the write goes on
// and its output is committed.
TEST(OutputSignal, IgnoredSignalStaysIgnored)
{
    const std::string dir = makescratchdir();
    writefile(dir + "/out.vmd", "old");
    const int status = shellstatus([&] {
        signal(SIGHUP, SIG_IGN);
        plat_output out{};
        if (int rc = startoutput(dir + "/out.vmd", &out, "new"); rc != 0) return rc;
        raise(SIGHUP);
        return finishoutput(&out);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(listing(dir), "out.vmd=new;");
    removescratchdir(dir);
}
