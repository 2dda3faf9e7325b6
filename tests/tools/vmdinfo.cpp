// vmdinfo [-D LEVEL] [-F FROM] [-T TO] [-R] [-w] [-t] FILE [FILE ...]
// Loads the first FILE fresh and appends every further one (by UTF-16 path with
// -w), stopping at the first failure; with -t sorts the bone keys and fills the
// tracks. Prints the reader's own output, then a summary. Exit status: result & 0xFF.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "motion/motion.h"
#include "options/options.h"
#include "platform/platform.h"

namespace {

// Prints the usage line and returns 2, which main returns as the exit status for any bad command
// line.
int usage()
{
    std::fprintf(stderr, "usage: vmdinfo [-D LEVEL] [-F FROM] [-T TO] [-R] [-w] [-t] FILE [FILE ...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    bool wide = false, tracks = false;
    int first = 0;
    // Options are read only until the first argument not starting with '-'; that one becomes the
    // first file, and every later argument is a file, even one that begins with '-'.
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        // A -D, -F or -T given as the last argument has no value, so it falls through to the '-'
        // branch and ends in usage. strtol reads a non-numeric value as 0.
        if ((std::strcmp(a, "-D") == 0 || std::strcmp(a, "-F") == 0 || std::strcmp(a, "-T") == 0) && i + 1 < argc) {
            long v = std::strtol(argv[++i], nullptr, 10);
            // The value is narrowed to the field's width; for example, -D 300 stores 44 in the
            // 8-bit level.
            if (a[1] == 'D') Info.displayLevel = static_cast<std::int8_t>(v);
            if (a[1] == 'F') convFromFrame = static_cast<std::int32_t>(v);
            if (a[1] == 'T') convToFrame = static_cast<std::int32_t>(v);
        } else if (std::strcmp(a, "-R") == 0) {
            VMDpose.learningmode = 255;
        } else if (std::strcmp(a, "-w") == 0) {
            wide = true;
        } else if (std::strcmp(a, "-t") == 0) {
            tracks = true;
        } else if (a[0] == '-') {
            return usage();
        } else {
            first = i;
            break;
        }
    }
    // first is still 0 when no file was named, because argv[0] is never taken as a file.
    if (first == 0) return usage();

    int result = 0;
    // Reading stops at the first non-zero result, so later files are not loaded.
    for (int i = first; i < argc && result == 0; i++) {
        // Only the first file is loaded with append 0; every later one passes 0xFF.
        std::uint8_t append = i == first ? 0 : 0xFF;
        if (wide) {
            static char16_t path[8192];
            // A path that fails to convert into the 8192-unit buffer ends the run with usage
            // status 2.
            if (plat_utf8toutf16(argv[i], path, 8192) < 0) return usage();
            result = vmdreadpathW(path, append);
        } else {
            result = vmdreadpath(argv[i], append);
        }
    }
    if (result == 0 && tracks) {
        // The sort bounds are inclusive, so it runs only when there is at least one key;
        // 0..numdat-1 covers them all.
        if (numdat > 0) vmdsortbones(vmddat, 0, numdat - 1);
        result = vmdreadfromMEM();
    }

    // The summary is printed even after a failure, showing whatever counts were left.
    std::printf("vmdinfo: result=%d bones=%d morphs=%d cameras=%d lights=%d shadows=%d showiks=%d capacity=%d\n",
                result, static_cast<int>(numdat), static_cast<int>(nummorphdat), static_cast<int>(numcameradat),
                static_cast<int>(numlightdat), static_cast<int>(numselfshadowdat), static_cast<int>(numshowikdat),
                static_cast<int>(maxalloc));
    std::printf("vmdinfo: model=");
    // The name is printed as hex bytes, stopping at the first NUL or at modelnamesize; bytes 0x41
    // 0x42 print as "41 42".
    for (int k = 0; k < modelnamesize && motionmodelname[k] != '\0'; k++)
        std::printf(k == 0 ? "%02X" : " %02X", static_cast<unsigned char>(motionmodelname[k]));
    std::printf("\n");
    if (tracks) {
        for (int t = 0; t < trackcount; t++) {
            const bonetrack& track = bonetracks[t];
            if (track.count == 0) continue;
            std::printf("vmdinfo: track %s count=%d reccnt=%d moved=%d\n", tracklabels[static_cast<std::size_t>(t)],
                        static_cast<int>(track.count), static_cast<int>(track.reccnt), track.moved);
        }
        // Unlike the loop above, the four twist tracks are printed even when their count is 0.
        const struct {
            int track;
            const quat* refrot;
        } twists[] = {{tkLeftArmTwist, &leftarmtwistrefrot},
                      {tkLeftHandTwist, &lefthandtwistrefrot},
                      {tkRightArmTwist, &rightarmtwistrefrot},
                      {tkRightHandTwist, &righthandtwistrefrot}};
        for (const auto& tw : twists) {
            const bonetrack& track = bonetracks[tw.track];
            std::printf("vmdinfo: twist %s minframe=%d maxframe=%d refrot=%g %g %g %g\n",
                        tracklabels[static_cast<std::size_t>(tw.track)], static_cast<int>(track.minframe),
                        static_cast<int>(track.maxframe), static_cast<double>(tw.refrot->x),
                        static_cast<double>(tw.refrot->y), static_cast<double>(tw.refrot->z),
                        static_cast<double>(tw.refrot->w));
        }
    }
    // The block memory is freed on every path that reaches the summary.
    vmdfreeblockmem();
    return plat_exitstatus(result);
}
