// Every setting of the programs: one process-wide global each, with its static
// initial value in settings.cpp. The option readers write them; everything else
// reads them. Byte switches hold 0 for off and 255 for on; digit settings 0-9 or
// the keyword's value for an absent digit.
#pragma once

#include <cstdint>

// Dotted setting names are members of a global of the first word's name.
struct infosettings {
    std::int8_t displayLevel;  // detail of the console output (-D), 0 normal
};
struct convsettings {
    std::int8_t mode;  // limb bits 1, 2, 4, 8 (-M); rebuilt per file from the limb modes
};
struct keyframesettings {
    std::uint8_t autoinsert;  // automatic key insertion, non-zero on (-AI, -K, -KI, -AK)
};
struct fittingsettings {
    std::int8_t level;  // inner sample points per curve half of a Bezier refit (-FL)
};
struct displayingsettings {
    std::uint8_t dialogue;  // 0 all dialogs, 1-9 fewer, 255 none (-ND)
};
struct checksettings {
    std::uint8_t angle;  // stored and echoed only (-CA)
};
struct vmdposesettings {
    std::uint8_t learningmode;  // 255: learn the twist axes from the motion (-R)
};
struct autoresetsettings {
    std::uint8_t armcorrect;  // retry the elbow separation with the abnormal frames (-AUTORESET)
};
struct armtoelbowsettings {
    std::uint8_t autocorrect;  // the arm-to-elbow correction (-ATE)
};
struct wristtoelbowsettings {
    std::uint8_t autocorrect;  // the wrist-to-elbow correction (-WTE)
};

extern infosettings Info;
extern convsettings Conv;
extern keyframesettings Keyframe;
extern fittingsettings Fitting;
extern displayingsettings Displaying;
extern checksettings Check;
extern vmdposesettings VMDpose;
extern autoresetsettings AutoReset;
extern armtoelbowsettings ArmToElbow;
extern wristtoelbowsettings WristToElbow;

// Twist separation.
extern float ErrorAdmittance;           // degrees, admitted pose-angle error of mixing and refitting
extern float ErrorAdmittancePosition;   // admitted position deviation of a tuned mix
extern float ElbowHingeAngle;           // degrees, the elbow hinge axis angle
extern float TwistAngleStepAdmittance;  // degrees, limit TA of the twist-aware key insertion
extern float TwistAngleRatioAdmittance; // stored and echoed only
extern float SumAngleStepAdmittance;    // degrees, limit SA
extern float SumAngleRatioAdmittance;   // limit SR
extern float kLA, kRA;                  // 0..1, share of the upper arm's twist moved into the arm twist
extern float kLH, kRH;                  // 0..1, share of the elbow's twist moved into the hand twist
extern float kLW, kRW;                  // 0..1, share of the wrist's twist separated
extern float kSLV;                      // 0..1, sleeve-mode affecting ratio
extern float mixkmodelportiontmp;       // model portion ratio of the lower-body height
extern std::uint8_t NeuralNet;          // level of the network-based pose estimation, 0 off
extern std::uint8_t Twist_motionSeparation;  // stored and echoed only
extern std::uint8_t KeepAngle;          // stored and echoed only
extern std::uint8_t AutoSetup;          // stored and echoed only
extern std::uint8_t EnableRetry360;     // the 360-degree retry of the arm conversion
constexpr int poseresetsize = 64;       // at most 63 entries are used
extern std::int32_t PoseEstimationResetL[poseresetsize];  // frames, -1 unused
extern std::int32_t PoseEstimationResetR[poseresetsize];
extern std::int32_t numPoseEstimationResetL;
extern std::int32_t numPoseEstimationResetR;

// Run control and output.
extern std::uint8_t ForceSelectingYES;  // 255: questions are answered YES
extern std::uint8_t Checkmode;          // warn of possible 360-degree arm twists
extern std::uint8_t ListOutputMode;     // a listing-only run
extern std::uint8_t SortMode;           // a sorting-only run
constexpr int fixednamesize = 33;       // 32 characters and a NUL
extern char FixedOutputFileName[fixednamesize];  // non-empty: outputs under this name
extern std::int32_t convFromFrame;      // first frame converted
extern std::int32_t convToFrame;        // last frame converted (inclusive)

// Bone mixing and trunk.
extern float AddCenterX, AddCenterY, AddCenterZ;  // offset of every center key when written
extern float AllKX, AllKY, AllKZ;                 // scale of every bone position when written
extern float HeelHeight;       // pivot height of the leg-IK parent merge
extern float CenterHeight;     // pivot height of the mother-to-center merge
extern float GrooveCenterDH;   // pivot height difference of the groove-to-center merge
extern float HeadNeckDH;       // pivot height difference of the neck-to-head merge
extern float UpperBodyDH;      // pivot height difference of the upper-body-2 merge
extern float WaistCenterDH, WaistCenterDZ;          // pivot offsets (height, depth) of the waist
extern float lowerbodycenterdh, lowerbodycenterdz;  // pivot offsets of the lower body
extern float LegWidthIncrease, LegWidthIncreaseRot; // amounts of the leg-width correction
extern std::uint8_t LegWidthIncreaseGiven, LegWidthIncreaseRotGiven;
extern std::int8_t LegIKLegWidthCorrection;  // -9..9: |mode|, and the sign: shift the height too
extern std::uint8_t IKForceZeroLeg, IKForceZeroToe, IKForceZeroLegParent;  // 0/1: IK forced off
extern float MixGrooveToCenterX, MixGrooveToCenterY, MixGrooveToCenterZ;  // weights per axis
extern std::uint8_t MixGrooveToCenterGiven;
extern float MixGrooveToMotherX, MixGrooveToMotherY, MixGrooveToMotherZ;
extern std::uint8_t MixGrooveToMotherGiven;
extern float MixMotherToCenter;  // switch: merge the mother bone into its children
extern std::uint8_t MixMotherToCenterGiven;
extern float MixLegIKParentToLegIK;  // switch
extern float MixLowerBodyToCenter, MixPartialLowerBodyToCenter;  // switch on their sum
extern float MixWaistToCenter;       // switch
extern float RevLowerBodyToCenter;   // switch: separate the lower body out of the center
extern float MixShoulderP;           // weight of shoulder P merged into shoulder and arm
extern float MixThumbZero;           // weight of thumb 0 merged into thumb 1
extern std::uint8_t MixNeckToHead;
extern std::uint8_t MixUpperBody2ToUpperBody, MixUpperBody3ToUpperBody;

// Pose correction.
extern std::uint8_t PoseCorrection;  // master switch
extern std::uint8_t PoseCorrectionLeftShoulder, PoseCorrectionLeftUpperArm, PoseCorrectionLeftLowerArm,
    PoseCorrectionLeftWrist, PoseCorrectionRightShoulder, PoseCorrectionRightUpperArm,
    PoseCorrectionRightLowerArm, PoseCorrectionRightWrist;
extern std::uint8_t PoseCorrectionLeftUpperLeg, PoseCorrectionLeftLowerLeg, PoseCorrectionLeftFoot,
    PoseCorrectionRightUpperLeg, PoseCorrectionRightLowerLeg, PoseCorrectionRightFoot;
extern std::uint8_t PoseCorrectionFingerLeftThumb, PoseCorrectionFingerLeftIndex, PoseCorrectionFingerLeftMiddle,
    PoseCorrectionFingerLeftRing, PoseCorrectionFingerLeftLittle, PoseCorrectionFingerRightThumb,
    PoseCorrectionFingerRightIndex, PoseCorrectionFingerRightMiddle, PoseCorrectionFingerRightRing,
    PoseCorrectionFingerRightLittle;
extern std::uint8_t PoseCorrectionLeftThumbZero, PoseCorrectionRightThumbZero;
extern std::uint8_t ForceThumbZeroCnv;
extern std::uint8_t FullCaptureMode;
// Degrees: extra rotation of thumb 0 about X, Y, Z, per side.
extern float ForceLeftThumbZeroAddRotX, ForceLeftThumbZeroAddRotY, ForceLeftThumbZeroAddRotZ;
extern float ForceRightThumbZeroAddRotX, ForceRightThumbZeroAddRotY, ForceRightThumbZeroAddRotZ;
// Degrees: rest-pose arm angles of VRM-type source and target models.
extern float PoseCorrectionVRMArmAngleSrcL, PoseCorrectionVRMArmAngleSrcR;
extern float PoseCorrectionVRMArmAngleTrgL, PoseCorrectionVRMArmAngleTrgR;
// Degrees: thumb-0 rest angles about Y and Z of VRM-type and PMX-type models.
extern float PoseCorrectionVRMAngleThumbZeroY, PoseCorrectionVRMAngleThumbZeroZ;
extern float PoseCorrectionPMXAngleThumbZeroY, PoseCorrectionPMXAngleThumbZeroZ;

// Bone names: Japanese (Shift-JIS) and English names of the IK bones.
constexpr int iknamesize = 32;
extern char nameLAKJ[iknamesize], nameLAKE[iknamesize];    // left arm IK
extern char nameRAKJ[iknamesize], nameRAKE[iknamesize];    // right arm IK
extern char nameLLKJ[iknamesize], nameLLKE[iknamesize];    // left leg IK
extern char nameRLKJ[iknamesize], nameRLKE[iknamesize];    // right leg IK
extern char nameLLKPJ[iknamesize], nameLLKPE[iknamesize];  // left leg-IK parent
extern char nameRLKPJ[iknamesize], nameRLKPE[iknamesize];  // right leg-IK parent
extern std::uint8_t ModelNameReplace;  // stored and echoed only
extern std::uint8_t RenameUpperBody2;  // 1: upper body 2 written with a half-width digit, 2: full-width

// Arm conversion modes: 0 none, 1 mix existing twist keys back, 2 separate by ratio, 3+ completely.
extern std::uint8_t LeftArmMode, RightArmMode;
extern std::uint8_t LeftHandMode, RightHandMode;
extern std::uint8_t LeftWristMode, RightWristMode;  // stored and echoed only
extern std::uint8_t SleeveMode;  // 0 off, 1 and 2+ the sleeve variants
extern std::uint8_t UnlimitLeftArm, UnlimitRightArm, UnlimitLeftHand, UnlimitRightHand;
extern std::uint8_t RemixLeftArm, RemixLeftHand, RemixRightArm, RemixRightHand;

// The defaults the programs write at start-up before any setup file or option is
// read, with the per-limb conversion flags derived from Conv.mode.
void setoptiondefaults();
// The default names of the arm-IK, leg-IK and leg-IK-parent bones.
void setdefaultiknames();
