/*
 * Tests conversion of file times, counted in 100-nanosecond ticks since 1601, into calendar parts.
 * It also covers size and time lookup, seeking on descriptors, the settable tick count and the
 * narrow form of the command line.
 */
#include <cstring>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/platform.h"
#include "tests/testfiles.h"

TEST(FileTimes, BreakIntoCalendarParts)
{
    plat_systemtime st{};
    ASSERT_EQ(plat_filetimetoutc(0, &st), 0);  // 1601-01-01 00:00, a Monday
    EXPECT_EQ(st.year, 1601);
    EXPECT_EQ(st.month, 1);
    EXPECT_EQ(st.day, 1);
    EXPECT_EQ(st.dayofweek, 1);
    // Seconds from 1601 to 1970, times 10^7 ticks per second.
    const long long epoch = 11644473600LL * 10000000LL;
    // 9,999,999 ticks are 0.9999999 s, so the time is cut down to second 0, millisecond 999 rather
    // than rounded up.
    ASSERT_EQ(plat_filetimetoutc(epoch + 9999999, &st), 0);
    EXPECT_EQ(st.year, 1970);
    EXPECT_EQ(st.second, 0);
    EXPECT_EQ(st.millisecond, 999);
    EXPECT_EQ(plat_filetimetoutc(-1, &st), -1);  // before 1601
    EXPECT_EQ(plat_filetimetolocal(-1, &st), -1);
}

TEST(FileTimes, FileInfoAndDescriptorPositions)
{
    std::string dir = makescratchdir();
    std::string f = dir + "/f";
    writefile(f, "0123456789");
    timespec times[2] = {{100, 500}, {100, 500}};
    ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
    plat_fileinfo info{};
    ASSERT_EQ(plat_getfileinfo(f.c_str(), &info), 0);
    EXPECT_EQ(info.size, 10);
    // 500 ns is 5 ticks of 100 ns, added to the epoch-shifted seconds.
    EXPECT_EQ(info.filetime, (100 + 11644473600LL) * 10000000LL + 5);
    EXPECT_EQ(plat_getfileinfo((dir + "/missing").c_str(), &info), -1);

    int fd = open(f.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(plat_fdsize(fd), 10);
    // The third argument works like SEEK_SET, SEEK_CUR and SEEK_END: 4, then 4 + 2 = 6, then 10 -
    // 1 = 9. A result before 0 and an unknown origin such as 7 both give -1.
    EXPECT_EQ(plat_seek(fd, 4, 0), 4);
    EXPECT_EQ(plat_seek(fd, 2, 1), 6);
    EXPECT_EQ(plat_seek(fd, -1, 2), 9);
    EXPECT_EQ(plat_seek(fd, -20, 1), -1);
    EXPECT_EQ(plat_seek(fd, 0, 7), -1);
    close(fd);
    removescratchdir(dir);
}

TEST(TickCount, HookSetsTheCountAndTheClockComesBack)
{
    // Only the low 32 bits are kept, so 0x100000005 reads as 5; -1 gives the real clock back.
    plat_settickcount(0x100000005LL);  // low 32 bits
    EXPECT_EQ(plat_tickcount(), 5u);
    plat_settickcount(-1);
    unsigned a = plat_tickcount();
    usleep(20000);
    unsigned b = plat_tickcount();
    // Allows for a coarse clock below the 20 ms slept and for a slow machine above it.
    EXPECT_GE(b - a, 15u);
    EXPECT_LT(b - a, 5000u);
}

TEST(CommandLine8, IsTheWideLineInUtf8)
{
    char16_t wide[65536];
    plat_commandline16(wide, 65536);
    char expected[65536 * 3];
    ASSERT_GE(plat_utf16toutf8(wide, expected, sizeof expected), 0);
    static char line[65536];
    EXPECT_EQ(plat_commandline8(line, sizeof line), static_cast<int>(std::strlen(expected)));
    EXPECT_STREQ(line, expected);
    char tiny[4];
    // Four bytes hold three characters and the terminator.
    EXPECT_EQ(plat_commandline8(tiny, sizeof tiny), 3);
    EXPECT_EQ(std::string(tiny), std::string(expected).substr(0, 3));
}
