// Rotation math and the operations on bone keyframe tracks.
//
// Arithmetic is single precision: operands and stored results are floats, while
// constants and the mathematical functions are evaluated in double and rounded to
// float where a result is stored. Angles are radians.
#pragma once

#include <cstdint>

#include "support/records.h"

// Rotations and vectors. A rotation by the angle a about the unit axis n is
// (n * sin(a/2), cos(a/2)); the product is the Hamilton product, so p*q turns a
// vector first by q, then by p. The inverse is the conjugate (-x, -y, -z, w) and
// nothing normalises a rotation. The canonical form has w >= 0 (all four negated
// when w < 0). Vector operations read x, y, z and, where they write a quat, set w
// as stated. Outputs may be the same record as an input. Int results are 0.

int quatmul(quat* out, const quat* p, const quat* q);     // out = p*q
int quatmulpos(quat* out, const quat* p, const quat* q);  // out = p*q in canonical form
int veccross(quat* out, const quat* a, const quat* b);    // out = (a x b, 0)
float vecdot(const vec3* a, const quat* b);               // a.x*b.x + a.y*b.y + a.z*b.z
// The shortest-arc rotation turning the unit direction a into b. Parallel or
// opposite directions (|a x b| < 1e-4) give (0, 0, 0, 1), or (0, 0, 0, -1) when
// a.b < -0.5: opposite directions give no half-turn.
int quatfromto(quat* out, const quat* a, const quat* b);
// The angle of the point (x, y), atan2(y, x), in [-pi, pi]; x comes first. 0 at (0, 0).
float atan2xy(float x, float y);
// q in place: canonical, then its angle multiplied by f about the same axis; a
// rotation with a vector part shorter than 1e-7 stays canonical and unscaled.
int quatpow(quat* q, float f);
// out = the rotation at the fraction t of the shorter way from `from` to `to`
// (t outside [0, 1] extrapolates); canonical.
int quatslerp(quat* out, float t, const quat* from, const quat* to);
// The angle of q in [0, pi], negative when q's axis points away from ref's (both canonical).
float quatsignedangle(const quat* q, const quat* ref);
float quatanglebetween(const quat* a, const quat* b);  // angle of the rotation from a to b, [0, pi]
// *out = a / (a + b) with a, b the angles from q to `from` and to `to`: 0 at from,
// 1 at to, 0.5 for any q equally far from both; 0 when a + b < 1e-7.
int quatprogress(float* out, const quat* q, const quat* from, const quat* to);
int vecset(quat* v, float x, float y, float z, float w);
int veccopy(quat* dst, const quat* src);
int vecnormalize(quat* v);  // x, y, z to length 1 (w untouched); unchanged when x²+y²+z² < 1e-12
float veclength(const quat* v);
int vecset3(quat* v, float x, float y, float z);  // w = 0
int vecfromarray(quat* v, const float p[3]);      // w = 0
int vecsub(quat* out, const quat* a, const quat* b);  // w = 0
float vecdistance(const quat* a, const quat* b);

// The real roots of x³ + a·x² + b·x + c = 0 in out[0..n-1]; returns n, 1 to 3. Three
// roots come as largest, smallest, middle; a double root comes second, after the
// simple one; a multiple root is written once.
int solvecubic(float out[3], float a, float b, float c);

// VMD Bezier curves. A curve runs in a square of 0..127 units from (0, 0) to
// (127, 127) with the control points (x1, y1) and (x2, y2); x is the time inside a
// span, y the progress of the channel's value. With the parameter t in [0, 1]:
// x(t) = 3(1-t)²t·x1 + 3(1-t)t²·x2 + 127t³, and y(t) the same with y1, y2.

// The interpolation block of a bone key: 64 bytes, four rows of 16. Row 0 holds
// the first control point's x of the X, Y, Z and R curves, then its y for the
// four, then the second point's x, then its y; rows 1-3 repeat row 0 shifted. The
// first control point's x of Z and R is read from bytes 32 and 33 (row 2): bytes 2
// and 3 are never curve values.
constexpr int interpblockbytes = 64;
constexpr int bezierchR = 0;  // channel indices, in the order of the per-channel loops
constexpr int bezierchX = 1;
constexpr int bezierchY = 2;
constexpr int bezierchZ = 3;
// cp = (x1, y1, x2, y2) of channel ch (0 R, 1 X, 2 Y, 3 Z) of a 64-byte block; 0,
// or -1 with cp untouched for a channel outside 0..3.
int beziergetcurve(float cp[4], const std::uint8_t* block, int ch);

// The parameters t in [0, 1] with x(t) = x, in the order the solver finds them
// (largest, smallest, middle; no tolerance at the ends); returns their number, 0-3.
int bezierroots(float out[3], float x, float x1, float x2);
float bezierval(float t, float p1, float p2);  // one coordinate of the curve at t
// The parameter for the time x: the first root, or when none lies in [0, 1], 0 for
// x < 0.001, 1 for x > 126.999, else x / 127.
float bezierparam(float x, float x1, float x2);
float bezierinterp(float x, float x1, float y1, float x2, float y2);  // y at the time x
// The slope dy/dx at t, from the terms dx = (1-t)(1-3t)x1 + t(2-3t)x2 + 127t³ and dy
// likewise: 255 when |dy| > 127|dx|, 1 when both are below 1e-7, else |dy|/|dx|; its
// sign is that of dx times that of dy. The t³ (not t²) inside a span is on purpose.
float bezierslope(float t, float x1, float y1, float x2, float y2);

// Fits a curve through n >= 1 samples (xs[i], ys[i]) in curve units, with the start
// slope ka and the end slope kb (dy/dx): searches the two handle lengths that
// minimise the squared error, for at most 1000 rounds; every 64th round polls the
// keyboard, and the keys ', Ctrl-C, S and s end the search with the handles it
// reached (any other key is fetched and ignored). Writes control points in
// [0, 127]; returns 0. Slopes of 1 with the first sample on the diagonal give the
// linear curve (20, 20, 107, 107) at once.
int bezierfit(float* x1, float* y1, float* x2, float* y2, float ka, float kb, int n, const float* xs,
              const float* ys);
// bezierfit with the round limit as a parameter (bezierfit uses 1000); *rounds gets
// the number of rounds whose candidates were evaluated (0 for the linear case).
// For tests, which cannot see the search otherwise.
int bezierfitrounds(float* x1, float* y1, float* x2, float* y2, float ka, float kb, int n, const float* xs,
                    const float* ys, int maxrounds, int* rounds);
