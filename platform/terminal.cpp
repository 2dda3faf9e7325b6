// Terminal access for the abort-key poll, and the test hook that queues key records.
#include "platform.h"

#include <array>
#include <cerrno>
#include <csignal>

#include <termios.h>
#include <unistd.h>

namespace {

constexpr int injectcap = 64;

struct keyqueue {
    std::array<int, injectcap> ch{};
    int head = 0;   // index of the oldest record
    int count = 0;  // records waiting
};

keyqueue injected;

// Standard input is a terminal that this process may switch. A background job
// would be stopped by the terminal when it changed the settings or read, so it
// never touches it; a terminal that is not the controlling one (ENOTTY) counts as
// foreground.
bool terminalinforeground()
{
    if (isatty(0) == 0) return false;
    pid_t group = tcgetpgrp(0);
    if (group == -1) return errno == ENOTTY;
    return group == getpgrp();
}

int setterminal(const termios* t)
{
    int rc;
    while ((rc = tcsetattr(0, TCSANOW, t)) != 0 && errno == EINTR) {
    }
    return rc;
}

// One byte from the terminal if one is waiting: 1 with *ch, else 0.
int readterminalbyte(int* ch)
{
    // Held off while the settings are changed, so that Ctrl-C, Ctrl-\ and Ctrl-Z
    // act only after the saved settings are back.
    sigset_t hold, old;
    sigemptyset(&hold);
    sigaddset(&hold, SIGINT);
    sigaddset(&hold, SIGQUIT);
    sigaddset(&hold, SIGTSTP);
    sigprocmask(SIG_BLOCK, &hold, &old);

    int got = 0;
    termios saved;
    if (tcgetattr(0, &saved) == 0) {
        termios raw = saved;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);  // ISIG stays: Ctrl-C still signals
        raw.c_cc[VMIN] = 0;                                     // a read returns at once
        raw.c_cc[VTIME] = 0;
        if (setterminal(&raw) == 0) {
            unsigned char b = 0;
            ssize_t n;
            while ((n = read(0, &b, 1)) < 0 && errno == EINTR) {
            }
            if (n == 1) {
                *ch = b;
                got = 1;
            }
            setterminal(&saved);
        }
    }

    sigprocmask(SIG_SETMASK, &old, nullptr);
    return got;
}

}  // namespace

int plat_pollkey(int* ch)
{
    *ch = 0;
    if (injected.count > 0) {
        *ch = injected.ch[static_cast<std::size_t>(injected.head)];
        injected.head = (injected.head + 1) % injectcap;
        injected.count--;
        return 1;
    }
    if (!terminalinforeground()) return 0;
    return readterminalbyte(ch);
}

void plat_pumpmessages()
{
}

bool plat_stdinisterminal()
{
    return isatty(0) != 0;
}

int plat_injectkey(int ch)
{
    if (injected.count >= injectcap) return -1;
    int tail = (injected.head + injected.count) % injectcap;
    injected.ch[static_cast<std::size_t>(tail)] = ch & 0xFF;
    injected.count++;
    return 0;
}

void plat_clearinjectedkeys()
{
    injected.head = 0;
    injected.count = 0;
}
