// The per-bone tracks: one track of keys for each of the 67 bones the programs
// know, and the drivers' work tracks of the same shape. Static storage, paged in
// as used; never a track on the stack. Included by motion.h.
#pragma once

#include <array>
#include <cstdint>

#include "support/support.h"
#include "vmdrecords.h"

// Declares the per-bone track, the global arrays of bone and work tracks, and the trackid order
// that indexes them, with label and Shift-JIS name tables in the same order. It also declares
// named references to each track's fields. A loader appends a key at keys[count] and flags[count]
// of bonetracks[t] and raises count, while the other fields sum up what it was offered. Adding a
// bone means adding an enum entry, a label and a name at the same position, since trackcount sizes
// the tables and the bone array. Work tracks share the bonetrack shape but declare only keys,
// flags and one count-position reference each.
constexpr int MAXTRACKBLOCKS = 32768;   // key slots of a track
// One below MAXTRACKBLOCKS; the loader stops filling at this count and tallies the rest as not
// taken.
constexpr int trackmaxkeys = 32767;     // keys a track holds at most

// Each track is large: two arrays of 32768 entries each, keys and flags, kept parallel by index.
struct bonetrack {
    bonekey keys[MAXTRACKBLOCKS];        // slots 0 .. count - 1 in use
    // Slots in use; the next key goes to keys[count] and flags[count].
    std::int32_t count;
    std::uint8_t flags[MAXTRACKBLOCKS];  // per key: 0xFF taken from the motion, 0 made by the program
    // Kept terminated by the loader, which zero-fills it before copying at most namebytes - 1
    // bytes.
    char name[namebytes];                // the bone name under which keys were last found
    // Counted even for keys over the limit, so it can exceed count.
    std::int32_t reccnt;                 // keys offered whose frame lies in the conversion range
    std::uint8_t moved;                  // 0xFF once a key moved the bone
    // The loader only ever lowers this, so it needs a high starting value before a load.
    std::int32_t minframe;               // twist tracks: smallest frame of a moving key (or one from frame 1 on)
    std::int32_t maxframe;               // twist tracks: largest frame of a moving key, -1 when none
};

// Indexed by trackid values 0 to 66.
extern bonetrack bonetracks[];  // trackcount entries, in the order of trackid
// Indexed by worktrackid values 0 to 15.
extern bonetrack worktracks[];  // worktrackcount entries, in the order of worktrackid

// Per-frame rotations of the left and right arm, the parents of the elbow steps;
// filled by the driver before the separation (see vmdbakeparentrots).
constexpr int framerotslots = 131072;
// Four times MAXTRACKBLOCKS slots per side.
extern quat leftarmframerot[framerotslots];
extern quat rightarmframerot[framerotslots];

// Order matters beyond the tables: the loader prints per-key lines for values up to tkRightThumb2
// and range counts for tkLeftArm through tkRightLegIKp. Inserting an entry before or inside those
// ranges changes what gets printed.
enum trackid : int {
    // Value 0; each later entry is one more, so tkRightFoot is 66.
    tkHeadBone,
    tkNeckBone,
    tkCtrlCenter,
    tkMotherCenter,
    tkCenterBone,
    tkGrooveBone,
    // Value 6. No UpperBody3Name reference is declared, and the loader leaves this track's name
    // alone. Its bone also has the further name upperbody3fullwidth.
    tkUpperBody3,
    // Value 7; its bone also has the further name upperbody2fullwidth.
    tkUpperBody2,
    tkUpperBody,
    tkLowerBody,
    tkWaistBone,
    // Value 11. Thumbs are numbered 0 to 2 and the other fingers 1 to 3; those fingers fill values
    // 17 to 40.
    tkLeftThumb0,
    tkLeftThumb1,
    tkLeftThumb2,
    tkRightThumb0,
    tkRightThumb1,
    // Value 16, the last of the range that prints each moving key.
    tkRightThumb2,
    tkLeftIndex1,
    tkLeftIndex2,
    tkLeftIndex3,
    tkLeftMiddle1,
    tkLeftMiddle2,
    tkLeftMiddle3,
    tkLeftRing1,
    tkLeftRing2,
    tkLeftRing3,
    tkLeftLittle1,
    tkLeftLittle2,
    tkLeftLittle3,
    tkRightIndex1,
    tkRightIndex2,
    tkRightIndex3,
    tkRightMiddle1,
    tkRightMiddle2,
    tkRightMiddle3,
    tkRightRing1,
    tkRightRing2,
    tkRightRing3,
    tkRightLittle1,
    tkRightLittle2,
    tkRightLittle3,
    // Value 41; the two plain shoulders come before the two P shoulders (43 and 44).
    tkLeftShoulder,
    tkRightShoulder,
    tkLeftShoulderP,
    tkRightShoulderP,
    // Value 45, the first of the 16 tracks from tkLeftArm to tkRightLegIKp reported at level 4 and
    // above. The left arm chain runs 45 to 49 and the right one 50 to 54, the order that the
    // backup work tracks follow.
    tkLeftArm,
    // Value 46, one of the four twist tracks (46, 48, 51, 53) that get a reference rotation and a
    // frame span. The loader leaves minframe and maxframe of every other track untouched.
    tkLeftArmTwist,
    tkLeftElbow,
    tkLeftHandTwist,
    tkLeftWrist,
    tkRightArm,
    tkRightArmTwist,
    tkRightElbow,
    tkRightHandTwist,
    tkRightWrist,
    // Value 55; the two arm IK tracks come before the four leg IK tracks.
    tkLeftArmIK,
    tkRightArmIK,
    // Values 57 and 58 have full-width IK letters in their names, while the IKp tracks 59 and 60
    // spell IK in ASCII, so the two kinds never share a name.
    tkLeftLegIK,
    tkRightLegIK,
    tkLeftLegIKp,
    // Value 60, the last of the range reported at level 4 and above.
    tkRightLegIKp,
    // Value 61; each leg runs upper leg, lower leg, foot, left side first, up to 66.
    tkLeftUpperLeg,
    tkLeftLowerLeg,
    tkLeftFoot,
    tkRightUpperLeg,
    tkRightLowerLeg,
    tkRightFoot,
    // 67, which sizes bonetracks and both tables.
    trackcount
};
// Checks the count only. std::array accepts fewer initializers than its size and leaves the rest
// null, so a table missing an entry still compiles.
static_assert(trackcount == 67);

// Labels of the tracks, in track order.
inline constexpr std::array<const char*, trackcount> tracklabels = {
    "HeadBone", "NeckBone", "CtrlCenter", "MotherCenter", "CenterBone", "GrooveBone",
    "UpperBody3", "UpperBody2", "UpperBody", "LowerBody", "WaistBone", "LeftThumb0",
    "LeftThumb1", "LeftThumb2", "RightThumb0", "RightThumb1", "RightThumb2", "LeftIndex1",
    "LeftIndex2", "LeftIndex3", "LeftMiddle1", "LeftMiddle2", "LeftMiddle3", "LeftRing1",
    "LeftRing2", "LeftRing3", "LeftLittle1", "LeftLittle2", "LeftLittle3", "RightIndex1",
    "RightIndex2", "RightIndex3", "RightMiddle1", "RightMiddle2", "RightMiddle3", "RightRing1",
    "RightRing2", "RightRing3", "RightLittle1", "RightLittle2", "RightLittle3", "LeftShoulder",
    "RightShoulder", "LeftShoulderP", "RightShoulderP", "LeftArm", "LeftArmTwist", "LeftElbow",
    "LeftHandTwist", "LeftWrist", "RightArm", "RightArmTwist", "RightElbow", "RightHandTwist",
    "RightWrist", "LeftArmIK", "RightArmIK", "LeftLegIK", "RightLegIK", "LeftLegIKp",
    "RightLegIKp", "LeftUpperLeg", "LeftLowerLeg", "LeftFoot", "RightUpperLeg", "RightLowerLeg",
    "RightFoot",
};

// Bone names of the tracks, in track order (Shift-JIS).
inline constexpr std::array<const char*, trackcount> trackbonenames = {
    "頭"_sj,
    "首"_sj,
    "操作中心"_sj,
    "全ての親"_sj,
    "センター"_sj,
    "グルーブ"_sj,
    "上半身3"_sj,
    "上半身2"_sj,
    "上半身"_sj,
    "下半身"_sj,
    "腰"_sj,
    "左親指０"_sj,
    "左親指１"_sj,
    "左親指２"_sj,
    "右親指０"_sj,
    "右親指１"_sj,
    "右親指２"_sj,
    "左人指１"_sj,
    "左人指２"_sj,
    "左人指３"_sj,
    "左中指１"_sj,
    "左中指２"_sj,
    "左中指３"_sj,
    "左薬指１"_sj,
    "左薬指２"_sj,
    "左薬指３"_sj,
    "左小指１"_sj,
    "左小指２"_sj,
    "左小指３"_sj,
    "右人指１"_sj,
    "右人指２"_sj,
    "右人指３"_sj,
    "右中指１"_sj,
    "右中指２"_sj,
    "右中指３"_sj,
    "右薬指１"_sj,
    "右薬指２"_sj,
    "右薬指３"_sj,
    "右小指１"_sj,
    "右小指２"_sj,
    "右小指３"_sj,
    "左肩"_sj,
    "右肩"_sj,
    "左肩P"_sj,
    "右肩P"_sj,
    "左腕"_sj,
    "左腕捩"_sj,
    "左ひじ"_sj,
    "左手捩"_sj,
    "左手首"_sj,
    "右腕"_sj,
    "右腕捩"_sj,
    "右ひじ"_sj,
    "右手捩"_sj,
    "右手首"_sj,
    "左腕ＩＫ"_sj,
    "右腕ＩＫ"_sj,
    "左足ＩＫ"_sj,
    "右足ＩＫ"_sj,
    "左足IK親"_sj,
    "右足IK親"_sj,
    "左足"_sj,
    "左ひざ"_sj,
    "左足首"_sj,
    "右足"_sj,
    "右ひざ"_sj,
    "右足首"_sj,
};
// Full-width digit, where trackbonenames[tkUpperBody3] has an ASCII 3.
inline constexpr const char* upperbody3fullwidth = "上半身３"_sj;  // further name of UpperBody3
// Full-width digit, where trackbonenames[tkUpperBody2] has an ASCII 2.
inline constexpr const char* upperbody2fullwidth = "上半身２"_sj;  // further name of UpperBody2

// The fields of each track under the names the rest of the system uses.
extern bonekey (&HeadBone)[MAXTRACKBLOCKS];
// Each reference has the full array type, so sizeof gives the whole array. The references of a
// group follow bonetrack's keys, flags, name, count, reccnt and moved in type and order.
extern std::uint8_t (&HeadBoneFlag)[MAXTRACKBLOCKS];
extern char (&HeadBoneName)[namebytes];
// The int32 reference in count's position. Names of this kind put the digit after block, as in
// maxleftthumbblock0, while the array names put it before Flag.
extern std::int32_t& maxheadboneblock;
extern std::int32_t& headbonereccnt;
extern std::uint8_t& headbonemoved;
// Groups appear in trackid order, so this one belongs to track 1 and the nth group to track n.
extern bonekey (&NeckBone)[MAXTRACKBLOCKS];
extern std::uint8_t (&NeckBoneFlag)[MAXTRACKBLOCKS];
extern char (&NeckBoneName)[namebytes];
extern std::int32_t& maxneckboneblock;
extern std::int32_t& neckbonereccnt;
extern std::uint8_t& neckbonemoved;
extern bonekey (&CtrlCenter)[MAXTRACKBLOCKS];
extern std::uint8_t (&CtrlCenterFlag)[MAXTRACKBLOCKS];
extern char (&CtrlCenterName)[namebytes];
extern std::int32_t& maxctrlcenterblock;
extern std::int32_t& ctrlcenterreccnt;
extern std::uint8_t& ctrlcentermoved;
extern bonekey (&MotherCenter)[MAXTRACKBLOCKS];
extern std::uint8_t (&MotherCenterFlag)[MAXTRACKBLOCKS];
extern char (&MotherCenterName)[namebytes];
extern std::int32_t& maxmothercenterblock;
extern std::int32_t& mothercenterreccnt;
extern std::uint8_t& mothercentermoved;
extern bonekey (&CenterBone)[MAXTRACKBLOCKS];
extern std::uint8_t (&CenterBoneFlag)[MAXTRACKBLOCKS];
extern char (&CenterBoneName)[namebytes];
extern std::int32_t& maxcenterboneblock;
extern std::int32_t& centerbonereccnt;
extern std::uint8_t& centerbonemoved;
extern bonekey (&GrooveBone)[MAXTRACKBLOCKS];
extern std::uint8_t (&GrooveBoneFlag)[MAXTRACKBLOCKS];
extern char (&GrooveBoneName)[namebytes];
extern std::int32_t& maxgrooveboneblock;
extern std::int32_t& groovebonereccnt;
extern std::uint8_t& groovebonemoved;
// Only five references here: UpperBody3 has no name reference, in line with the loader never
// setting that track's name.
extern bonekey (&UpperBody3)[MAXTRACKBLOCKS];
extern std::uint8_t (&UpperBody3Flag)[MAXTRACKBLOCKS];
// The digit sits at the end here and in upperbodyreccnt3 and upperbodymoved3, unlike in the array
// names.
extern std::int32_t& maxupperbodyblock3;
extern std::int32_t& upperbodyreccnt3;
extern std::uint8_t& upperbodymoved3;
// Unlike UpperBody3, this group has a name reference.
extern bonekey (&UpperBody2)[MAXTRACKBLOCKS];
extern std::uint8_t (&UpperBody2Flag)[MAXTRACKBLOCKS];
extern char (&UpperBody2Name)[namebytes];
extern std::int32_t& maxupperbodyblock2;
extern std::int32_t& upperbodyreccnt2;
extern std::uint8_t& upperbodymoved2;
extern bonekey (&UpperBody)[MAXTRACKBLOCKS];
extern std::uint8_t (&UpperBodyFlag)[MAXTRACKBLOCKS];
extern char (&UpperBodyName)[namebytes];
extern std::int32_t& maxupperbodyblock;
extern std::int32_t& upperbodyreccnt;
extern std::uint8_t& upperbodymoved;
extern bonekey (&LowerBody)[MAXTRACKBLOCKS];
extern std::uint8_t (&LowerBodyFlag)[MAXTRACKBLOCKS];
extern char (&LowerBodyName)[namebytes];
extern std::int32_t& maxlowerbodyblock;
extern std::int32_t& lowerbodyreccnt;
extern std::uint8_t& lowerbodymoved;
extern bonekey (&WaistBone)[MAXTRACKBLOCKS];
extern std::uint8_t (&WaistBoneFlag)[MAXTRACKBLOCKS];
extern char (&WaistBoneName)[namebytes];
extern std::int32_t& maxwaistboneblock;
extern std::int32_t& waistbonereccnt;
extern std::uint8_t& waistbonemoved;
// The thumb groups use digits 0 to 2 and the other fingers 1 to 3, matching the enum.
extern bonekey (&LeftThumb0)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftThumb0Flag)[MAXTRACKBLOCKS];
extern char (&LeftThumb0Name)[namebytes];
extern std::int32_t& maxleftthumbblock0;
extern std::int32_t& leftthumbreccnt0;
extern std::uint8_t& leftthumbmoved0;
extern bonekey (&LeftThumb1)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftThumb1Flag)[MAXTRACKBLOCKS];
extern char (&LeftThumb1Name)[namebytes];
extern std::int32_t& maxleftthumbblock1;
extern std::int32_t& leftthumbreccnt1;
extern std::uint8_t& leftthumbmoved1;
extern bonekey (&LeftThumb2)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftThumb2Flag)[MAXTRACKBLOCKS];
extern char (&LeftThumb2Name)[namebytes];
extern std::int32_t& maxleftthumbblock2;
extern std::int32_t& leftthumbreccnt2;
extern std::uint8_t& leftthumbmoved2;
extern bonekey (&RightThumb0)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightThumb0Flag)[MAXTRACKBLOCKS];
extern char (&RightThumb0Name)[namebytes];
extern std::int32_t& maxrightthumbblock0;
extern std::int32_t& rightthumbreccnt0;
extern std::uint8_t& rightthumbmoved0;
extern bonekey (&RightThumb1)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightThumb1Flag)[MAXTRACKBLOCKS];
extern char (&RightThumb1Name)[namebytes];
extern std::int32_t& maxrightthumbblock1;
extern std::int32_t& rightthumbreccnt1;
extern std::uint8_t& rightthumbmoved1;
extern bonekey (&RightThumb2)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightThumb2Flag)[MAXTRACKBLOCKS];
extern char (&RightThumb2Name)[namebytes];
extern std::int32_t& maxrightthumbblock2;
extern std::int32_t& rightthumbreccnt2;
extern std::uint8_t& rightthumbmoved2;
// Finger groups run index, middle, ring, little for the left hand and then the same for the right,
// three joints each, as trackid values 17 to 40 do.
extern bonekey (&LeftIndex1)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftIndex1Flag)[MAXTRACKBLOCKS];
extern char (&LeftIndex1Name)[namebytes];
extern std::int32_t& maxleftindexblock1;
extern std::int32_t& leftindexreccnt1;
extern std::uint8_t& leftindexmoved1;
extern bonekey (&LeftIndex2)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftIndex2Flag)[MAXTRACKBLOCKS];
extern char (&LeftIndex2Name)[namebytes];
extern std::int32_t& maxleftindexblock2;
extern std::int32_t& leftindexreccnt2;
extern std::uint8_t& leftindexmoved2;
extern bonekey (&LeftIndex3)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftIndex3Flag)[MAXTRACKBLOCKS];
extern char (&LeftIndex3Name)[namebytes];
extern std::int32_t& maxleftindexblock3;
extern std::int32_t& leftindexreccnt3;
extern std::uint8_t& leftindexmoved3;
extern bonekey (&LeftMiddle1)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftMiddle1Flag)[MAXTRACKBLOCKS];
extern char (&LeftMiddle1Name)[namebytes];
extern std::int32_t& maxleftmiddleblock1;
extern std::int32_t& leftmiddlereccnt1;
extern std::uint8_t& leftmiddlemoved1;
extern bonekey (&LeftMiddle2)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftMiddle2Flag)[MAXTRACKBLOCKS];
extern char (&LeftMiddle2Name)[namebytes];
extern std::int32_t& maxleftmiddleblock2;
extern std::int32_t& leftmiddlereccnt2;
extern std::uint8_t& leftmiddlemoved2;
extern bonekey (&LeftMiddle3)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftMiddle3Flag)[MAXTRACKBLOCKS];
extern char (&LeftMiddle3Name)[namebytes];
extern std::int32_t& maxleftmiddleblock3;
extern std::int32_t& leftmiddlereccnt3;
extern std::uint8_t& leftmiddlemoved3;
extern bonekey (&LeftRing1)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftRing1Flag)[MAXTRACKBLOCKS];
extern char (&LeftRing1Name)[namebytes];
extern std::int32_t& maxleftringblock1;
extern std::int32_t& leftringreccnt1;
extern std::uint8_t& leftringmoved1;
extern bonekey (&LeftRing2)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftRing2Flag)[MAXTRACKBLOCKS];
extern char (&LeftRing2Name)[namebytes];
extern std::int32_t& maxleftringblock2;
extern std::int32_t& leftringreccnt2;
extern std::uint8_t& leftringmoved2;
extern bonekey (&LeftRing3)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftRing3Flag)[MAXTRACKBLOCKS];
extern char (&LeftRing3Name)[namebytes];
extern std::int32_t& maxleftringblock3;
extern std::int32_t& leftringreccnt3;
extern std::uint8_t& leftringmoved3;
extern bonekey (&LeftLittle1)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftLittle1Flag)[MAXTRACKBLOCKS];
extern char (&LeftLittle1Name)[namebytes];
extern std::int32_t& maxleftlittleblock1;
extern std::int32_t& leftlittlereccnt1;
extern std::uint8_t& leftlittlemoved1;
extern bonekey (&LeftLittle2)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftLittle2Flag)[MAXTRACKBLOCKS];
extern char (&LeftLittle2Name)[namebytes];
extern std::int32_t& maxleftlittleblock2;
extern std::int32_t& leftlittlereccnt2;
extern std::uint8_t& leftlittlemoved2;
extern bonekey (&LeftLittle3)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftLittle3Flag)[MAXTRACKBLOCKS];
extern char (&LeftLittle3Name)[namebytes];
extern std::int32_t& maxleftlittleblock3;
extern std::int32_t& leftlittlereccnt3;
extern std::uint8_t& leftlittlemoved3;
// First right-hand finger group, track 29.
extern bonekey (&RightIndex1)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightIndex1Flag)[MAXTRACKBLOCKS];
extern char (&RightIndex1Name)[namebytes];
extern std::int32_t& maxrightindexblock1;
extern std::int32_t& rightindexreccnt1;
extern std::uint8_t& rightindexmoved1;
extern bonekey (&RightIndex2)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightIndex2Flag)[MAXTRACKBLOCKS];
extern char (&RightIndex2Name)[namebytes];
extern std::int32_t& maxrightindexblock2;
extern std::int32_t& rightindexreccnt2;
extern std::uint8_t& rightindexmoved2;
extern bonekey (&RightIndex3)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightIndex3Flag)[MAXTRACKBLOCKS];
extern char (&RightIndex3Name)[namebytes];
extern std::int32_t& maxrightindexblock3;
extern std::int32_t& rightindexreccnt3;
extern std::uint8_t& rightindexmoved3;
extern bonekey (&RightMiddle1)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightMiddle1Flag)[MAXTRACKBLOCKS];
extern char (&RightMiddle1Name)[namebytes];
extern std::int32_t& maxrightmiddleblock1;
extern std::int32_t& rightmiddlereccnt1;
extern std::uint8_t& rightmiddlemoved1;
extern bonekey (&RightMiddle2)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightMiddle2Flag)[MAXTRACKBLOCKS];
extern char (&RightMiddle2Name)[namebytes];
extern std::int32_t& maxrightmiddleblock2;
extern std::int32_t& rightmiddlereccnt2;
extern std::uint8_t& rightmiddlemoved2;
extern bonekey (&RightMiddle3)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightMiddle3Flag)[MAXTRACKBLOCKS];
extern char (&RightMiddle3Name)[namebytes];
extern std::int32_t& maxrightmiddleblock3;
extern std::int32_t& rightmiddlereccnt3;
extern std::uint8_t& rightmiddlemoved3;
extern bonekey (&RightRing1)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightRing1Flag)[MAXTRACKBLOCKS];
extern char (&RightRing1Name)[namebytes];
extern std::int32_t& maxrightringblock1;
extern std::int32_t& rightringreccnt1;
extern std::uint8_t& rightringmoved1;
extern bonekey (&RightRing2)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightRing2Flag)[MAXTRACKBLOCKS];
extern char (&RightRing2Name)[namebytes];
extern std::int32_t& maxrightringblock2;
extern std::int32_t& rightringreccnt2;
extern std::uint8_t& rightringmoved2;
extern bonekey (&RightRing3)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightRing3Flag)[MAXTRACKBLOCKS];
extern char (&RightRing3Name)[namebytes];
extern std::int32_t& maxrightringblock3;
extern std::int32_t& rightringreccnt3;
extern std::uint8_t& rightringmoved3;
extern bonekey (&RightLittle1)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightLittle1Flag)[MAXTRACKBLOCKS];
extern char (&RightLittle1Name)[namebytes];
extern std::int32_t& maxrightlittleblock1;
extern std::int32_t& rightlittlereccnt1;
extern std::uint8_t& rightlittlemoved1;
extern bonekey (&RightLittle2)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightLittle2Flag)[MAXTRACKBLOCKS];
extern char (&RightLittle2Name)[namebytes];
extern std::int32_t& maxrightlittleblock2;
extern std::int32_t& rightlittlereccnt2;
extern std::uint8_t& rightlittlemoved2;
extern bonekey (&RightLittle3)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightLittle3Flag)[MAXTRACKBLOCKS];
extern char (&RightLittle3Name)[namebytes];
extern std::int32_t& maxrightlittleblock3;
extern std::int32_t& rightlittlereccnt3;
extern std::uint8_t& rightlittlemoved3;
// Track 41, the first of the four shoulder groups.
extern bonekey (&LeftShoulder)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftShoulderFlag)[MAXTRACKBLOCKS];
extern char (&LeftShoulderName)[namebytes];
extern std::int32_t& maxleftshoulderblock;
extern std::int32_t& leftshoulderreccnt;
extern std::uint8_t& leftshouldermoved;
extern bonekey (&RightShoulder)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightShoulderFlag)[MAXTRACKBLOCKS];
extern char (&RightShoulderName)[namebytes];
extern std::int32_t& maxrightshoulderblock;
extern std::int32_t& rightshoulderreccnt;
extern std::uint8_t& rightshouldermoved;
// Track 43; the P groups share the full six-reference shape of the plain shoulders.
extern bonekey (&LeftShoulderP)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftShoulderPFlag)[MAXTRACKBLOCKS];
extern char (&LeftShoulderPName)[namebytes];
extern std::int32_t& maxleftshoulderpblock;
extern std::int32_t& leftshoulderpreccnt;
extern std::uint8_t& leftshoulderpmoved;
extern bonekey (&RightShoulderP)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightShoulderPFlag)[MAXTRACKBLOCKS];
extern char (&RightShoulderPName)[namebytes];
extern std::int32_t& maxrightshoulderpblock;
extern std::int32_t& rightshoulderpreccnt;
extern std::uint8_t& rightshoulderpmoved;
// First group of the arm chain. The left entries, tracks 45 to 49, have backup work tracks in the
// same order.
extern bonekey (&LeftArm)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftArmFlag)[MAXTRACKBLOCKS];
extern char (&LeftArmName)[namebytes];
extern std::int32_t& maxleftarmblock;
extern std::int32_t& leftarmreccnt;
extern std::uint8_t& leftarmmoved;
// Track 46, a twist track; its group has eight references instead of six.
extern bonekey (&LeftArmTwist)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftArmTwistFlag)[MAXTRACKBLOCKS];
extern char (&LeftArmTwistName)[namebytes];
extern std::int32_t& maxleftarmtwistblock;
extern std::int32_t& leftarmtwistreccnt;
extern std::uint8_t& leftarmtwistmoved;
// The two extra references take the place of minframe and maxframe, and only the four twist tracks
// declare them.
extern std::int32_t& leftarmtwistminframe;
// With moving keys at frames 10 and 90 and a still key at frame 5, the loader leaves minframe at 5
// (if it started higher) and maxframe at 90.
extern std::int32_t& leftarmtwistmaxframe;
extern bonekey (&LeftElbow)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftElbowFlag)[MAXTRACKBLOCKS];
extern char (&LeftElbowName)[namebytes];
extern std::int32_t& maxleftelbowblock;
extern std::int32_t& leftelbowreccnt;
extern std::uint8_t& leftelbowmoved;
// Track 48, the left hand twist, with the same eight-reference shape.
extern bonekey (&LeftHandTwist)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftHandTwistFlag)[MAXTRACKBLOCKS];
extern char (&LeftHandTwistName)[namebytes];
extern std::int32_t& maxlefthandtwistblock;
extern std::int32_t& lefthandtwistreccnt;
extern std::uint8_t& lefthandtwistmoved;
// Lowered both by moving keys at any frame and by still keys from frame 1 on.
extern std::int32_t& lefthandtwistminframe;
extern std::int32_t& lefthandtwistmaxframe;
extern bonekey (&LeftWrist)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftWristFlag)[MAXTRACKBLOCKS];
extern char (&LeftWristName)[namebytes];
extern std::int32_t& maxleftwristblock;
extern std::int32_t& leftwristreccnt;
extern std::uint8_t& leftwristmoved;
// Track 50, the start of the right arm chain.
extern bonekey (&RightArm)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightArmFlag)[MAXTRACKBLOCKS];
extern char (&RightArmName)[namebytes];
extern std::int32_t& maxrightarmblock;
extern std::int32_t& rightarmreccnt;
extern std::uint8_t& rightarmmoved;
// Track 51, a twist track.
extern bonekey (&RightArmTwist)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightArmTwistFlag)[MAXTRACKBLOCKS];
extern char (&RightArmTwistName)[namebytes];
extern std::int32_t& maxrightarmtwistblock;
extern std::int32_t& rightarmtwistreccnt;
extern std::uint8_t& rightarmtwistmoved;
// Same span rules as the left twist tracks.
extern std::int32_t& rightarmtwistminframe;
extern std::int32_t& rightarmtwistmaxframe;
extern bonekey (&RightElbow)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightElbowFlag)[MAXTRACKBLOCKS];
extern char (&RightElbowName)[namebytes];
extern std::int32_t& maxrightelbowblock;
extern std::int32_t& rightelbowreccnt;
extern std::uint8_t& rightelbowmoved;
// Track 53, the last twist track.
extern bonekey (&RightHandTwist)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightHandTwistFlag)[MAXTRACKBLOCKS];
extern char (&RightHandTwistName)[namebytes];
extern std::int32_t& maxrighthandtwistblock;
extern std::int32_t& righthandtwistreccnt;
extern std::uint8_t& righthandtwistmoved;
// Span of the right hand twist; maxframe stays -1 when no key moved it.
extern std::int32_t& righthandtwistminframe;
extern std::int32_t& righthandtwistmaxframe;
extern bonekey (&RightWrist)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightWristFlag)[MAXTRACKBLOCKS];
extern char (&RightWristName)[namebytes];
extern std::int32_t& maxrightwristblock;
extern std::int32_t& rightwristreccnt;
extern std::uint8_t& rightwristmoved;
// Track 55, the first of the IK groups.
extern bonekey (&LeftArmIK)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftArmIKFlag)[MAXTRACKBLOCKS];
extern char (&LeftArmIKName)[namebytes];
extern std::int32_t& maxleftarmikblock;
extern std::int32_t& leftarmikreccnt;
extern std::uint8_t& leftarmikmoved;
extern bonekey (&RightArmIK)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightArmIKFlag)[MAXTRACKBLOCKS];
extern char (&RightArmIKName)[namebytes];
extern std::int32_t& maxrightarmikblock;
extern std::int32_t& rightarmikreccnt;
extern std::uint8_t& rightarmikmoved;
// Track 57, whose name uses full-width IK letters.
extern bonekey (&LeftLegIK)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftLegIKFlag)[MAXTRACKBLOCKS];
extern char (&LeftLegIKName)[namebytes];
extern std::int32_t& maxleftlegikblock;
extern std::int32_t& leftlegikreccnt;
extern std::uint8_t& leftlegikmoved;
extern bonekey (&RightLegIK)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightLegIKFlag)[MAXTRACKBLOCKS];
extern char (&RightLegIKName)[namebytes];
extern std::int32_t& maxrightlegikblock;
extern std::int32_t& rightlegikreccnt;
extern std::uint8_t& rightlegikmoved;
// Track 59, whose name spells IK in ASCII.
extern bonekey (&LeftLegIKp)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftLegIKpFlag)[MAXTRACKBLOCKS];
extern char (&LeftLegIKpName)[namebytes];
extern std::int32_t& maxleftlegikpblock;
extern std::int32_t& leftlegikpreccnt;
extern std::uint8_t& leftlegikpmoved;
extern bonekey (&RightLegIKp)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightLegIKpFlag)[MAXTRACKBLOCKS];
extern char (&RightLegIKpName)[namebytes];
extern std::int32_t& maxrightlegikpblock;
extern std::int32_t& rightlegikpreccnt;
extern std::uint8_t& rightlegikpmoved;
// Track 61, the first of the six leg groups.
extern bonekey (&LeftUpperLeg)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftUpperLegFlag)[MAXTRACKBLOCKS];
extern char (&LeftUpperLegName)[namebytes];
extern std::int32_t& maxleftupperlegblock;
extern std::int32_t& leftupperlegreccnt;
extern std::uint8_t& leftupperlegmoved;
extern bonekey (&LeftLowerLeg)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftLowerLegFlag)[MAXTRACKBLOCKS];
extern char (&LeftLowerLegName)[namebytes];
extern std::int32_t& maxleftlowerlegblock;
extern std::int32_t& leftlowerlegreccnt;
extern std::uint8_t& leftlowerlegmoved;
extern bonekey (&LeftFoot)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftFootFlag)[MAXTRACKBLOCKS];
extern char (&LeftFootName)[namebytes];
extern std::int32_t& maxleftfootblock;
extern std::int32_t& leftfootreccnt;
extern std::uint8_t& leftfootmoved;
extern bonekey (&RightUpperLeg)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightUpperLegFlag)[MAXTRACKBLOCKS];
extern char (&RightUpperLegName)[namebytes];
extern std::int32_t& maxrightupperlegblock;
extern std::int32_t& rightupperlegreccnt;
extern std::uint8_t& rightupperlegmoved;
extern bonekey (&RightLowerLeg)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightLowerLegFlag)[MAXTRACKBLOCKS];
extern char (&RightLowerLegName)[namebytes];
extern std::int32_t& maxrightlowerlegblock;
extern std::int32_t& rightlowerlegreccnt;
extern std::uint8_t& rightlowerlegmoved;
// Last bone group, track 66.
extern bonekey (&RightFoot)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightFootFlag)[MAXTRACKBLOCKS];
extern char (&RightFootName)[namebytes];
extern std::int32_t& maxrightfootblock;
extern std::int32_t& rightfootreccnt;
extern std::uint8_t& rightfootmoved;

// The drivers' work tracks: wrist-twist mixes and the backups of the arm chain.
enum worktrackid : int {
    // Value 0. The first six entries are mixes of arm, elbow and wrist for each side, and the last
    // ten are backups.
    wkLeftArmMix,
    wkLeftElbowMix,
    wkLeftWristMix,
    // Value 3; mixes exist for arm, elbow and wrist but not for the twist bones.
    wkRightArmMix,
    wkRightElbowMix,
    wkRightWristMix,
    // Backups follow tkLeftArm through tkRightWrist (45 to 54) one for one, so wkLeftArmBackup + k
    // matches tkLeftArm + k for k from 0 to 9.
    wkLeftArmBackup,
    wkLeftArmTwistBackup,
    wkLeftElbowBackup,
    wkLeftHandTwistBackup,
    wkLeftWristBackup,
    wkRightArmBackup,
    wkRightArmTwistBackup,
    wkRightElbowBackup,
    wkRightHandTwistBackup,
    wkRightWristBackup,
    // 16, the size of worktracks.
    worktrackcount
};
// Work tracks declare only keys, flags and the count-position reference; their name, reccnt, moved
// and frame fields have no named reference.
extern bonekey (&LeftArmMix)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftArmMixFlag)[MAXTRACKBLOCKS];
extern std::int32_t& maxleftarmmixblock;
extern bonekey (&LeftElbowMix)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftElbowMixFlag)[MAXTRACKBLOCKS];
extern std::int32_t& maxleftelbowmixblock;
extern bonekey (&LeftWristMix)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftWristMixFlag)[MAXTRACKBLOCKS];
extern std::int32_t& maxleftwristmixblock;
// The right-side mixes follow the left ones in the same arm, elbow, wrist order.
extern bonekey (&RightArmMix)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightArmMixFlag)[MAXTRACKBLOCKS];
extern std::int32_t& maxrightarmmixblock;
extern bonekey (&RightElbowMix)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightElbowMixFlag)[MAXTRACKBLOCKS];
extern std::int32_t& maxrightelbowmixblock;
extern bonekey (&RightWristMix)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightWristMixFlag)[MAXTRACKBLOCKS];
extern std::int32_t& maxrightwristmixblock;
// First backup group, matching the LeftArm track.
extern bonekey (&LeftArmBackup)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftArmBackupFlag)[MAXTRACKBLOCKS];
extern std::int32_t& maxleftarmbackupblock;
// Backup of the twist track 46.
extern bonekey (&LeftArmTwistBackup)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftArmTwistBackupFlag)[MAXTRACKBLOCKS];
extern std::int32_t& maxleftarmtwistbackupblock;
extern bonekey (&LeftElbowBackup)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftElbowBackupFlag)[MAXTRACKBLOCKS];
extern std::int32_t& maxleftelbowbackupblock;
extern bonekey (&LeftHandTwistBackup)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftHandTwistBackupFlag)[MAXTRACKBLOCKS];
extern std::int32_t& maxlefthandtwistbackupblock;
extern bonekey (&LeftWristBackup)[MAXTRACKBLOCKS];
extern std::uint8_t (&LeftWristBackupFlag)[MAXTRACKBLOCKS];
extern std::int32_t& maxleftwristbackupblock;
// First right-side backup, matching track 50.
extern bonekey (&RightArmBackup)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightArmBackupFlag)[MAXTRACKBLOCKS];
extern std::int32_t& maxrightarmbackupblock;
extern bonekey (&RightArmTwistBackup)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightArmTwistBackupFlag)[MAXTRACKBLOCKS];
extern std::int32_t& maxrightarmtwistbackupblock;
extern bonekey (&RightElbowBackup)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightElbowBackupFlag)[MAXTRACKBLOCKS];
extern std::int32_t& maxrightelbowbackupblock;
extern bonekey (&RightHandTwistBackup)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightHandTwistBackupFlag)[MAXTRACKBLOCKS];
extern std::int32_t& maxrighthandtwistbackupblock;
// Last work track, index 15, matching the RightWrist track.
extern bonekey (&RightWristBackup)[MAXTRACKBLOCKS];
extern std::uint8_t (&RightWristBackupFlag)[MAXTRACKBLOCKS];
// Count-position reference of the last work track.
extern std::int32_t& maxrightwristbackupblock;
