// Program folder, pauses and the exit status.
#include "platform.h"

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstring>
#include <ctime>

#include <unistd.h>

int plat_programfolder(const char* argv0, char* narrow, std::size_t ncap, char16_t* wide, std::size_t wcap)
{
    char path[PATH_MAX + 2];
    std::size_t len = 0;
    // readlink does not add a terminating NUL and reads at most PATH_MAX bytes, so path[got] stays
    // inside the PATH_MAX + 2 buffer.
    ssize_t got = readlink("/proc/self/exe", path, PATH_MAX);
    const char* slash = nullptr;
    if (got > 0) {
        path[got] = '\0';
        slash = std::strrchr(path, '/');
    }
    if (slash == nullptr && argv0 != nullptr && std::strlen(argv0) < sizeof path) {
        std::strcpy(path, argv0);
        slash = std::strrchr(path, '/');
    }
    if (slash != nullptr) {
        // The slash is kept, so "/usr/bin/tool" gives len 9 and the folder "/usr/bin/".
        len = static_cast<std::size_t>(slash - path) + 1;
    } else if (getcwd(path, PATH_MAX) != nullptr) {
        len = std::strlen(path);
        // getcwd is limited to PATH_MAX, which leaves room in the buffer for this slash and the
        // NUL written after it.
        if (len == 0 || path[len - 1] != '/') path[len++] = '/';
    }
    path[len] = '\0';
    if (len == 0 || len >= ncap || plat_utf8toutf16(path, wide, wcap) < 0) {
        if (ncap > 0) narrow[0] = '\0';
        if (wcap > 0) wide[0] = 0;
        return -1;
    }
    std::memcpy(narrow, path, len + 1);
    return 0;
}

void plat_startprocess()
{
    // With SIGXFSZ ignored, a write past the file size limit fails with EFBIG instead of ending
    // the process.
    std::signal(SIGXFSZ, SIG_IGN);
}

void plat_sleep(unsigned ms)
{
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // nanosleep writes the unslept time back into left, so a sleep cut short by a signal resumes
    // for only the remainder.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

int plat_exitstatus(int result)
{
    // Only the low 8 bits survive, so -1 gives 255 and 256 gives 0.
    return result & 0xFF;
}
