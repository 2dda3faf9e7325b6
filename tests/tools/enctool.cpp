// enctool [--wide] PATH: runs the UTF-8 and the Shift-JIS file test on PATH (by its
// UTF-16 form with --wide) and, after their own messages, prints both results.
// enctool --to-sjis SRC DST, enctool --to-utf8 SRC DST: rewrites SRC as DST with the
// file converter and ends with "result=%d".
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "support/support.h"

int main(int argc, char** argv)
{
    if (argc == 4 && (std::strcmp(argv[1], "--to-sjis") == 0 || std::strcmp(argv[1], "--to-utf8") == 0)) {
        int rc = argv[1][5] == 's' ? utf8file2sjis(argv[2], argv[3]) : sjisfile2utf8(argv[2], argv[3]);
        std::printf("result=%d\n", rc);
        return 0;
    }
    bool wide = argc == 3 && std::strcmp(argv[1], "--wide") == 0;
    if (argc != 2 && !wide) {
        std::fprintf(stderr, "usage: enctool [--wide] PATH | --to-sjis SRC DST | --to-utf8 SRC DST\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    int utf8, sjis;
    if (wide) {
        static char16_t pathW[4096];
        if (plat_utf8toutf16(path, pathW, 4096) < 0) {
            std::fprintf(stderr, "enctool: path too long\n");
            return 2;
        }
        utf8 = chkfileutf8W(pathW);
        sjis = chkfilesjisW(pathW);
    } else {
        utf8 = chkfileutf8(path);
        sjis = chkfilesjis(path);
    }
    std::printf("utf8=%d sjis=%d\n", utf8, sjis);
    return 0;
}
