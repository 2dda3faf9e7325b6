// Tarnwick's main: start-up, the option passes and the file pass.
#include "separator.h"

#include <cstdio>
#include <cstring>

#include "motion/motion.h"
#include "options/options.h"
#include "platform/platform.h"
#include "support/support.h"
#include "toolkit/toolkit.h"
#include "twist/twist.h"
#include "variant.h"

namespace {

constexpr unsigned startpause = 500;      // ms before the banner
constexpr int dialogkindvmd = 4;          // the file-open dialog's kind for VMD motions

// The build's settings for every input file, over any option given before it:
// Brellow only mixes existing twist keys back, Quistel only learns the twist axes.
void variantfilestart()
{
    if constexpr (variant.mixonly) {
        LeftArmMode = 1;
        LeftHandMode = 1;
        LeftWristMode = 1;
        RightArmMode = 1;
        RightHandMode = 1;
        RightWristMode = 1;
    }
    if constexpr (variant.learnonly) VMDpose.learningmode = 255;
}

}  // namespace

std::string inputpath;
std::u16string inputpathW;

void resetruncounters()
{
    writtenfilecnt = 0;
    sortedfilecnt = 0;
    runresult = 0;
    resetrunsums();
}

int separatormain(int argc, char** argv)
{
    setconsolelang();
    plat_sleep(startpause);
    printbanner(variant.bannerline);
    std::strcpy(versionstring, separatorversion);
    startupclear();

    fillargtables(argc, argv);
    setexedirs(argc > 0 ? argv[0] : nullptr);

    setoptiondefaults();
    readsetupfiles();
    if constexpr (variant.readsvmdsetup)
        vmdsetupstartup();
    else
        twistaxesstartup();

    if (argcount <= 1 && opendialogstep(dialogkindvmd) != 0) {
        printusage();
        return 0;
    }

    optionfirstpass();
    resetruncounters();
    nninit();

    // The file pass: option arguments are stepped over (only a fixed output name is
    // stored here), every other argument is the next input file. Any failure ends it.
    for (int i = 1; i < argcount; i++) {
        ansipathfailed = 0;
        widepathfailed = 0;
        const char* arg = arglist[i];
        if (isoptionarg(arg)) {
            setoption(&arg, 0);
            continue;
        }
        inputargindex = i;
        inputpath = arg;
        inputpathW = i < argcountW ? arglistW[i] : u"";
        if (inputpath.empty()) ansipathfailed = 0xFF;
        if (inputpathW.empty()) widepathfailed = 0xFF;

        variantfilestart();
        mixerrorleftclear();
        int stage = fileinputstage();
        if (stage == stageconvert) stage = convertfile();
        if (stage == stageendpass) break;
    }
    return endofrun();
}

int (*sequencetestseam)() = nullptr;

int convertfile()
{
    int stage = motionanalysis();
    if (stage == stageconvert) stage = conversionplan();
    if (stage != stageconvert) return stage;
    legwidthsequence();
    trunkmixsequence();
    if (sequencetestseam != nullptr) return sequencetestseam();
    stage = twistsequence();
    // What the mixing of this file (its editing script included) left above the
    // accuracy, in one line before the file is written.
    mixerrorleftreport();
    if (stage == stageconvert) stage = writeconverted();
    if (stage != stageconvert) return stage;
    filereports();
    return stagenextfile;
}
