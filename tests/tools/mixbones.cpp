// mixbones: the bone mixers on a real motion, for tests.
//
//   mixbones [--fwd | --plain | --noreset wAx wAy wAz wArot wBx wBy wBz wBrot]
//            [--threshold DEG] [--display N] IN.vmd BONE_A BONE_B OUT.vmd
//     Loads IN fresh (processingcount 0), sorts it, fills the per-bone tracks, mixes
//     the track of BONE_B into that of BONE_A, merges the tracks back and writes OUT
//     with IN as the source. By default vmdmixbones with BONE_A as the destination;
//     --fwd vmdmixbonesFWD and --noreset vmdmixbonesNoRESET likewise; --plain
//     vmdmixbonesplain with BONE_B as the destination. The threshold defaults to
//     ErrorAdmittance. Prints "mixbones: A n keys, B n keys, result r". Exit status
//     0, 2 for a usage error (an unknown bone, one bone twice), else the first
//     failing step's result & 0xFF (OUT is written after a failed mix too).
//
//   mixbones --dump FILE BONE [BONE ...]
//     The file's key counts per section, then for each BONE its key count and one
//     line per key: frame, position x, y, z, rotation x, y, z, w.
//
// A BONE is a default bone name as typed (UTF-8) or a track label such as NeckBone.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "motion/motion.h"
#include "options/options.h"
#include "platform/platform.h"
#include "support/support.h"
#include "toolkit/toolkit.h"

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: mixbones [--fwd | --plain | --noreset wAx wAy wAz wArot wBx wBy wBz wBrot]\n"
                 "                [--threshold DEG] [--display N] IN.vmd BONE_A BONE_B OUT.vmd\n"
                 "       mixbones --dump FILE BONE [BONE ...]\n");
    return 2;
}

// The track of a bone name (UTF-8) or track label; -1 when none.
int findtrack(const char* arg)
{
    for (int t = 0; t < trackcount; t++)
        if (std::strcmp(arg, tracklabels[static_cast<std::size_t>(t)]) == 0) return t;
    std::string sjis(std::strlen(arg) + 1, '\0');
    utf82sjis(sjis.data(), arg);
    for (int t = 0; t < trackcount; t++) {
        char name[namebytes + 16];
        vmdtrackbonename(bonetracks[t].keys, name);
        if (std::strcmp(sjis.c_str(), name) == 0) return t;
    }
    return -1;
}

bool parsefloat(const char* s, float* out)
{
    const char* end = s + std::strlen(s);
    auto [p, ec] = std::from_chars(s, end, *out);
    return ec == std::errc() && p == end;
}

bool parseint(const char* s, int* out)
{
    const char* end = s + std::strlen(s);
    auto [p, ec] = std::from_chars(s, end, *out);
    return ec == std::errc() && p == end;
}

// Loads path fresh, sorted, into the tracks.
int loadtracks(const char* path)
{
    int rc = vmdreadpath(path, 0);
    if (rc != 0) return rc;
    if (numdat > 0) vmdsortbones(vmddat, 0, numdat - 1);
    return vmdreadfromMEM();
}

int dump(const char* path, int nbones, char** bones)
{
    for (int b = 0; b < nbones; b++)
        if (findtrack(bones[b]) < 0) return usage();
    int rc = loadtracks(path);
    if (rc != 0) {
        vmdfreeblockmem();
        return plat_exitstatus(rc);
    }
    std::printf("sections: bone %ld morph %ld camera %ld light %ld selfshadow %ld showik %ld\n",
                static_cast<long>(numdat), static_cast<long>(nummorphdat), static_cast<long>(numcameradat),
                static_cast<long>(numlightdat), static_cast<long>(numselfshadowdat), static_cast<long>(numshowikdat));
    for (int b = 0; b < nbones; b++) {
        const bonetrack& tr = bonetracks[findtrack(bones[b])];
        std::printf("keys: %ld\n", static_cast<long>(tr.count));
        for (int i = 0; i < tr.count; i++) {
            const bonekey& k = tr.keys[i];
            std::printf("key: %ld %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", static_cast<long>(k.frame),
                        static_cast<double>(k.pos.x), static_cast<double>(k.pos.y), static_cast<double>(k.pos.z),
                        static_cast<double>(k.rot.x), static_cast<double>(k.rot.y), static_cast<double>(k.rot.z),
                        static_cast<double>(k.rot.w));
        }
    }
    vmdfreeblockmem();
    return 0;
}

enum mixkind { mixdefault, mixfwd, mixplain, mixnoreset };

}  // namespace

int main(int argc, char** argv)
{
    setoptiondefaults();
    if (argc >= 4 && std::strcmp(argv[1], "--dump") == 0) return dump(argv[2], argc - 3, argv + 3);

    mixkind kind = mixdefault;
    float w[8] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    float threshold = ErrorAdmittance;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; i++) {
        const char* a = argv[i];
        if (kind == mixdefault && std::strcmp(a, "--fwd") == 0) {
            kind = mixfwd;
        } else if (kind == mixdefault && std::strcmp(a, "--plain") == 0) {
            kind = mixplain;
        } else if (kind == mixdefault && std::strcmp(a, "--noreset") == 0 && i + 8 < argc) {
            kind = mixnoreset;
            for (int k = 0; k < 8; k++)
                if (!parsefloat(argv[++i], &w[k])) return usage();
        } else if (std::strcmp(a, "--threshold") == 0 && i + 1 < argc) {
            if (!parsefloat(argv[++i], &threshold)) return usage();
        } else if (std::strcmp(a, "--display") == 0 && i + 1 < argc) {
            int level = 0;
            if (!parseint(argv[++i], &level)) return usage();
            Info.displayLevel = static_cast<std::int8_t>(level);
        } else {
            return usage();
        }
    }
    if (argc - i != 4) return usage();
    const char* in = argv[i];
    const int ta = findtrack(argv[i + 1]);
    const int tb = findtrack(argv[i + 2]);
    const char* out = argv[i + 3];
    if (ta < 0 || tb < 0 || ta == tb) return usage();

    processingcount = 0;
    int rc = loadtracks(in);
    if (rc != 0) {
        vmdfreeblockmem();
        return plat_exitstatus(rc);
    }
    bonetrack& A = bonetracks[ta];
    bonetrack& B = bonetracks[tb];
    int mixrc = 0;
    switch (kind) {
    case mixdefault:
        mixrc = vmdmixbones(A.keys, &A.count, A.flags, A.keys, &A.count, A.flags, B.keys, &B.count, B.flags, threshold);
        break;
    case mixfwd:
        mixrc = vmdmixbonesFWD(A.keys, &A.count, A.flags, A.keys, &A.count, A.flags, B.keys, &B.count, B.flags,
                               threshold);
        break;
    case mixnoreset:
        mixrc = vmdmixbonesNoRESET(A.keys, &A.count, A.flags, A.keys, &A.count, A.flags, B.keys, &B.count, B.flags,
                                   w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], threshold);
        break;
    case mixplain:
        mixrc = vmdmixbonesplain(B.keys, &B.count, B.flags, A.keys, &A.count, A.flags, B.keys, &B.count, B.flags);
        break;
    }
    std::printf("mixbones: %s %d keys, %s %d keys, result %d\n", tracklabels[static_cast<std::size_t>(ta)],
                static_cast<int>(A.count), tracklabels[static_cast<std::size_t>(tb)], static_cast<int>(B.count), mixrc);
    // As the driver does, a failed mix does not stop the file from being written.
    int first = mixrc;
    orgnumdat = numdat;
    rc = vmdmixcopy_org();
    if (rc == 0) rc = vmdwritepath(out, in);
    if (rc != 0 && first == 0) first = rc;
    vmdfreeblockmem();
    return plat_exitstatus(first);
}
