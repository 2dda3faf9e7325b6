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
#include "options/options.h"
#include "platform/platform.h"
#include "support/support.h"

namespace {

using item = dumpitem;

const item items[] = {
    {"Info.displayLevel", item::i8, &Info.displayLevel, 1},
    {"Conv.mode", item::i8, &Conv.mode, 1},
    {"Keyframe.autoinsert", item::u8, &Keyframe.autoinsert, 1},
    {"Fitting.level", item::i8, &Fitting.level, 1},
    {"Displaying.dialogue", item::u8, &Displaying.dialogue, 1},
    {"Check.angle", item::u8, &Check.angle, 1},
    {"VMDpose.learningmode", item::u8, &VMDpose.learningmode, 1},
    {"AutoReset.armcorrect", item::u8, &AutoReset.armcorrect, 1},
    {"ArmToElbow.autocorrect", item::u8, &ArmToElbow.autocorrect, 1},
    {"WristToElbow.autocorrect", item::u8, &WristToElbow.autocorrect, 1},
    {"ErrorAdmittance", item::f32, &ErrorAdmittance, 1},
    {"ErrorAdmittancePosition", item::f32, &ErrorAdmittancePosition, 1},
    {"ElbowHingeAngle", item::f32, &ElbowHingeAngle, 1},
    {"TwistAngleStepAdmittance", item::f32, &TwistAngleStepAdmittance, 1},
    {"TwistAngleRatioAdmittance", item::f32, &TwistAngleRatioAdmittance, 1},
    {"SumAngleStepAdmittance", item::f32, &SumAngleStepAdmittance, 1},
    {"SumAngleRatioAdmittance", item::f32, &SumAngleRatioAdmittance, 1},
    {"kLA", item::f32, &kLA, 1},
    {"kRA", item::f32, &kRA, 1},
    {"kLH", item::f32, &kLH, 1},
    {"kRH", item::f32, &kRH, 1},
    {"kLW", item::f32, &kLW, 1},
    {"kRW", item::f32, &kRW, 1},
    {"kSLV", item::f32, &kSLV, 1},
    {"mixkmodelportiontmp", item::f32, &mixkmodelportiontmp, 1},
    {"NeuralNet", item::u8, &NeuralNet, 1},
    {"Twist_motionSeparation", item::u8, &Twist_motionSeparation, 1},
    {"KeepAngle", item::u8, &KeepAngle, 1},
    {"AutoSetup", item::u8, &AutoSetup, 1},
    {"EnableRetry360", item::u8, &EnableRetry360, 1},
    {"PoseEstimationResetL", item::i32a, PoseEstimationResetL, poseresetsize},
    {"PoseEstimationResetR", item::i32a, PoseEstimationResetR, poseresetsize},
    {"numPoseEstimationResetL", item::i32, &numPoseEstimationResetL, 1},
    {"numPoseEstimationResetR", item::i32, &numPoseEstimationResetR, 1},
    {"ForceSelectingYES", item::u8, &ForceSelectingYES, 1},
    {"Checkmode", item::u8, &Checkmode, 1},
    {"ListOutputMode", item::u8, &ListOutputMode, 1},
    {"SortMode", item::u8, &SortMode, 1},
    {"FixedOutputFileName", item::str, FixedOutputFileName, fixednamesize},
    {"convFromFrame", item::i32, &convFromFrame, 1},
    {"convToFrame", item::i32, &convToFrame, 1},
    {"AddCenterX", item::f32, &AddCenterX, 1},
    {"AddCenterY", item::f32, &AddCenterY, 1},
    {"AddCenterZ", item::f32, &AddCenterZ, 1},
    {"AllKX", item::f32, &AllKX, 1},
    {"AllKY", item::f32, &AllKY, 1},
    {"AllKZ", item::f32, &AllKZ, 1},
    {"HeelHeight", item::f32, &HeelHeight, 1},
    {"CenterHeight", item::f32, &CenterHeight, 1},
    {"GrooveCenterDH", item::f32, &GrooveCenterDH, 1},
    {"HeadNeckDH", item::f32, &HeadNeckDH, 1},
    {"UpperBodyDH", item::f32, &UpperBodyDH, 1},
    {"WaistCenterDH", item::f32, &WaistCenterDH, 1},
    {"WaistCenterDZ", item::f32, &WaistCenterDZ, 1},
    {"lowerbodycenterdh", item::f32, &lowerbodycenterdh, 1},
    {"lowerbodycenterdz", item::f32, &lowerbodycenterdz, 1},
    {"LegWidthIncrease", item::f32, &LegWidthIncrease, 1},
    {"LegWidthIncreaseRot", item::f32, &LegWidthIncreaseRot, 1},
    {"LegWidthIncreaseGiven", item::u8, &LegWidthIncreaseGiven, 1},
    {"LegWidthIncreaseRotGiven", item::u8, &LegWidthIncreaseRotGiven, 1},
    {"LegIKLegWidthCorrection", item::i8, &LegIKLegWidthCorrection, 1},
    {"IKForceZeroLeg", item::u8, &IKForceZeroLeg, 1},
    {"IKForceZeroToe", item::u8, &IKForceZeroToe, 1},
    {"IKForceZeroLegParent", item::u8, &IKForceZeroLegParent, 1},
    {"MixGrooveToCenterX", item::f32, &MixGrooveToCenterX, 1},
    {"MixGrooveToCenterY", item::f32, &MixGrooveToCenterY, 1},
    {"MixGrooveToCenterZ", item::f32, &MixGrooveToCenterZ, 1},
    {"MixGrooveToCenterGiven", item::u8, &MixGrooveToCenterGiven, 1},
    {"MixGrooveToMotherX", item::f32, &MixGrooveToMotherX, 1},
    {"MixGrooveToMotherY", item::f32, &MixGrooveToMotherY, 1},
    {"MixGrooveToMotherZ", item::f32, &MixGrooveToMotherZ, 1},
    {"MixGrooveToMotherGiven", item::u8, &MixGrooveToMotherGiven, 1},
    {"MixMotherToCenter", item::f32, &MixMotherToCenter, 1},
    {"MixMotherToCenterGiven", item::u8, &MixMotherToCenterGiven, 1},
    {"MixLegIKParentToLegIK", item::f32, &MixLegIKParentToLegIK, 1},
    {"MixLowerBodyToCenter", item::f32, &MixLowerBodyToCenter, 1},
    {"MixPartialLowerBodyToCenter", item::f32, &MixPartialLowerBodyToCenter, 1},
    {"MixWaistToCenter", item::f32, &MixWaistToCenter, 1},
    {"RevLowerBodyToCenter", item::f32, &RevLowerBodyToCenter, 1},
    {"MixShoulderP", item::f32, &MixShoulderP, 1},
    {"MixThumbZero", item::f32, &MixThumbZero, 1},
    {"MixNeckToHead", item::u8, &MixNeckToHead, 1},
    {"MixUpperBody2ToUpperBody", item::u8, &MixUpperBody2ToUpperBody, 1},
    {"MixUpperBody3ToUpperBody", item::u8, &MixUpperBody3ToUpperBody, 1},
    {"PoseCorrection", item::u8, &PoseCorrection, 1},
    {"PoseCorrectionLeftShoulder", item::u8, &PoseCorrectionLeftShoulder, 1},
    {"PoseCorrectionLeftUpperArm", item::u8, &PoseCorrectionLeftUpperArm, 1},
    {"PoseCorrectionLeftLowerArm", item::u8, &PoseCorrectionLeftLowerArm, 1},
    {"PoseCorrectionLeftWrist", item::u8, &PoseCorrectionLeftWrist, 1},
    {"PoseCorrectionRightShoulder", item::u8, &PoseCorrectionRightShoulder, 1},
    {"PoseCorrectionRightUpperArm", item::u8, &PoseCorrectionRightUpperArm, 1},
    {"PoseCorrectionRightLowerArm", item::u8, &PoseCorrectionRightLowerArm, 1},
    {"PoseCorrectionRightWrist", item::u8, &PoseCorrectionRightWrist, 1},
    {"PoseCorrectionLeftUpperLeg", item::u8, &PoseCorrectionLeftUpperLeg, 1},
    {"PoseCorrectionLeftLowerLeg", item::u8, &PoseCorrectionLeftLowerLeg, 1},
    {"PoseCorrectionLeftFoot", item::u8, &PoseCorrectionLeftFoot, 1},
    {"PoseCorrectionRightUpperLeg", item::u8, &PoseCorrectionRightUpperLeg, 1},
    {"PoseCorrectionRightLowerLeg", item::u8, &PoseCorrectionRightLowerLeg, 1},
    {"PoseCorrectionRightFoot", item::u8, &PoseCorrectionRightFoot, 1},
    {"PoseCorrectionFingerLeftThumb", item::u8, &PoseCorrectionFingerLeftThumb, 1},
    {"PoseCorrectionFingerLeftIndex", item::u8, &PoseCorrectionFingerLeftIndex, 1},
    {"PoseCorrectionFingerLeftMiddle", item::u8, &PoseCorrectionFingerLeftMiddle, 1},
    {"PoseCorrectionFingerLeftRing", item::u8, &PoseCorrectionFingerLeftRing, 1},
    {"PoseCorrectionFingerLeftLittle", item::u8, &PoseCorrectionFingerLeftLittle, 1},
    {"PoseCorrectionFingerRightThumb", item::u8, &PoseCorrectionFingerRightThumb, 1},
    {"PoseCorrectionFingerRightIndex", item::u8, &PoseCorrectionFingerRightIndex, 1},
    {"PoseCorrectionFingerRightMiddle", item::u8, &PoseCorrectionFingerRightMiddle, 1},
    {"PoseCorrectionFingerRightRing", item::u8, &PoseCorrectionFingerRightRing, 1},
    {"PoseCorrectionFingerRightLittle", item::u8, &PoseCorrectionFingerRightLittle, 1},
    {"PoseCorrectionLeftThumbZero", item::u8, &PoseCorrectionLeftThumbZero, 1},
    {"PoseCorrectionRightThumbZero", item::u8, &PoseCorrectionRightThumbZero, 1},
    {"ForceThumbZeroCnv", item::u8, &ForceThumbZeroCnv, 1},
    {"FullCaptureMode", item::u8, &FullCaptureMode, 1},
    {"ForceLeftThumbZeroAddRotX", item::f32, &ForceLeftThumbZeroAddRotX, 1},
    {"ForceLeftThumbZeroAddRotY", item::f32, &ForceLeftThumbZeroAddRotY, 1},
    {"ForceLeftThumbZeroAddRotZ", item::f32, &ForceLeftThumbZeroAddRotZ, 1},
    {"ForceRightThumbZeroAddRotX", item::f32, &ForceRightThumbZeroAddRotX, 1},
    {"ForceRightThumbZeroAddRotY", item::f32, &ForceRightThumbZeroAddRotY, 1},
    {"ForceRightThumbZeroAddRotZ", item::f32, &ForceRightThumbZeroAddRotZ, 1},
    {"PoseCorrectionVRMArmAngleSrcL", item::f32, &PoseCorrectionVRMArmAngleSrcL, 1},
    {"PoseCorrectionVRMArmAngleSrcR", item::f32, &PoseCorrectionVRMArmAngleSrcR, 1},
    {"PoseCorrectionVRMArmAngleTrgL", item::f32, &PoseCorrectionVRMArmAngleTrgL, 1},
    {"PoseCorrectionVRMArmAngleTrgR", item::f32, &PoseCorrectionVRMArmAngleTrgR, 1},
    {"PoseCorrectionVRMAngleThumbZeroY", item::f32, &PoseCorrectionVRMAngleThumbZeroY, 1},
    {"PoseCorrectionVRMAngleThumbZeroZ", item::f32, &PoseCorrectionVRMAngleThumbZeroZ, 1},
    {"PoseCorrectionPMXAngleThumbZeroY", item::f32, &PoseCorrectionPMXAngleThumbZeroY, 1},
    {"PoseCorrectionPMXAngleThumbZeroZ", item::f32, &PoseCorrectionPMXAngleThumbZeroZ, 1},
    {"nameLAKJ", item::str, nameLAKJ, iknamesize},
    {"nameLAKE", item::str, nameLAKE, iknamesize},
    {"nameRAKJ", item::str, nameRAKJ, iknamesize},
    {"nameRAKE", item::str, nameRAKE, iknamesize},
    {"nameLLKJ", item::str, nameLLKJ, iknamesize},
    {"nameLLKE", item::str, nameLLKE, iknamesize},
    {"nameRLKJ", item::str, nameRLKJ, iknamesize},
    {"nameRLKE", item::str, nameRLKE, iknamesize},
    {"nameLLKPJ", item::str, nameLLKPJ, iknamesize},
    {"nameLLKPE", item::str, nameLLKPE, iknamesize},
    {"nameRLKPJ", item::str, nameRLKPJ, iknamesize},
    {"nameRLKPE", item::str, nameRLKPE, iknamesize},
    {"ModelNameReplace", item::u8, &ModelNameReplace, 1},
    {"RenameUpperBody2", item::u8, &RenameUpperBody2, 1},
    {"LeftArmMode", item::u8, &LeftArmMode, 1},
    {"RightArmMode", item::u8, &RightArmMode, 1},
    {"LeftHandMode", item::u8, &LeftHandMode, 1},
    {"RightHandMode", item::u8, &RightHandMode, 1},
    {"LeftWristMode", item::u8, &LeftWristMode, 1},
    {"RightWristMode", item::u8, &RightWristMode, 1},
    {"SleeveMode", item::u8, &SleeveMode, 1},
    {"UnlimitLeftArm", item::u8, &UnlimitLeftArm, 1},
    {"UnlimitRightArm", item::u8, &UnlimitRightArm, 1},
    {"UnlimitLeftHand", item::u8, &UnlimitLeftHand, 1},
    {"UnlimitRightHand", item::u8, &UnlimitRightHand, 1},
    {"RemixLeftArm", item::u8, &RemixLeftArm, 1},
    {"RemixLeftHand", item::u8, &RemixLeftHand, 1},
    {"RemixRightArm", item::u8, &RemixRightArm, 1},
    {"RemixRightHand", item::u8, &RemixRightHand, 1},
    {"numresetframesL", item::i32, &numresetframesL, 1},
    {"numresetframesR", item::i32, &numresetframesR, 1},
    {"resetframesL", item::i32a, resetframesL, framelistsize},
    {"resetframesR", item::i32a, resetframesR, framelistsize},
    {"numabnormalframesL", item::i32, &numabnormalframesL, 1},
    {"numabnormalframesR", item::i32, &numabnormalframesR, 1},
    {"abnormalframesL", item::i32a, abnormalframesL, framelistsize},
    {"abnormalframesR", item::i32a, abnormalframesR, framelistsize},
    {"retry360done", item::u8, &retry360done, 1},
    {"retry360filecnt", item::i32, &retry360filecnt, 1},
    {"convleftarm", item::u8, &convleftarm, 1},
    {"convrightarm", item::u8, &convrightarm, 1},
    {"convlefthand", item::u8, &convlefthand, 1},
    {"convrighthand", item::u8, &convrighthand, 1},
    {"twistaxisLA", item::q, &twistaxisLA, 1},
    {"twistaxisLH", item::q, &twistaxisLH, 1},
    {"twistaxisRA", item::q, &twistaxisRA, 1},
    {"twistaxisRH", item::q, &twistaxisRH, 1},
    {"twistaxisLAset", item::u8, &twistaxisLAset, 1},
    {"twistaxisLHset", item::u8, &twistaxisLHset, 1},
    {"twistaxisRAset", item::u8, &twistaxisRAset, 1},
    {"twistaxisRHset", item::u8, &twistaxisRHset, 1},
    {"vmdsetupmodelname", item::str, vmdsetupmodelname, vmdsetupnamesize},
    {"setupreadutf8", item::u8, &setupreadutf8, 1},
};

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
