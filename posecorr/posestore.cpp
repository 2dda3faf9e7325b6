// Storage of the pose descriptions and of the solver's outputs, with the names
// the rest of the system uses for their fields.
#include "posecorr.h"

posedesc srcposeinfo;
posedesc trgposeinfo;
posesolution posesolved;

char (&srcposemodel)[posetextsize] = srcposeinfo.model;
char (&srcposemodelsj)[posetextsize] = srcposeinfo.modelsj;
char16_t (&srcposemodelW)[posetextsize] = srcposeinfo.modelW;
char (&srcposetype)[posetextsize] = srcposeinfo.type;
char (&srcposetypesj)[posetextsize] = srcposeinfo.typesj;
char16_t (&srcposetypeW)[posetextsize] = srcposeinfo.typeW;
float& srcposeIniVer = srcposeinfo.IniVer;
std::uint8_t& srcposeIniVergiven = srcposeinfo.IniVergiven;
std::uint8_t& srcposeUB2Type = srcposeinfo.UB2Type;
float& srcposeLegTopY = srcposeinfo.LegTopY;
float& srcposeEyeLevelY = srcposeinfo.EyeLevelY;
std::uint8_t& srcmodelPMX = srcposeinfo.modelPMX;
std::uint8_t& srcmodelVRM = srcposeinfo.modelVRM;
std::uint8_t& srcmodelVRMA = srcposeinfo.modelVRMA;
std::uint8_t& srcmodelVMD = srcposeinfo.modelVMD;
std::uint8_t& srcmodelBVH = srcposeinfo.modelBVH;
char (&trgposemodel)[posetextsize] = trgposeinfo.model;
char (&trgposemodelsj)[posetextsize] = trgposeinfo.modelsj;
char16_t (&trgposemodelW)[posetextsize] = trgposeinfo.modelW;
char (&trgposetype)[posetextsize] = trgposeinfo.type;
char (&trgposetypesj)[posetextsize] = trgposeinfo.typesj;
char16_t (&trgposetypeW)[posetextsize] = trgposeinfo.typeW;
float& trgposeIniVer = trgposeinfo.IniVer;
std::uint8_t& trgposeIniVergiven = trgposeinfo.IniVergiven;
std::uint8_t& trgposeUB2Type = trgposeinfo.UB2Type;
float& trgposeLegTopY = trgposeinfo.LegTopY;
float& trgposeEyeLevelY = trgposeinfo.EyeLevelY;
std::uint8_t& trgmodelPMX = trgposeinfo.modelPMX;
std::uint8_t& trgmodelVRM = trgposeinfo.modelVRM;
std::uint8_t& trgmodelVRMA = trgposeinfo.modelVRMA;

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
quat& twistvecLeftArmS = posesolved.twistS[twLeftArm];
quat& twistvecLeftHandS = posesolved.twistS[twLeftHand];
quat& twistvecRightArmS = posesolved.twistS[twRightArm];
quat& twistvecRightHandS = posesolved.twistS[twRightHand];
quat& twistvecLeftArmT = posesolved.twistT[twLeftArm];
quat& twistvecLeftHandT = posesolved.twistT[twLeftHand];
quat& twistvecRightArmT = posesolved.twistT[twRightArm];
quat& twistvecRightHandT = posesolved.twistT[twRightHand];
std::uint8_t& posetrgVRM = posesolved.trgVRM;
