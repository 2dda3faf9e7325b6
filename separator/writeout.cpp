// The end of each converted file: the bone names written back into the keys, the
// statistics, the output name, the merge and the write.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "motion/motion.h"
#include "options/options.h"
#include "separator.h"
#include "support/support.h"

std::string outputpath;
std::u16string outputpathW;

namespace {

// The tracks whose name buffer goes into every key, in this order.
constexpr std::array<trackid, 22> renamedtracks = {
    tkLeftArm,      tkLeftArmTwist,  tkLeftElbow,     tkLeftHandTwist, tkLeftWrist,   tkRightArm,
    tkRightArmTwist, tkRightElbow,   tkRightHandTwist, tkRightWrist,   tkLeftUpperLeg, tkLeftLowerLeg,
    tkLeftFoot,     tkRightUpperLeg, tkRightLowerLeg, tkRightFoot,     tkLeftArmIK,   tkRightArmIK,
    tkLeftLegIK,    tkRightLegIK,    tkLeftLegIKp,    tkRightLegIKp,
};

// A name buffer := name, at most 15 bytes, zero-filled behind it.
void setbonename(char (&buf)[namebytes], const char* name)
{
    std::strncpy(buf, name, namebytes - 1);
    buf[namebytes - 1] = '\0';
}

// Every key of the track gets the name buffer, zero-filled behind it. A buffer the
// plan left empty names nothing: a key never loses its name.
void namekeys(bonetrack& t)
{
    if (t.name[0] == '\0') return;
    for (std::int32_t i = 0; i < t.count; i++) vmdsetblockname(t.keys, i, t.name);
}

void namesback()
{
    bonetrack& ub2 = bonetracks[tkUpperBody2];
    if (RenameUpperBody2 != 0) {
        if (RenameUpperBody2 == 1) setbonename(ub2.name, trackbonenames[tkUpperBody2]);
        if (RenameUpperBody2 == 2) setbonename(ub2.name, upperbody2fullwidth);
        namekeys(ub2);
    }
    for (trackid id : renamedtracks) namekeys(bonetracks[id]);
}

void statistics()
{
    std::printf("\n");
    if ((Conv.mode & 15) != 0) {
        std::printf(" (max TA%6.1f detected) \n", static_cast<double>(maxTA));
        std::printf(" (max SR %5.2f detected) \n", static_cast<double>(maxSR));
        std::printf(" (max SA%6.1f detected) \n", static_cast<double>(maxSA));
        std::printf("\n");
    }
    if (Info.displayLevel < 1) return;
    std::printf("  => between start(%ld) and end(%ld) frame time, \n", static_cast<long>(convFromFrame),
                static_cast<long>(convToFrame));
    const struct {
        const char* text;
        const char* twisttext;
        trackid bone, twist;
        const std::uint8_t* flag;
    } limbs[4] = {
        {"     Left  arm   count = %ld \n", "     Left  arm  twist count = %ld \n", tkLeftArm, tkLeftArmTwist,
         &convleftarm},
        {"     Left  elbow count = %ld \n", "     Left  hand twist count = %ld \n", tkLeftElbow, tkLeftHandTwist,
         &convlefthand},
        {"     Right arm   count = %ld \n", "     Right arm  twist count = %ld \n", tkRightArm, tkRightArmTwist,
         &convrightarm},
        {"     Right elbow count = %ld \n", "     Right hand twist count = %ld \n", tkRightElbow,
         tkRightHandTwist, &convrighthand},
    };
    for (const auto& l : limbs)
        if (*l.flag != 0) std::printf(l.text, static_cast<long>(bonetracks[l.bone].reccnt));
    std::printf("\n");
    for (const auto& l : limbs)
        if (*l.flag != 0) std::printf(l.twisttext, static_cast<long>(bonetracks[l.twist].reccnt));
    std::printf("\n");
}

}  // namespace

void chooseoutputname()
{
    const std::string base = cutnameext(inputpath);
    const std::u16string baseW = cutnameextW(inputpathW);
    if ((Conv.mode & 15) != 0) {
        freeoutputname(outputpath, outputpathW, base, baseW, "-cnv");
    } else {
        // The claim follows the output pair, which names the file in the lines after the
        // write: a name taken meanwhile moves it on to the next free number.
        freeoutputname(outputpath, outputpathW, base, baseW, "-mix");
        outputmixpath = outputpath;
        outputmixpathW = outputpathW;
    }
    if (FixedOutputFileName[0] != '\0') fixedoutputname(outputpath, outputpathW, FixedOutputFileName);
}

int writeconverted()
{
    namesback();
    statistics();
    chooseoutputname();
    if (chkoutputnotinput(outputpath, outputpathW) != 0) {
        // An input of the run stands at the output name: nothing is written.
        vmdfreeblockmem();
        runresult |= -1;
        return stageendpass;
    }

    orgnumdat = numdat;
    if (vmdmixcopy_org() != 0) {
        // Keys the merge could not place would be lost: nothing is written.
        vmdfreeblockmem();
        runresult |= -1;
        return stageendpass;
    }
    // A refusal at the commit names the same file by either path: no second try.
    int rc = vmdwritepath(outputpath.c_str(), inputpath.c_str());
    if (rc != 0 && rc != wfrefused) {
        std::printf("Re-opening in UTF-16. \n");
        rc = vmdwritepathW(outputpathW.c_str(), inputpathW.c_str());
        if (rc != 0 && rc != wfrefused) std::printf("Failed in re-opening in UTF-16. \n");
    }
    if (rc != 0) {
        vmdfreeblockmem();
        runresult |= rc == wfrefused ? rcopenfailed : rc;
        return stageendpass;
    }
    vmdfreeblockmem();
    userprintf("=> %s \n", outputpath.c_str());
    std::printf("\n");
    std::printf("Conversion OK. \n");
    std::printf("\n");
    return stageconvert;
}
