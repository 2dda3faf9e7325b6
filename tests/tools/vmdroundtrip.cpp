// vmdroundtrip [-D LEVEL] [-F FROM] [-T TO] [-s] [-w] [-m NAME] IN OUT
// Loads IN fresh; unless -s sorts the bone keys, fills the tracks and merges them
// back; then writes OUT with IN as the source (-w: by UTF-16 paths) and frees the
// block memory. -m sets the output model name. Exit status: the first non-zero
// result & 0xFF.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "motion/motion.h"
#include "options/options.h"
#include "platform/platform.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: vmdroundtrip [-D LEVEL] [-F FROM] [-T TO] [-s] [-w] [-m NAME] IN OUT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    bool sortonly = false, wide = false;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; i++) {
        const char* a = argv[i];
        if (std::strcmp(a, "-s") == 0) {
            sortonly = true;
        } else if (std::strcmp(a, "-w") == 0) {
            wide = true;
        } else if (i + 1 < argc && std::strlen(a) == 2 && std::strchr("DFTm", a[1]) != nullptr) {
            const char* v = argv[++i];
            if (a[1] == 'D') Info.displayLevel = static_cast<std::int8_t>(std::strtol(v, nullptr, 10));
            if (a[1] == 'F') convFromFrame = static_cast<std::int32_t>(std::strtol(v, nullptr, 10));
            if (a[1] == 'T') convToFrame = static_cast<std::int32_t>(std::strtol(v, nullptr, 10));
            if (a[1] == 'm') {
                std::strncpy(outputmodelname, v, modelnamesize - 1);
                outputmodelname[modelnamesize - 1] = '\0';
            }
        } else {
            return usage();
        }
    }
    if (argc - i != 2) return usage();
    const char* in = argv[i];
    const char* out = argv[i + 1];
    static char16_t inW[8192], outW[8192];
    if (plat_utf8toutf16(in, inW, 8192) < 0 || plat_utf8toutf16(out, outW, 8192) < 0) return usage();

    int first = 0;
    int rc = wide ? vmdreadpathW(inW, 0) : vmdreadpath(in, 0);
    if (rc != 0) first = rc;
    if (rc == 0 && !sortonly) {
        if (numdat > 0) vmdsortbones(vmddat, 0, numdat - 1);
        rc = vmdreadfromMEM();
        if (rc != 0 && first == 0) first = rc;
        if (rc == 0) {
            orgnumdat = numdat;
            rc = vmdmixcopy_org();
            if (rc != 0 && first == 0) first = rc;
        }
    }
    if (first == 0) {
        rc = wide ? vmdwritepathW(outW, inW) : vmdwritepath(out, in);
        if (rc != 0) first = rc;
    }
    vmdfreeblockmem();
    std::printf("vmdroundtrip: result=%d written=%d\n", rc, static_cast<int>(writtenfilecnt));
    return plat_exitstatus(first);
}
