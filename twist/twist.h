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
