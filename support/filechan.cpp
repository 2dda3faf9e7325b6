// The reader channel RD and the writer channel WR.
#include <array>
#include <bit>
#include <cstdio>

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
    std::uint32_t v = 0;
    for (int shift = 0; shift < 32; shift += 8) v |= static_cast<std::uint32_t>(rfgetbyte() & 0xFF) << shift;
    return v;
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
    if (RD.rfclosed != 0) return -1;
    int c;
    if (RD.rfwin32 != 0) {
        if (RD.rfbufpos >= RD.rfbuffill) {
            int got = plat_read(RD.rfhandle, RD.rfbuf.data(), chanbufbytes);
            if (got <= 0) {
                rdshut();
                return -1;
            }
            RD.rfbuffill = got;
            RD.rfbufpos = 0;
        }
        c = RD.rfbuf[static_cast<std::size_t>(RD.rfbufpos++)];
    } else {
        c = std::fgetc(RD.rffp);
        if (c == EOF) {
            rdshut();
            return -1;
        }
    }
    RD.rfpos++;
    return c;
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
    if (WR.wfclosed != 0) return -1;
    if (WR.wfwin32 != 0) {
        WR.wfbuf[static_cast<std::size_t>(WR.wfbuffill++)] = static_cast<unsigned char>(b);
        WR.wfpos++;
        if (WR.wfbuffill == chanbufbytes) {
            if (plat_write(WR.wfhandle, WR.wfbuf.data(), WR.wfbuffill) != WR.wfbuffill) {
                wrfail();
                return -1;
            }
            WR.wfbuffill = 0;
        }
        return 0;
    }
    if (std::fputc(b & 0xFF, WR.wffp) == EOF) {
        wrfail();
        return -1;
    }
    WR.wfpos++;
    return 0;
}

int wfputint(std::int32_t v)
{
    auto u = static_cast<std::uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) wfputbyte(static_cast<int>(u >> shift & 0xFF));
    return wfisclosed();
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
    if (WR.wfclosed != 0 || WR.wfwin32 == 0 || WR.wfbuffill == 0) return 0;
    if (plat_write(WR.wfhandle, WR.wfbuf.data(), WR.wfbuffill) != WR.wfbuffill) {
        wrfail();
        return -1;
    }
    WR.wfbuffill = 0;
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
        if (WR.wfbuffill > 0 && plat_write(WR.wfhandle, WR.wfbuf.data(), WR.wfbuffill) != WR.wfbuffill) ok = false;
        WR.wfbuffill = 0;
        if (plat_close(WR.wfhandle) != 0) ok = false;
    } else if (std::fflush(WR.wffp) != 0) {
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
