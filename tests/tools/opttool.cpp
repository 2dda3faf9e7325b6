// opttool: drives the option parser for tests. Arguments, in order:
//   --defaults         the default block and the default IK names
//   --cmd TEXT         the parser's apply pass over TEXT
//   --skip TEXT        the parser's skip pass over TEXT
//   --dump NAME ...    NAME=value lines (to stderr) for the named items
//   --dump-all         the same for every item, in declaration order
//   --file PATH, --filew PATH                    the setup-file reader, narrow or UTF-16
//   --vmdsetup-read PATH, --vmdsetup-readw PATH  the vmdsetup.ini reader
//   --vmdsetup-write PATH, --vmdsetup-writew PATH  the vmdsetup.ini writer
//   --model TEXT                                 sets motionmodelname
//   --refrot KEY x y z w, --axis KEY x y z w     sets a recorded rotation or a twist axis (KEY LA, LH, RA, RH)
//   --japanese-console                           sets japaneseuser and sjisconsole (Japanese echoes)
//   --hex NAME ...                               NAME=hex bytes of a byte buffer, up to its NUL
// Stdout carries exactly what the parser printed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dumpitem.h"
#include "optitems.h"
#include "options/options.h"
#include "platform/platform.h"
#include "support/support.h"

namespace {

using item = dumpitem;

const std::span<const item> items = optitems();

bool dumpnamed(const char* name)
{
    if (const item* it = finddump(items, name)) {
        dumpline(*it);
        return true;
    }
    std::fprintf(stderr, "opttool: no item %s\n", name);
    return false;
}

quat* keyed(const char* key, bool axis)
{
    const char* keys[4] = {"LA", "LH", "RA", "RH"};
    quat* axes[4] = {&twistaxisLA, &twistaxisLH, &twistaxisRA, &twistaxisRH};
    quat* refrots[4] = {&leftarmtwistrefrot, &lefthandtwistrefrot, &rightarmtwistrefrot, &righthandtwistrefrot};
    for (int k = 0; k < 4; k++)
        if (std::strcmp(key, keys[k]) == 0) return axis ? axes[k] : refrots[k];
    return nullptr;
}

bool wideof(const char* path, char16_t* out)
{
    return plat_utf8toutf16(path, out, 4096) >= 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int rc = 0;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--defaults") == 0) {
            setoptiondefaults();
            setdefaultiknames();
        } else if ((std::strcmp(arg, "--cmd") == 0 || std::strcmp(arg, "--skip") == 0) && i + 1 < argc) {
            const char* text = argv[++i];
            setoption(&text, arg[2] == 'c' ? 255 : 0);
            std::fflush(stdout);
        } else if ((std::strcmp(arg, "--refrot") == 0 || std::strcmp(arg, "--axis") == 0) && i + 5 < argc) {
            quat* q = keyed(argv[i + 1], arg[2] == 'a');
            if (q == nullptr) return 2;
            *q = quat{std::strtof(argv[i + 2], nullptr), std::strtof(argv[i + 3], nullptr),
                      std::strtof(argv[i + 4], nullptr), std::strtof(argv[i + 5], nullptr)};
            i += 5;
        } else if (std::strcmp(arg, "--japanese-console") == 0) {
            japaneseuser = 0xFF;
            sjisconsole = 0xFF;
        } else if (std::strcmp(arg, "--hex") == 0) {
            while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
                const char* name = argv[++i];
                const item* found = nullptr;
                for (const item& it : items)
                    if (std::strcmp(it.name, name) == 0 && it.type == item::str) found = &it;
                if (found == nullptr) {
                    std::fprintf(stderr, "opttool: no text item %s\n", name);
                    rc = 2;
                    continue;
                }
                const auto* b = static_cast<const unsigned char*>(found->value);
                std::fprintf(stderr, "%s=", name);
                for (int k = 0; k < found->count && b[k] != 0; k++) std::fprintf(stderr, k == 0 ? "%02X" : " %02X", b[k]);
                std::fprintf(stderr, "\n");
            }
        } else if (std::strcmp(arg, "--model") == 0 && i + 1 < argc) {
            std::memset(motionmodelname, 0, sizeof motionmodelname);
            std::strncpy(motionmodelname, argv[++i], sizeof motionmodelname - 2);
        } else if (std::strncmp(arg, "--file", 6) == 0 || std::strncmp(arg, "--vmdsetup-", 11) == 0) {
            if (i + 1 >= argc) return 2;
            const char* path = argv[++i];
            static char16_t pathW[4096];
            bool wide = arg[std::strlen(arg) - 1] == 'w';
            if (wide && !wideof(path, pathW)) return 2;
            int rc;
            const char* what;
            if (std::strncmp(arg, "--file", 6) == 0) {
                rc = wide ? setupreadpathW(pathW) : setupreadpath(path);
                what = "setupread";
            } else if (std::strncmp(arg, "--vmdsetup-read", 15) == 0) {
                rc = wide ? vmdsetupreadpathW(pathW) : vmdsetupreadpath(path);
                what = "vmdsetupread";
            } else {
                rc = wide ? vmdsetupwritepathW(pathW) : vmdsetupwritepath(path);
                what = "vmdsetupwrite";
            }
            std::fflush(stdout);
            std::fprintf(stderr, "%s=%d\n", what, rc);
        } else if (std::strcmp(arg, "--dump-all") == 0) {
            for (const item& it : items) dumpline(it);
        } else if (std::strcmp(arg, "--dump") == 0) {
            while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0)
                if (!dumpnamed(argv[++i])) rc = 2;
        } else {
            std::fprintf(stderr, "opttool: unknown argument %s\n", arg);
            return 2;
        }
    }
    return rc;
}
