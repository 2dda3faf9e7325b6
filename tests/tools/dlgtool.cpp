// dlgtool [--narrow | --save] KIND [INITIALPATH]: opens the file-open dialog of KIND
// (the UTF-16 form unless --narrow), or the file-save dialog with --save, and, after
// the dialog's own lines, prints its result and the chosen path.
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "support/support.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: dlgtool [--narrow | --save] KIND [INITIALPATH]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int a = 1;
    bool narrow = a < argc && std::strcmp(argv[a], "--narrow") == 0;
    bool save = a < argc && std::strcmp(argv[a], "--save") == 0;
    if (narrow || save) a++;
    if (a >= argc || argc - a > 2) return usage();
    int kind = 0;
    const char* text = argv[a];
    auto [end, ec] = std::from_chars(text, text + std::strlen(text), kind);
    if (ec != std::errc() || *end != '\0') return usage();
    const char* initpath = a + 1 < argc ? argv[a + 1] : "";

    static char path[dlgpathsize * 3];
    int result;
    if (save) {
        path[0] = '\0';
        result = savefiledlg(path, kind, initpath);
    } else if (narrow) {
        path[0] = '\0';
        result = openfiledlg(path, kind, initpath);
    } else {
        static char16_t initW[dlginitsize * 2];
        static char16_t pathW[dlgpathsize];
        if (plat_utf8toutf16(initpath, initW, sizeof initW / sizeof initW[0]) < 0) {
            std::fprintf(stderr, "dlgtool: initial path too long\n");
            return 2;
        }
        pathW[0] = 0;
        result = openfiledlgW(pathW, kind, initW);
        if (plat_utf16toutf8(pathW, path, sizeof path) < 0) path[0] = '\0';
    }
    std::printf("result=%d path=%s\n", result, path);
    return 0;
}
