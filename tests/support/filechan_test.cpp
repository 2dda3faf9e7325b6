/*
 * Tests the buffered read channel (rf*) and write channel (wf*), both of which are global. Each
 * TEST_P runs twice: once opening with narrow paths and once with UTF-16 paths. Values are read
 * and written least significant byte first, and bytes past the end of a file read as 0xFF, with -1
 * results. Records may straddle the chanbufbytes buffer edge. Written output does not reach the
 * named file until a clean wfclose, so a failed or abandoned write leaves the old file and no
 * extra entry in the folder. TearDown closes both channels because they carry state across tests,
 * and opening a channel again closes what it held before.
 */
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"
#include "support/support.h"
#include "tests/testfiles.h"

namespace {

// Chooses only the opener; every later read or write call is the same in both modes.
enum class Mode { stream, handle };

std::string modename(const testing::TestParamInfo<Mode>& info)
{
    return info.param == Mode::stream ? "NarrowPath" : "Utf16Path";
}

// Each test gets a folder of its own and both channels closed.
class Channel : public testing::TestWithParam<Mode> {
protected:
    void SetUp() override
    {
        dir = makescratchdir();
    }
    void TearDown() override
    {
        // Both closes return -1 on a channel that is already closed, and that result is ignored
        // here.
        rfclose();
        wfclose();
        removescratchdir(dir);
    }
    std::string file(const std::string& name) const { return dir + "/" + name; }
    int openread(const std::string& path) const
    {
        return GetParam() == Mode::stream ? rfopen(path.c_str()) : rfopenW(wide(path).c_str());
    }
    int openwrite(const std::string& path) const
    {
        return GetParam() == Mode::stream ? wfopen(path.c_str()) : wfopenW(wide(path).c_str());
    }
    // Counts the folder's entries, so a leftover temporary or stray file shows up as an extra one.
    int entries() const { return countentries(dir); }
    std::string dir;
};

INSTANTIATE_TEST_SUITE_P(BothModes, Channel, testing::Values(Mode::stream, Mode::handle), modename);

TEST_P(Channel, EmptyFileEndsAtOnceAndStaysEnded)
{
    writefile(file("empty"), "");
    ASSERT_EQ(openread(file("empty")), 0);
    // End of file is not reported at open, even for an empty file; only a read that hits the end
    // sets it, and every read after that keeps returning -1.
    EXPECT_EQ(rfeof(), 0);
    EXPECT_EQ(rfgetbyte(), -1);
    EXPECT_EQ(rfeof(), -1);
    EXPECT_EQ(rfgetbyte(), -1);
    EXPECT_EQ(rfgetint(), -1);
}

TEST_P(Channel, MissingBytesReadAsFF)
{
    writefile(file("three"), std::string("\x01\x02\x03", 3));
    ASSERT_EQ(openread(file("three")), 0);
    // The bytes 01 02 03 plus one missing byte read as FF give 0xFF030201; the position counts
    // only the three real bytes.
    EXPECT_EQ(rfgetint(), static_cast<std::int32_t>(0xFF030201u));
    EXPECT_EQ(rfeof(), -1);
    EXPECT_EQ(rfgetpos(), 3);
}

TEST_P(Channel, ShortsAreSignedLowByteFirst)
{
    writefile(file("shorts"), std::string("\xFE\xFF\x34\x12", 4));
    ASSERT_EQ(openread(file("shorts")), 0);
    // FE FF read low byte first is 0xFFFE, which as a signed short is -2.
    EXPECT_EQ(rfgetshort(), -2);
    EXPECT_EQ(rfgetshort(), 0x1234);
    // All four bytes are consumed, yet end of file is still 0; only the next read sees the end.
    EXPECT_EQ(rfeof(), 0);
    EXPECT_EQ(rfgetbyte(), -1);
}

TEST_P(Channel, ClosingAClosedChannelReturnsMinusOne)
{
    EXPECT_EQ(rfclose(), -1);
    EXPECT_EQ(wfclose(), -1);
    writefile(file("f"), "x");
    ASSERT_EQ(openread(file("f")), 0);
    EXPECT_EQ(rfclose(), 0);
    EXPECT_EQ(rfclose(), -1);
    // A closed reader reports -1 from rfeof, just as at end of file.
    EXPECT_EQ(rfeof(), -1);
}

TEST_P(Channel, ValuesRoundTripLeastSignificantByteFirst)
{
    ASSERT_EQ(openwrite(file("values")), 0);
    EXPECT_EQ(wfputbyte(0x1AB), 0);  // the low byte only
    // -123456789 is 0xF8A432EB, stored as EB 32 A4 F8; -0.15625 is 0xBE200000, stored as 00 00 20
    // BE; one byte plus two four-byte values makes the position 9.
    EXPECT_EQ(wfputint(-123456789), 0);
    EXPECT_EQ(wfputfloat(-0.15625f), 0);
    EXPECT_EQ(wfgetpos(), 9);
    EXPECT_EQ(wfclose(), 0);
    EXPECT_EQ(readfile(file("values")), std::string("\xAB\xEB\x32\xA4\xF8\x00\x00\x20\xBE", 9));

    ASSERT_EQ(openread(file("values")), 0);
    EXPECT_EQ(rfgetbyte(), 0xAB);
    EXPECT_EQ(rfgetint(), -123456789);
    EXPECT_EQ(rfgetfloat(), -0.15625f);
    EXPECT_EQ(rfgetpos(), 9);
}

// A record of 111 bytes and an int written behind lead bytes that put them across
// the 8192-byte buffer edge at every offset, then read back the same way.
TEST_P(Channel, RecordsCrossTheBufferEdgeAtEveryOffset)
{
    std::uint8_t record[111];
    for (int k = 0; k < 111; k++) record[k] = static_cast<std::uint8_t>(0xA0 + k);
    std::vector<int> leads;
    // With 115 bytes (111 plus 4) after the lead bytes, lead chanbufbytes-116 ends the int one
    // byte before the edge, chanbufbytes-115 ends it exactly on the edge, and the leads after that
    // move every split point across, up to a lead wholly past the edge.
    for (int lead = chanbufbytes - 116; lead <= chanbufbytes + 1; lead++) leads.push_back(lead);
    // Adds the start of the file and the second edge: 2*chanbufbytes-111 ends the record exactly
    // on it, and 2*chanbufbytes-3 splits the record there.
    leads.insert(leads.end(), {0, 1, 2 * chanbufbytes - 111, 2 * chanbufbytes - 3});
    for (int lead : leads) {
        SCOPED_TRACE(lead);
        ASSERT_EQ(openwrite(file("edge")), 0);
        // wfputbyte keeps only the low byte of k, so the expected file uses char(k) and the reads
        // compare with k & 0xFF.
        for (int k = 0; k < lead; k++) ASSERT_EQ(wfputbyte(k), 0);
        EXPECT_EQ(wfputbytes(record, 111), 0);
        EXPECT_EQ(wfputint(-123456789), 0);
        EXPECT_EQ(wfgetpos(), lead + 115);
        ASSERT_EQ(wfclose(), 0);
        std::string expected;
        for (int k = 0; k < lead; k++) expected += static_cast<char>(k);
        expected.append(reinterpret_cast<const char*>(record), 111).append("\xEB\x32\xA4\xF8");
        ASSERT_EQ(readfile(file("edge")), expected);

        ASSERT_EQ(openread(file("edge")), 0);
        for (int k = 0; k < lead; k++) ASSERT_EQ(rfgetbyte(), k & 0xFF);
        std::uint8_t got[111] = {};
        EXPECT_EQ(rfgetbytes(got, 111), 111);
        EXPECT_EQ(std::memcmp(got, record, 111), 0);
        EXPECT_EQ(rfgetint(), -123456789);
        EXPECT_EQ(rfgetpos(), lead + 115);
        // The file ends exactly after the int, so end of file is still 0 until the next read.
        EXPECT_EQ(rfeof(), 0);
        EXPECT_EQ(rfgetbyte(), -1);
    }
}

// A file that ends inside a multi-byte read, in the buffer or just past its edge:
// the bytes there come as read, the missing ones as 0xFF, and RD closes.
TEST_P(Channel, EndInsideAMultiByteRead)
{
    for (int size : {0, 3, 110, chanbufbytes - 1, chanbufbytes + 5}) {
        SCOPED_TRACE(size);
        std::string data;
        for (int k = 0; k < size; k++) data += static_cast<char>(k * 7);
        writefile(file("short"), data);
        ASSERT_EQ(openread(file("short")), 0);
        // For the large sizes, the 111-byte read starts 50 bytes before the end: size 8195 takes
        // 8145 single bytes, then gets 50 real bytes and 61 bytes of 0xFF.
        const int before = size > 110 ? size - 50 : 0;  // bytes taken one by one first
        for (int k = 0; k < before; k++) ASSERT_EQ(rfgetbyte(), (k * 7) & 0xFF);
        std::uint8_t got[111];
        EXPECT_EQ(rfgetbytes(got, 111), size - before);
        for (int k = 0; k < 111; k++)
            ASSERT_EQ(got[k], before + k < size ? static_cast<std::uint8_t>((before + k) * 7) : 0xFF) << k;
        EXPECT_EQ(rfeof(), -1);
        EXPECT_EQ(rfgetpos(), size);
        // After the end, a multi-byte read returns 0 bytes.
        EXPECT_EQ(rfgetbytes(got, 4), 0);
        EXPECT_EQ(rfgetint(), -1);
    }
}

TEST_P(Channel, PutStrWritesAtMost513Bytes)
{
    struct Row {
        std::size_t length;
        int result;
        std::size_t written;
    };
    // A string of 512 bytes returns 0; from 513 bytes on, 513 bytes are written and the result is
    // 1, so 600 bytes also give 513.
    for (Row row : {Row{0, 0, 0}, Row{512, 0, 512}, Row{513, 1, 513}, Row{600, 1, 513}}) {
        ASSERT_EQ(openwrite(file("str")), 0);
        std::string text(row.length, 'a');
        EXPECT_EQ(wfputstr(text.c_str()), row.result) << row.length;
        EXPECT_EQ(wfclose(), 0);
        EXPECT_EQ(readfile(file("str")).size(), row.written) << row.length;
    }
    // After the close, an empty string still returns 0, while any other string returns -1.
    EXPECT_EQ(wfputstr(""), 0);  // an empty string whatever the state
    EXPECT_EQ(wfputstr("a"), -1);
}

TEST_P(Channel, DiskFullIsReportedOnceAndClosesTheChannel)
{
    // 20,000 bytes overflow the buffer, so writes to /dev/full fail while the channel is open; 100
    // bytes stay buffered and fail only at wfclose. Either way the message is printed once.
    for (int count : {20000, 100}) {
        ASSERT_EQ(openwrite("/dev/full"), 0);
        testing::internal::CaptureStdout();
        int failures = 0;
        for (int i = 0; i < count; i++)
            if (wfputbyte(i) != 0) failures++;
        if (count == 20000) {
            EXPECT_GT(failures, 0);
            EXPECT_EQ(wfisclosed(), -1);
            EXPECT_EQ(wfputint(1), -1);
        }
        EXPECT_EQ(wfclose(), -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "File writing error.(or Disk full)\n") << count;
        EXPECT_EQ(wfisclosed(), -1);
    }
}

TEST_P(Channel, FailedWriteKeepsTheOldFile)
{
    writefile(file("out.vmd"), "old content");
    // Let the write fail past 10,000 bytes, as on a full disk.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored so that exceeding the size limit fails the write with an error instead of
    // killing the process.
    auto oldhandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 10000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    ASSERT_EQ(openwrite(file("out.vmd")), 0);
    testing::internal::CaptureStdout();
    // Stops as soon as the channel closes itself on the failed write.
    for (int i = 0; i < 30000 && wfisclosed() == 0; i++) wfputbyte('n');
    int rc = wfclose();
    std::string printed = testing::internal::GetCapturedStdout();

    // The old limit and handler are restored before any check, so later tests run with the normal
    // limit.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldhandler);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(printed, "File writing error.(or Disk full)\n");
    EXPECT_EQ(readfile(file("out.vmd")), "old content");
    EXPECT_EQ(entries(), 1);  // no temporary file left behind
}

TEST_P(Channel, CleanWriteReplacesTheFile)
{
    writefile(file("out.vmd"), "old content that is longer");
    ASSERT_EQ(openwrite(file("out.vmd")), 0);
    EXPECT_EQ(wfputstr("new"), 0);
    // Before wfclose the named file still holds its old content; the new bytes become visible only
    // at the close.
    EXPECT_EQ(readfile(file("out.vmd")), "old content that is longer");
    EXPECT_EQ(wfclose(), 0);
    EXPECT_EQ(readfile(file("out.vmd")), "new");
    EXPECT_EQ(entries(), 1);
}

TEST_P(Channel, OutputMayBeTheFileBeingRead)
{
    std::string old(20000, 'o');
    writefile(file("same.vmd"), old);
    ASSERT_EQ(openread(file("same.vmd")), 0);
    ASSERT_EQ(openwrite(file("same.vmd")), 0);
    std::string seen;
    // 20,000 bytes is more than one buffer, yet the reader sees only old bytes throughout, because
    // writing does not touch the named file before the close.
    for (int c; (c = rfgetbyte()) >= 0;) {
        seen += static_cast<char>(c);
        wfputbyte('n');
    }
    EXPECT_EQ(seen, old);
    EXPECT_EQ(wfclose(), 0);
    EXPECT_EQ(readfile(file("same.vmd")), std::string(20000, 'n'));
}

TEST_P(Channel, ReopeningAnUnclosedWriterAbandonsTheEarlierOutput)
{
    writefile(file("first.vmd"), "first");
    ASSERT_EQ(openwrite(file("first.vmd")), 0);
    // This output is abandoned: the second open leaves "first" unchanged and adds no third entry.
    wfputstr("unfinished");
    ASSERT_EQ(openwrite(file("second.vmd")), 0);
    wfputstr("second");
    EXPECT_EQ(wfclose(), 0);
    EXPECT_EQ(readfile(file("first.vmd")), "first");
    EXPECT_EQ(readfile(file("second.vmd")), "second");
    EXPECT_EQ(entries(), 2);
}

TEST_P(Channel, ReadsTheSampleFiles)
{
    ASSERT_EQ(openread(TESTDATA "/wavefile/wavefile_v2.vmd"), 0);
    for (int i = 0; i < 50; i++) ASSERT_GE(rfgetbyte(), 0);
    EXPECT_EQ(rfgetint(), 14160);  // the bone-key count
    rfclose();

    ASSERT_EQ(openread(TESTDATA "/babylon-mmd-tests/bone_flag_test.pmx"), 0);
    // The four ASCII bytes of the tag are read as one little-endian int, followed by a float of
    // 2.0.
    EXPECT_EQ(rfgetint(), 0x20584D50);  // "PMX "
    EXPECT_EQ(rfgetfloat(), 2.0f);
}

TEST_P(Channel, OpensTheFileItWasGiven)
{
    writefile(file("a"), "A");
    writefile(file("b"), "B");
    ASSERT_EQ(openread(file("a")), 0);
    ASSERT_EQ(openread(file("b")), 0);  // closes "a" first
    EXPECT_EQ(rfgetbyte(), 'B');
    EXPECT_EQ(rfgetbyte(), -1);
}

// A TEST_F runs once rather than per mode, because each row names its own opener. The UTF-16 opens
// print codes, and the narrow opens print the path.
TEST_F(Channel, OpenFailuresPrintTheirMessages)
{
    struct Row {
        std::string path;
        bool utf16;
        bool write;
        std::string message;
    };
    const Row rows[] = {
        {file("nofolder/x.vmd"), true, false, "Could not open (RD)(PATH_NOT_FOUND). \n"},
        {file("missing.vmd"), true, false, "Could not open (RD)(code=2).\n"},
        {dir, true, false, "Could not open (RD)(code=5).\n"},
        {dir, false, false, "Cannot open RD file : " + dir + "\n"},
        {file("missing.vmd"), false, false, "Cannot open RD file : " + file("missing.vmd") + "\n"},
        {file("nofolder/x.vmd"), true, true, "Could not open (WR)(code=3).\n"},
        {file("nofolder/x.vmd"), false, true, "Cannot open WR file : " + file("nofolder/x.vmd") + "\n"},
        {dir, true, true, "Could not open (WR)(code=5).\n"},
    };
    for (const Row& row : rows) {
        testing::internal::CaptureStdout();
        int rc;
        if (row.write)
            rc = row.utf16 ? wfopenW(wide(row.path).c_str()) : wfopen(row.path.c_str());
        else
            rc = row.utf16 ? rfopenW(wide(row.path).c_str()) : rfopen(row.path.c_str());
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.message);
        // A failed open leaves the channel closed, and a failed write open creates nothing in the
        // folder.
        EXPECT_EQ(row.write ? wfisclosed() : rfeof(), -1);
    }
    EXPECT_EQ(entries(), 0);
}

TEST_F(Channel, QuietOpensPrintNothing)
{
    testing::internal::CaptureStdout();
    // The try-opens return -1 without printing, and a successful one reads like any other open.
    EXPECT_EQ(rftryopen(file("missing").c_str()), -1);
    EXPECT_EQ(rftryopenW(wide(file("missing")).c_str()), -1);
    EXPECT_EQ(rftryopen(dir.c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    writefile(file("there"), "x");
    EXPECT_EQ(rftryopenW(wide(file("there")).c_str()), 0);
    EXPECT_EQ(rfgetbyte(), 'x');
}

TEST_F(Channel, HandleModeWritesOncePer8192Bytes)
{
    for (int count : {8192, 8193}) {
        ASSERT_EQ(wfopenW(wide(file("blocks")).c_str()), 0);
        long before = plat_writecalls();
        for (int i = 0; i < count; i++) ASSERT_EQ(wfputbyte(i), 0);
        // A full 8192-byte buffer is written as soon as it fills, not at the next byte; the close
        // adds one more call only when a byte is left over, as with 8193 bytes.
        EXPECT_EQ(plat_writecalls() - before, 1) << count;
        ASSERT_EQ(wfclose(), 0);
        EXPECT_EQ(plat_writecalls() - before, count == 8192 ? 1 : 2) << count;
        EXPECT_EQ(readfile(file("blocks")).size(), static_cast<std::size_t>(count));
    }
    // The UTF-16 name of the last writer is still returned after its close.
    EXPECT_EQ(std::u16string(wfnameW()), wide(file("blocks")));
}

TEST_P(Channel, OutputLeftOpenAtExitLeavesNoTemporaryFile)
{
    writefile(file("kept.vmd"), "kept");
    // Flushes stdio before fork so buffered output is not written twice, once by the parent and
    // once by the child.
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int rc = openwrite(file("kept.vmd"));
        if (rc == 0) wfputstr("never finished");
        // The child ends with std::exit, not _exit, so exit-time handlers run; the file must keep
        // "kept" and the folder must hold one entry.
        std::exit(rc == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readfile(file("kept.vmd")), "kept");
    EXPECT_EQ(entries(), 1);
}

}  // namespace
