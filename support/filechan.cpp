// The reader channel RD and the writer channel WR. Both modes move bytes through the
// channel's own 8192-byte buffer: a byte read or written is an index into it, and
// only a full (or empty) buffer calls the system or the stream, once per 8192 bytes.
// A narrow-path stream keeps its own 8192-byte buffer and makes one system call per
// channel buffer, as it did for byte-by-byte stream I/O.
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#include "chanint.h"

namespace chan {

namespace {

constexpr rdmessages rdtexts = {"Cannot open RD file : %s\n", "Buffering failed.(RD) \n",
                                "Could not open (RD)(PATH_NOT_FOUND). \n", "Could not open (RD)(code=%d).\n", true};
constexpr rdmessages rd2texts = {"Cannot open RD(2) file : %s\n", "Buffering failed.(RD(2)) \n", nullptr,
                                 "Could not open (RD2)(code=%d).\n", false};
constexpr wrmessages wrtexts = {"Cannot open WR file : %s\n", "Buffering failed.(WR)\n", "Could not open (WR)(code=%d).\n",
                                writefailed};
constexpr wrmessages wrsrctexts = {"Cannot open WR src file : %s\n", "Src buffering failed.(WR)\n", nullptr,
                                   "Src file writing error.(or Disk full)\n"};

void rdstart(rdchannel& ch, bool handle, int fd, std::FILE* fp)
{
    ch.rfwin32 = handle ? flagset : 0;
    ch.rfhandle = fd;
    ch.rffp = fp;
    ch.rfbuffill = ch.rfbufpos = ch.rfpos = 0;
    ch.rfclosed = 0;
}

}  // namespace

rdchannel RD{.msg = &rdtexts};
rdchannel RD2{.msg = &rd2texts};
wrchannel WR{.msg = &wrtexts};
wrchannel WRsrc{.msg = &wrsrctexts};

void rdshut(rdchannel& ch)
{
    if (ch.rfwin32 != 0)
        plat_close(ch.rfhandle);
    else
        std::fclose(ch.rffp);
    ch.rfclosed = flagset;
}

int rdopenstream(rdchannel& ch, const char* path, bool quiet)
{
    if (ch.rfclosed == 0) rdclose(ch);
    std::FILE* fp = plat_fopenread(path);
    if (fp == nullptr) {
        if (!quiet) std::printf(ch.msg->cannotopen, path);
        return -1;
    }
    if (!quiet && std::setvbuf(fp, ch.rfvbuf.data(), _IOFBF, chanbufbytes) != 0) {
        std::printf("%s", ch.msg->buffering);
        std::fclose(fp);
        return -1;
    }
    rdstart(ch, false, -1, fp);
    return 0;
}

int rdopenhandle(rdchannel& ch, const char16_t* path, bool quiet)
{
    if (ch.rfclosed == 0) rdclose(ch);
    int fd = -1;
    int code = plat_openread16(path, &fd);
    if (code != 0) {
        if (quiet) return -1;
        if (code == plat_errpathnotfound && ch.msg->pathnotfound != nullptr)
            std::printf("%s", ch.msg->pathnotfound);
        else
            std::printf(ch.msg->couldnotopen, code);
        return -1;
    }
    rdstart(ch, true, fd, nullptr);
    return 0;
}

// The slow half of a byte read: the channel closed, or its buffer used up. One system
// read (descriptor mode) or one stream read (stream mode) of up to 8192 bytes refills
// the buffer; the end of the data or an error closes the channel.
[[gnu::noinline]] int rdrefillbyte(rdchannel& ch)
{
    if (ch.rfclosed != 0) return -1;
    int got = 0;
    if (ch.rfwin32 != 0)
        got = plat_read(ch.rfhandle, ch.rfbuf.data(), chanbufbytes);
    else if (std::feof(ch.rffp) == 0 && std::ferror(ch.rffp) == 0)  // a short read has met the end already
        got = static_cast<int>(std::fread(ch.rfbuf.data(), 1, chanbufbytes, ch.rffp));
    if (got <= 0) {
        rdshut(ch);
        return -1;
    }
    ch.rfbuffill = got;
    ch.rfbufpos = 1;
    ch.rfpos++;
    return ch.rfbuf[0];
}

int rdclose(rdchannel& ch)
{
    if (ch.rfclosed != 0) return -1;
    int rc = ch.rfwin32 != 0 ? plat_close(ch.rfhandle) : std::fclose(ch.rffp);
    ch.rfclosed = flagset;
    return rc == 0 ? 0 : -1;
}

void wrmessage(wrchannel& ch, const char* text)
{
    if (!ch.wfreported) std::printf("%s", text);
    ch.wfreported = true;
}

// Gives up the open output: what is unwritten is dropped, the channel closes, and the
// target keeps what it held. Used after a failed write, and before a new open when an
// earlier, unfinished output is still open.
void wrabandon(wrchannel& ch)
{
    if (ch.wfclosed != 0) return;
    if (ch.wfwin32 != 0)
        plat_close(ch.wfhandle);
    else
        plat_fclosediscard(ch.wffp);
    ch.wfbuffill = 0;
    plat_outputabandon(&ch.wfoutput);
    ch.wfclosed = flagset;
}

void wrfail(wrchannel& ch, const char* text)
{
    wrmessage(ch, text);
    wrabandon(ch);
}

// Writes the waiting bytes of wfbuf and empties it; false when they did not all go.
bool wrwriteout(wrchannel& ch)
{
    int n = ch.wfbuffill;
    ch.wfbuffill = 0;
    if (n == 0) return true;
    if (ch.wfwin32 != 0) return plat_write(ch.wfhandle, ch.wfbuf.data(), n) == n;
    // The flush makes the stream write now, as it would when its own buffer filled.
    return std::fwrite(ch.wfbuf.data(), 1, static_cast<std::size_t>(n), ch.wffp) == static_cast<std::size_t>(n) &&
           std::fflush(ch.wffp) == 0;
}

// The slow half of a byte write: the channel closed, or the byte that fills the
// buffer, which is then written out at once with one system write (descriptor mode)
// or one stream write (stream mode).
[[gnu::noinline]] int wrputlastbyte(wrchannel& ch, int b)
{
    if (ch.wfclosed != 0) return -1;
    ch.wfbuf[static_cast<std::size_t>(ch.wfbuffill++)] = static_cast<unsigned char>(b);
    ch.wfpos++;
    if (ch.wfbuffill < chanbufbytes) return 0;
    if (!wrwriteout(ch)) {
        wrfail(ch, ch.wfwin32 != 0 ? writefailed : ch.msg->streamfail);
        return -1;
    }
    return 0;
}

void wrstart(wrchannel& ch, bool handle, std::FILE* fp)
{
    ch.wfwin32 = handle ? flagset : 0;
    ch.wfhandle = handle ? ch.wfoutput.fd : -1;
    ch.wffp = fp;
    ch.wfbuffill = 0;
    ch.wfpos = 0;
    ch.wfreported = false;
    ch.wflastdone = false;
    ch.wfclosed = 0;
}

// Moves the complete file to its name. A free numbered name that something took
// meanwhile gives way to the next free one (the plain name, replaced, when all are
// taken). 0, plat_commitinput, or -1 with the temporary file removed.
int wrcommit(wrchannel& ch)
{
    int rc = plat_outputcommit(&ch.wfoutput);
    while (rc == plat_committaken) {
        std::string next;
        const int again = ch.wfclaimed ? nextoutputclaim(next) : -1;
        if (again < 0 || plat_outputretarget(&ch.wfoutput, next.c_str(), again) != 0) {
            plat_outputabandon(&ch.wfoutput);
            return -1;
        }
        rc = plat_outputcommit(&ch.wfoutput);
    }
    return rc;
}

int wrclose(wrchannel& ch)
{
    if (ch.wfclosed != 0) return -1;
    bool ok = true;
    if (ch.wfwin32 != 0) {
        if (!wrwriteout(ch)) ok = false;
        if (plat_close(ch.wfhandle) != 0) ok = false;
    } else if (!wrwriteout(ch) || std::fflush(ch.wffp) != 0) {
        ok = false;
        plat_fclosediscard(ch.wffp);
    } else if (std::fclose(ch.wffp) != 0) {
        ok = false;
    }
    ch.wfclosed = flagset;
    int committed = -1;
    if (ok) {
        committed = wrcommit(ch);
    } else {
        plat_outputabandon(&ch.wfoutput);
    }
    if (ch.wfclaimed) endoutputclaim();
    ch.wfclaimed = false;
    if (committed == 0) {
        std::snprintf(ch.wflast.data(), ch.wflast.size(), "%s", ch.wfoutput.target);
        ch.wflastdone = true;
        return 0;
    }
    if (committed == plat_commitinput) {
        userprintf("Output would replace the input file: %s \n", ch.wfoutput.target);
        return wfrefused;
    }
    wrmessage(ch, writefailed);
    return -1;
}

int wrcreate(wrchannel& ch, const char* path)
{
    if (plat_outputopen(path, &ch.wfoutput) != 0) {
        std::printf(ch.msg->cannotopen, path);
        return -1;
    }
    std::FILE* fp = fdopen(ch.wfoutput.fd, "wb");
    if (fp == nullptr) {
        plat_close(ch.wfoutput.fd);
        plat_outputabandon(&ch.wfoutput);
        std::printf(ch.msg->cannotopen, path);
        return -1;
    }
    if (std::setvbuf(fp, ch.wfvbuf.data(), _IOFBF, chanbufbytes) != 0) {
        std::printf("%s", ch.msg->buffering);
        std::fclose(fp);
        plat_outputabandon(&ch.wfoutput);
        return -1;
    }
    wrstart(ch, false, fp);
    return 0;
}

int wrputstr(wrchannel& ch, const char* s)
{
    constexpr int maxbytes = 513;
    for (int i = 0;; i++) {
        if (i == maxbytes) return 1;  // stops without looking at the byte after the 513th
        if (s[i] == '\0') return 0;
        if (ch.wfclosed != 0) return -1;
        wrputbyte(ch, static_cast<unsigned char>(s[i]));
    }
}

}  // namespace chan

using namespace chan;

namespace {

// Four bytes, least significant first; a byte missing at the end counts as 0xFF.
std::uint32_t rdget32()
{
    std::uint8_t b[4];
    rfgetbytes(b, 4);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

}  // namespace

int rfopen(const char* path) { return rdopenstream(RD, path, false); }
int rftryopen(const char* path) { return rdopenstream(RD, path, true); }
int rfopenW(const char16_t* path) { return rdopenhandle(RD, path, false); }
int rftryopenW(const char16_t* path) { return rdopenhandle(RD, path, true); }

int rfgetbyte() { return rdgetbyte(RD); }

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
int rfclose() { return rdclose(RD); }

int wfopen(const char* path)
{
    wrabandon(WR);
    int rc = wrcreate(WR, path);
    WR.wfclaimed = rc == 0 && outputclaimed(path);
    WR.wfoutput.noreplace = WR.wfclaimed ? 1 : 0;
    return rc;
}

int wfopenW(const char16_t* path)
{
    wrabandon(WR);
    int code = plat_outputopen16(path, &WR.wfoutput);
    if (code != 0) {
        std::printf("Could not open (WR)(code=%d).\n", code);
        return -1;
    }
    std::size_t n = 0;
    for (; path[n] != 0 && n + 1 < wfnamecap; n++) WR.wfnameW[n] = path[n];
    WR.wfnameW[n] = 0;
    wrstart(WR, true, nullptr);
    WR.wfclaimed = outputclaimedW(path);
    WR.wfoutput.noreplace = WR.wfclaimed ? 1 : 0;
    return 0;
}

int wfputbyte(int b) { return wrputbyte(WR, b); }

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
int wfputstr(const char* s) { return wrputstr(WR, s); }

int wfflush()
{
    if (WR.wfclosed != 0 || WR.wfwin32 == 0) return 0;
    if (!wrwriteout(WR)) {
        wrfail(WR, writefailed);
        return -1;
    }
    return 0;
}

int wfdiscard()
{
    if (WR.wfclosed != 0) return -1;
    wrabandon(WR);
    return 0;
}

int wfisclosed() { return static_cast<std::int8_t>(WR.wfclosed); }
int wfgetpos() { return WR.wfpos; }
const char16_t* wfnameW() { return WR.wfnameW.data(); }
int wfclose() { return wrclose(WR); }
