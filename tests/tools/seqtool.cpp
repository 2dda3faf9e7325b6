// seqtool [OPTION ...] IN.vmd OUT.vmd
// Runs Tarnwick's driver on OPTION ... IN.vmd with a test seam after the last mixing
// stretch: the tracks are merged back and written to OUT.vmd (IN.vmd as the source),
// and the file ends there, before the twist conversion. Prints "seqtool: result=%d"
// with the write's result. Exit status: the driver's result & 0xFF.
#include <cstdio>
#include <string>
#include <vector>

#include "motion/motion.h"
#include "platform/platform.h"
#include "separator/separator.h"
#include "support/support.h"

namespace {

std::string outpath;

int writeseam()
{
    orgnumdat = numdat;
    vmdmixcopy_org();
    const int result = vmdwritepath(outpath.c_str(), inputpath.c_str());
    vmdfreeblockmem();
    std::printf("seqtool: result=%d\n", result);
    if (result != 0) runresult |= result;
    return stagenextfile;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: seqtool [OPTION ...] IN.vmd OUT.vmd\n");
        return 2;
    }
    outpath = argv[argc - 1];
    std::vector<char*> args(argv, argv + argc - 1);
    sequencetestseam = writeseam;
    return plat_exitstatus(separatormain(static_cast<int>(args.size()), args.data()));
}
