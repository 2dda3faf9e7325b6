// Storage of the pose descriptions and of the solver's outputs, with the names
// the rest of the system uses for their fields.
#include "posecorr.h"

// trgposeinforead fills srcposeinfo when side is 0 and trgposeinfo for any other side;
// posecnvsetup reads both through its side structs.
posedesc srcposeinfo;
posedesc trgposeinfo;
// Written only by posecnvsetup: corrections, parents, rest directions, twist axes, segment bytes,
// trunk entries and trgVRM.
posesolution posesolved;

// Each name is a reference bound to a record field, so reading or writing it touches that field
// directly. For example, srcposemodel and srcposeinfo.model are the same array.
#define POSE_SIDE_FIELDS(side, rec)                                  \
    char (&side##posemodel)[posetextsize] = rec.model;               \
    char (&side##posemodelsj)[posetextsize] = rec.modelsj;           \
    char16_t (&side##posemodelW)[posetextsize] = rec.modelW;         \
    char (&side##posetype)[posetextsize] = rec.type;                 \
    char (&side##posetypesj)[posetextsize] = rec.typesj;             \
    char16_t (&side##posetypeW)[posetextsize] = rec.typeW;           \
    float& side##poseIniVer = rec.IniVer;                            \
    std::uint8_t& side##poseIniVergiven = rec.IniVergiven;           \
    std::uint8_t& side##poseUB2Type = rec.UB2Type;                   \
    float& side##poseLegTopY = rec.LegTopY;                          \
    float& side##poseEyeLevelY = rec.EyeLevelY;                      \
    std::uint8_t& side##modelPMX = rec.modelPMX;                     \
    std::uint8_t& side##modelVRM = rec.modelVRM;                     \
    std::uint8_t& side##modelVRMA = rec.modelVRMA;
POSE_SIDE_FIELDS(src, srcposeinfo)
POSE_SIDE_FIELDS(trg, trgposeinfo)
#undef POSE_SIDE_FIELDS
std::uint8_t& srcmodelVMD = srcposeinfo.modelVMD;
std::uint8_t& srcmodelBVH = srcposeinfo.modelBVH;

// For each joint in the list, the key picks the pj index and the word forms the names. Each side
// gets the vector and its given byte, which the reader sets to 0xFF once the key's three numbers
// are read.
#define POSE_SIDE_ALIAS(key, word)                                           \
    quat& srcpose##word = srcposeinfo.joints[pj##key];                       \
    std::uint8_t& srcpose##word##given = srcposeinfo.given[pj##key];         \
    quat& trgpose##word = trgposeinfo.joints[pj##key];                       \
    std::uint8_t& trgpose##word##given = trgposeinfo.given[pj##key];
POSE_JOINT_LIST(POSE_SIDE_ALIAS)
#undef POSE_SIDE_ALIAS
std::uint8_t& trgposeflagLAT = trgposeinfo.given[pjLAT];
std::uint8_t& trgposeflagLWT = trgposeinfo.given[pjLWT];
std::uint8_t& trgposeflagRAT = trgposeinfo.given[pjRAT];
std::uint8_t& trgposeflagRWT = trgposeinfo.given[pjRWT];

// For each bone: its correction, the correction it hangs from, and both sides' rest directions.
// posecnvsetup writes all of them, and it does not change a rest direction when a side gives no
// joints for it.
#define POSE_BONE_ALIAS(name)                                    \
    quat& posecorr##name = posesolved.corr[pb##name];            \
    quat& posecorrparent##name = posesolved.parent[pb##name];    \
    quat& restdir##name##S = posesolved.restS[pb##name];         \
    quat& restdir##name##T = posesolved.restT[pb##name];
POSE_BONE_LIST(POSE_BONE_ALIAS)
#undef POSE_BONE_ALIAS
#define POSE_HAND_ALIAS(name) std::uint8_t& segvalid##name = posesolved.segvalid[pb##name - posehandfirst];
POSE_HAND_BONES(POSE_HAND_ALIAS)
#undef POSE_HAND_ALIAS
#define POSE_TRUNK_ALIAS(name) quat& posecorr##name = posesolved.trunk[pt##name];
POSE_TRUNK_LIST(POSE_TRUNK_ALIAS)
#undef POSE_TRUNK_ALIAS
quat& bonevecLeftArmS = posesolved.restS[pbLeftArm];
quat& bonevecLeftArmT = posesolved.restT[pbLeftArm];
quat& bonevecRightArmS = posesolved.restS[pbRightArm];
quat& bonevecRightArmT = posesolved.restT[pbRightArm];
// posecnvsetup computes the twist axes before the arm chains, because limbdirection copies them
// when a joint pair is missing.
quat& twistvecLeftArmS = posesolved.twistS[twLeftArm];
quat& twistvecLeftHandS = posesolved.twistS[twLeftHand];
quat& twistvecRightArmS = posesolved.twistS[twRightArm];
quat& twistvecRightHandS = posesolved.twistS[twRightHand];
quat& twistvecLeftArmT = posesolved.twistT[twLeftArm];
quat& twistvecLeftHandT = posesolved.twistT[twLeftHand];
quat& twistvecRightArmT = posesolved.twistT[twRightArm];
quat& twistvecRightHandT = posesolved.twistT[twRightHand];
// posecnvsetup copies trgmodelVRM here as its first step.
std::uint8_t& posetrgVRM = posesolved.trgVRM;
