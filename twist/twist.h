// Twist separation: moving the roll of arm and elbow rotations into the twist bones.
#pragma once

#include <cstdint>

#include "support/records.h"

// Twist-direction networks P and M: two fixed feed-forward networks of 8 inputs,
// two hidden layers of 8 neurons and one output, every layer squashed by tanh.
// Their outputs foutP and foutM lie in [-1, 1] and tell the arm twist split in
// which direction an ambiguous twist is read. The tables are filled once by
// nninit and read-only afterwards; an evaluation overwrites nninput and the
// network's activations, so it is not reentrant. Neurons and inputs count from 1.
constexpr int nnweightlayers = 3;  // weight layers of a network table
constexpr int nnslots = 16;        // slots per layer: index 0 is the bias column, 1..15 neurons

extern std::int32_t nnlayersP[nnweightlayers + 1];  // neurons per layer: 8, 8, 8, 1 after nninit
extern std::int32_t nnlayersM[nnweightlayers + 1];
extern std::int32_t nnnlayerP;  // weight layers in use: 3 after nninit, 0 before
extern std::int32_t nnnlayerM;
extern std::uint8_t nntanhP[nnweightlayers];  // 1 = squash the layer's output with tanh
extern std::uint8_t nntanhM[nnweightlayers];
// [weight layer][neuron i][0 = bias, j = weight of input j]; unused entries are 0.
extern float nnweightP[nnweightlayers][nnslots][nnslots];
extern float nnweightM[nnweightlayers][nnslots][nnslots];
extern float nnactP[nnweightlayers + 1][nnslots];  // [layer][neuron]; layer 0 = the inputs
extern float nnactM[nnweightlayers + 1][nnslots];
// The input vector both networks read, 1..8: cos and sin of the twist angle, a
// direction (3), the fold angle mapped to [-1, 1], a bend vector (2).
extern float nninput[9];

// Fills both networks and stores their weight-layer counts; returns 0. Running it
// again writes the same bytes.
int nninit();
// Writes the network's tanh flags, layer sizes and whole weight table (unused
// entries zeroed); returns the number of weight layers, 3.
int nnsetupP(std::uint8_t (&flags)[nnweightlayers], std::int32_t (&sizes)[nnweightlayers + 1],
             float (&weights)[nnweightlayers][nnslots][nnslots]);
int nnsetupM(std::uint8_t (&flags)[nnweightlayers], std::int32_t (&sizes)[nnweightlayers + 1],
             float (&weights)[nnweightlayers][nnslots][nnslots]);
// nninput := cos and sin of tang (degrees), d1..d3, angfold / 90 - 1 (angfold in
// degrees, 0..180), b1, b2; returns 0. Inputs are not validated.
int nnsetinput(float tang, float d1, float d2, float d3, float angfold, float b1, float b2);
// Copies nninput into layer 0, runs the network and returns its output neuron;
// 0 when the weight-layer count is outside 0..3.
float nnfoutP();
float nnfoutM();
// Computes layer l + 1 from layer l: bias plus the weighted inputs summed in
// ascending order in float, then, when flags[l] is set, +-1 beyond |x| > 33 and
// tanh otherwise. 0, or -1 with nothing written when l or a layer size is out of range.
int nnlayerforward(int l, const std::int32_t (&sizes)[nnweightlayers + 1], const std::uint8_t (&flags)[nnweightlayers],
                   const float (&weights)[nnweightlayers][nnslots][nnslots], float (&act)[nnweightlayers + 1][nnslots]);
// nnlayerforward for l = 0 .. nlayers - 1; 0, or -1 when nlayers is outside 0..3
// or a layer fails (the layers before it stay computed).
int nnforward(int nlayers, const std::int32_t (&sizes)[nnweightlayers + 1], const std::uint8_t (&flags)[nnweightlayers],
              const float (&weights)[nnweightlayers][nnslots][nnslots], float (&act)[nnweightlayers + 1][nnslots]);

// The unit direction of a twist axis (x, y, z; w never read) into *out (w = 0):
// (x, y, z) / length, computed in float. An axis whose squared length overflows a
// float (components of some 1e19 and beyond), or falls below the smallest normal
// float without reaching 0 (some 1e-19 and below), is first divided by its largest
// component, so that every finite axis gives its direction at unit length. False,
// *out untouched, for a zero axis, also one whose squared length is 0 in float (all
// components below some 1e-23); an axis with an infinite or NaN component is divided
// by its length as it stands (giving zeros or NaNs).
bool twistunitaxis(quat* out, const quat* axis);
// Swing-twist decomposition of the rotation q about the direction of axis (only
// x, y, z read, any positive length). The twist is a rotation about the axis with
// w >= 0, the identity when q has almost no part about it; the swing is the rest,
// canonical (w >= 0). A non-zero order gives q = twist * swing (the swing applied
// first), zero gives q = swing * twist. An axis at or near -Y is taken to +Y by
// the half turn about Z, so it gives the same twist rotation as +Y; a zero axis
// gives the identity twist and q canonical as the swing. Outputs may alias q.
// Returns 0.
int quatswingtwist(quat* swing, quat* twist, const quat* q, const quat* axis, std::uint8_t order);
// quatswingtwist about (0, 1, 0) with order 255: q = twist * swing. Returns 0.
int quatswingtwistY(quat* swing, quat* twist, const quat* q);

// Arm twist split: the roll of an arm, elbow or wrist key about its twist axis is
// taken out of the key's rotation. Angles are degrees. Modes: 0 (Std, the twist
// bone below: rot = rest * twist), 3 (FWD, the twist bone above: rot = twist *
// rest), 0xEC (Elbow: the twist angle estimated from the roll and the bend, with
// a running state carried from key to key, rot = twist * rest) and 0xEF (Sleeve:
// as 0xEC, blended with the roll about a second axis). Sides: 12 left arm, 3 right
// arm, 0 none; 0xEC and 0xEF need 12 or 3, modes 0 and 3 take 0.

// The running estimate of the elbow and sleeve modes, owned by the caller.
struct armsplitstate {
    float lastArm;     // degrees: realfulls of the previous key
    float valArm;      // 0..1: confidence of lastArm
    float lastHand;    // degrees: realtang of the previous key
    float valHand;     // 0..1: confidence of lastHand
    float lastSleeve;  // degrees: sleevefulls of the previous key (mode 0xEF)
    float valSleeve;   // 0..1: its confidence
};

// The split of rot about the direction of axis (x, y, z only; any length; w never
// read). twist is a rotation about that direction with w >= 0; rest is canonical.
// axis2 is read only in mode 0xEF; parentrot turns the axis for the networks.
// The six state floats are read at entry and, decayed, written back only when
// update is non-zero; so are foutPout, foutMout, nnused and tanginrange, each only
// when not null. jumpframe may be null: a jump of the estimate then adds a report
// line as a collector holding 0 would. An axis of zero length gives the identity
// twist and rest = canonical(rot) and changes nothing else. The outputs may alias
// the inputs. Returns 0.
int armtwistsplitcore(quat* rest, quat* twist, const quat* rot, const quat* axis, const quat* axis2, float ratio,
                      float hingeoffset, const quat* parentrot, float* lastArm, float* valArm, float* lastHand,
                      float* valHand, float* lastSleeve, float* valSleeve, std::uint8_t update,
                      std::int32_t* jumpframe, float* foutPout, float* foutMout, std::uint8_t* nnused,
                      std::uint8_t* tanginrange, std::int32_t mode, std::int8_t side, std::int32_t frame);

// The entry points: each fixes mode and side and passes what its shape lacks
// (axis2 = axis outside the sleeve shapes; identity parent, hinge 0 and frame 0 in
// the plain shapes; two private sleeve floats, 0 on every call, outside the sleeve
// shapes; no collector and no outputs without X; ratio 1.0 in the K1 family).
// update passes its low byte, so 256 means no update. Each returns 0.
int armtwistsplitStd(quat* rest, quat* twist, const quat* rot, const quat* axis, float ratio, float* lastArm,
                     float* valArm, float* lastHand, float* valHand, int update);
int armtwistsplitFWD(quat* rest, quat* twist, const quat* rot, const quat* axis, float ratio, float* lastArm,
                     float* valArm, float* lastHand, float* valHand, int update);
int armtwistsplitElbowL(quat* rest, quat* twist, const quat* rot, const quat* axis, float ratio,
                        const quat* parentrot, float* lastArm, float* valArm, float* lastHand, float* valHand,
                        int update, float hingeoffset, std::int32_t frame);
int armtwistsplitElbowR(quat* rest, quat* twist, const quat* rot, const quat* axis, float ratio,
                        const quat* parentrot, float* lastArm, float* valArm, float* lastHand, float* valHand,
                        int update, float hingeoffset, std::int32_t frame);
int armtwistsplitElbowLX(quat* rest, quat* twist, const quat* rot, const quat* axis, float ratio,
                         const quat* parentrot, float* lastArm, float* valArm, float* lastHand, float* valHand,
                         int update, std::int32_t* jumpframe, float* foutPout, float* foutMout,
                         std::uint8_t* nnused, std::uint8_t* tanginrange, float hingeoffset, std::int32_t frame);
int armtwistsplitElbowRX(quat* rest, quat* twist, const quat* rot, const quat* axis, float ratio,
                         const quat* parentrot, float* lastArm, float* valArm, float* lastHand, float* valHand,
                         int update, std::int32_t* jumpframe, float* foutPout, float* foutMout,
                         std::uint8_t* nnused, std::uint8_t* tanginrange, float hingeoffset, std::int32_t frame);
int armtwistsplitSleeveL(quat* rest, quat* twist, const quat* rot, const quat* axis, const quat* axis2, float ratio,
                         const quat* parentrot, float* lastArm, float* valArm, float* lastHand, float* valHand,
                         float* lastSleeve, float* valSleeve, int update, float hingeoffset, std::int32_t frame);
int armtwistsplitSleeveR(quat* rest, quat* twist, const quat* rot, const quat* axis, const quat* axis2, float ratio,
                         const quat* parentrot, float* lastArm, float* valArm, float* lastHand, float* valHand,
                         float* lastSleeve, float* valSleeve, int update, float hingeoffset, std::int32_t frame);
int armtwistsplitSleeveLX(quat* rest, quat* twist, const quat* rot, const quat* axis, const quat* axis2,
                          float ratio, const quat* parentrot, float* lastArm, float* valArm, float* lastHand,
                          float* valHand, float* lastSleeve, float* valSleeve, int update, std::int32_t* jumpframe,
                          float* foutPout, float* foutMout, std::uint8_t* nnused, std::uint8_t* tanginrange,
                          float hingeoffset, std::int32_t frame);
int armtwistsplitSleeveRX(quat* rest, quat* twist, const quat* rot, const quat* axis, const quat* axis2,
                          float ratio, const quat* parentrot, float* lastArm, float* valArm, float* lastHand,
                          float* valHand, float* lastSleeve, float* valSleeve, int update, std::int32_t* jumpframe,
                          float* foutPout, float* foutMout, std::uint8_t* nnused, std::uint8_t* tanginrange,
                          float hingeoffset, std::int32_t frame);
int armtwistsplitStdK1(quat* rest, quat* twist, const quat* rot, const quat* axis, float* lastArm, float* valArm,
                       float* lastHand, float* valHand, int update);
int armtwistsplitElbowLK1(quat* rest, quat* twist, const quat* rot, const quat* axis, const quat* parentrot,
                          float* lastArm, float* valArm, float* lastHand, float* valHand, int update,
                          float hingeoffset, std::int32_t frame);
int armtwistsplitElbowRK1(quat* rest, quat* twist, const quat* rot, const quat* axis, const quat* parentrot,
                          float* lastArm, float* valArm, float* lastHand, float* valHand, int update,
                          float hingeoffset, std::int32_t frame);
int armtwistsplitSleeveLK1(quat* rest, quat* twist, const quat* rot, const quat* axis, const quat* axis2,
                           const quat* parentrot, float* lastArm, float* valArm, float* lastHand, float* valHand,
                           float* lastSleeve, float* valSleeve, int update, float hingeoffset, std::int32_t frame);
int armtwistsplitSleeveRK1(quat* rest, quat* twist, const quat* rot, const quat* axis, const quat* axis2,
                           const quat* parentrot, float* lastArm, float* valArm, float* lastHand, float* valHand,
                           float* lastSleeve, float* valSleeve, int update, float hingeoffset, std::int32_t frame);

// The steps of the split, in the order armtwistsplitcore runs them. Exposed so
// that tests can reach their thresholds exactly.

// The key measured in the frame in which the axis is +X.
struct armsplitmeas {
    quat inframe;   // canonical(rot) seen in that frame
    float angfold;  // degrees, 0..180: the bend of the axis
    float tang;     // degrees, (-180, 180]: the roll left once the bend is undone along the shortest arc
    float b1, b2;   // the bend vector the networks read, mirrored by side
    float fulls;    // degrees, (-180, 180]: the direction of the bend around the axis; 0 when |b| < 1e-6
};
// Measures rot about the unit direction a (x, y, z). With k the image of the axis,
// b = (-k1, k2) for side 3 and (k1, -k2) for any other side. Returns 0.
int armsplitmeasure(armsplitmeas* m, const quat* rot, const quat* a, std::int8_t side);
// realtang, the roll read with its 360-degree ambiguity resolved: inside the window
// [-45, 120] as it stands (a jump of more than 180.01 from lastHand reported to
// jumpframe or as a report line), else by the networks' outputs or the fixed
// window when valHand < 0.3, else by continuity with lastHand. Updates lastHand
// and valHand in st, sets *tanginrange to 255 or 0, prints the diagnostic lines.
float armsplitrealtang(float tang, float foutP, float foutM, armsplitstate* st, std::uint8_t* tanginrange,
                       std::int32_t* jumpframe, std::int8_t side, std::int32_t frame);
// realfulls, the bend direction resolved by the bend angfold, continuity with
// lastArm and the limits around realtang; updates lastArm, valArm and, in mode
// 0xEF, limits *sleevefulls to realtang +- 175 and sets lastSleeve and valSleeve.
float armsplitrealfulls(float angfold, float fulls, float realtang, float* sleevefulls, armsplitstate* st,
                        std::int32_t mode, std::uint8_t update);
// fang, the twist angle in [-178, 178]: realtang * 90 / 210 for a straight arm,
// realfulls - hingeoffset for a bent one, a blend between, and in mode 0xEF the
// sleeve blend of SleeveMode and kSLV.
float armsplitfang(float realfulls, float hingeoffset, float realtang, float angfold, float sleevefulls,
                   std::int32_t mode);

#include "motion/motion.h"  // bonekey, for the separation below

// Per-key twist separation: the roll of every key of a bone track moves into the
// track of its twist bone. The twist track is rebuilt with one key per source key
// (same frame, flag, position and X, Y, Z curves; name twistname) holding the
// twist; the source key keeps the rest. Between two keys whose rotations differ
// the rotation curves of both tracks are refitted so that the two motions played
// together follow the source's motion. Modes: 0 (rot = rest * twist), 3, 0xEC and
// 0xEF (rot = twist * rest; 0xEC and 0xEF with the running estimate of the elbow
// split and side 12 or 3), 0xFF (the roll about Y, rot = twist * rest). A key at
// frame f is split with parentrots[f] and a sample at frame b with parentrots[b],
// each index limited to 0 .. parentlast (a parentlast below 0 counts as 0): the
// list holds at least one entry. The first old twist key at or after convFromFrame
// (when it is the old track's first key) is multiplied in front of the first new
// twist. The elbow and sleeve modes watch the estimate and add jump reports and
// abnormal frames to the run's twist report. Keys must be in rising frame order; a
// span of no or negative length is left as an unchanged one. A fitted curve that
// comes out undefined (a damaged rotation) is written linear (20, 20, 107, 107).
// count < 1 empties the twist track. A mode outside the five, or 0xEC or 0xEF
// without side 12 or 3, changes nothing. Returns the new twist count minus the old.
std::int32_t vmdseparatetwistcore(bonekey* keys, std::int32_t count, std::uint8_t* flags, const quat* axis,
                                  const quat* axis2, const char* twistname, float ratio, bonekey* twistkeys,
                                  std::int32_t* twistcount, std::uint8_t* twistflags, std::int32_t mode,
                                  std::int8_t side, float hingeoffset, const quat* parentrots,
                                  std::int32_t parentlast);
// The wrappers of the core, each with its mode and side; those without a parent
// list pass the identity as the only entry, those without axis2 pass a copy of axis.
// Yaxis: mode 0xFF about (0, 1, 0), ratio 1.
std::int32_t vmdseparatetwistYaxis(bonekey* keys, std::int32_t count, std::uint8_t* flags, const char* twistname,
                                   bonekey* twistkeys, std::int32_t* twistcount, std::uint8_t* twistflags);
std::int32_t vmdseparatetwistStd(bonekey* keys, std::int32_t count, std::uint8_t* flags, const quat* axis,
                                 const char* twistname, float ratio, bonekey* twistkeys, std::int32_t* twistcount,
                                 std::uint8_t* twistflags);
std::int32_t vmdseparatetwistFWD(bonekey* keys, std::int32_t count, std::uint8_t* flags, const quat* axis,
                                 const char* twistname, float ratio, bonekey* twistkeys, std::int32_t* twistcount,
                                 std::uint8_t* twistflags);
std::int32_t vmdseparatetwistElbowL(bonekey* keys, std::int32_t count, std::uint8_t* flags, const quat* axis,
                                    const char* twistname, float ratio, float hingeoffset, bonekey* twistkeys,
                                    std::int32_t* twistcount, std::uint8_t* twistflags, const quat* parentrots,
                                    std::int32_t parentlast);
std::int32_t vmdseparatetwistElbowR(bonekey* keys, std::int32_t count, std::uint8_t* flags, const quat* axis,
                                    const char* twistname, float ratio, float hingeoffset, bonekey* twistkeys,
                                    std::int32_t* twistcount, std::uint8_t* twistflags, const quat* parentrots,
                                    std::int32_t parentlast);
std::int32_t vmdseparatetwistSleeveL(bonekey* keys, std::int32_t count, std::uint8_t* flags, const quat* axis,
                                     const quat* axis2, const char* twistname, float ratio, float hingeoffset,
                                     bonekey* twistkeys, std::int32_t* twistcount, std::uint8_t* twistflags,
                                     const quat* parentrots, std::int32_t parentlast);
std::int32_t vmdseparatetwistSleeveR(bonekey* keys, std::int32_t count, std::uint8_t* flags, const quat* axis,
                                     const quat* axis2, const char* twistname, float ratio, float hingeoffset,
                                     bonekey* twistkeys, std::int32_t* twistcount, std::uint8_t* twistflags,
                                     const quat* parentrots, std::int32_t parentlast);
std::int32_t vmdseparatetwistUnlimitL(bonekey* keys, std::int32_t count, std::uint8_t* flags, const quat* axis,
                                      const char* twistname, float ratio, float hingeoffset, bonekey* twistkeys,
                                      std::int32_t* twistcount, std::uint8_t* twistflags);
std::int32_t vmdseparatetwistUnlimitR(bonekey* keys, std::int32_t count, std::uint8_t* flags, const quat* axis,
                                      const char* twistname, float ratio, float hingeoffset, bonekey* twistkeys,
                                      std::int32_t* twistcount, std::uint8_t* twistflags);

// The abnormal-pose watch of one elbow or sleeve separation: it follows the keys
// whose roll lay in the window [-45, 120] degrees and the networks' signs after
// them, and when the estimate jumps it reports the stretch and, when the hand value
// crossed 37.5 degrees, the frames where the pose is abnormal. Frames are -1 for none.
struct twistwatchstate {
    std::uint8_t prevInRange;        // 0xFF: the previous key lay in the window
    std::int32_t lastInRangeFrame;   // the latest key in the window
    float lastInRangeHand;           // degrees: lastHand after it
    std::int32_t runStartFrame;      // lastInRangeFrame as the current in-window run began
    float handBefore;                // degrees: lastInRangeHand as that run began
    float handAfter;                 // degrees: lastHand after the run's first key
    std::int32_t pLast, mLast;       // end of the row of keys with foutP (foutM) > 0 right after a key in the window
    std::int32_t pFirst, mFirst;     // first key with foutP (foutM) > 0 after a key in the window
    std::uint8_t trackP, trackM;     // 0xFF: pLast (mLast) still followed
    std::uint8_t pendP, pendM;       // 0xFF: pFirst (mFirst) still open
    std::int32_t pLastF, mLastF, pFirstF, mFirstF;  // the four above, frozen as a run in the window began
};
// The initial watch: every frame -1, every hand value 0, nothing followed. Returns 0.
int twistwatchinit(twistwatchstate* w);
// One next-key split's reports: the key's frame, tanginrange, nnused, foutP and
// foutM, lastHand as the split left it and the jump frame it stored (-1 none). A
// jump in mode 0xEC or 0xEF on side 12 or 3, at a frame not in the side's reset
// list and while numtwistwarn <= 29, adds the frames line and a diagnosis line to
// twistwarnlist and twistwarnlistdlg, and an abnormal frame to the side's list
// (while it holds fewer than 64). Returns 0.
int twistwatchstep(twistwatchstate* w, std::int32_t frame, std::uint8_t tanginrange, std::uint8_t nnused,
                   float foutP, float foutM, float lastHand, std::int32_t jumpframe, std::int32_t mode,
                   std::int8_t side);

// table[f] := the rotation of the track at frame f (canonical), for f = 0 .. n with
// n the last key's frame limited to 0 .. tablesize - 1; frames before the first key
// take the first key, later entries the rotation at n. An empty track gives the
// identity everywhere and n = 0. *lastindex := n, the last index whose entry is the
// track's own. Returns 0; -1 with nothing written when tablesize < 1.
int vmdbakeparentrots(const bonekey* keys, std::int32_t count, quat* table, std::int32_t tablesize,
                      std::int32_t* lastindex);

// Twist-aware key insertion: before a separation, keys are added to a bone track in
// the middle of every span that the split could not take cleanly, and the first
// half is examined again until it passes. A span is split when the half-way
// rotation differs from the recomposed half-way twist and rest by erroradmittance
// degrees or more, when its twist turns by TwistAngleStepAdmittance or more, when
// twist and swing together turn more than SumAngleRatioAdmittance times the
// rotation with a step of SumAngleStepAdmittance, or when its rotation curve is
// irregular. A new key (flag 0; the flags move with their keys) takes the track's
// rotation and position at its frame, and the span's four curves are cut there and
// refitted; a coordinate that does not move takes the span's last value and linear
// curves. A first key after frame 0 gets an identity key at frame 0 with linear
// curves, named like it, in front. Modes and sides as for the separation: 0
// (rot = rest * twist), 0xEC and 0xEF (rot = twist * rest, with the running
// estimate, side 12 or 3) and 0xFF (the roll about Y); a key at frame f is split
// with parentrots[f], a sample with the parent rotation of its frame, each index
// limited to 0 .. parentlast (below 0 counts as 0). Spans of one frame are never
// split; spans without length (keys out of order or at one frame) are passed by. A
// full track (32,767 keys) takes no key: its spans stay as they are and one
// message says so. Raises maxTA, maxSA and maxSR (never lowered), and prints
// " (TA...)" and " (SR...)" notes for the spans within the error admittance that
// fail a step test. A mode outside the four, or 0xEC or 0xEF without side 12 or 3,
// changes nothing. Returns the keys added.
std::int32_t vmdautoinskeyframecore(bonekey* keys, std::int32_t* count, float erroradmittance, std::uint8_t* flags,
                                    const quat* axis, const quat* axis2, std::int32_t mode, std::int8_t side,
                                    float hingeoffset, const quat* parentrots, std::int32_t parentlast);
// The wrappers of the core, each with its mode and side; those without a parent
// list pass the identity as the only entry, those without axis2 a copy of axis, the
// unlimited ones hinge 0. The first works about (0, 1, 0) in mode 0xFF.
std::int32_t vmdautoinskeyframe(bonekey* keys, std::int32_t* count, float erroradmittance, std::uint8_t* flags);
std::int32_t vmdautoinskeyframeStd(bonekey* keys, std::int32_t* count, float erroradmittance, std::uint8_t* flags,
                                   const quat* axis);
std::int32_t vmdautoinskeyframeElbowL(bonekey* keys, std::int32_t* count, float erroradmittance,
                                      std::uint8_t* flags, const quat* axis, float hingeoffset,
                                      const quat* parentrots, std::int32_t parentlast);
std::int32_t vmdautoinskeyframeElbowR(bonekey* keys, std::int32_t* count, float erroradmittance,
                                      std::uint8_t* flags, const quat* axis, float hingeoffset,
                                      const quat* parentrots, std::int32_t parentlast);
std::int32_t vmdautoinskeyframeSleeveL(bonekey* keys, std::int32_t* count, float erroradmittance,
                                       std::uint8_t* flags, const quat* axis, const quat* axis2, float hingeoffset,
                                       const quat* parentrots, std::int32_t parentlast);
std::int32_t vmdautoinskeyframeSleeveR(bonekey* keys, std::int32_t* count, float erroradmittance,
                                       std::uint8_t* flags, const quat* axis, const quat* axis2, float hingeoffset,
                                       const quat* parentrots, std::int32_t parentlast);
std::int32_t vmdautoinskeyframeUnlimitL(bonekey* keys, std::int32_t* count, float erroradmittance,
                                        std::uint8_t* flags, const quat* axis);
std::int32_t vmdautoinskeyframeUnlimitR(bonekey* keys, std::int32_t* count, float erroradmittance,
                                        std::uint8_t* flags, const quat* axis);
