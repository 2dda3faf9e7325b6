// The file-encoding tests: is a setup or script file UTF-8, is it Shift-JIS. Each
// reads the whole file once through the text scanner and closes it again.
#include <cstdio>

#include "support.h"

namespace {

constexpr int utf8valid = 7;
constexpr int sjisclean = 7;        // sjisstat bits 0-2: no fault seen
constexpr int sjisbitupper = 8;     // a lead 0xE0-0xFC or a byte 0xFD-0xFF was seen
constexpr int sjiskeeplead80 = 2;   // AND mask for a pair with lead 0x80
constexpr int sjiskeepbadtrail = 1; // AND mask for a trail byte 0x00-0x3F
constexpr int sjiskeepcut = 3;      // AND mask for a lead byte cut off by the end
constexpr int notopened = -1;       // the byte 0xFF, read as a signed byte

// Opens path or pathW in the scanner; false when the file does not open.
bool openfile(const char* path, const char16_t* pathW, int usewide)
{
    return (usewide != 0 ? rsfopenW(pathW) : rsfopen(path)) == 0;
}

// One UTF-8 sequence from the scanner, which is not at the end; false when it is
// invalid. The end of the file cuts a sequence short; a byte 0x00 is a character.
bool utf8sequence()
{
    int follow = utf8followbytes(rsfgetc());
    if (follow < 0) return false;
    for (int k = 0; k < follow; k++) {
        if (rsfpeekc() == -1) return false;
        if ((rsfgetc() & 0xC0) != 0x80) return false;
    }
    return true;
}

}  // namespace

int chkifutf8(const char* path, const char16_t* pathW, int usewide)
{
    if (!openfile(path, pathW, usewide)) {
        if (usewide != 0)
            std::printf("Cannot open (RDs). \n");
        else
            std::printf("Cannot open %s .\n", path);
        return notopened;
    }
    int result = utf8valid;
    while (rsfpeekc() != -1) {
        if (utf8sequence()) continue;
        if (result == 0) break;
        result = 0;
    }
    rsfclose();
    return result;
}

int chkfileutf8(const char* path) { return chkifutf8(path, u"", 0); }
int chkfileutf8W(const char16_t* path) { return chkifutf8("", path, 0xFF); }

int chkifsjis(const char* path, const char16_t* pathW, int usewide)
{
    if (!openfile(path, pathW, usewide)) {
        std::printf("Cannot open %s .\n", path);
        return notopened;
    }
    int stat = sjisclean;
    while (rsfpeekc() != -1) {
        int c = rsfgetc();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xDF)) continue;
        if (c >= 0xFD) {
            stat |= sjisbitupper;
            continue;
        }
        // A lead byte: 0x80, 0x81-0x9F or 0xE0-0xFC.
        if (rsfpeekc() == -1) {
            stat &= sjiskeepcut;
            break;
        }
        int t = rsfgetc();
        if (c == 0x80) {
            std::printf("[%02X(x) %02X] (1st byte==0x80) ", static_cast<unsigned>(c), static_cast<unsigned>(t));
            stat &= sjiskeeplead80;
            continue;
        }
        if (c >= 0xE0) stat |= sjisbitupper;
        if (t <= 0x3F) {
            std::printf("[%02X %02X(x)](2nd byte==0x00-3F) ", static_cast<unsigned>(c), static_cast<unsigned>(t));
            stat &= sjiskeepbadtrail;
        }
    }
    rsfclose();
    return stat;
}

int chkfilesjis(const char* path) { return chkifsjis(path, u"", 0); }
int chkfilesjisW(const char16_t* path) { return chkifsjis("", path, 0xFF); }
