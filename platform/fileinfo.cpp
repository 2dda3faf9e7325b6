// File positions, sizes and last-write times, and the millisecond tick count.
#include "platform.h"

#include <cerrno>
#include <ctime>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr long long filetimeunitspersecond = 10000000;  // 100 ns steps
constexpr long long secondsfrom1601to1970 = 11644473600;

long long tickoverride = -1;  // >= 0: the test hook's count

// Breaks a file time into parts with conv (gmtime_r or localtime_r).
int breakfiletime(long long filetime, plat_systemtime* st, tm* (*conv)(const time_t*, tm*))
{
    if (filetime < 0) return -1;
    long long seconds = filetime / filetimeunitspersecond - secondsfrom1601to1970;
    long long rest = filetime % filetimeunitspersecond;
    time_t t = static_cast<time_t>(seconds);
    tm parts{};
    if (conv(&t, &parts) == nullptr) return -1;
    st->year = parts.tm_year + 1900;
    st->month = parts.tm_mon + 1;
    st->dayofweek = parts.tm_wday;
    st->day = parts.tm_mday;
    st->hour = parts.tm_hour;
    st->minute = parts.tm_min;
    st->second = parts.tm_sec;
    st->millisecond = static_cast<int>(rest / 10000);
    return 0;
}

}  // namespace

long long plat_seek(int fd, long long offset, int whence)
{
    int how = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : -1;
    if (how < 0) {
        errno = EINVAL;
        return -1;
    }
    off_t pos = lseek(fd, static_cast<off_t>(offset), how);
    return pos < 0 ? -1 : static_cast<long long>(pos);
}

long long plat_fdsize(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

int plat_getfileinfo(const char* path, plat_fileinfo* info)
{
    struct stat st;
    if (stat(path, &st) != 0) return -1;
    info->size = static_cast<long long>(st.st_size);
    // A time too far from 1601 for the 64-bit count is taken as one that cannot be converted.
    constexpr long long maxseconds = 0x7FFFFFFFFFFFFFFFLL / filetimeunitspersecond - secondsfrom1601to1970 - 1;
    if (st.st_mtim.tv_sec > maxseconds || st.st_mtim.tv_sec < -secondsfrom1601to1970 - 1) {
        info->filetime = -1;
        return 0;
    }
    // Times before 1970 are negative seconds with a non-negative nanosecond part.
    info->filetime = (static_cast<long long>(st.st_mtim.tv_sec) + secondsfrom1601to1970) * filetimeunitspersecond +
                     st.st_mtim.tv_nsec / 100;
    return 0;
}

int plat_filetimetoutc(long long filetime, plat_systemtime* st)
{
    return breakfiletime(filetime, st, gmtime_r);
}

int plat_filetimetolocal(long long filetime, plat_systemtime* st)
{
    tzset();
    return breakfiletime(filetime, st, localtime_r);
}

unsigned plat_tickcount()
{
    if (tickoverride >= 0) return static_cast<unsigned>(tickoverride & 0xFFFFFFFF);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long long ms = static_cast<unsigned long long>(now.tv_sec) * 1000u +
                            static_cast<unsigned long long>(now.tv_nsec) / 1000000u;
    return static_cast<unsigned>(ms & 0xFFFFFFFFu);
}

void plat_settickcount(long long count)
{
    tickoverride = count < 0 ? -1 : count;
}
