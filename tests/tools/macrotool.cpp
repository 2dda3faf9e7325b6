// macrotool: runs a macro script on a motion for tests.
//   macrotool [-D LEVEL] [--lang en|en-utf8|ja-sjis|ja-utf8] [--trg FILE] [--wide]
//             [--out OUT.vmd] [--dump NAME ...] IN.vmd SCRIPT
// Sets the display level and the console language, reads IN fresh, takes IN's name
// without folder and extension as the current input's name, clears the output
// model name, reads FILE as the target pose description, runs SCRIPT (by UTF-16 path
// with --wide), prints "macrotool: result=%d" on stderr, writes the motion to OUT
// with IN as its source and dumps the named items to stderr (NAME=value lines).
// Stdout carries exactly what the reader and the script printed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dumpitem.h"
#include "macro/macro.h"
#include "motion/motion.h"
#include "optitems.h"
#include "options/options.h"
#include "platform/platform.h"
#include "poseitems.h"
#include "posecorr/posecorr.h"
#include "support/support.h"

namespace {

const dumpitem macroitems[] = {
    {"outputmodelname", dumpitem::str, outputmodelname, modelnamesize},
    {"curvmdfilename", dumpitem::str, curvmdfilename, curvmdnamesize},
    {"curvmdfilenameW", dumpitem::u16, curvmdfilenameW, curvmdnamesize},
    {"lastmotionmodelname", dumpitem::str, lastmotionmodelname, modelnamesize},
    {"numdat", dumpitem::i32, &numdat, 1},
    {"nummorphdat", dumpitem::i32, &nummorphdat, 1},
};

const dumpitem* findany(const char* name)
{
    if (const dumpitem* it = finddump(macroitems, name)) return it;
    if (const dumpitem* it = finddump(optitems(), name)) return it;
    return finddump(poseitems(), name);
}

int usage()
{
    std::fprintf(stderr,
                 "usage: macrotool [-D LEVEL] [--lang en|en-utf8|ja-sjis|ja-utf8] [--trg FILE] [--wide] [--out OUT.vmd] "
                 "[--dump NAME ...] IN.vmd SCRIPT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    static char16_t pathW[4096];
    static char16_t outW[4096];
    static char16_t scriptW[4096];
    const char* trg = nullptr;
    const char* out = nullptr;
    bool wide = false;
    std::vector<const char*> dumps;
    std::vector<const char*> files;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        const bool hasvalue = i + 1 < argc;
        if (std::strcmp(arg, "-D") == 0 && hasvalue) {
            Info.displayLevel = static_cast<std::int8_t>(std::atoi(argv[++i]));
        } else if (std::strcmp(arg, "--lang") == 0 && hasvalue) {
            if (setconsolebyname(argv[++i]) != 0) return usage();
        } else if (std::strcmp(arg, "--trg") == 0 && hasvalue) {
            trg = argv[++i];
        } else if (std::strcmp(arg, "--out") == 0 && hasvalue) {
            out = argv[++i];
        } else if (std::strcmp(arg, "--wide") == 0) {
            wide = true;
        } else if (std::strcmp(arg, "--dump") == 0) {
            while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0 && findany(argv[i + 1]) != nullptr)
                dumps.push_back(argv[++i]);
        } else if (std::strncmp(arg, "--", 2) == 0) {
            return usage();
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2) return usage();
    const char* in = files[0];
    const char* script = files[1];

    int rc = vmdreadpath(in, 0);
    std::fflush(stdout);
    if (rc != 0) {
        std::fprintf(stderr, "macrotool: read=%d\n", rc);
        return 1;
    }
    static char name[4096];
    static char base[4096];
    getfilename(name, in);
    cutfileext(base, name);
    std::memset(curvmdfilename, 0, sizeof curvmdfilename);
    std::memcpy(curvmdfilename, base, std::min<std::size_t>(std::strlen(base), curvmdnamesize - 1));
    std::memset(curvmdfilenameW, 0, sizeof curvmdfilenameW);
    if (plat_utf8toutf16(base, pathW, 4096) < 0) return usage();
    for (int k = 0; k < curvmdnamesize - 1 && pathW[k] != 0; k++) curvmdfilenameW[k] = pathW[k];
    std::memset(outputmodelname, 0, sizeof outputmodelname);
    if (trg != nullptr) {
        trgposeinforeadpath(trg, 0xFF);
        std::fflush(stdout);
    }

    if (wide) {
        if (plat_utf8toutf16(script, scriptW, 4096) < 0) return usage();
        rc = execmacropathW(scriptW);
    } else {
        rc = execmacropath(script);
    }
    std::fflush(stdout);
    std::fprintf(stderr, "macrotool: result=%d\n", rc);

    int status = 0;
    if (out != nullptr) {
        int w;
        if (wide) {
            if (plat_utf8toutf16(out, outW, 4096) < 0 || plat_utf8toutf16(in, pathW, 4096) < 0) return usage();
            w = vmdwritepathW(outW, pathW);
        } else {
            w = vmdwritepath(out, in);
        }
        std::fflush(stdout);
        std::fprintf(stderr, "macrotool: write=%d\n", w);
        if (w != 0) status = 1;
    }
    for (const char* item : dumps) dumpline(*findany(item));
    return status;
}
