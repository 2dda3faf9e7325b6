// pmxinfo [-D LEVEL] [-w] [--pose FILE] FILE
// Reads the PMX model FILE at display level LEVEL (1 when not given), by its UTF-16
// path with -w, and prints the reader's lines, then one summary line: the result,
// the kept model name's bytes in hex and the four twist axes ("-" for what was not
// kept). With --pose it then writes the pose description to FILE by the pose writer.
// Exit status: the reader's result & 0xFF (the writer's when it fails).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "learnpose/learnpose.h"
#include "options/options.h"
#include "platform/platform.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: pmxinfo [-D LEVEL] [-w] [--pose FILE] FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    bool wide = false;
    const char* pose = nullptr;
    const char* path = nullptr;
    Info.displayLevel = 1;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (std::strcmp(a, "-D") == 0 && i + 1 < argc) {
            Info.displayLevel = static_cast<std::int8_t>(std::strtol(argv[++i], nullptr, 10));
        } else if (std::strcmp(a, "-w") == 0) {
            wide = true;
        } else if (std::strcmp(a, "--pose") == 0 && i + 1 < argc) {
            pose = argv[++i];
        } else if (a[0] == '-' || path != nullptr) {
            return usage();
        } else {
            path = a;
        }
    }
    if (path == nullptr) return usage();
    setconsolelang();
    pmdinforeset();

    static char16_t pathW[8192];
    int result;
    if (wide) {
        if (plat_utf8toutf16(path, pathW, 8192) < 0) return usage();
        result = pmdinforeadpathW(pathW);
    } else {
        result = pmdinforeadpath(path);
    }

    std::printf("pmxinfo: result=%d name=", result);
    if (pmdmodelnameflag == 0) std::printf("-");
    for (int k = 0; pmdmodelnameflag != 0 && k < modelnamesize && pmdmodelname[k] != '\0'; k++)
        std::printf(k == 0 ? "%02X" : " %02X", static_cast<unsigned char>(pmdmodelname[k]));
    const char* keys[pmdtwistcount] = {"LA", "LH", "RA", "RH"};
    for (int k = 0; k < pmdtwistcount; k++) {
        const quat& q = pmdtwistaxis[k];
        if (pmdtwistfound[k] == 0)
            std::printf(" %s=-", keys[k]);
        else
            std::printf(" %s=%g,%g,%g", keys[k], static_cast<double>(q.x), static_cast<double>(q.y),
                        static_cast<double>(q.z));
    }
    std::printf("\n");
    if (pose != nullptr) {
        const int rc = pmdposeinfowritepath(pose);
        std::printf("pmxinfo: pose=%d\n", rc);
        if (rc != 0) result = rc;
    }
    return result & 0xFF;
}
