/*
 * Holds the storage and start values of the settings declared in settings.h, plus two functions
 * that restore parts of them. Static initializers give each global its value at program start.
 * setoptiondefaults later rewrites a chosen subset, then derives the four per-limb conversion
 * flags from Conv.mode. It sets Conv.mode first, so the flags always follow from the value it has
 * just written. The IK bone name buffers have no initializer. setdefaultiknames fills them during
 * static initialization, and calling it again restores them.
 */
#include "settings.h"

#include <cstring>

#include "support/support.h"

// Each settings struct has a single member, so the braced number is that member's start value;
// Info starts at display level 0.
infosettings Info{0};
// 15 is bits 1, 2, 4 and 8 together, so every limb starts selected for conversion.
convsettings Conv{15};
keyframesettings Keyframe{0};
// Level 3 at start, the same value setoptiondefaults writes back.
fittingsettings Fitting{3};
displayingsettings Displaying{0};
checksettings Check{0};
vmdposesettings VMDpose{0};
autoresetsettings AutoReset{0};  // the default block switches it on
armtoelbowsettings ArmToElbow{0};
wristtoelbowsettings WristToElbow{0};

float ErrorAdmittance = 1.5f;
float ErrorAdmittancePosition = 0.06f;
float ElbowHingeAngle = 15.0f;
float TwistAngleStepAdmittance = 140.0f;
float TwistAngleRatioAdmittance = 3.0f;
float SumAngleStepAdmittance = 90.0f;
float SumAngleRatioAdmittance = 5.5f;
float kLA = 1.0f, kRA = 1.0f;
float kLH = 1.0f, kRH = 1.0f;
float kLW = 1.0f, kRW = 1.0f;
float kSLV = 1.0f;
float mixkmodelportiontmp = 1.0f;
std::uint8_t NeuralNet = 0;
// Starts at 255, the on value of byte switches, and setoptiondefaults restores the same value.
std::uint8_t Twist_motionSeparation = 255;
std::uint8_t KeepAngle = 0;
std::uint8_t AutoSetup = 0;
std::uint8_t EnableRetry360 = 0;
// The 22, 22 and 20 values fill all 64 slots with -1 (unused), matching what fillframes writes
// when setoptiondefaults clears these arrays.
std::int32_t PoseEstimationResetL[poseresetsize] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
std::int32_t PoseEstimationResetR[poseresetsize] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// fillframes writes framelistsize entries into whatever array it is given, so this check keeps
// those writes within the 64 slots when setoptiondefaults passes these two arrays.
static_assert(poseresetsize == framelistsize);
// Counts of used slots in the arrays above; setoptiondefaults zeroes them in the same step as it
// refills the arrays.
std::int32_t numPoseEstimationResetL = 0;
std::int32_t numPoseEstimationResetR = 0;

std::uint8_t ForceSelectingYES = 0;
std::uint8_t Checkmode = 0;
std::uint8_t ListOutputMode = 0;
std::uint8_t SortMode = 0;
char FixedOutputFileName[fixednamesize] = "";
std::int32_t convFromFrame = 0;
// With convFromFrame at 0, the default range is frames 0 through 9999999 inclusive;
// setoptiondefaults restores both ends.
std::int32_t convToFrame = 9999999;

float AddCenterX = 0.0f, AddCenterY = 0.0f, AddCenterZ = 0.0f;
float AllKX = 1.0f, AllKY = 1.0f, AllKZ = 1.0f;
// HeelHeight and CenterHeight start at the same values setoptiondefaults writes back.
float HeelHeight = 1.624f;
float CenterHeight = 8.403f;
float GrooveCenterDH = 0.2f;  // the default block sets these three to 0
float HeadNeckDH = 0.807f;
float UpperBodyDH = 1.09f;
float WaistCenterDH = 0.0f, WaistCenterDZ = 0.263f;
float lowerbodycenterdh = 0.0f, lowerbodycenterdz = -0.512f;
float LegWidthIncrease = 0.0f, LegWidthIncreaseRot = 0.0f;
std::uint8_t LegWidthIncreaseGiven = 0, LegWidthIncreaseRotGiven = 0;
std::int8_t LegIKLegWidthCorrection = 0;
std::uint8_t IKForceZeroLeg = 0, IKForceZeroToe = 0, IKForceZeroLegParent = 0;
float MixGrooveToCenterX = 0.0f, MixGrooveToCenterY = 0.0f, MixGrooveToCenterZ = 0.0f;
std::uint8_t MixGrooveToCenterGiven = 0;
float MixGrooveToMotherX = 0.0f, MixGrooveToMotherY = 0.0f, MixGrooveToMotherZ = 0.0f;
std::uint8_t MixGrooveToMotherGiven = 0;
float MixMotherToCenter = 0.0f;
std::uint8_t MixMotherToCenterGiven = 0;
float MixLegIKParentToLegIK = 0.0f;
float MixLowerBodyToCenter = 0.0f, MixPartialLowerBodyToCenter = 0.0f;
float MixWaistToCenter = 0.0f;
float RevLowerBodyToCenter = 0.0f;
float MixShoulderP = 0.0f;
float MixThumbZero = 0.0f;
std::uint8_t MixNeckToHead = 0;
std::uint8_t MixUpperBody2ToUpperBody = 0, MixUpperBody3ToUpperBody = 0;

std::uint8_t PoseCorrection = 0;
// The per-bone correction switches start at 1; setoptiondefaults touches neither these nor the
// PoseCorrection master switch.
std::uint8_t PoseCorrectionLeftShoulder = 1, PoseCorrectionLeftUpperArm = 1, PoseCorrectionLeftLowerArm = 1,
             PoseCorrectionLeftWrist = 1, PoseCorrectionRightShoulder = 1, PoseCorrectionRightUpperArm = 1,
             PoseCorrectionRightLowerArm = 1, PoseCorrectionRightWrist = 1;
std::uint8_t PoseCorrectionLeftUpperLeg = 1, PoseCorrectionLeftLowerLeg = 1, PoseCorrectionLeftFoot = 1,
             PoseCorrectionRightUpperLeg = 1, PoseCorrectionRightLowerLeg = 1, PoseCorrectionRightFoot = 1;
std::uint8_t PoseCorrectionFingerLeftThumb = 1, PoseCorrectionFingerLeftIndex = 1,
             PoseCorrectionFingerLeftMiddle = 1, PoseCorrectionFingerLeftRing = 1,
             PoseCorrectionFingerLeftLittle = 1, PoseCorrectionFingerRightThumb = 1,
             PoseCorrectionFingerRightIndex = 1, PoseCorrectionFingerRightMiddle = 1,
             PoseCorrectionFingerRightRing = 1, PoseCorrectionFingerRightLittle = 1;
std::uint8_t PoseCorrectionLeftThumbZero = 0, PoseCorrectionRightThumbZero = 0;
std::uint8_t ForceThumbZeroCnv = 0;
std::uint8_t FullCaptureMode = 0;
float ForceLeftThumbZeroAddRotX = 0.0f, ForceLeftThumbZeroAddRotY = 0.0f, ForceLeftThumbZeroAddRotZ = 0.0f;
float ForceRightThumbZeroAddRotX = 0.0f, ForceRightThumbZeroAddRotY = 0.0f, ForceRightThumbZeroAddRotZ = 0.0f;
float PoseCorrectionVRMArmAngleSrcL = 30.0f, PoseCorrectionVRMArmAngleSrcR = 30.0f;
float PoseCorrectionVRMArmAngleTrgL = 30.0f, PoseCorrectionVRMArmAngleTrgR = 30.0f;
float PoseCorrectionVRMAngleThumbZeroY = 18.7f, PoseCorrectionVRMAngleThumbZeroZ = 38.2f;
float PoseCorrectionPMXAngleThumbZeroY = 55.6f, PoseCorrectionPMXAngleThumbZeroZ = 36.5f;

// No initializer: as globals they are zero-filled before any dynamic initialization runs, so
// iknamesready below can write the default names into them safely during start-up.
char nameLAKJ[iknamesize], nameLAKE[iknamesize];
char nameRAKJ[iknamesize], nameRAKE[iknamesize];
char nameLLKJ[iknamesize], nameLLKE[iknamesize];
char nameRLKJ[iknamesize], nameRLKE[iknamesize];
char nameLLKPJ[iknamesize], nameLLKPE[iknamesize];
char nameRLKPJ[iknamesize], nameRLKPE[iknamesize];
std::uint8_t ModelNameReplace = 0;
std::uint8_t RenameUpperBody2 = 0;

// Mode 2 for every arm, hand and wrist at start; setoptiondefaults leaves these modes alone, as it
// does the k ratios.
std::uint8_t LeftArmMode = 2, RightArmMode = 2;
std::uint8_t LeftHandMode = 2, RightHandMode = 2;
std::uint8_t LeftWristMode = 2, RightWristMode = 2;
std::uint8_t SleeveMode = 0;
std::uint8_t UnlimitLeftArm = 0, UnlimitRightArm = 0, UnlimitLeftHand = 0, UnlimitRightHand = 0;
std::uint8_t RemixLeftArm = 0, RemixLeftHand = 0, RemixRightArm = 0, RemixRightHand = 0;

namespace {

// Pairs a destination name buffer with the text setdefaultiknames copies into it.
struct ikname {
    char* name;
    const char* value;
};

void setname(char* name, const char* value)
{
    // strncpy copies at most 31 bytes and leaves the buffer unterminated when the value is that
    // long or longer, so the last byte is forced to NUL; for example, a 40-byte value keeps its
    // first 31 bytes.
    std::strncpy(name, value, iknamesize - 1);
    name[iknamesize - 1] = '\0';
}

// The IK names hold their default names from program start, like the other settings.
const bool iknamesready = (setdefaultiknames(), true);

// Marks all framelistsize entries unused with -1; the caller resets the matching count itself.
void fillframes(std::int32_t* frames)
{
    for (int i = 0; i < framelistsize; i++) frames[i] = -1;
}

}  // namespace

void setdefaultiknames()
{
    // Twelve entries give a Japanese name (through _sj) and an English name for each of the six IK
    // bones: left and right arm, leg and leg parent.
    const ikname names[] = {
        {nameLAKJ, "左腕ＩＫ"_sj},  {nameLAKE, "arm IK_L"},   {nameRAKJ, "右腕ＩＫ"_sj},
        {nameRAKE, "arm IK_R"},     {nameLLKJ, "左足ＩＫ"_sj}, {nameLLKE, "leg IK_L"},
        {nameRLKJ, "右足ＩＫ"_sj},  {nameRLKE, "leg IK_R"},   {nameLLKPJ, "左足IK親"_sj},
        {nameLLKPE, "leg IKP_L"},   {nameRLKPJ, "右足IK親"_sj}, {nameRLKPE, "leg IKP_R"},
    };
    // Every buffer is overwritten, so a repeat call restores the defaults whatever the buffers
    // held before.
    for (const ikname& n : names) setname(n.name, n.value);
}

// Rewrites only the globals listed here. Others, such as the k ratios, the arm modes, the
// pose-correction switches and the IK names, keep their current values, so a call made after they
// change leaves those changes in place.
void setoptiondefaults()
{
    Info.displayLevel = 0;
    Conv.mode = 15;
    WristToElbow.autocorrect = 0;
    ArmToElbow.autocorrect = 0;
    Checkmode = 0;
    NeuralNet = 0;
    Check.angle = 0;
    ModelNameReplace = 0;
    VMDpose.learningmode = 0;
    Keyframe.autoinsert = 0;
    Fitting.level = 3;
    Twist_motionSeparation = 255;
    Displaying.dialogue = 0;
    ForceSelectingYES = 0;
    IKForceZeroLeg = 0;
    IKForceZeroToe = 0;
    IKForceZeroLegParent = 0;
    MixThumbZero = 0.0f;
    MixShoulderP = 0.0f;
    RevLowerBodyToCenter = 0.0f;
    MixLowerBodyToCenter = 0.0f;
    MixPartialLowerBodyToCenter = 0.0f;
    mixkmodelportiontmp = 1.0f;
    lowerbodycenterdh = 0.0f;
    lowerbodycenterdz = -0.512f;
    MixWaistToCenter = 0.0f;
    WaistCenterDH = 0.0f;
    WaistCenterDZ = 0.263f;
    MixMotherToCenter = 0.0f;
    MixMotherToCenterGiven = 0;
    MixGrooveToCenterX = 0.0f;
    MixGrooveToCenterY = 0.0f;
    MixGrooveToCenterZ = 0.0f;
    MixGrooveToCenterGiven = 0;
    MixGrooveToMotherX = 0.0f;
    MixGrooveToMotherY = 0.0f;
    MixGrooveToMotherZ = 0.0f;
    MixGrooveToMotherGiven = 0;
    MixLegIKParentToLegIK = 0.0f;
    HeelHeight = 1.624f;
    CenterHeight = 8.403f;
    GrooveCenterDH = 0.0f;
    HeadNeckDH = 0.0f;
    UpperBodyDH = 0.0f;
    EnableRetry360 = 0;
    AutoReset.armcorrect = 255;
    AutoSetup = 0;
    KeepAngle = 0;
    // Each frame list is cleared in two steps, count to 0 and every slot to -1, for the reset,
    // pose-estimation reset and abnormal lists of both sides.
    numresetframesL = 0;
    numresetframesR = 0;
    fillframes(resetframesL);
    fillframes(resetframesR);
    numPoseEstimationResetL = 0;
    numPoseEstimationResetR = 0;
    fillframes(PoseEstimationResetL);
    fillframes(PoseEstimationResetR);
    numabnormalframesL = 0;
    numabnormalframesR = 0;
    fillframes(abnormalframesL);
    fillframes(abnormalframesR);
    convFromFrame = 0;
    convToFrame = 9999999;
    retry360done = 0;
    retry360filecnt = 0;

    // Conv.mode was set to 15 above, so all four flags come out 255 here. A mode of 5 (bits 1 and
    // 4) would give 255 to the left arm and left hand only, and 0 to the right ones.
    convleftarm = (Conv.mode & 1) != 0 ? 255 : 0;
    convrightarm = (Conv.mode & 2) != 0 ? 255 : 0;
    convlefthand = (Conv.mode & 4) != 0 ? 255 : 0;
    convrighthand = (Conv.mode & 8) != 0 ? 255 : 0;
}
