// chancopy [--wide] [--block] SRC DST: copies a file through the reader and writer
// channels (by UTF-16 path with --wide), byte by byte, or with rfcopytowf under
// --block; prints the byte count (rfcopytowf's result) and exits non-zero when
// anything failed.
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "support/support.h"

int main(int argc, char** argv)
{
    bool wide = false;
    bool block = false;
    int a = 1;
    for (; a < argc && argv[a][0] == '-' && argv[a][1] == '-'; a++) {
        if (std::strcmp(argv[a], "--wide") == 0)
            wide = true;
        else if (std::strcmp(argv[a], "--block") == 0)
            block = true;
        else
            break;
    }
    if (argc - a != 2) {
        std::fprintf(stderr, "usage: chancopy [--wide] [--block] SRC DST\n");
        return 2;
    }
    const char* src = argv[a];
    const char* dst = argv[a + 1];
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
    if (block) {
        count = rfcopytowf();
        failed = count < 0;
    } else {
        for (int c; (c = rfgetbyte()) >= 0; count++) {
            if (wfputbyte(c) != 0) {
                failed = true;
                break;
            }
        }
    }
    rfclose();
    if (wfclose() != 0) failed = true;
    std::printf("%ld\n", count);
    return failed ? 1 : 0;
}
