// chancopy [--wide] SRC DST: copies a file byte by byte through the reader and
// writer channels (by UTF-16 path with --wide), prints the byte count, and exits
// non-zero when anything failed.
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "support/support.h"

int main(int argc, char** argv)
{
    bool wide = argc == 4 && std::strcmp(argv[1], "--wide") == 0;
    if (argc != 3 && !wide) {
        std::fprintf(stderr, "usage: chancopy [--wide] SRC DST\n");
        return 2;
    }
    const char* src = argv[argc - 2];
    const char* dst = argv[argc - 1];
    static char16_t srcW[4096], dstW[4096];
    if (wide) {
        if (plat_utf8toutf16(src, srcW, 4096) < 0 || plat_utf8toutf16(dst, dstW, 4096) < 0) {
            std::fprintf(stderr, "chancopy: path too long\n");
            return 1;
        }
    }
    if ((wide ? rfopenW(srcW) : rfopen(src)) != 0) return 1;
    if ((wide ? wfopenW(dstW) : wfopen(dst)) != 0) {
        rfclose();
        return 1;
    }
    long count = 0;
    bool failed = false;
    for (int c; (c = rfgetbyte()) >= 0; count++) {
        if (wfputbyte(c) != 0) {
            failed = true;
            break;
        }
    }
    rfclose();
    if (wfclose() != 0) failed = true;
    std::printf("%ld\n", count);
    return failed ? 1 : 0;
}
