// The reader channel RD and the writer channel WR. Both modes move bytes through the
// channel's own 8192-byte buffer: a byte read or written is an index into it, and
// only a full (or empty) buffer calls the system or the stream, once per 8192 bytes.
// A narrow-path stream keeps its own 8192-byte buffer and makes one system call per
// channel buffer, as it did for byte-by-byte stream I/O.
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "support.h"

namespace {

constexpr std::uint8_t flagset = 0xFF;
constexpr std::size_t wfnamecap = 4096;

struct rdchannel {
    std::uint8_t rfclosed = flagset;  // 0xFF closed, 0 open
    std::uint8_t rfwin32 = 0;         // 0xFF descriptor mode (UTF-16 path), 0 stream mode
    int rfhandle = -1;
    std::FILE* rffp = nullptr;
    std::int32_t rfbuffill = 0;  // bytes valid in rfbuf
    std::int32_t rfbufpos = 0;   // next unread byte in rfbuf
    std::int32_t rfpos = 0;      // bytes delivered since the open
    std::array<unsigned char, chanbufbytes> rfbuf{};
    std::array<char, chanbufbytes> rfvbuf{};
};

struct wrchannel {
    std::uint8_t wfclosed = flagset;
    std::uint8_t wfwin32 = 0;
    int wfhandle = -1;
    std::FILE* wffp = nullptr;
    std::int32_t wfbuffill = 0;  // bytes waiting in wfbuf, below 8192 between calls
    std::int32_t wfpos = 0;      // bytes accepted since the open
    bool wfreported = false;     // the write-failure message was printed for this file
    plat_output wfoutput{};      // the file being written and its temporary name
    std::array<unsigned char, chanbufbytes> wfbuf{};
    std::array<char, chanbufbytes> wfvbuf{};
    std::array<char16_t, wfnamecap> wfnameW{};
};

rdchannel RD;
wrchannel WR;

void rdshut()
{
    if (RD.rfwin32 != 0)
        plat_close(RD.rfhandle);
    else
        std::fclose(RD.rffp);
    RD.rfclosed = flagset;
}

void rdstart(bool handle, int fd, std::FILE* fp)
{
    RD.rfwin32 = handle ? flagset : 0;
    RD.rfhandle = fd;
    RD.rffp = fp;
    RD.rfbuffill = RD.rfbufpos = RD.rfpos = 0;
    RD.rfclosed = 0;
}

int rdopenstream(const char* path, bool quiet)
{
    if (RD.rfclosed == 0) rfclose();
    std::FILE* fp = plat_fopenread(path);
    if (fp == nullptr) {
        if (!quiet) std::printf("Cannot open RD file : %s\n", path);
        return -1;
    }
    if (!quiet && std::setvbuf(fp, RD.rfvbuf.data(), _IOFBF, chanbufbytes) != 0) {
        std::printf("Buffering failed.(RD) \n");
        std::fclose(fp);
        return -1;
    }
    rdstart(false, -1, fp);
    return 0;
}

int rdopenhandle(const char16_t* path, bool quiet)
{
    if (RD.rfclosed == 0) rfclose();
    int fd = -1;
    int code = plat_openread16(path, &fd);
    if (code != 0) {
        if (quiet) return -1;
        if (code == plat_errpathnotfound)
            std::printf("Could not open (RD)(PATH_NOT_FOUND). \n");
        else
            std::printf("Could not open (RD)(code=%d).\n", code);
        return -1;
    }
    rdstart(true, fd, nullptr);
    return 0;
}

// Four bytes, least significant first; a byte missing at the end counts as 0xFF.
std::uint32_t rdget32()
{
    std::uint8_t b[4];
    rfgetbytes(b, 4);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// The slow half of rfgetbyte: RD closed, or its buffer used up. One system read
// (descriptor mode) or one stream read (stream mode) of up to 8192 bytes refills the
// buffer; the end of the data or an error closes RD.
[[gnu::noinline]] int rdrefillbyte()
{
    if (RD.rfclosed != 0) return -1;
    int got = 0;
    if (RD.rfwin32 != 0)
        got = plat_read(RD.rfhandle, RD.rfbuf.data(), chanbufbytes);
    else if (std::feof(RD.rffp) == 0 && std::ferror(RD.rffp) == 0)  // a short read has met the end already
        got = static_cast<int>(std::fread(RD.rfbuf.data(), 1, chanbufbytes, RD.rffp));
    if (got <= 0) {
        rdshut();
        return -1;
    }
    RD.rfbuffill = got;
    RD.rfbufpos = 1;
    RD.rfpos++;
    return RD.rfbuf[0];
}

void wrmessage()
{
    if (!WR.wfreported) std::printf("File writing error.(or Disk full)\n");
    WR.wfreported = true;
}

// Gives up the open output: what is unwritten is dropped, the channel closes, and the
// target keeps what it held. Used after a failed write, and before a new open when an
// earlier, unfinished output is still open.
void wrabandon()
{
    if (WR.wfclosed != 0) return;
    if (WR.wfwin32 != 0)
        plat_close(WR.wfhandle);
    else
        plat_fclosediscard(WR.wffp);
    WR.wfbuffill = 0;
    plat_outputabandon(&WR.wfoutput);
    WR.wfclosed = flagset;
}

void wrfail()
{
    wrmessage();
    wrabandon();
}

// Writes the waiting bytes of wfbuf and empties it; false when they did not all go.
bool wrwriteout()
{
    int n = WR.wfbuffill;
    WR.wfbuffill = 0;
    if (n == 0) return true;
    if (WR.wfwin32 != 0) return plat_write(WR.wfhandle, WR.wfbuf.data(), n) == n;
    // The flush makes the stream write now, as it would when its own buffer filled.
    return std::fwrite(WR.wfbuf.data(), 1, static_cast<std::size_t>(n), WR.wffp) == static_cast<std::size_t>(n) &&
           std::fflush(WR.wffp) == 0;
}

// The slow half of wfputbyte: WR closed, or the byte that fills the buffer, which is
// then written out at once with one system write (descriptor mode) or one stream
// write (stream mode).
[[gnu::noinline]] int wrputlastbyte(int b)
{
    if (WR.wfclosed != 0) return -1;
    WR.wfbuf[static_cast<std::size_t>(WR.wfbuffill++)] = static_cast<unsigned char>(b);
    WR.wfpos++;
    if (WR.wfbuffill < chanbufbytes) return 0;
    if (!wrwriteout()) {
        wrfail();
        return -1;
    }
    return 0;
}

void wrstart(bool handle, std::FILE* fp)
{
    WR.wfwin32 = handle ? flagset : 0;
    WR.wfhandle = handle ? WR.wfoutput.fd : -1;
    WR.wffp = fp;
    WR.wfbuffill = 0;
    WR.wfpos = 0;
    WR.wfreported = false;
    WR.wfclosed = 0;
}

}  // namespace

int rfopen(const char* path) { return rdopenstream(path, false); }
int rftryopen(const char* path) { return rdopenstream(path, true); }
int rfopenW(const char16_t* path) { return rdopenhandle(path, false); }
int rftryopenW(const char16_t* path) { return rdopenhandle(path, true); }

int rfgetbyte()
{
    if (RD.rfbufpos < RD.rfbuffill && RD.rfclosed == 0) {
        RD.rfpos++;
        return RD.rfbuf[static_cast<std::size_t>(RD.rfbufpos++)];
    }
    return rdrefillbyte();
}

int rfgetbytes(std::uint8_t* dst, int n)
{
    if (n > 0 && RD.rfclosed == 0 && n <= RD.rfbuffill - RD.rfbufpos) {
        std::memcpy(dst, RD.rfbuf.data() + RD.rfbufpos, static_cast<std::size_t>(n));
        RD.rfbufpos += n;
        RD.rfpos += n;
        return n;
    }
    int got = 0;
    for (int k = 0; k < n; k++) {
        int c = rfgetbyte();
        dst[k] = static_cast<std::uint8_t>(c);
        if (c >= 0) got++;
    }
    return got;
}

int rfgetshort()
{
    std::uint32_t lo = static_cast<std::uint32_t>(rfgetbyte() & 0xFF);
    std::uint32_t hi = static_cast<std::uint32_t>(rfgetbyte() & 0xFF);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8));
}

std::int32_t rfgetint() { return static_cast<std::int32_t>(rdget32()); }
float rfgetfloat() { return std::bit_cast<float>(rdget32()); }
int rfeof() { return static_cast<std::int8_t>(RD.rfclosed); }
int rfgetpos() { return RD.rfpos; }

int rfclose()
{
    if (RD.rfclosed != 0) return -1;
    int rc = RD.rfwin32 != 0 ? plat_close(RD.rfhandle) : std::fclose(RD.rffp);
    RD.rfclosed = flagset;
    return rc == 0 ? 0 : -1;
}

int wfopen(const char* path)
{
    wrabandon();
    if (plat_outputopen(path, &WR.wfoutput) != 0) {
        std::printf("Cannot open WR file : %s\n", path);
        return -1;
    }
    std::FILE* fp = fdopen(WR.wfoutput.fd, "wb");
    if (fp == nullptr) {
        plat_close(WR.wfoutput.fd);
        plat_outputabandon(&WR.wfoutput);
        std::printf("Cannot open WR file : %s\n", path);
        return -1;
    }
    if (std::setvbuf(fp, WR.wfvbuf.data(), _IOFBF, chanbufbytes) != 0) {
        std::printf("Buffering failed.(WR)\n");
        std::fclose(fp);
        plat_outputabandon(&WR.wfoutput);
        return -1;
    }
    wrstart(false, fp);
    return 0;
}

int wfopenW(const char16_t* path)
{
    wrabandon();
    int code = plat_outputopen16(path, &WR.wfoutput);
    if (code != 0) {
        std::printf("Could not open (WR)(code=%d).\n", code);
        return -1;
    }
    std::size_t n = 0;
    for (; path[n] != 0 && n + 1 < wfnamecap; n++) WR.wfnameW[n] = path[n];
    WR.wfnameW[n] = 0;
    wrstart(true, nullptr);
    return 0;
}

int wfputbyte(int b)
{
    if (WR.wfbuffill < chanbufbytes - 1 && WR.wfclosed == 0) {
        WR.wfbuf[static_cast<std::size_t>(WR.wfbuffill++)] = static_cast<unsigned char>(b);
        WR.wfpos++;
        return 0;
    }
    return wrputlastbyte(b);
}

int wfputbytes(const std::uint8_t* src, int n)
{
    if (n > 0 && WR.wfclosed == 0 && n < chanbufbytes - WR.wfbuffill) {
        std::memcpy(WR.wfbuf.data() + WR.wfbuffill, src, static_cast<std::size_t>(n));
        WR.wfbuffill += n;
        WR.wfpos += n;
        return 0;
    }
    for (int k = 0; k < n; k++) wfputbyte(src[k]);
    return wfisclosed();
}

int wfputint(std::int32_t v)
{
    auto u = static_cast<std::uint32_t>(v);
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                               static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
    return wfputbytes(b, 4);
}

int wfputfloat(float v) { return wfputint(std::bit_cast<std::int32_t>(v)); }

int wfputstr(const char* s)
{
    constexpr int maxbytes = 513;
    for (int i = 0;; i++) {
        if (i == maxbytes) return 1;  // stops without looking at the byte after the 513th
        if (s[i] == '\0') return 0;
        if (WR.wfclosed != 0) return -1;
        wfputbyte(static_cast<unsigned char>(s[i]));
    }
}

int wfflush()
{
    if (WR.wfclosed != 0 || WR.wfwin32 == 0) return 0;
    if (!wrwriteout()) {
        wrfail();
        return -1;
    }
    return 0;
}

int wfdiscard()
{
    if (WR.wfclosed != 0) return -1;
    wrabandon();
    return 0;
}

int wfisclosed() { return static_cast<std::int8_t>(WR.wfclosed); }
int wfgetpos() { return WR.wfpos; }
const char16_t* wfnameW() { return WR.wfnameW.data(); }

int wfclose()
{
    if (WR.wfclosed != 0) return -1;
    bool ok = true;
    if (WR.wfwin32 != 0) {
        if (!wrwriteout()) ok = false;
        if (plat_close(WR.wfhandle) != 0) ok = false;
    } else if (!wrwriteout() || std::fflush(WR.wffp) != 0) {
        ok = false;
        plat_fclosediscard(WR.wffp);
    } else if (std::fclose(WR.wffp) != 0) {
        ok = false;
    }
    WR.wfclosed = flagset;
    if (ok) {
        if (plat_outputcommit(&WR.wfoutput) != 0) ok = false;
    } else {
        plat_outputabandon(&WR.wfoutput);
    }
    if (ok) return 0;
    wrmessage();
    return -1;
}
