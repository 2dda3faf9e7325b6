// Inside the pose correction: the four limb chains of a full-capture motion, as
// the key-time aligners, their count check and the chain converters walk them.
#pragma once

#include <array>
#include <cstdint>

#include "motion/motion.h"
#include "options/options.h"
#include "posecorr.h"

// What a bone's roll correction needs beyond its gate byte. "On both sides": the
// pose-description key is given on the source and on the target side.
enum chaingate : int {
    cgboth,  // j0 and j1 on both sides
    cgside,  // on each side on its own: j0 and j1 given, or j2 given, or the side is VRM
    cgend,   // j0 on both sides, and j1 on both sides or j2 on both sides
    cgseg,   // the hand bone's pair was usable (segvalid)
};

// One bone of a chain. Rows are in walking order, root first; every bone comes
// after the bone it hangs from.
struct chainbone {
    trackid track;
    int bone;                  // posebone: corrections and rest directions
    int from;                  // row aligned from, whose roll correction reaches this bone; -1 the root
    bool branch;               // first alignment of a group: a progress line comes before it
    const std::uint8_t* gate;  // the option byte that asks for the roll correction
    chaingate kind;
    posejoint j0, j1, j2;      // keys the gate reads (unused ones repeat j0)
    const char* countname;     // the key count's name in the mismatch messages
};

struct limbchain {
    const chainbone* bones;
    int count;
    quat axis;  // reference axis of the roll correction, w = 0
    bool arm;   // progress lines, the shoulder's own closing step, "Starting Frame" lines
};

// An arm chain: shoulder to wrist, then the thumb and the four fingers from the
// wrist. Side is Left or Right, side its lower-case form, S the key letter L or R.
#define POSE_ARM_CHAIN(Side, side, S)                                                                             \
    chainbone{tk##Side##Shoulder, pb##Side##Shoulder, -1, false, &PoseCorrection##Side##Shoulder, cgboth,          \
              pj##S##SL, pj##S##UA, pj##S##UA, "max" #side "shoulderblock"},                                        \
    chainbone{tk##Side##Arm, pb##Side##Arm, 0, true, &PoseCorrection##Side##UpperArm, cgside, pj##S##UA,             \
              pj##S##LA, pj##S##AT, "max" #side "armblock"},                                                        \
    chainbone{tk##Side##Elbow, pb##Side##Elbow, 1, false, &PoseCorrection##Side##LowerArm, cgside, pj##S##LA,       \
              pj##S##W, pj##S##WT, "max" #side "elbowblock"},                                                       \
    chainbone{tk##Side##Wrist, pb##Side##Wrist, 2, false, &PoseCorrection##Side##Wrist, cgend, pj##S##W,            \
              pj##S##HT, pj##S##MP, "max" #side "wristblock"},                                                      \
    chainbone{tk##Side##Thumb0, pb##Side##Thumb0, 3, true, &PoseCorrection##Side##ThumbZero, cgseg, pj##S##W,      \
              pj##S##W, pj##S##W, "max" #side "thumbblock0"},                                                       \
    POSE_FINGER_ROW(Side, side, S, Thumb, thumb, 1, 4, false),                                                     \
    POSE_FINGER_ROW(Side, side, S, Thumb, thumb, 2, 5, false),                                                     \
    POSE_FINGER_ROW(Side, side, S, Index, index, 1, 3, true),                                                      \
    POSE_FINGER_ROW(Side, side, S, Index, index, 2, 7, false),                                                     \
    POSE_FINGER_ROW(Side, side, S, Index, index, 3, 8, false),                                                     \
    POSE_FINGER_ROW(Side, side, S, Middle, middle, 1, 3, true),                                                    \
    POSE_FINGER_ROW(Side, side, S, Middle, middle, 2, 10, false),                                                  \
    POSE_FINGER_ROW(Side, side, S, Middle, middle, 3, 11, false),                                                  \
    POSE_FINGER_ROW(Side, side, S, Ring, ring, 1, 3, true),                                                        \
    POSE_FINGER_ROW(Side, side, S, Ring, ring, 2, 13, false),                                                      \
    POSE_FINGER_ROW(Side, side, S, Ring, ring, 3, 14, false),                                                      \
    POSE_FINGER_ROW(Side, side, S, Little, little, 1, 3, true),                                                    \
    POSE_FINGER_ROW(Side, side, S, Little, little, 2, 16, false),                                                  \
    POSE_FINGER_ROW(Side, side, S, Little, little, 3, 17, false)
#define POSE_FINGER_ROW(Side, side, S, Finger, finger, n, from, branch)                                          \
    chainbone{tk##Side##Finger##n, pb##Side##Finger##n, from, branch, &PoseCorrectionFinger##Side##Finger, cgseg, \
              pj##S##W, pj##S##W, pj##S##W, "max" #side #finger "block" #n}
// A leg chain: upper leg, knee, ankle.
#define POSE_LEG_CHAIN(Side, side, S)                                                                             \
    chainbone{tk##Side##UpperLeg, pb##Side##UpperLeg, -1, false, &PoseCorrection##Side##UpperLeg, cgboth,          \
              pj##S##UL, pj##S##LL, pj##S##LL, "max" #side "upperlegblock"},                                        \
    chainbone{tk##Side##LowerLeg, pb##Side##LowerLeg, 0, true, &PoseCorrection##Side##LowerLeg, cgboth, pj##S##LL,   \
              pj##S##F, pj##S##F, "max" #side "lowerlegblock"},                                                     \
    chainbone{tk##Side##Foot, pb##Side##Foot, 1, false, &PoseCorrection##Side##Foot, cgend, pj##S##F, pj##S##FT,    \
              pj##S##FK, "max" #side "footblock"}

inline constexpr std::array<chainbone, 19> leftarmbones{{POSE_ARM_CHAIN(Left, left, L)}};
inline constexpr std::array<chainbone, 19> rightarmbones{{POSE_ARM_CHAIN(Right, right, R)}};
inline constexpr std::array<chainbone, 3> leftlegbones{{POSE_LEG_CHAIN(Left, left, L)}};
inline constexpr std::array<chainbone, 3> rightlegbones{{POSE_LEG_CHAIN(Right, right, R)}};
#undef POSE_ARM_CHAIN
#undef POSE_FINGER_ROW
#undef POSE_LEG_CHAIN

constexpr int chainmaxbones = 19;
constexpr quat chainaxisY{0.0f, 1.0f, 0.0f, 0.0f};  // arms
constexpr quat chainaxisZ{0.0f, 0.0f, 1.0f, 0.0f};  // legs
inline constexpr limbchain leftarmchain{leftarmbones.data(), 19, chainaxisY, true};
inline constexpr limbchain rightarmchain{rightarmbones.data(), 19, chainaxisY, true};
inline constexpr limbchain leftlegchain{leftlegbones.data(), 3, chainaxisZ, false};
inline constexpr limbchain rightlegchain{rightlegbones.data(), 3, chainaxisZ, false};

// Compares each bone's key count with that of the bone it hangs from, in row
// order; at the first difference prints its "... doesnot match." line (the
// chain's first pair with both counts) and returns 1; else 0.
int chaincountcheck(const limbchain& c);
