// posetool: drives the pose correction for tests. Arguments, in order:
//   --lang en|en-utf8|ja-sjis|ja-utf8   console language flags and code page
//   --opt TEXT                          the option parser's apply pass over TEXT
//   --src F, --trg F, --srcw F, --trgw F  reads F into the source or target side, narrow or UTF-16 path
//   --setup N, --fill, --axisreport N   posecnvsetup(N); the twist-axis hand-over; the axis lines with switch N
//   --model T, --version T              sets motionmodelname, versionstring
//   --refrot KEY x y z w                sets a recorded twist rotation (KEY LA, LH, RA, RH)
//   --poswrite F, --poswritew F         the learned-axis pose writer
//   --dump NAME ...                     NAME=value lines (to stderr)
//   --vmd FILE                          a fresh read, the sort and the track loader; "posetool: vmd=%d"
//   --cnv NAME ...                      the per-bone operations of the named bones in that order (all: the 44)
//   --dump-track NAME                   one stderr line per key of the track: "NAME frame x y z w"
//   --align, --chains                   the limb-chain alignment; the limb-chain conversion
//   --dump-frames NAME                  "NAME:" and the frames of the track's keys on one stderr line
// Stdout carries exactly what the library printed; stderr the tool's own lines.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "motion/motion.h"
#include "options/options.h"
#include "platform/platform.h"
#include "posecorr/posecorr.h"
#include "poseitems.h"
#include "support/support.h"

namespace {

quat* refrot(const char* key)
{
    const char* keys[4] = {"LA", "LH", "RA", "RH"};
    quat* rots[4] = {&leftarmtwistrefrot, &lefthandtwistrefrot, &rightarmtwistrefrot, &righthandtwistrefrot};
    for (int k = 0; k < 4; k++)
        if (std::strcmp(key, keys[k]) == 0) return rots[k];
    return nullptr;
}

void settext(char* dst, std::size_t size, const char* src)
{
    std::memset(dst, 0, size);
    std::strncpy(dst, src, size - 2);
}

// The operations by bone name, in the order of the correction tables.
struct cnvop {
    const char* name;
    int (*run)();
};
constexpr cnvop cnvops[] = {
#define POSE_BONE_OP(name) {#name, posecnv##name},
    POSE_BONE_LIST(POSE_BONE_OP)
#undef POSE_BONE_OP
};

int loadvmd(const char* path)
{
    int rc = vmdreadpath(path, 0);
    if (rc != 0) return rc;
    if (numdat > 0) vmdsortbones(vmddat, 0, numdat - 1);
    return vmdreadfromMEM();
}

const bonetrack* findtrack(const char* name)
{
    for (int k = 0; k < trackcount; k++)
        if (std::strcmp(tracklabels[static_cast<std::size_t>(k)], name) == 0) return &bonetracks[k];
    return nullptr;
}

bool dumptrack(const char* name)
{
    const bonetrack* t = findtrack(name);
    if (t == nullptr) return false;
    for (int i = 0; i < t->count; i++) {
        const quat& q = t->keys[i].rot;
        std::fprintf(stderr, "%s %ld %.9g %.9g %.9g %.9g\n", name, static_cast<long>(t->keys[i].frame),
                     static_cast<double>(q.x), static_cast<double>(q.y), static_cast<double>(q.z),
                     static_cast<double>(q.w));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    static char16_t pathW[4096];
    int rc = 0;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        const bool hasvalue = i + 1 < argc;
        if (std::strcmp(arg, "--lang") == 0 && hasvalue) {
            if (setconsolebyname(argv[++i]) != 0) return 2;
        } else if (std::strcmp(arg, "--opt") == 0 && hasvalue) {
            const char* text = argv[++i];
            setoption(&text, 255);
        } else if ((std::strcmp(arg, "--src") == 0 || std::strcmp(arg, "--trg") == 0 || std::strcmp(arg, "--srcw") == 0 ||
                    std::strcmp(arg, "--trgw") == 0) &&
                   hasvalue) {
            const char* path = argv[++i];
            const std::uint8_t side = arg[2] == 't' ? 0xFF : 0;
            int r;
            if (arg[5] == 'w') {
                if (plat_utf8toutf16(path, pathW, 4096) < 0) return 2;
                r = trgposeinforeadpathW(pathW, side);
            } else {
                r = trgposeinforeadpath(path, side);
            }
            std::fflush(stdout);
            std::fprintf(stderr, "posetool: read=%d\n", r);
        } else if (std::strcmp(arg, "--setup") == 0 && hasvalue) {
            posecnvsetup(static_cast<std::uint8_t>(std::atoi(argv[++i])));
        } else if (std::strcmp(arg, "--fill") == 0) {
            posetwistaxisfill();
        } else if (std::strcmp(arg, "--axisreport") == 0 && hasvalue) {
            posetwistaxislines(static_cast<std::uint8_t>(std::atoi(argv[++i])));
        } else if (std::strcmp(arg, "--model") == 0 && hasvalue) {
            settext(motionmodelname, sizeof motionmodelname, argv[++i]);
        } else if (std::strcmp(arg, "--version") == 0 && hasvalue) {
            settext(versionstring, sizeof versionstring, argv[++i]);
        } else if (std::strcmp(arg, "--refrot") == 0 && i + 5 < argc) {
            quat* q = refrot(argv[i + 1]);
            if (q == nullptr) return 2;
            *q = quat{std::strtof(argv[i + 2], nullptr), std::strtof(argv[i + 3], nullptr),
                      std::strtof(argv[i + 4], nullptr), std::strtof(argv[i + 5], nullptr)};
            i += 5;
        } else if ((std::strcmp(arg, "--poswrite") == 0 || std::strcmp(arg, "--poswritew") == 0) && hasvalue) {
            const char* path = argv[++i];
            int r;
            if (arg[10] == 'w') {
                if (plat_utf8toutf16(path, pathW, 4096) < 0) return 2;
                r = vmdposeinfowritepathW(pathW);
            } else {
                r = vmdposeinfowritepath(path);
            }
            std::fflush(stdout);
            std::fprintf(stderr, "posetool: write=%d\n", r);
        } else if (std::strcmp(arg, "--vmd") == 0 && hasvalue) {
            const int r = loadvmd(argv[++i]);
            std::fflush(stdout);
            std::fprintf(stderr, "posetool: vmd=%d\n", r);
        } else if (std::strcmp(arg, "--cnv") == 0) {
            while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
                const char* name = argv[++i];
                bool found = false;
                for (const cnvop& op : cnvops) {
                    if (std::strcmp(name, "all") != 0 && std::strcmp(name, op.name) != 0) continue;
                    op.run();
                    found = true;
                }
                if (!found) {
                    std::fprintf(stderr, "posetool: no bone %s\n", name);
                    rc = 2;
                }
            }
        } else if (std::strcmp(arg, "--dump-track") == 0 && hasvalue) {
            std::fflush(stdout);
            if (!dumptrack(argv[++i])) {
                std::fprintf(stderr, "posetool: no track %s\n", argv[i]);
                rc = 2;
            }
        } else if (std::strcmp(arg, "--align") == 0 || std::strcmp(arg, "--chains") == 0) {
            const bool align = arg[2] == 'a';
            const int r = align ? vmdinsertvacantkeysAllSyetem() : posecnvAllSyetem();
            std::fflush(stdout);
            std::fprintf(stderr, "posetool: %s=%d\n", align ? "align" : "chains", r);
        } else if (std::strcmp(arg, "--dump-frames") == 0 && hasvalue) {
            std::fflush(stdout);
            const char* name = argv[++i];
            if (const bonetrack* t = findtrack(name)) {
                std::fprintf(stderr, "%s:", name);
                for (int k = 0; k < t->count; k++) std::fprintf(stderr, " %ld", static_cast<long>(t->keys[k].frame));
                std::fprintf(stderr, "\n");
            } else {
                std::fprintf(stderr, "posetool: no track %s\n", name);
                rc = 2;
            }
        } else if (std::strcmp(arg, "--dump") == 0) {
            std::fflush(stdout);
            while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
                const char* name = argv[++i];
                if (const dumpitem* it = finddump(poseitems(), name)) {
                    dumpline(*it);
                } else {
                    std::fprintf(stderr, "posetool: no item %s\n", name);
                    rc = 2;
                }
            }
        } else {
            std::fprintf(stderr, "posetool: unknown argument %s\n", arg);
            return 2;
        }
        std::fflush(stdout);
    }
    return rc;
}
