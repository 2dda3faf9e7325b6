/*
 * Runs each channel test twice: once with narrow paths through the plain opens, and once with
 * UTF-16 paths through the W opens. The openread, openread2 and openwrite helpers pick the open to
 * use. The channels are globals, each with its own position and state: reader RD (rf...), second
 * reader RD2 (rf2...), writer WR (wf...) and source writer WR src (wsf...). Every test starts in a
 * fresh folder holding a 20,000-byte file whose byte i is known(i), so any byte read can be
 * checked against its position. TearDown closes all four channels before removing the folder, so
 * no channel stays open into the next test.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/platform.h"
#include "support/support.h"
#include "tests/testfiles.h"

namespace {

enum class Mode { stream, handle };

std::string modename(const testing::TestParamInfo<Mode>& info)
{
    // Gives the two instances readable suffixes in test names.
    return info.param == Mode::stream ? "NarrowPath" : "Utf16Path";
}

// Byte i of the known file: never the same twice in a row, so each position is plain.
unsigned char known(long i)
{
    // Bytes next to each other differ by 7 mod 251, and the values repeat every 251 positions. For
    // example, known(10) is 70 and known(109) is 10.
    return static_cast<unsigned char>(i * 7 % 251);
}

// Each test gets a folder with a known file of 20,000 bytes; all channels closed after.
class ChannelMore : public testing::TestWithParam<Mode> {
protected:
    void SetUp() override
    {
        dir = makescratchdir();
        std::string data;
        for (long i = 0; i < 20000; i++) data += static_cast<char>(known(i));
        writefile(file("known"), data);
    }
    void TearDown() override
    {
        // The channels are globals that outlive the fixture, so all of them are closed before the
        // folder goes.
        rfclose();
        rf2close();
        wfclose();
        wsfclose();
        removescratchdir(dir);
    }
    std::string file(const std::string& name) const { return dir + "/" + name; }
    bool handle() const { return GetParam() == Mode::handle; }
    int openread(const std::string& path) const
    {
        // Handle mode turns the path to UTF-16 with wide() and uses the W open.
        return handle() ? rfopenW(wide(path).c_str()) : rfopen(path.c_str());
    }
    int openread2(const std::string& path) const
    {
        return handle() ? rf2openW(wide(path).c_str()) : rf2open(path.c_str());
    }
    int openwrite(const std::string& path) const
    {
        return handle() ? wfopenW(wide(path).c_str()) : wfopen(path.c_str());
    }
    std::string dir;
};

INSTANTIATE_TEST_SUITE_P(BothModes, ChannelMore, testing::Values(Mode::stream, Mode::handle), modename);

}  // namespace

TEST_P(ChannelMore, BigEndianValuesRoundTrip)
{
    ASSERT_EQ(openwrite(file("be")), 0);
    EXPECT_EQ(wfputshortbe(0x1234), 0);
    EXPECT_EQ(wfputshort(0xFEFF), 0);
    EXPECT_EQ(wfputintbe(0x01020304), 0);
    EXPECT_EQ(wfputfloatbe(1.5f), 0);
    ASSERT_EQ(wfclose(), 0);
    // The plain short is written low byte first, so 0xFEFF becomes FF FE. 1.5 as an IEEE 754
    // single is 3F C0 00 00.
    EXPECT_EQ(readfile(file("be")), std::string("\x12\x34\xFF\xFE\x01\x02\x03\x04\x3F\xC0\x00\x00", 12));

    ASSERT_EQ(openread(file("be")), 0);
    ASSERT_EQ(openread2(file("be")), 0);  // both readers at once, each with its own position
    EXPECT_EQ(rfgetshortbe(), 0x1234);
    EXPECT_EQ(rf2getshortbe(), 0x1234);
    // FF FE read low byte first is 0xFEFF, and as a signed short that is -257.
    EXPECT_EQ(rfgetshort(), -257);
    EXPECT_EQ(rf2getshort(), -257);
    EXPECT_EQ(rfgetintbe(), 0x01020304);
    // The same four bytes read low byte first give 0x04030201. Below, the float's bytes read as a
    // big-endian int give 0x3FC00000.
    EXPECT_EQ(rf2getint(), 0x04030201);
    EXPECT_EQ(rfgetfloatbe(), 1.5f);
    EXPECT_EQ(rf2getintbe(), 0x3FC00000);
    EXPECT_EQ(rfgetpos(), 12);
    EXPECT_EQ(rf2getpos(), 12);
    EXPECT_EQ(rf2getbyte(), -1);
    EXPECT_EQ(rf2eof(), -1);
    // RD2 has tried to read past the end and reports end of file. RD has read exactly 12 bytes and
    // has not.
    EXPECT_EQ(rfeof(), 0);
}

TEST_P(ChannelMore, RewindSeeksAndSkipsLandOnTheRightByte)
{
    struct Step {
        const char* what;
        int (*move)();
        int rc;
        long pos;  // rfpos after the move, and the byte read next
    };
    // These statics are not used by the steps.
    static int origin = 0;
    static long offset = 0;
    // Origins 0, 1 and 2 count from the start, the current position and the end: from 10, -5 gives
    // 5, and from the end, -3 gives 19,997. A skip returns the last byte skipped, a skip of 0
    // returns 0, and a negative skip is refused with -2 without moving.
    const Step steps[] = {
        {"rewind", [] { return rfbufrewind(); }, 0, 10},
        {"absolute", [] { return rfseek(15000); }, 0, 15000},
        {"from the start", [] { return rfseekorg(9000, 0); }, 0, 9000},
        {"from here", [] { return rfseekorg(-5, 1); }, 0, 5},
        {"from the end", [] { return rfseekorg(-3, 2); }, 0, 19997},
        {"skip", [] { return rfkipbytes(100); }, known(109), 110},
        {"skip one", [] { return rfkipbytes(1); }, known(10), 11},
        {"skip none", [] { return rfkipbytes(0); }, 0, 10},
        {"skip back", [] { return rfkipbytes(-1); }, -2, 10},
    };
    (void)origin;
    (void)offset;
    for (const Step& s : steps) {
        ASSERT_EQ(openread(file("known")), 0);
        // Ten bytes are read before each move, so every step starts at position 10.
        for (int i = 0; i < 10; i++) rfgetbyte();
        EXPECT_EQ(s.move(), s.rc) << s.what;
        EXPECT_EQ(rfgetpos(), s.pos) << s.what;
        EXPECT_EQ(rfgetbyte(), known(s.pos)) << s.what;
    }
    // RD2 the same way.
    ASSERT_EQ(openread2(file("known")), 0);
    for (int i = 0; i < 9000; i++) rf2getbyte();
    EXPECT_EQ(rf2bufrewind(), 0);
    EXPECT_EQ(rf2getbyte(), known(9000));
    EXPECT_EQ(rf2seek(3), 0);
    // The skip from 3 by 4 returns the last byte skipped, known(6), and leaves the position at 7.
    EXPECT_EQ(rf2kipbytes(4), known(6));
    EXPECT_EQ(rf2getpos(), 7);
}

TEST_P(ChannelMore, FailedAndRefusedSeeks)
{
    ASSERT_EQ(openread(file("known")), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(rfseek(-1), -2);
    EXPECT_EQ(rfseekorg(-1, 0), -2);
    EXPECT_EQ(rfseekorg(-30000, 2), -4);
    EXPECT_EQ(rfseekorg(0, 3), -5);
    EXPECT_EQ(rfkipbytes(-30000 + 1), -2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed in seek in rfseek. \nFailed in seek in rfseek. \nFailed in seek in rfseek. \n");
    EXPECT_EQ(rfgetbyte(), known(0));  // nothing moved

    ASSERT_EQ(openread2(file("known")), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(rf2seek(-1), -2);  // RD2 prints nothing
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    rfclose();
    rf2close();
    testing::internal::CaptureStdout();
    // On a closed channel, every move returns -2 and prints nothing.
    EXPECT_EQ(rfbufrewind(), -2);
    EXPECT_EQ(rfseek(0), -2);
    EXPECT_EQ(rfseekorg(0, 2), -2);
    EXPECT_EQ(rfkipbytes(3), -2);
    EXPECT_EQ(rf2kipbytes(3), -2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_P(ChannelMore, BlocksTakeTheBufferFirstAndAShortBlockCloses)
{
    ASSERT_EQ(openread(file("known")), 0);
    EXPECT_EQ(rfgetbyte(), known(0));
    std::vector<unsigned char> block(12000);
    // The block first takes what is left in the buffer after the single byte, so it holds bytes 1
    // through 12,000.
    EXPECT_EQ(rfgetblock(block.data(), 12000), 12000);
    for (long i = 0; i < 12000; i++) ASSERT_EQ(block[static_cast<std::size_t>(i)], known(i + 1)) << i;
    EXPECT_EQ(rfgetpos(), 12001);
    EXPECT_EQ(rfgetbyte(), known(12001));
    // Only 20,000 - 12,002 = 7,998 bytes remain. A short block like this closes RD, so end of file
    // is reported and a later block gets 0.
    EXPECT_EQ(rfgetblock(block.data(), 12000), 7998);  // short: RD closes
    EXPECT_EQ(block[7997], known(19999));
    EXPECT_EQ(rfeof(), -1);
    EXPECT_EQ(rfgetpos(), 20000);
    EXPECT_EQ(rfgetblock(block.data(), 10), 0);

    ASSERT_EQ(openwrite(file("blocks")), 0);
    EXPECT_EQ(wfputbyte('a'), 0);
    EXPECT_EQ(wfputblock("bcd", 3), 3);
    EXPECT_EQ(wfputbyte('e'), 0);
    EXPECT_EQ(wfgetpos(), 5);
    ASSERT_EQ(wfclose(), 0);
    EXPECT_EQ(readfile(file("blocks")), "abcde");
    // Writing to a closed WR returns -1.
    EXPECT_EQ(wfputblock("x", 1), -1);  // closed
}

TEST_P(ChannelMore, CopiesTheRestOrNBytesIntoWR)
{
    struct Row {
        bool wholerest;
        int n;
        int skipfirst;
        int rc;
    };
    // Each row gives whole rest or not, the count, the bytes read before the copy, and the
    // expected result. Skipping 123 leaves 19,877. Asking for 30,000 copies only the 20,000 that
    // exist, and asking for 0 copies nothing.
    const Row rows[] = {{true, 0, 0, 20000}, {true, 0, 123, 19877}, {false, 9000, 5, 9000}, {false, 30000, 0, 20000},
                        {false, 0, 0, 0}};
    for (const Row& r : rows) {
        for (bool narrowwriter : {true, false}) {  // stream-to-stream copies go by blocks
            ASSERT_EQ(openread(file("known")), 0);
            for (int i = 0; i < r.skipfirst; i++) rfgetbyte();
            ASSERT_EQ(narrowwriter ? wfopen(file("copy").c_str()) : wfopenW(wide(file("copy")).c_str()), 0);
            // The '<' written first is why the copied file is one byte longer than the result.
            EXPECT_EQ(wfputbyte('<'), 0);
            int rc = r.wholerest ? rfcopytowf() : rfcopyntowf(r.n);
            EXPECT_EQ(rc, r.rc) << r.n << narrowwriter;
            EXPECT_EQ(wfisclosed(), 0);
            // Only copies that reach the end of the file leave RD at end of file.
            if (r.wholerest || r.n >= 20000) {
                EXPECT_EQ(rfeof(), -1);
            }
            ASSERT_EQ(wfclose(), 0);
            std::string copy = readfile(file("copy"));
            ASSERT_EQ(copy.size(), static_cast<std::size_t>(r.rc + 1));
            for (int i = 0; i < r.rc; i++)
                ASSERT_EQ(static_cast<unsigned char>(copy[static_cast<std::size_t>(i + 1)]), known(i + r.skipfirst)) << i;
        }
    }
    rfclose();
    ASSERT_EQ(openwrite(file("copy")), 0);
    // A copy from a closed RD returns -1.
    EXPECT_EQ(rfcopytowf(), -1);  // RD closed at the start
    ASSERT_EQ(openread2(file("known")), 0);
    EXPECT_EQ(rf2copyntowf(3), 3);
    EXPECT_EQ(rf2copytowf(), 19997);
    ASSERT_EQ(wfclose(), 0);
    // The first 3 bytes plus the remaining 19,997 rebuild the whole known file.
    EXPECT_EQ(readfile(file("copy")), readfile(file("known")));
}

TEST_P(ChannelMore, CopyIntoAFullDiskFails)
{
    ASSERT_EQ(openread(file("known")), 0);
    // On Linux, every write to /dev/full fails, so the copy must report the error and close WR.
    ASSERT_EQ(openwrite("/dev/full"), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(rfcopytowf(), -1);
    EXPECT_EQ(wfisclosed(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), handle() ? "File writing error.(or Disk full)\n"
                                                                : "File buffered writing error.(or Disk full)\n");
}

TEST_P(ChannelMore, ExistenceTestsAndFileObjects)
{
    ASSERT_EQ(mkdir(file("sub").c_str(), 0700), 0);
    struct Row {
        std::string path;
        int rc;
    };
    // A file counts as existing (-1). A missing path and a directory both give 0.
    const Row rows[] = {{file("known"), -1}, {file("missing"), 0}, {file("sub"), 0}};
    testing::internal::CaptureStdout();
    for (const Row& r : rows) {
        EXPECT_EQ(handle() ? wfchkifexistW(wide(r.path).c_str()) : wfchkifexist(r.path.c_str()), r.rc) << r.path;
        EXPECT_EQ(handle() ? rf2chkifexistW(wide(r.path).c_str()) : rf2chkifexist(r.path.c_str()), r.rc) << r.path;
        EXPECT_EQ(handle() ? wsfchkifexistW(wide(r.path).c_str()) : wsfchkifexist(r.path.c_str()), r.rc) << r.path;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The test gives up an unfinished output on WR.
    writefile(file("target"), "old");
    ASSERT_EQ(openwrite(file("target")), 0);
    wfputstr("new");
    // Checking the file WR is writing is expected to give up the output: WR closes, the old
    // content stays, and the folder still holds only known, sub and target.
    EXPECT_EQ(wfchkifexist(file("target").c_str()), -1);
    EXPECT_EQ(wfisclosed(), -1);
    EXPECT_EQ(readfile(file("target")), "old");
    EXPECT_EQ(countentries(dir), 3);

    // A closed RD has neither a descriptor nor a stream.
    EXPECT_EQ(rfgetfile().fd, -1);
    EXPECT_EQ(rfgetfile().fp, nullptr);
    ASSERT_EQ(openread(file("known")), 0);
    chanfile f = rfgetfile();
    // Handle mode carries a descriptor and stream mode a stream, never both.
    EXPECT_EQ(f.fd >= 0, handle());
    EXPECT_EQ(f.fp != nullptr, !handle());
}

TEST_P(ChannelMore, OpensWithoutTruncation)
{
    writefile(file("keep"), "0123456789");
    if (handle()) {
        ASSERT_EQ(wfopenupdW(wide(file("keep")).c_str()), 0);  // written from the start
        EXPECT_EQ(wfputstr("ab"), 0);
        testing::internal::CaptureStdout();
        EXPECT_EQ(wfgetfptr(), 10);
        // The printed size and position, 0x0A, and the returned 10 are both the file length.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), " FP:00000000:0000000A \n FS:00000000:0000000A \n");
        EXPECT_EQ(wfputstr("Z"), 0);  // after the move: at the end
        ASSERT_EQ(wfclose(), 0);
        EXPECT_EQ(readfile(file("keep")), "ab23456789Z");
    } else {
        ASSERT_EQ(wfopenupd(file("keep").c_str()), 0);  // every write appends
        EXPECT_EQ(wfputstr("ab"), 0);
        // In append mode, the pointer after "ab" is 10 + 2 = 12.
        EXPECT_EQ(wfgetfptr(), 12);
        ASSERT_EQ(wfclose(), 0);
        EXPECT_EQ(readfile(file("keep")), "0123456789ab");
    }
    EXPECT_EQ(handle() ? wfopenupdW(wide(file("new")).c_str()) : wfopenupd(file("new").c_str()), 0);
    ASSERT_EQ(wfclose(), 0);
    EXPECT_EQ(readfile(file("new")), "");
    EXPECT_EQ(handle() ? wfopenupdW(wide(file("no/x")).c_str()) : wfopenupd(file("no/x").c_str()), -1);
    // A failed update open leaves WR closed, so there is no pointer.
    EXPECT_EQ(wfgetfptr(), -1);
}

// wfappendopen reopens the file WR completed last, whichever open made it.
TEST_P(ChannelMore, AppendOpenReopensTheLastCompletedOutput)
{
    ASSERT_EQ(openwrite(file("first")), 0);
    EXPECT_EQ(wfputstr("abc"), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(wfappendopen(), 0);  // closes and completes it, then reopens it at its end
    // The printed position is the length of "abc".
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " FP:00000000:00000003 \n");
    EXPECT_EQ(wfgetpos(), 3);
    EXPECT_EQ(wfputstr("de"), 0);
    ASSERT_EQ(wfclose(), 0);
    EXPECT_EQ(readfile(file("first")), "abcde");
    testing::internal::CaptureStdout();
    EXPECT_EQ(wfappendopen(), 0);  // also when WR was closed already
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(wfputstr("f"), 0);
    ASSERT_EQ(wfclose(), 0);
    EXPECT_EQ(readfile(file("first")), "abcdef");
    // Only known and first remain, so the reopen made no extra file.
    EXPECT_EQ(countentries(dir), 2);

    // An output that was given up is no completed output: nothing is reopened.
    ASSERT_EQ(openwrite(file("second")), 0);
    wfputstr("x");
    wfdiscard();
    testing::internal::CaptureStdout();
    EXPECT_EQ(wfappendopen(), -2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed in seek in wfappendopen. \n");
    EXPECT_EQ(wfisclosed(), -1);
    EXPECT_EQ(readfile(file("first")), "abcdef");

    // Nor is one whose close failed and left the old file.
    writefile(file("third"), "old");
    ASSERT_EQ(openwrite(file("third")), 0);
    testing::internal::CaptureStdout();
    {
        FileSizeLimit limit(10000);
        // Under the file size limit, writes start failing and WR closes on its own. The loop stops
        // once wfisclosed is no longer 0.
        for (int i = 0; i < 20000 && wfisclosed() == 0; i++) wfputbyte('n');
        wfclose();
    }
    EXPECT_EQ(wfappendopen(), -2);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(readfile(file("third")), "old");
}

// WR src's creates write under a temporary name: a failed write leaves the old file.
TEST_P(ChannelMore, SrcCreateKeepsTheOldFileAfterAFailedWrite)
{
    writefile(file("src"), "old content");
    ASSERT_EQ(handle() ? wsfopenW(wide(file("src")).c_str()) : wsfopen(file("src").c_str()), 0);
    testing::internal::CaptureStdout();
    {
        FileSizeLimit limit(10000);
        // The 30,000 writes go past the 10,000-byte limit, so the close must fail.
        for (int i = 0; i < 30000 && wsfisclosed() == 0; i++) wsfputbyte('n');
        EXPECT_EQ(wsfclose(), -1);
    }
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, handle() ? "File writing error.(or Disk full)\n" : "Src file writing error.(or Disk full)\n");
    EXPECT_EQ(readfile(file("src")), "old content");
    // Only known and src remain, so nothing from the failed write is left behind.
    EXPECT_EQ(countentries(dir), 2);

    // A clean close replaces it; the next open completes a file still open.
    ASSERT_EQ(handle() ? wsfopenW(wide(file("src")).c_str()) : wsfopen(file("src").c_str()), 0);
    // Written low byte first, the short gives "AB" and the int gives "CDEF". With "G" and "HI"
    // that makes 9 bytes.
    EXPECT_EQ(wsfputshort(0x4241), 0);
    EXPECT_EQ(wsfputint(0x46454443), 0);
    EXPECT_EQ(wsfputstr("G"), 0);
    EXPECT_EQ(wsfputblock("HI", 2), 2);
    EXPECT_EQ(wsfflush(), 0);
    EXPECT_EQ(wsfgetpos(), 9);
    // Opening another source file completes the open one, so src already has its new content.
    ASSERT_EQ(handle() ? wsfopenW(wide(file("other")).c_str()) : wsfopen(file("other").c_str()), 0);
    EXPECT_EQ(readfile(file("src")), "ABCDEFGHI");
}

TEST_F(ChannelMore, SrcAppendsAndTheirMessages)
{
    writefile(file("log"), "ab");
    ASSERT_EQ(wsfappendopen(file("log").c_str()), 0);
    wsfputstr("cd");
    // A second open of the same file completes the first, so "cd" is already in the file when "ef"
    // is appended.
    ASSERT_EQ(wsftryappendopen(file("log").c_str()), 0);  // completes the first
    wsfputstr("ef");
    testing::internal::CaptureStdout();
    ASSERT_EQ(wsfappendopenW(wide(file("log")).c_str()), 0);
    // The append reopens after the 6 bytes "abcdef".
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " FP:00000000:00000006 \n");
    wsfputstr("g");
    // The update open writes from the start, so "X" replaces the first byte.
    ASSERT_EQ(wsfopenupdW(wide(file("log")).c_str()), 0);
    wsfputstr("X");
    ASSERT_EQ(wsfclose(), 0);
    EXPECT_EQ(readfile(file("log")), "Xbcdefg");

    testing::internal::CaptureStdout();
    EXPECT_EQ(wsfappendopen(file("no/log").c_str()), -1);
    EXPECT_EQ(wsftryappendopen(file("no/log").c_str()), -1);
    EXPECT_EQ(wsfopen(file("no/log").c_str()), -1);
    EXPECT_EQ(wsfopenW(wide(file("no/log")).c_str()), -1);
    EXPECT_EQ(wsfappendopenW(wide(file("no/log")).c_str()), -1);
    // Five failed opens print only two messages.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Cannot open WR src file : " + file("no/log") + "\nCannot open WR src file : " + file("no/log") + "\n");

    testing::internal::CaptureStdout();
    EXPECT_EQ(rf2open(file("missing").c_str()), -1);
    EXPECT_EQ(rf2openW(wide(file("missing")).c_str()), -1);
    EXPECT_EQ(rf2openW(wide(file("no/missing")).c_str()), -1);
    EXPECT_EQ(rf2tryopen(file("missing").c_str()), -1);
    // Four failed opens print three messages.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot open RD(2) file : " + file("missing") +
                                                          "\nCould not open (RD2)(code=2).\nCould not open (RD2)(code=3).\n");
}
