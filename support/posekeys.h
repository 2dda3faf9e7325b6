// The keys of a pose description file (trgpose.ini and its kin): a skeleton in its
// rest pose, by model name, kind, three header values and up to 83 joint positions.
// The reader of the pose correction and the pose writer of the model tool share
// this one table, so that both sides of a file use the same key texts. Header only.
#pragma once

#include <array>

// The 83 joint keys in reading order: the key's letters (the key is the letters and
// '=') and its field word, which names the joint in echoes and in the fields of
// both sides (trgposeLeftArm for LUA=). No key with its '=' begins another key.
#define POSE_JOINT_LIST(X)                                                                                      \
    X(MTH, Mother) X(HED, Head) X(NEK, Neck) X(UB3, UpperBody3) X(UB2, UpperBody2) X(UB1, UpperBody)           \
    X(GRV, Groove) X(CTR, Center) X(LB1, LowerBody) X(WST, Waist) X(EYC, EyeCenter)                            \
    X(LSL, LeftShoulder) X(LSP, LeftShoulderP) X(LUA, LeftArm) X(LAT, LeftArmTwist) X(LLA, LeftElbow)          \
    X(LWT, LeftHandTwist) X(LW, LeftWrist) X(LHT, LeftHandToe) X(LAK, LeftArmIK)                               \
    X(RSL, RightShoulder) X(RSP, RightShoulderP) X(RUA, RightArm) X(RAT, RightArmTwist) X(RLA, RightElbow)     \
    X(RWT, RightHandTwist) X(RW, RightWrist) X(RHT, RightHandToe) X(RAK, RightArmIK)                           \
    X(LTP, LeftThumbProx) X(LTI, LeftThumbIntm) X(LTD, LeftThumbDist) X(LTT, LeftThumbTop)                     \
    X(LIP, LeftIndexProx) X(LII, LeftIndexIntm) X(LID, LeftIndexDist) X(LIT, LeftIndexTop)                     \
    X(LMP, LeftMiddleProx) X(LMI, LeftMiddleIntm) X(LMD, LeftMiddleDist) X(LMT, LeftMiddleTop)                 \
    X(LRP, LeftRingProx) X(LRI, LeftRingIntm) X(LRD, LeftRingDist) X(LRT, LeftRingTop)                         \
    X(LLP, LeftLittleProx) X(LLI, LeftLittleIntm) X(LLD, LeftLittleDist) X(LLT, LeftLittleTop)                 \
    X(RTP, RightThumbProx) X(RTI, RightThumbIntm) X(RTD, RightThumbDist) X(RTT, RightThumbTop)                 \
    X(RIP, RightIndexProx) X(RII, RightIndexIntm) X(RID, RightIndexDist) X(RIT, RightIndexTop)                 \
    X(RMP, RightMiddleProx) X(RMI, RightMiddleIntm) X(RMD, RightMiddleDist) X(RMT, RightMiddleTop)             \
    X(RRP, RightRingProx) X(RRI, RightRingIntm) X(RRD, RightRingDist) X(RRT, RightRingTop)                     \
    X(RLP, RightLittleProx) X(RLI, RightLittleIntm) X(RLD, RightLittleDist) X(RLT, RightLittleTop)             \
    X(LUL, LeftUpperLeg) X(LLL, LeftLowerLeg) X(LF, LeftAnkle) X(LLK, LeftLegIK) X(LLKP, LeftLegIKp)           \
    X(LFT, LeftFootToe) X(LFK, LeftFootToeIK)                                                                  \
    X(RUL, RightUpperLeg) X(RLL, RightLowerLeg) X(RF, RightAnkle) X(RLK, RightLegIK) X(RLKP, RightLegIKp)       \
    X(RFT, RightFootToe) X(RFK, RightFootToeIK)

// Joint indices, in the order of the list: pjLUA is the index of LUA=.
enum posejoint : int {
#define POSE_JOINT_ENUM(key, word) pj##key,
    POSE_JOINT_LIST(POSE_JOINT_ENUM)
#undef POSE_JOINT_ENUM
    posejointcount
};
static_assert(posejointcount == 83);

// The header keys; a key's field is a joint index from 0 or one of these.
enum poseheader : int {
    phModel = -6,  // text: model name
    phType,        // text: model kind (PMX, VRM, VRMA, VMD, BVH ...)
    phVer,         // number: version of the writing program
    phU2T,         // integer: upper-body-2 kind, 0 none, 1 half-width digit, 2 full-width digit
    phLTY,         // number: height of the leg tops
    phELY,         // number: eye height
};

struct posekey {
    const char* key;   // with its '=', compared without regard to case
    const char* word;  // the field word of echoes and names
    int field;         // joint index 0..82, or a poseheader value
};

constexpr int posekeycount = 6 + posejointcount;

// Every key in the order the reader tests them: the header keys, then the joints.
inline constexpr std::array<posekey, posekeycount> posekeys = {{
    {"Model=", "Model", phModel},
    {"Type=", "Type", phType},
    {"Ver=", "IniVer", phVer},
    {"U2T=", "UB2Type", phU2T},
    {"LTY=", "LegTopY", phLTY},
    {"ELY=", "EyeLevelY", phELY},
#define POSE_JOINT_KEY(key, word) {#key "=", #word, pj##key},
    POSE_JOINT_LIST(POSE_JOINT_KEY)
#undef POSE_JOINT_KEY
}};
