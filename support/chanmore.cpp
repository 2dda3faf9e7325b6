// The channels' further operations: big-endian values, seeks, skips, block reads and
// writes, copies from a reader into WR, the existence tests and the opens that keep a
// file's content; and the second reader RD2 and the second writer WR src.
#include <bit>
#include <cstdio>
#include <cstring>

#include "chanint.h"

using namespace chan;

namespace {

constexpr int seekfailed = -2;
constexpr int seekendfailed = -4;
constexpr int badorigin = -5;

// Four bytes in file order; a byte missing at the end counts as 0xFF.
std::uint32_t rdbytes4(rdchannel& ch, bool bigendian)
{
    std::uint32_t v = 0;
    for (int k = 0; k < 4; k++) {
        auto b = static_cast<std::uint32_t>(rdgetbyte(ch) & 0xFF);
        v |= bigendian ? b << (24 - 8 * k) : b << (8 * k);
    }
    return v;
}

int rdshort(rdchannel& ch, bool bigendian)
{
    auto first = static_cast<std::uint32_t>(rdgetbyte(ch) & 0xFF);
    auto second = static_cast<std::uint32_t>(rdgetbyte(ch) & 0xFF);
    auto v = bigendian ? first << 8 | second : second << 8 | first;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

void seekmessage(const rdchannel& ch, const char* text)
{
    if (ch.msg->seekmessages) std::printf("%s", text);
}

// Moves the file to offset from origin (0 start, 1 rfpos, 2 end); the unread buffer is
// given back. The new position in rfpos: 0, or -1 when the system refused.
int rdseekto(rdchannel& ch, long long offset, int origin)
{
    int whence = origin == 2 ? 2 : 0;
    long long target = origin == 1 ? ch.rfpos + offset : offset;
    long long pos = -1;
    if (ch.rfwin32 != 0) {
        pos = plat_seek(ch.rfhandle, target, whence);
    } else if (target >= 0 || whence == 2) {
        if (std::fseek(ch.rffp, static_cast<long>(target), whence == 2 ? SEEK_END : SEEK_SET) == 0)
            pos = std::ftell(ch.rffp);
    }
    if (pos < 0) return -1;
    ch.rfbuffill = ch.rfbufpos = 0;
    ch.rfpos = static_cast<std::int32_t>(pos);
    return 0;
}

int rdrewind(rdchannel& ch)
{
    if (ch.rfclosed != 0) return seekfailed;
    if (ch.rfbufpos >= ch.rfbuffill) {
        ch.rfbuffill = ch.rfbufpos = 0;
        return 0;
    }
    if (rdseekto(ch, 0, 1) != 0) {
        seekmessage(ch, "Failed in seek in rfbufrewind. \n");
        return seekfailed;
    }
    return 0;
}

int rdseek(rdchannel& ch, long long offset)
{
    if (ch.rfclosed != 0) return seekfailed;
    if (rdseekto(ch, offset, 0) != 0) {
        seekmessage(ch, "Failed in seek in rfseek. \n");
        return seekfailed;
    }
    return 0;
}

int rdskip(rdchannel& ch, int n)
{
    if (n == 0) return 0;
    if (n < 0 || ch.rfclosed != 0) return seekfailed;
    if (rdseekto(ch, n - 1, 1) != 0) {
        seekmessage(ch, "Failed in seek in rfkipbytes. \n");
        return seekfailed;
    }
    return rdgetbyte(ch);
}

// Up to n bytes: the unread buffer first, then the rest in one read; the count stored.
// A short count closes the channel.
int rdblock(rdchannel& ch, void* dst, int n)
{
    if (ch.rfclosed != 0 || n <= 0) return 0;
    auto* d = static_cast<unsigned char*>(dst);
    int take = ch.rfbuffill - ch.rfbufpos;
    if (take > n) take = n;
    std::memcpy(d, ch.rfbuf.data() + ch.rfbufpos, static_cast<std::size_t>(take));
    ch.rfbufpos += take;
    int count = take;
    if (count < n) {
        ch.rfbuffill = ch.rfbufpos = 0;
        int got = 0;
        if (ch.rfwin32 != 0)
            got = plat_read(ch.rfhandle, d + count, n - count);
        else
            got = static_cast<int>(std::fread(d + count, 1, static_cast<std::size_t>(n - count), ch.rffp));
        if (got > 0) count += got;
    }
    ch.rfpos += count;
    if (count < n) rdshut(ch);
    return count;
}

// The existence test of a path for reading, opened and closed again without messages:
// -1 when it opened, 0 when not.
int exists(const char* path)
{
    std::FILE* fp = plat_fopenread(path);
    if (fp == nullptr) return 0;
    std::fclose(fp);
    return -1;
}

int existsW(const char16_t* path)
{
    int fd = -1;
    if (plat_openread16(path, &fd) != 0) return 0;
    plat_close(fd);
    return -1;
}

int wrblock(wrchannel& ch, const void* src, int n)
{
    if (ch.wfclosed != 0) return -1;
    if (n <= 0) return 0;
    if (!wrwriteout(ch)) {
        wrfail(ch, writefailed);
        return -1;
    }
    int count = 0;
    if (ch.wfwin32 != 0) {
        if (plat_write(ch.wfhandle, src, n) != n) {
            wrfail(ch, writefailed);
            return -1;
        }
        count = n;
    } else {
        count = static_cast<int>(std::fwrite(src, 1, static_cast<std::size_t>(n), ch.wffp));
    }
    ch.wfpos += count;
    if (count < n) wrfail(ch, "File buffered writing error.(or Disk full)\n");
    return count;
}

void wrvalue(wrchannel& ch, std::uint32_t v, int bytes, bool bigendian)
{
    for (int k = 0; k < bytes; k++) {
        int shift = bigendian ? 8 * (bytes - 1 - k) : 8 * k;
        wrputbyte(ch, static_cast<int>(v >> shift & 0xFF));
    }
}

int wrflush(wrchannel& ch)
{
    if (ch.wfclosed != 0 || ch.wfwin32 == 0) return 0;
    if (!wrwriteout(ch)) {
        wrfail(ch, writefailed);
        return -1;
    }
    return 0;
}

// The output record of a file written in place: no temporary name; the path is kept
// (empty when it does not fit) for wfappendopen.
void setinplace(wrchannel& ch, const char* path, int fd)
{
    ch.wfoutput.fd = fd;
    ch.wfoutput.registered = 0;
    ch.wfoutput.temp[0] = '\0';
    std::size_t len = std::strlen(path);
    if (len >= sizeof ch.wfoutput.target) len = 0;
    std::memcpy(ch.wfoutput.target, path, len);
    ch.wfoutput.target[len] = '\0';
}

// Starts an output written in place at fd (nothing renamed at the close); at the end
// of the file when atend. The file size when atend, else 0; -1 when the seek failed
// (the descriptor is then closed).
long long wrinplace(wrchannel& ch, const char* path, int fd, bool atend)
{
    long long pos = 0;
    if (atend) {
        pos = plat_seek(fd, 0, 2);
        if (pos < 0) {
            plat_close(fd);
            return -1;
        }
    }
    setinplace(ch, path, fd);
    wrstart(ch, true, nullptr);
    ch.wfpos = static_cast<std::int32_t>(pos);
    return pos;
}

// The same on a stream opened with mode ("ab", "ab+"); buffered on the channel's
// stream buffer when buffered. False when it did not open.
bool wrinplacestream(wrchannel& ch, const char* path, const char* mode, bool buffered, bool quiet)
{
    std::FILE* fp = std::fopen(path, mode);
    if (fp == nullptr) {
        if (!quiet) std::printf(ch.msg->cannotopen, path);
        return false;
    }
    if (buffered && std::setvbuf(fp, ch.wfvbuf.data(), _IOFBF, chanbufbytes) != 0) {
        if (!quiet) std::printf("%s", ch.msg->buffering);
        std::fclose(fp);
        return false;
    }
    setinplace(ch, path, -1);
    wrstart(ch, false, fp);
    return true;
}

void printfp(long long pos)
{
    auto u = static_cast<unsigned long long>(pos);
    std::printf(" FP:%08X:%08X \n", static_cast<unsigned>(u >> 32), static_cast<unsigned>(u & 0xFFFFFFFFu));
}

// The narrow form of a UTF-16 path; false when it has none.
bool narrowed(const char16_t* path, char* out, std::size_t cap)
{
    return plat_utf16toutf8(path, out, cap) >= 0;
}

// Opens path in place by UTF-16 path; atend: at its end, printing the position. 0, -1
// when it does not open, -2 with seekmsg when the seek fails.
int wropenkeepW(wrchannel& ch, const char16_t* path, bool atend, const char* seekmsg)
{
    static char narrow[wfnamecap * 3];
    int fd = -1;
    if (!narrowed(path, narrow, sizeof narrow) || plat_openkeep(narrow, &fd) != 0) return -1;
    long long pos = wrinplace(ch, narrow, fd, atend);
    if (pos < 0) {
        std::printf("%s", seekmsg);
        return -2;
    }
    if (atend) printfp(pos);
    return 0;
}

// Copies the rest of rd (at most limit bytes when limit >= 0) into WR; see rfcopytowf.
int rdcopy(rdchannel& rd, long long limit)
{
    if (rd.rfclosed != 0) return -1;
    if (rd.rfwin32 != 0 || WR.wfwin32 != 0) {
        std::int32_t start = WR.wfpos;
        for (long long n = 0; limit < 0 || n < limit; n++) {
            int c = rdgetbyte(rd);
            if (c < 0 || wrputbyte(WR, c) != 0) break;
        }
        return WR.wfclosed != 0 ? -1 : WR.wfpos - start;
    }
    static unsigned char block[chanbufbytes];
    int total = 0;
    for (;;) {
        int want = chanbufbytes;
        if (limit >= 0 && limit - total < want) want = static_cast<int>(limit - total);
        if (want == 0) break;
        int got = rdblock(rd, block, want);
        if (got > 0 && wrblock(WR, block, got) != got) return -1;
        total += got;
        if (got < want) break;
    }
    return total;
}

}  // namespace

// RD.

chanfile rfgetfile()
{
    if (RD.rfclosed != 0) return {-1, nullptr};
    return RD.rfwin32 != 0 ? chanfile{RD.rfhandle, nullptr} : chanfile{-1, RD.rffp};
}

int rfgetshortbe() { return rdshort(RD, true); }
std::int32_t rfgetintbe() { return static_cast<std::int32_t>(rdbytes4(RD, true)); }
float rfgetfloatbe() { return std::bit_cast<float>(rdbytes4(RD, true)); }
int rfbufrewind() { return rdrewind(RD); }
int rfseek(std::int32_t offset) { return rdseek(RD, offset); }

int rfseekorg(std::int32_t offset, int origin)
{
    if (origin < 0 || origin > 2) return badorigin;
    if (RD.rfclosed != 0) return seekfailed;
    if (rdseekto(RD, offset, origin) != 0) {
        seekmessage(RD, "Failed in seek in rfseek. \n");
        return origin == 2 ? seekendfailed : seekfailed;
    }
    return 0;
}

int rfkipbytes(int n) { return rdskip(RD, n); }
int rfgetblock(void* dst, int n) { return rdblock(RD, dst, n); }
int rfcopytowf() { return rdcopy(RD, -1); }
int rfcopyntowf(int n) { return rdcopy(RD, n < 0 ? 0 : n); }

// WR.

int wfchkifexist(const char* path)
{
    wrabandon(WR);
    return exists(path);
}

int wfchkifexistW(const char16_t* path)
{
    wrabandon(WR);
    return existsW(path);
}

int wfopenupd(const char* path)
{
    wrabandon(WR);
    return wrinplacestream(WR, path, "ab+", true, true) ? 0 : -1;
}

int wfopenupdW(const char16_t* path)
{
    wrabandon(WR);
    return wropenkeepW(WR, path, false, "") == 0 ? 0 : -1;
}

int wfputshort(int v)
{
    wrvalue(WR, static_cast<std::uint32_t>(v), 2, false);
    return wfisclosed();
}

int wfputshortbe(int v)
{
    wrvalue(WR, static_cast<std::uint32_t>(v), 2, true);
    return wfisclosed();
}

int wfputintbe(std::int32_t v)
{
    wrvalue(WR, static_cast<std::uint32_t>(v), 4, true);
    return wfisclosed();
}

int wfputfloatbe(float v) { return wfputintbe(std::bit_cast<std::int32_t>(v)); }

int wfgetfptr()
{
    if (WR.wfclosed != 0) return -1;
    // The waiting bytes go out first, where they were written.
    if (!wrwriteout(WR)) {
        wrfail(WR, writefailed);
        return -1;
    }
    if (WR.wfwin32 == 0) return static_cast<int>(std::ftell(WR.wffp));
    long long pos = plat_seek(WR.wfhandle, 0, 2);
    if (pos < 0) {
        std::printf("Failed in seek in wfgetfptr. \n");
        return -1;
    }
    printfp(pos);
    auto size = static_cast<unsigned long long>(plat_fdsize(WR.wfhandle));
    std::printf(" FS:%08X:%08X \n", static_cast<unsigned>(size >> 32), static_cast<unsigned>(size & 0xFFFFFFFFu));
    return static_cast<int>(static_cast<std::uint32_t>(size & 0xFFFFFFFFu));
}

int wfappendopen()
{
    wrclose(WR);
    if (!WR.wflastdone) {
        std::printf("Failed in seek in wfappendopen. \n");
        return seekfailed;
    }
    static char path[wfnamecap];
    std::memcpy(path, WR.wflast.data(), sizeof path);
    int fd = -1;
    if (plat_openkeep(path, &fd) != 0) {
        std::printf("Failed in seek in wfappendopen. \n");
        return seekfailed;
    }
    long long pos = wrinplace(WR, path, fd, true);
    if (pos < 0) {
        std::printf("Failed in seek in wfappendopen. \n");
        return seekfailed;
    }
    printfp(pos);
    return 0;
}

int wfputblock(const void* src, int n) { return wrblock(WR, src, n); }

// RD2.

int rf2open(const char* path) { return rdopenstream(RD2, path, false); }
int rf2openW(const char16_t* path) { return rdopenhandle(RD2, path, false); }
int rf2tryopen(const char* path) { return rdopenstream(RD2, path, true); }
int rf2tryopenW(const char16_t* path) { return rdopenhandle(RD2, path, true); }
int rf2getbyte() { return rdgetbyte(RD2); }
int rf2getshort() { return rdshort(RD2, false); }
std::int32_t rf2getint() { return static_cast<std::int32_t>(rdbytes4(RD2, false)); }
int rf2getshortbe() { return rdshort(RD2, true); }
std::int32_t rf2getintbe() { return static_cast<std::int32_t>(rdbytes4(RD2, true)); }
int rf2bufrewind() { return rdrewind(RD2); }
int rf2seek(std::int32_t offset) { return rdseek(RD2, offset); }
int rf2kipbytes(int n) { return rdskip(RD2, n); }
int rf2getblock(void* dst, int n) { return rdblock(RD2, dst, n); }
int rf2copytowf() { return rdcopy(RD2, -1); }
int rf2copyntowf(int n) { return rdcopy(RD2, n < 0 ? 0 : n); }
int rf2eof() { return static_cast<std::int8_t>(RD2.rfclosed); }
int rf2getpos() { return RD2.rfpos; }
int rf2close() { return rdclose(RD2); }

int rf2chkifexist(const char* path)
{
    rdclose(RD2);
    return exists(path);
}

int rf2chkifexistW(const char16_t* path)
{
    rdclose(RD2);
    return existsW(path);
}

// WR src.

int wsfopenW(const char16_t* path)
{
    wrclose(WRsrc);
    if (plat_outputopen16(path, &WRsrc.wfoutput) != 0) return -1;
    wrstart(WRsrc, true, nullptr);
    return 0;
}

int wsfopenupdW(const char16_t* path)
{
    wrclose(WRsrc);
    return wropenkeepW(WRsrc, path, false, "") == 0 ? 0 : -1;
}

int wsfappendopenW(const char16_t* path)
{
    wrclose(WRsrc);
    return wropenkeepW(WRsrc, path, true, "Failed in seek in wsfappendopenW. \n");
}

int wsfopen(const char* path)
{
    wrclose(WRsrc);
    return wrcreate(WRsrc, path);
}

int wsfappendopen(const char* path)
{
    wrclose(WRsrc);
    return wrinplacestream(WRsrc, path, "ab", true, false) ? 0 : -1;
}

int wsftryappendopen(const char* path)
{
    wrclose(WRsrc);
    return wrinplacestream(WRsrc, path, "ab", false, true) ? 0 : -1;
}

int wsfputbyte(int b) { return wrputbyte(WRsrc, b); }

int wsfputshort(int v)
{
    wrvalue(WRsrc, static_cast<std::uint32_t>(v), 2, false);
    return wsfisclosed();
}

int wsfputint(std::int32_t v)
{
    wrvalue(WRsrc, static_cast<std::uint32_t>(v), 4, false);
    return wsfisclosed();
}

int wsfputstr(const char* s) { return wrputstr(WRsrc, s); }
int wsfflush() { return wrflush(WRsrc); }
int wsfputblock(const void* src, int n) { return wrblock(WRsrc, src, n); }
int wsfisclosed() { return static_cast<std::int8_t>(WRsrc.wfclosed); }
int wsfgetpos() { return WRsrc.wfpos; }
int wsfclose() { return wrclose(WRsrc); }

int wsfchkifexist(const char* path)
{
    wrclose(WRsrc);
    return exists(path);
}

int wsfchkifexistW(const char16_t* path)
{
    wrclose(WRsrc);
    return existsW(path);
}
