// The file-encoding tests: is a setup or script file UTF-8, is it Shift-JIS. Each
// reads the whole file once through the text scanner and closes it again. Beside them,
// the two converters that rewrite a UTF-8 file as Shift-JIS and a Shift-JIS file as UTF-8.
#include <cstdio>

#include "support.h"
#include "textwalk.h"

namespace {

using namespace textwalk;

constexpr int notopened = -1;       // the byte 0xFF, read as a signed byte

// Opens path or pathW in the scanner; false when the file does not open.
bool openfile(const char* path, const char16_t* pathW, int usewide)
{
    return (usewide != 0 ? rsfopenW(pathW) : rsfopen(path)) == 0;
}

// Opens src in the scanner and dst on WR for a converter; false after the message.
bool openconverter(const char* src, const char* dst)
{
    if (rsfopen(src) != 0) {
        std::printf("Cannot open (RD) %s .\n", src);
        return false;
    }
    if (wfopen(dst) != 0) {
        std::printf("Cannot open (WR) %s .\n", dst);
        rsfclose();
        return false;
    }
    return true;
}

// Closes both channels of a converter: result, or 4 when the output was not completed
// (a write or the final close failed; the output path keeps what it held).
int closeconverter(int result)
{
    rsfclose();
    if (wfclose() != 0) return rcwritefailed;
    std::printf("done.\n");
    return result;
}

void writebytes(const char* s, const char* end)
{
    while (s < end) wfputbyte(static_cast<unsigned char>(*s++));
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
    scannersource in;
    int result = utf8walk(in, [](std::uint32_t, int) {}, [] {});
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
    scannersource in;
    int stat = sjiswalk(in, [](int, int code) {
        if (code >> 8 == 0x80)
            std::printf("[%02X(x) %02X] (1st byte==0x80) ", static_cast<unsigned>(code >> 8),
                        static_cast<unsigned>(code & 0xFF));
    });
    rsfclose();
    return stat;
}

int chkfilesjis(const char* path) { return chkifsjis(path, u"", 0); }
int chkfilesjisW(const char16_t* path) { return chkifsjis("", path, 0xFF); }

int utf8file2sjis(const char* src, const char* dst)
{
    if (!openconverter(src, dst)) return notopened;
    scannersource in;
    int validity = utf8walk(
        in,
        [](std::uint32_t v, int follow) {
            if (follow == 0) {
                std::printf("%02X ", static_cast<unsigned>(v));
                wfputbyte(static_cast<int>(v));
                if (v == '\n') std::printf("\n");
                return;
            }
            int code = utf8sjiscode(v, follow);
            std::printf("[U+%04X>%04X] ", static_cast<unsigned>(v), static_cast<unsigned>(code));
            char buf[2];
            char* d = buf;
            putsjis(d, code);
            writebytes(buf, d);
        },
        [] {
            std::printf("[invalid] ");
            wfputbyte('?');
        },
        true);
    std::printf("\n");
    return closeconverter(validity);
}

int sjisfile2utf8(const char* src, const char* dst)
{
    if (!openconverter(src, dst)) return notopened;
    scannersource in;
    sjiscounts counts;
    int stat = sjiswalk(
        in,
        [](int cp, int code) {
            char buf[32];
            char* d = buf;
            if (cp == 0)
                d += std::snprintf(buf, sizeof buf, "<<<uni%06X:sjis%06X>>>", 0u, static_cast<unsigned>(code));
            else
                pututf8(d, static_cast<std::uint32_t>(cp));
            writebytes(buf, d);
        },
        &counts);
    std::printf("sjisstat = %d. \n", stat);
    std::printf("  ctnoutf = %d. \n", counts.nonsjis);
    std::printf("  ctsecond003F = %d. \n", counts.badtrail);
    std::printf("  ctfirst80 = %d. \n", counts.lead80);
    return closeconverter(stat);
}
