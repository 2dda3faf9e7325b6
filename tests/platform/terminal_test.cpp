#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/platform.h"

namespace {

// Standard input replaced by fd for one test, put back afterwards.
class StdinFrom {
public:
    explicit StdinFrom(int fd) : saved(dup(0)) { EXPECT_EQ(dup2(fd, 0), 0); }
    ~StdinFrom()
    {
        dup2(saved, 0);
        close(saved);
    }
    StdinFrom(const StdinFrom&) = delete;
    StdinFrom& operator=(const StdinFrom&) = delete;

private:
    int saved;
};

// A pseudo-terminal pair; master < 0 when the system has none to give.
struct pty {
    int master = -1;
    int slave = -1;
    ~pty()
    {
        if (slave >= 0) close(slave);
        if (master >= 0) close(master);
    }
};

// ctty: the slave becomes the controlling terminal of a session leader.
bool openpty(pty* p, bool ctty = false)
{
    p->master = posix_openpt(O_RDWR | O_NOCTTY);
    if (p->master < 0) return false;
    const char* name = nullptr;
    if (grantpt(p->master) == 0 && unlockpt(p->master) == 0) name = ptsname(p->master);
    if (name != nullptr) p->slave = open(name, ctty ? O_RDWR : O_RDWR | O_NOCTTY);
    if (p->slave < 0) {
        close(p->master);
        p->master = -1;
        return false;
    }
    return true;
}

// Written bytes reach the terminal's input a moment later: polls until one comes.
int pollwait(int* ch)
{
    for (int i = 0; i < 2000; i++) {
        if (plat_pollkey(ch) == 1) return 1;
        usleep(1000);
    }
    return 0;
}

bool samesettings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

class KeyPoll : public testing::Test {
protected:
    void SetUp() override { plat_clearinjectedkeys(); }
    void TearDown() override { plat_clearinjectedkeys(); }
};

}  // namespace

TEST_F(KeyPoll, InjectedRecordsComeOnePerPollInOrder)
{
    int devnull = open("/dev/null", O_RDONLY);
    ASSERT_GE(devnull, 0);
    StdinFrom in(devnull);
    close(devnull);

    for (int ch : {int{'a'}, 0, 0xE9, 0x1FF}) ASSERT_EQ(plat_injectkey(ch), 0);
    int ch = -1;
    for (int want : {int{'a'}, 0, 0xE9, 0xFF}) {
        ASSERT_EQ(plat_pollkey(&ch), 1);
        EXPECT_EQ(ch, want);
    }
    EXPECT_EQ(plat_pollkey(&ch), 0);
    EXPECT_EQ(ch, 0);

    for (int i = 0; i < 64; i++) ASSERT_EQ(plat_injectkey('k'), 0);
    EXPECT_EQ(plat_injectkey('k'), -1);
    plat_clearinjectedkeys();
    EXPECT_EQ(plat_pollkey(&ch), 0);
}

TEST_F(KeyPoll, PipedInputIsNeverRead)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "abc", 3), 3);
    close(fds[1]);
    {
        StdinFrom in(fds[0]);
        EXPECT_FALSE(plat_stdinisterminal());
        int ch = -1;
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(plat_pollkey(&ch), 0);
            EXPECT_EQ(ch, 0);
        }
    }
    char buf[8];
    EXPECT_EQ(read(fds[0], buf, sizeof buf), 3);
    close(fds[0]);
}

TEST_F(KeyPoll, TerminalGivesOneBytePerPollAndKeepsItsSettings)
{
    pty p;
    if (!openpty(&p)) GTEST_SKIP() << "no pseudo-terminal";
    StdinFrom in(p.slave);
    EXPECT_TRUE(plat_stdinisterminal());

    termios before, after;
    ASSERT_EQ(tcgetattr(0, &before), 0);
    ASSERT_NE(before.c_lflag & ICANON, 0u);  // line input, as a shell leaves it
    int ch = -1;
    EXPECT_EQ(plat_pollkey(&ch), 0);
    ASSERT_EQ(tcgetattr(0, &after), 0);
    EXPECT_TRUE(samesettings(before, after));

    // No line end is needed, and a high byte comes as it is.
    ASSERT_EQ(write(p.master, "\xE9", 1), 1);
    ASSERT_EQ(pollwait(&ch), 1);
    EXPECT_EQ(ch, 0xE9);
    ASSERT_EQ(tcgetattr(0, &after), 0);
    EXPECT_TRUE(samesettings(before, after));

    ASSERT_EQ(write(p.master, "xyz", 3), 3);
    for (int want : {int{'x'}, int{'y'}, int{'z'}}) {
        ASSERT_EQ(pollwait(&ch), 1);
        EXPECT_EQ(ch, want);
        ASSERT_EQ(tcgetattr(0, &after), 0);
        EXPECT_TRUE(samesettings(before, after));
    }
    EXPECT_EQ(plat_pollkey(&ch), 0);
}

TEST_F(KeyPoll, BackgroundJobLeavesTheTerminalAlone)
{
    pty probe;
    if (!openpty(&probe)) GTEST_SKIP() << "no pseudo-terminal";

    // A new session with the pty as controlling terminal: the session leader is
    // in the foreground and reads; a job in another process group would be
    // stopped by the terminal if it switched the settings or read.
    pid_t leader = fork();
    ASSERT_GE(leader, 0);
    if (leader == 0) {
        alarm(20);
        pty p;
        if (setsid() < 0 || !openpty(&p, true)) _exit(10);
        ioctl(p.slave, TIOCSCTTY, 0);
        if (dup2(p.slave, 0) != 0) _exit(11);
        int ch = 0;
        if (write(p.master, "f", 1) != 1 || pollwait(&ch) != 1 || ch != 'f') _exit(12);

        if (write(p.master, "b", 1) != 1) _exit(13);
        usleep(50000);
        pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            int got = 0;
            for (int i = 0; i < 20; i++) {
                if (plat_pollkey(&got) != 0) _exit(1);
                usleep(1000);
            }
            _exit(0);
        }
        setpgid(job, job);
        int status = 0;
        if (waitpid(job, &status, WUNTRACED) != job) _exit(14);
        if (WIFSTOPPED(status)) {
            kill(job, SIGKILL);
            waitpid(job, &status, 0);
            _exit(15);
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) _exit(16);
        if (pollwait(&ch) != 1 || ch != 'b') _exit(17);  // still there for the foreground
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(leader, &status, 0), leader);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10-11 set-up, 12 foreground read, 15 job stopped, 16 job read, 17 byte lost";
}
