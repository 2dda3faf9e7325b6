// The channel records and the operations every instance shares. RD and RD2 are two
// readers of one type, WR and WR src two writers of one type; each instance carries its
// own messages. Private to support/.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "platform/platform.h"
#include "support.h"

namespace chan {

constexpr std::uint8_t flagset = 0xFF;
constexpr std::size_t wfnamecap = 4096;

struct rdmessages {
    const char* cannotopen;    // narrow open failed, with the path
    const char* buffering;     // the stream buffer could not be set
    const char* pathnotfound;  // UTF-16 open, folder missing; nullptr: the code message serves
    const char* couldnotopen;  // UTF-16 open failed, with the system error code
    bool seekmessages;         // rewind, seek and skip failures are reported
};

struct rdchannel {
    std::uint8_t rfclosed = flagset;  // 0xFF closed, 0 open
    std::uint8_t rfwin32 = 0;         // 0xFF descriptor mode (UTF-16 path), 0 stream mode
    int rfhandle = -1;
    std::FILE* rffp = nullptr;
    std::int32_t rfbuffill = 0;  // bytes valid in rfbuf
    std::int32_t rfbufpos = 0;   // next unread byte in rfbuf
    std::int32_t rfpos = 0;      // bytes delivered since the open (after a seek: the file position)
    const rdmessages* msg;
    std::array<unsigned char, chanbufbytes> rfbuf{};
    std::array<char, chanbufbytes> rfvbuf{};
};

struct wrmessages {
    const char* cannotopen;    // narrow open failed, with the path
    const char* buffering;     // the stream buffer could not be set
    const char* couldnotopen;  // UTF-16 create failed, with the system error code; nullptr: silent
    const char* streamfail;    // a byte could not be written to the stream
};

struct wrchannel {
    std::uint8_t wfclosed = flagset;
    std::uint8_t wfwin32 = 0;
    int wfhandle = -1;
    std::FILE* wffp = nullptr;
    std::int32_t wfbuffill = 0;  // bytes waiting in wfbuf, below 8192 between calls
    std::int32_t wfpos = 0;      // bytes accepted since the open
    bool wfreported = false;     // the write-failure message was printed for this file
    bool wflastdone = false;     // wflast names an output that was completed
    bool wfclaimed = false;      // the output goes to the free numbered name just chosen
    plat_output wfoutput{};      // the file being written and its temporary name (none in place)
    const wrmessages* msg;
    std::array<unsigned char, chanbufbytes> wfbuf{};
    std::array<char, chanbufbytes> wfvbuf{};
    std::array<char16_t, wfnamecap> wfnameW{};
    std::array<char, wfnamecap> wflast{};  // the file of the last completed output
};

extern rdchannel RD, RD2;
extern wrchannel WR, WRsrc;

// Readers.
int rdopenstream(rdchannel& ch, const char* path, bool quiet);
int rdopenhandle(rdchannel& ch, const char16_t* path, bool quiet);
int rdrefillbyte(rdchannel& ch);
int rdclose(rdchannel& ch);
void rdshut(rdchannel& ch);

// The next byte 0-255, or -1 (closed, at the end or on an error; the channel then closes).
inline int rdgetbyte(rdchannel& ch)
{
    if (ch.rfbufpos < ch.rfbuffill && ch.rfclosed == 0) {
        ch.rfpos++;
        return ch.rfbuf[static_cast<std::size_t>(ch.rfbufpos++)];
    }
    return rdrefillbyte(ch);
}

// Writers.
void wrmessage(wrchannel& ch, const char* text);
void wrabandon(wrchannel& ch);
void wrfail(wrchannel& ch, const char* text);
bool wrwriteout(wrchannel& ch);
int wrputlastbyte(wrchannel& ch, int b);
void wrstart(wrchannel& ch, bool handle, std::FILE* fp);
int wrclose(wrchannel& ch);
// Creates path ("wb") under a temporary name on a stream with the channel's buffer;
// the instance's messages and -1 when it does not open.
int wrcreate(wrchannel& ch, const char* path);
int wrputstr(wrchannel& ch, const char* s);

inline int wrputbyte(wrchannel& ch, int b)
{
    if (ch.wfbuffill < chanbufbytes - 1 && ch.wfclosed == 0) {
        ch.wfbuf[static_cast<std::size_t>(ch.wfbuffill++)] = static_cast<unsigned char>(b);
        ch.wfpos++;
        return 0;
    }
    return wrputlastbyte(ch, b);
}

constexpr const char* writefailed = "File writing error.(or Disk full)\n";

}  // namespace chan
