// Pose correction: the pose descriptions of a source and a target skeleton, their
// file reader and the learned-axis pose writer, and the rest-pose correction
// solver with the hand-over of the target twist axes to the twist separation.
// Everything here is static storage of the process.
#pragma once

#include <cstdint>

#include "support/support.h"

// ---- Pose descriptions ----

constexpr int posetextsize = 256;  // bytes (units) of each text field with its terminator

// One skeleton in its rest pose, as a pose description file gives it. Joint
// positions are in the model's own units, y up. A joint vector means something
// only while its given byte is 0xFF: a read clears the given bytes, never the vectors.
struct posedesc {
    char model[posetextsize];       // Model= without its quotes, bytes as read (UTF-8 expected)
    char modelsj[posetextsize];     // the same converted to Shift-JIS
    char16_t modelW[posetextsize];  // the Shift-JIS form converted to UTF-16
    char type[posetextsize];        // Type=, in the same three forms
    char typesj[posetextsize];
    char16_t typeW[posetextsize];
    float IniVer;                   // Ver=
    std::uint8_t IniVergiven;       // 0xFF once Ver= was read; cleared by every read
    std::uint8_t UB2Type;           // low 8 bits of U2T=; cleared by every read
    float LegTopY;                  // LTY=
    float EyeLevelY;                // ELY=
    quat joints[posejointcount];    // x, y, z of each joint key, w = 0; by posejoint
    std::uint8_t given[posejointcount];  // 0xFF once the joint key was read; cleared by every read
    // Model kind from the type text's first word (ASCII caseless), recomputed after
    // every read that opened its file. VRMA sets VRM too; the target side has no
    // VMD and no BVH flag.
    std::uint8_t modelPMX, modelVRM, modelVRMA, modelVMD, modelBVH;
};

extern posedesc srcposeinfo;  // source side: the skeleton the motion was made for (no program fills it)
extern posedesc trgposeinfo;  // target side: trgpose.ini

// The fields of both sides under the names the rest of the system uses.
#define POSE_SIDE_FIELDS(side)                          \
    extern char (&side##posemodel)[posetextsize];       \
    extern char (&side##posemodelsj)[posetextsize];     \
    extern char16_t (&side##posemodelW)[posetextsize];  \
    extern char (&side##posetype)[posetextsize];        \
    extern char (&side##posetypesj)[posetextsize];      \
    extern char16_t (&side##posetypeW)[posetextsize];   \
    extern float& side##poseIniVer;                     \
    extern std::uint8_t& side##poseIniVergiven;         \
    extern std::uint8_t& side##poseUB2Type;             \
    extern float& side##poseLegTopY;                    \
    extern float& side##poseEyeLevelY;                  \
    extern std::uint8_t &side##modelPMX, &side##modelVRM, &side##modelVRMA;
POSE_SIDE_FIELDS(src)
POSE_SIDE_FIELDS(trg)
#undef POSE_SIDE_FIELDS
extern std::uint8_t &srcmodelVMD, &srcmodelBVH;
// Per joint key: srcposeLeftArm and srcposeLeftArmgiven for LUA=, the same with trgpose.
#define POSE_SIDE_ALIAS(key, word)                 \
    extern quat& srcpose##word;                    \
    extern std::uint8_t& srcpose##word##given;     \
    extern quat& trgpose##word;                    \
    extern std::uint8_t& trgpose##word##given;
POSE_JOINT_LIST(POSE_SIDE_ALIAS)
#undef POSE_SIDE_ALIAS
// The target's twist-key bytes under the names the driver uses.
extern std::uint8_t &trgposeflagLAT, &trgposeflagLWT, &trgposeflagRAT, &trgposeflagRWT;

// Reads a pose description file into the source side (side 0) or the target side
// (any other value), by pathW when usewide is not 0, else by path. Echoes every
// line; prints "Reading : %s \n" first. 0 when read to its end, -1 when the file
// does not open (the side's given bytes and U2T= are cleared all the same).
int trgposeinforead(const char* path, const char16_t* pathW, std::uint8_t side, std::uint8_t usewide);
int trgposeinforeadpath(const char* path, std::uint8_t side);
int trgposeinforeadpathW(const char16_t* path, std::uint8_t side);

// Writes the four twist axes learned from the loaded motion (the recorded twist
// rotations) as a pose description file, with the motion's model name and
// versionstring. 0 written, 3 a recorded rotation too short to learn from (nothing
// written), -1 the file cannot be created, 4 a write failed (an earlier file stays).
int vmdposeinfowrite(const char* path, const char16_t* pathW, std::uint8_t usewide);
int vmdposeinfowritepath(const char* path);
int vmdposeinfowritepathW(const char16_t* path);

// ---- Rest-pose correction solver ----

// The 44 corrected bones in the order of the correction tables: arms, left hand,
// right hand, legs. Each name is also its track's label (motion/tracks.h).
#define POSE_ARM_BONES(X)                                                                        \
    X(LeftShoulder) X(LeftArm) X(LeftElbow) X(LeftWrist)                                         \
    X(RightShoulder) X(RightArm) X(RightElbow) X(RightWrist)
#define POSE_HAND_BONES(X)                                                                       \
    X(LeftThumb0) X(LeftThumb1) X(LeftThumb2) X(LeftIndex1) X(LeftIndex2) X(LeftIndex3)          \
    X(LeftMiddle1) X(LeftMiddle2) X(LeftMiddle3) X(LeftRing1) X(LeftRing2) X(LeftRing3)          \
    X(LeftLittle1) X(LeftLittle2) X(LeftLittle3)                                                 \
    X(RightThumb0) X(RightThumb1) X(RightThumb2) X(RightIndex1) X(RightIndex2) X(RightIndex3)    \
    X(RightMiddle1) X(RightMiddle2) X(RightMiddle3) X(RightRing1) X(RightRing2) X(RightRing3)    \
    X(RightLittle1) X(RightLittle2) X(RightLittle3)
#define POSE_LEG_BONES(X)                                                                        \
    X(LeftUpperLeg) X(LeftLowerLeg) X(LeftFoot) X(RightUpperLeg) X(RightLowerLeg) X(RightFoot)
#define POSE_BONE_LIST(X) POSE_ARM_BONES(X) POSE_HAND_BONES(X) POSE_LEG_BONES(X)
// The trunk bones, whose corrections are always the identity.
#define POSE_TRUNK_LIST(X) \
    X(Head) X(Neck) X(UpperBody3) X(UpperBody2) X(UpperBody) X(Groove) X(Center) X(LowerBody) X(Waist)

enum posebone : int {
#define POSE_BONE_ENUM(name) pb##name,
    POSE_BONE_LIST(POSE_BONE_ENUM)
#undef POSE_BONE_ENUM
    posebonecount
};
static_assert(posebonecount == 44);
constexpr int posehandfirst = pbLeftThumb0;  // the 30 hand bones follow one another
constexpr int posehandcount = 30;
static_assert(pbRightLittle3 - posehandfirst + 1 == posehandcount);

enum posetrunk : int {
#define POSE_TRUNK_ENUM(name) pt##name,
    POSE_TRUNK_LIST(POSE_TRUNK_ENUM)
#undef POSE_TRUNK_ENUM
    posetrunkcount
};

enum posetwist : int { twLeftArm, twLeftHand, twRightArm, twRightHand, posetwistcount };

// What the solver computes. Every call rewrites the corrections, the parent
// corrections, the trunk, the twist axes, the usability bytes and trgVRM; a rest
// direction only where a step forms it (a formed pair is left at unit length).
struct posesolution {
    quat corr[posebonecount];    // rotation from the source rest pose to the target's
    quat parent[posebonecount];  // the correction carried down from the parent bone
    quat restS[posebonecount];   // rest direction on the source side, w = 0
    quat restT[posebonecount];   // rest direction on the target side, w = 0
    std::uint8_t segvalid[posehandcount];  // 0xFF: the hand bone's pair was usable
    quat trunk[posetrunkcount];  // always (0, 0, 0, 1)
    quat twistS[posetwistcount];  // twist axes of the source side, w = 0, x >= 0 unless VRM
    quat twistT[posetwistcount];  // the same of the target side
    std::uint8_t trgVRM;          // copy of trgmodelVRM taken by the last call
};
extern posesolution posesolved;

// The outputs under the names the rest of the system uses: posecorrLeftArm,
// posecorrparentLeftArm, restdirLeftElbowS / T (the upper arms' are also
// bonevecLeftArmS / T), segvalidLeftIndex2, posecorrHead, twistvecLeftArmT, posetrgVRM.
#define POSE_BONE_ALIAS(name)              \
    extern quat& posecorr##name;           \
    extern quat& posecorrparent##name;     \
    extern quat& restdir##name##S;         \
    extern quat& restdir##name##T;
POSE_BONE_LIST(POSE_BONE_ALIAS)
#undef POSE_BONE_ALIAS
#define POSE_HAND_ALIAS(name) extern std::uint8_t& segvalid##name;
POSE_HAND_BONES(POSE_HAND_ALIAS)
#undef POSE_HAND_ALIAS
#define POSE_TRUNK_ALIAS(name) extern quat& posecorr##name;
POSE_TRUNK_LIST(POSE_TRUNK_ALIAS)
#undef POSE_TRUNK_ALIAS
extern quat &bonevecLeftArmS, &bonevecLeftArmT, &bonevecRightArmS, &bonevecRightArmT;
extern quat &twistvecLeftArmS, &twistvecLeftHandS, &twistvecRightArmS, &twistvecRightHandS;
extern quat &twistvecLeftArmT, &twistvecLeftHandT, &twistvecRightArmT, &twistvecRightHandT;
extern std::uint8_t& posetrgVRM;

// Computes every output from both pose descriptions and the options; prints the
// upper-arm directions it finds, and with report not 0 the 44 corrections. 0.
int posecnvsetup(std::uint8_t report);

// After posecnvsetup: each twist axis of the twist separation whose set byte is 0
// takes the target twist axis when the target gave its twist key (the left arm
// axis also for a VRM target), and its byte becomes 0xFF. 0.
int posetwistaxisfill();
// Prints the twist axes in use between "-- " lines when report is not 0, else only
// the closing "-- " line. 0.
int posetwistaxislines(std::uint8_t report);

// ---- Per-bone correction of key rotations ----

struct bonekey;

// Every key rotation q of the keys becomes quatmulpos(b, quatmulpos(q', conj(a))),
// q' being q negated when its w < 0; frames, positions, curves and names stay.
// Nothing is normalised or tested. Not idempotent. 0.
int posecnvtrack(bonekey* keys, int count, const quat* a, const quat* b);
// One operation per corrected bone (posecnvLeftShoulder ... posecnvRightFoot): its
// track (motion/tracks.h) with posecorr and posecorrparent of the bone. 0.
#define POSE_BONE_CNV(name) int posecnv##name();
POSE_BONE_LIST(POSE_BONE_CNV)
#undef POSE_BONE_CNV

// ---- Full-capture motions: the four limb chains ----
// Left arm and right arm (shoulder, upper arm, elbow, wrist, thumb 0-2 and the
// four fingers from the wrist, 19 tracks each), left leg and right leg (upper leg,
// knee, ankle). Both steps work on the tracks in place and keep nothing between calls.

// Gives every track of each chain a key at every frame any track of its chain
// holds, keeping the motion; an empty track becomes its bone's default key. Chains
// in the order left arm, left leg, right arm, right leg; the arm chains print seven
// "Processing ... (%d) " lines each. Then compares the key counts of each chain
// (left arm, right arm, left leg, right leg): 0 when all agree, 1 after the
// "... doesnot match." line of the first pair that differs.
int vmdinsertvacantkeysAllSyetem();
int vmdinsertvacantkeysprep();  // 0; nothing to prepare
// One chain each, passes until one adds nothing; 0.
int vmdinsertvacantkeysLeftArmChain();
int vmdinsertvacantkeysRightArmChain();
int vmdinsertvacantkeysLeftLegChain();
int vmdinsertvacantkeysRightLegChain();

// Converts the chains left arm, right arm, left leg, right leg, key index by key
// index, from the source skeleton to the target one with each bone's corrections
// and roll correction; stops at the first chain whose key counts differ (its
// message printed) and returns 1, the earlier chains converted. 0 otherwise.
int posecnvAllSyetem();
int posecnvprep();  // 0; nothing to prepare
// One chain each: 0 converted, 1 after a count mismatch with nothing changed. The
// arm chains print "Starting Frame=%d " with each key index when Info.displayLevel
// is not 0.
int posecnvLeftArmChain();
int posecnvRightArmChain();
int posecnvLeftLegChain();
int posecnvRightLegChain();
// The roll correction of a bone: vS turned by qS and vT turned by qT, and out the
// rotation, seen in qT's frame, that takes the first onto the second (identity when
// they agree within 1e-7 or either vector is shorter than 1e-6). Normalises vS and
// vT in place. 0.
int posecnvcorrq(quat* out, quat* vS, const quat* qS, quat* vT, const quat* qT);
// out = v minus its component along axis, w = 0: the projection onto the plane
// normal to a unit axis; a zero axis gives v. 0.
int projectonplane(quat* out, const quat* v, const quat* axis);

// ---- Checks of the limb-chain conversion ----

// outS = vS turned by qS, outT = vT turned by qT (plain products, w of the vectors
// taken as 0). When any x, y, z component of the two differs by more than 0.01,
// prints both with the label and returns -1; else 0.
int chkxaxisdiffer(quat* outS, quat* outT, const quat* vS, const quat* qS, const quat* vT, const quat* qT,
                   const char* label);
