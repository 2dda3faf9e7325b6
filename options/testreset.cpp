// The test reset: one table of every setting and run-state item, by name, and the
// copy of their values taken at the first call. A test checks the table against the
// definitions, so a global added later without an entry fails that test.
#include "testreset.h"

#include <cstring>

#include "options.h"
#include "support/support.h"

namespace {

// The name as written and the object itself, so that name and address cannot part.
#define OPTTESTITEM(v) opttestitem{#v, static_cast<void*>(&(v)), sizeof(v)}

// Each entry holds the name as text, the object's address and its sizeof. For an array, sizeof
// counts every element. The position of an entry fixes where its bytes sit in a saved state, so
// adding, removing or reordering entries shifts the offsets of every later item. A state saved
// before such a change no longer lines up with the table.
const opttestitem items[] = {
    // The settings, in the order of their definitions.
    OPTTESTITEM(Info),
    OPTTESTITEM(Conv),
    OPTTESTITEM(Keyframe),
    OPTTESTITEM(Fitting),
    OPTTESTITEM(Displaying),
    OPTTESTITEM(Check),
    OPTTESTITEM(VMDpose),
    OPTTESTITEM(AutoReset),
    OPTTESTITEM(ArmToElbow),
    OPTTESTITEM(WristToElbow),
    OPTTESTITEM(ErrorAdmittance),
    OPTTESTITEM(ErrorAdmittancePosition),
    OPTTESTITEM(ElbowHingeAngle),
    OPTTESTITEM(TwistAngleStepAdmittance),
    OPTTESTITEM(TwistAngleRatioAdmittance),
    OPTTESTITEM(SumAngleStepAdmittance),
    OPTTESTITEM(SumAngleRatioAdmittance),
    OPTTESTITEM(kLA),
    OPTTESTITEM(kRA),
    OPTTESTITEM(kLH),
    OPTTESTITEM(kRH),
    OPTTESTITEM(kLW),
    OPTTESTITEM(kRW),
    OPTTESTITEM(kSLV),
    OPTTESTITEM(mixkmodelportiontmp),
    OPTTESTITEM(NeuralNet),
    OPTTESTITEM(Twist_motionSeparation),
    OPTTESTITEM(KeepAngle),
    OPTTESTITEM(AutoSetup),
    OPTTESTITEM(EnableRetry360),
    OPTTESTITEM(PoseEstimationResetL),
    OPTTESTITEM(PoseEstimationResetR),
    OPTTESTITEM(numPoseEstimationResetL),
    OPTTESTITEM(numPoseEstimationResetR),
    OPTTESTITEM(ForceSelectingYES),
    OPTTESTITEM(Checkmode),
    OPTTESTITEM(ListOutputMode),
    OPTTESTITEM(SortMode),
    OPTTESTITEM(FixedOutputFileName),
    OPTTESTITEM(convFromFrame),
    OPTTESTITEM(convToFrame),
    OPTTESTITEM(AddCenterX),
    OPTTESTITEM(AddCenterY),
    OPTTESTITEM(AddCenterZ),
    OPTTESTITEM(AllKX),
    OPTTESTITEM(AllKY),
    OPTTESTITEM(AllKZ),
    OPTTESTITEM(HeelHeight),
    OPTTESTITEM(CenterHeight),
    OPTTESTITEM(GrooveCenterDH),
    OPTTESTITEM(HeadNeckDH),
    OPTTESTITEM(UpperBodyDH),
    OPTTESTITEM(WaistCenterDH),
    OPTTESTITEM(WaistCenterDZ),
    OPTTESTITEM(lowerbodycenterdh),
    OPTTESTITEM(lowerbodycenterdz),
    OPTTESTITEM(LegWidthIncrease),
    OPTTESTITEM(LegWidthIncreaseRot),
    OPTTESTITEM(LegWidthIncreaseGiven),
    OPTTESTITEM(LegWidthIncreaseRotGiven),
    OPTTESTITEM(LegIKLegWidthCorrection),
    OPTTESTITEM(IKForceZeroLeg),
    OPTTESTITEM(IKForceZeroToe),
    OPTTESTITEM(IKForceZeroLegParent),
    OPTTESTITEM(MixGrooveToCenterX),
    OPTTESTITEM(MixGrooveToCenterY),
    OPTTESTITEM(MixGrooveToCenterZ),
    OPTTESTITEM(MixGrooveToCenterGiven),
    OPTTESTITEM(MixGrooveToMotherX),
    OPTTESTITEM(MixGrooveToMotherY),
    OPTTESTITEM(MixGrooveToMotherZ),
    OPTTESTITEM(MixGrooveToMotherGiven),
    OPTTESTITEM(MixMotherToCenter),
    OPTTESTITEM(MixMotherToCenterGiven),
    OPTTESTITEM(MixLegIKParentToLegIK),
    OPTTESTITEM(MixLowerBodyToCenter),
    OPTTESTITEM(MixPartialLowerBodyToCenter),
    OPTTESTITEM(MixWaistToCenter),
    OPTTESTITEM(RevLowerBodyToCenter),
    OPTTESTITEM(MixShoulderP),
    OPTTESTITEM(MixThumbZero),
    OPTTESTITEM(MixNeckToHead),
    OPTTESTITEM(MixUpperBody2ToUpperBody),
    OPTTESTITEM(MixUpperBody3ToUpperBody),
    OPTTESTITEM(PoseCorrection),
    OPTTESTITEM(PoseCorrectionLeftShoulder),
    OPTTESTITEM(PoseCorrectionLeftUpperArm),
    OPTTESTITEM(PoseCorrectionLeftLowerArm),
    OPTTESTITEM(PoseCorrectionLeftWrist),
    OPTTESTITEM(PoseCorrectionRightShoulder),
    OPTTESTITEM(PoseCorrectionRightUpperArm),
    OPTTESTITEM(PoseCorrectionRightLowerArm),
    OPTTESTITEM(PoseCorrectionRightWrist),
    OPTTESTITEM(PoseCorrectionLeftUpperLeg),
    OPTTESTITEM(PoseCorrectionLeftLowerLeg),
    OPTTESTITEM(PoseCorrectionLeftFoot),
    OPTTESTITEM(PoseCorrectionRightUpperLeg),
    OPTTESTITEM(PoseCorrectionRightLowerLeg),
    OPTTESTITEM(PoseCorrectionRightFoot),
    OPTTESTITEM(PoseCorrectionFingerLeftThumb),
    OPTTESTITEM(PoseCorrectionFingerLeftIndex),
    OPTTESTITEM(PoseCorrectionFingerLeftMiddle),
    OPTTESTITEM(PoseCorrectionFingerLeftRing),
    OPTTESTITEM(PoseCorrectionFingerLeftLittle),
    OPTTESTITEM(PoseCorrectionFingerRightThumb),
    OPTTESTITEM(PoseCorrectionFingerRightIndex),
    OPTTESTITEM(PoseCorrectionFingerRightMiddle),
    OPTTESTITEM(PoseCorrectionFingerRightRing),
    OPTTESTITEM(PoseCorrectionFingerRightLittle),
    OPTTESTITEM(PoseCorrectionLeftThumbZero),
    OPTTESTITEM(PoseCorrectionRightThumbZero),
    OPTTESTITEM(ForceThumbZeroCnv),
    OPTTESTITEM(FullCaptureMode),
    OPTTESTITEM(ForceLeftThumbZeroAddRotX),
    OPTTESTITEM(ForceLeftThumbZeroAddRotY),
    OPTTESTITEM(ForceLeftThumbZeroAddRotZ),
    OPTTESTITEM(ForceRightThumbZeroAddRotX),
    OPTTESTITEM(ForceRightThumbZeroAddRotY),
    OPTTESTITEM(ForceRightThumbZeroAddRotZ),
    OPTTESTITEM(PoseCorrectionVRMArmAngleSrcL),
    OPTTESTITEM(PoseCorrectionVRMArmAngleSrcR),
    OPTTESTITEM(PoseCorrectionVRMArmAngleTrgL),
    OPTTESTITEM(PoseCorrectionVRMArmAngleTrgR),
    OPTTESTITEM(PoseCorrectionVRMAngleThumbZeroY),
    OPTTESTITEM(PoseCorrectionVRMAngleThumbZeroZ),
    OPTTESTITEM(PoseCorrectionPMXAngleThumbZeroY),
    OPTTESTITEM(PoseCorrectionPMXAngleThumbZeroZ),
    OPTTESTITEM(nameLAKJ),
    OPTTESTITEM(nameLAKE),
    OPTTESTITEM(nameRAKJ),
    OPTTESTITEM(nameRAKE),
    OPTTESTITEM(nameLLKJ),
    OPTTESTITEM(nameLLKE),
    OPTTESTITEM(nameRLKJ),
    OPTTESTITEM(nameRLKE),
    OPTTESTITEM(nameLLKPJ),
    OPTTESTITEM(nameLLKPE),
    OPTTESTITEM(nameRLKPJ),
    OPTTESTITEM(nameRLKPE),
    OPTTESTITEM(ModelNameReplace),
    OPTTESTITEM(RenameUpperBody2),
    OPTTESTITEM(LeftArmMode),
    OPTTESTITEM(RightArmMode),
    OPTTESTITEM(LeftHandMode),
    OPTTESTITEM(RightHandMode),
    OPTTESTITEM(LeftWristMode),
    OPTTESTITEM(RightWristMode),
    OPTTESTITEM(SleeveMode),
    OPTTESTITEM(UnlimitLeftArm),
    OPTTESTITEM(UnlimitRightArm),
    OPTTESTITEM(UnlimitLeftHand),
    OPTTESTITEM(UnlimitRightHand),
    OPTTESTITEM(RemixLeftArm),
    OPTTESTITEM(RemixLeftHand),
    OPTTESTITEM(RemixRightArm),
    OPTTESTITEM(RemixRightHand),

    // The encoding flag of the setup-file reader.
    OPTTESTITEM(setupreadutf8),

    // The run state, in the order of its definitions.
    OPTTESTITEM(japaneseuser),
    OPTTESTITEM(sjisconsole),
    OPTTESTITEM(utf8console),
    OPTTESTITEM(consoleoutcp),
    OPTTESTITEM(orgnumdat),
    OPTTESTITEM(outputmodelname),
    OPTTESTITEM(writtenfilecnt),
    OPTTESTITEM(sortedfilecnt),
    OPTTESTITEM(vmdsetupgiven),
    OPTTESTITEM(blockcountcheck),
    OPTTESTITEM(processingcount),
    OPTTESTITEM(runresult),
    OPTTESTITEM(ansipathfailed),
    OPTTESTITEM(widepathfailed),
    OPTTESTITEM(curvmdfilename),
    OPTTESTITEM(curvmdfilenameW),
    OPTTESTITEM(twistwarnlist),
    OPTTESTITEM(twistwarnlistdlg),
    OPTTESTITEM(numtwistwarn),
    OPTTESTITEM(twistwarnoff),
    OPTTESTITEM(resetframesL),
    OPTTESTITEM(resetframesR),
    OPTTESTITEM(numresetframesL),
    OPTTESTITEM(numresetframesR),
    OPTTESTITEM(abnormalframesL),
    OPTTESTITEM(abnormalframesR),
    OPTTESTITEM(numabnormalframesL),
    OPTTESTITEM(numabnormalframesR),
    OPTTESTITEM(maxTA),
    OPTTESTITEM(maxSA),
    OPTTESTITEM(maxSR),
    OPTTESTITEM(lastArm),
    OPTTESTITEM(valArm),
    OPTTESTITEM(lastHand),
    OPTTESTITEM(valHand),
    OPTTESTITEM(lastSleeve),
    OPTTESTITEM(valSleeve),
    OPTTESTITEM(convleftarm),
    OPTTESTITEM(convrightarm),
    OPTTESTITEM(convlefthand),
    OPTTESTITEM(convrighthand),
    OPTTESTITEM(twistkeysmask),
    OPTTESTITEM(twistmixmask),
    OPTTESTITEM(retry360done),
    OPTTESTITEM(retry360filecnt),
    OPTTESTITEM(motionmodelname),
    OPTTESTITEM(lastmotionmodelname),
    OPTTESTITEM(twistaxisLA),
    OPTTESTITEM(twistaxisLH),
    OPTTESTITEM(twistaxisRA),
    OPTTESTITEM(twistaxisRH),
    OPTTESTITEM(twistaxisLAset),
    OPTTESTITEM(twistaxisLHset),
    OPTTESTITEM(twistaxisRAset),
    OPTTESTITEM(twistaxisRHset),
    OPTTESTITEM(leftarmtwistrefrot),
    OPTTESTITEM(lefthandtwistrefrot),
    OPTTESTITEM(rightarmtwistrefrot),
    OPTTESTITEM(righthandtwistrefrot),
    OPTTESTITEM(vmdsetupmodelname),
    OPTTESTITEM(vmdsetupmodelnameW),
    OPTTESTITEM(versionstring),
    OPTTESTITEM(firstfileindex),
    OPTTESTITEM(lastfileindex),
};

#undef OPTTESTITEM

// Joins the current bytes of every item in table order, with no separators or sizes between them.
// An item's offset is therefore the sum of the sizes before it: with sizes 4, 1 and 8, the third
// item starts at byte 5 and the whole state is 13 bytes.
std::vector<std::uint8_t> savenow()
{
    std::vector<std::uint8_t> bytes;
    // The loop walks the same array in the same order as the loops in opttestreset and
    // opttestdiff. That shared order is what lets them find each item by adding up sizes.
    for (const opttestitem& item : items) {
        const auto* p = static_cast<const std::uint8_t*>(item.address);
        bytes.insert(bytes.end(), p, p + item.bytes);
    }
    return bytes;
}

// The values of the first call, taken once.
const std::vector<std::uint8_t>& initialstate()
{
    // A function-local static is initialised on the first call only, and the language makes that
    // initialisation happen once even across threads. Later writes to the settings never change
    // this copy.
    static const std::vector<std::uint8_t> initial = savenow();
    return initial;
}

}  // namespace

// The span views the file's static array, which lives for the whole program, so a caller may keep
// the span without it dangling.
std::span<const opttestitem> opttestitems()
{
    return items;
}

// Writes the first-call copy back into each item, one item at a time, with no other step.
void opttestreset()
{
    // If this is the very first call, the copy is taken here, so the memcpy loop below writes each
    // item's own current bytes back into it unchanged.
    const std::vector<std::uint8_t>& initial = initialstate();
    // The running offset into the copy. It advances by each item's size exactly as savenow laid
    // the bytes out. The table is const, so the layout of the copy always matches it.
    std::size_t at = 0;
    for (const opttestitem& item : items) {
        // Raw bytes are copied over each object in place, so an item is restored to exactly the
        // bit pattern it had at the first call.
        std::memcpy(item.address, initial.data() + at, item.bytes);
        at += item.bytes;
    }
}

// Returns the bytes the items hold now. On the first call, the copy kept by initialstate and this
// result are taken from the same values.
std::vector<std::uint8_t> opttestsave()
{
    // Called only for its side effect: the first-call copy must exist before anything that follows
    // writes a setting. The returned reference is not needed here.
    initialstate();
    return savenow();
}

// Compares two saved states item by item, at the offsets the table gives. The first item that
// differs or that runs past the end of either vector is reported.
const char* opttestdiff(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    std::size_t at = 0;
    for (const opttestitem& item : items) {
        // A vector too short to hold an item counts as a difference at that item. An empty vector
        // therefore yields the name of the table's first entry. Bytes past the table's total size,
        // in either vector, are never looked at.
        if (a.size() < at + item.bytes || b.size() < at + item.bytes) return item.name;
        // The comparison is bitwise, not by value. A float that is -0.0f in one state and 0.0f in
        // the other is reported as different, and so are any differing padding bytes inside an
        // item.
        if (std::memcmp(a.data() + at, b.data() + at, item.bytes) != 0) return item.name;
        at += item.bytes;
    }
    // Null is returned only when every item's bytes match over the table's whole length.
    return nullptr;
}
