/*
 * Builds one static table of dump items, each pairing a printable name with a kind, the address of
 * a pose-correction global and an element count, and hands it out through poseitems. Each name is
 * made by stringizing the same tokens that are pasted into the variable name, so every dump name
 * matches the global it reads. The per-side, per-joint and per-bone macros are expanded by the
 * list macros, so the table follows those lists.
 */
#include "poseitems.h"

#include "posecorr/posecorr.h"

namespace {

// Eleven items per side: the text buffers are arrays and are passed without &, with posetextsize
// as their element count, while the scalars pass their address and a count of 1.
#define SIDE_TEXTS(side)                                                              \
    {#side "posemodel", dumpitem::str, side##posemodel, posetextsize},                \
    {#side "posemodelsj", dumpitem::str, side##posemodelsj, posetextsize},            \
    {#side "posemodelW", dumpitem::u16, side##posemodelW, posetextsize},              \
    {#side "posetype", dumpitem::str, side##posetype, posetextsize},                  \
    {#side "posetypesj", dumpitem::str, side##posetypesj, posetextsize},              \
    {#side "posetypeW", dumpitem::u16, side##posetypeW, posetextsize},                \
    {#side "poseIniVer", dumpitem::f32, &side##poseIniVer, 1},                        \
    {#side "poseIniVergiven", dumpitem::u8, &side##poseIniVergiven, 1},               \
    {#side "poseUB2Type", dumpitem::u8, &side##poseUB2Type, 1},                       \
    {#side "poseLegTopY", dumpitem::f32, &side##poseLegTopY, 1},                      \
    {#side "poseEyeLevelY", dumpitem::f32, &side##poseEyeLevelY, 1},
// The key argument is unused; each joint word W yields four items: srcposeW and trgposeW as
// quaternions and their given bytes srcposeWgiven and trgposeWgiven.
#define SIDE_JOINT(key, word)                                                         \
    {"srcpose" #word, dumpitem::q, &srcpose##word, 1},                                \
    {"srcpose" #word "given", dumpitem::u8, &srcpose##word##given, 1},                \
    {"trgpose" #word, dumpitem::q, &trgpose##word, 1},                                \
    {"trgpose" #word "given", dumpitem::u8, &trgpose##word##given, 1},
// Four quaternion items per bone of POSE_BONE_LIST: posecorr, posecorrparent and restdir with the
// S and the T suffix.
#define BONE_OUTPUT(name)                                                             \
    {"posecorr" #name, dumpitem::q, &posecorr##name, 1},                              \
    {"posecorrparent" #name, dumpitem::q, &posecorrparent##name, 1},                  \
    {"restdir" #name "S", dumpitem::q, &restdir##name##S, 1},                         \
    {"restdir" #name "T", dumpitem::q, &restdir##name##T, 1},
// Hand bones add only their segvalid byte and trunk bones only their posecorr quaternion.
#define HAND_OUTPUT(name) {"segvalid" #name, dumpitem::u8, &segvalid##name, 1},
#define TRUNK_OUTPUT(name) {"posecorr" #name, dumpitem::q, &posecorr##name, 1},
#define QUAT_ITEM(name) {#name, dumpitem::q, &name, 1},
#define BYTE_ITEM(name) {#name, dumpitem::u8, &name, 1},

// Entries appear in this order to anything that walks the span, such as a name lookup.
const dumpitem items[] = {
    SIDE_TEXTS(src)
    SIDE_TEXTS(trg)
    POSE_JOINT_LIST(SIDE_JOINT)
    BYTE_ITEM(srcmodelPMX) BYTE_ITEM(srcmodelVRM) BYTE_ITEM(srcmodelVRMA) BYTE_ITEM(srcmodelVMD) BYTE_ITEM(srcmodelBVH)
    BYTE_ITEM(trgmodelPMX) BYTE_ITEM(trgmodelVRM) BYTE_ITEM(trgmodelVRMA)
    BYTE_ITEM(trgposeflagLAT) BYTE_ITEM(trgposeflagLWT) BYTE_ITEM(trgposeflagRAT) BYTE_ITEM(trgposeflagRWT)
    POSE_BONE_LIST(BONE_OUTPUT)
    POSE_HAND_BONES(HAND_OUTPUT)
    POSE_TRUNK_LIST(TRUNK_OUTPUT)
    QUAT_ITEM(bonevecLeftArmS) QUAT_ITEM(bonevecLeftArmT) QUAT_ITEM(bonevecRightArmS) QUAT_ITEM(bonevecRightArmT)
    QUAT_ITEM(twistvecLeftArmS) QUAT_ITEM(twistvecLeftHandS) QUAT_ITEM(twistvecRightArmS) QUAT_ITEM(twistvecRightHandS)
    QUAT_ITEM(twistvecLeftArmT) QUAT_ITEM(twistvecLeftHandT) QUAT_ITEM(twistvecRightArmT) QUAT_ITEM(twistvecRightHandT)
    BYTE_ITEM(posetrgVRM)
    QUAT_ITEM(twistaxisLA) QUAT_ITEM(twistaxisLH) QUAT_ITEM(twistaxisRA) QUAT_ITEM(twistaxisRH)
    BYTE_ITEM(twistaxisLAset) BYTE_ITEM(twistaxisLHset) BYTE_ITEM(twistaxisRAset) BYTE_ITEM(twistaxisRHset)
    {"versionstring", dumpitem::str, versionstring, versionstringsize},
};

}  // namespace

std::span<const dumpitem> poseitems()
{
    // The array has static storage, so the span stays valid for the whole run and covers every
    // entry listed above.
    return items;
}
