// Rotation math and the operations on bone keyframe tracks.
//
// Arithmetic is single precision: operands and stored results are floats, while
// constants and the mathematical functions are evaluated in double and rounded to
// float where a result is stored. Angles are radians.
#pragma once

#include <array>
#include <cstdint>

#include "motion/motion.h"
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
// The images of the X, Y and Z axes under q (w = 0), from q's components directly.
int quataxisx(quat* out, const quat* q);
int quataxisy(quat* out, const quat* q);
int quataxisz(quat* out, const quat* q);
// The rotation about the unit axis by the angle whose cosine is a.b (clamped to
// [-1, 1]): (axis * sqrt((1 - k)/2), sqrt((1 + k)/2)).
int quatfromaxiscos(quat* out, const vec3* a, const vec3* b, const vec3* axis);
// The rotation about the unit axis that takes a's projection onto the plane normal
// to the axis into b's. -1 with (0, 0, 0, 1) when a projection is shorter than
// 1e-6; 0 with (0, 0, 0, 1), or (0, 0, 0, -1) for opposite projections, when they
// are parallel; else 0, or 1 after a message when the turn's direction strays from
// the axis (cosine below 0.9).
int quatturnaboutaxis(quat* out, const vec3* a, const vec3* b, const quat* axis);
float quatangle(const quat* q);  // the angle of q, 2 asin(min(|(x, y, z)|, 1)), in [0, pi]

// The real roots of x³ + a·x² + b·x + c = 0 in out[0..n-1]; returns n, 1 to 3. Three
// roots come as largest, smallest, middle; a double root comes second, after the
// simple one; a multiple root is written once.
int solvecubic(float out[3], float a, float b, float c);

// Further solvers of the family. Each prints its steps; coefficient arrays are in
// ascending powers (k[0] the constant).
// x³ + a·x² + b·x = 0: the root 0 and those of the quadratic; returns the count.
int solvecubicnoconst(float out[3], float a, float b);
// solvecubic when |c| >= 1e-9, else solvecubicnoconst.
int solvecubicsafe(float out[3], float a, float b, float c);
// x⁴ + e·x³ + f·x² + g·x + h = 0 by Ferrari's method into out[0..3], vanishing
// coefficients reducing it to a lower equation; returns the count (0 when the
// resolvent cubic has no positive root).
int solvequartic(float* out, float e, float f, float g, float h);
float polyval(int degree, const float* k, float x);
// out[0..degree-1] = the derivative's coefficients; *outdegree = degree - 1.
int polyderiv(int* outdegree, float* out, int degree, const float* k);
// *out = a root in [lo, hi], where the polynomial changes sign, narrowed by sign
// tests and Newton steps; 0, or -1 after a message when the ends have one sign or
// the first rounds cannot narrow the bracket. At most 64 rounds.
int polybisect(float* out, float lo, float hi, int degree, const float* k);
// The real roots of a polynomial of any degree, ascending, without duplicates, into
// out (room for max(degree, 1)); k is left as it was. Returns the count: none for a
// negative degree; degree 0 gives 0.5 when k[0] is 0.
int solvepoly(float* out, int degree, float* k);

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
// x < 0.001, 1 for x > 126.999, else the parameter of bezierparamexact.
float bezierparam(float x, float x1, float x2);
// The parameter t in [0, 1] with x(t) = x, solved in double by Newton steps kept
// inside a shrinking bracket, to 1e-12; x <= 0 gives 0, x >= 127 gives 1. For control
// points x1, x2 in 0..127 (x(t) does not decrease there).
double bezierparamexact(double x, double x1, double x2);
float bezierinterp(float x, float x1, float y1, float x2, float y2);  // y at the time x
// The slope dy/dx at t, from the terms dx = (1-t)(1-3t)x1 + t(2-3t)x2 + 127t³ and dy
// likewise: 255 when |dy| > 127|dx|, 1 when both are below 1e-7, else |dy|/|dx|; its
// sign is that of dx times that of dy. The t³ (not t²) inside a span is on purpose.
float bezierslope(float t, float x1, float y1, float x2, float y2);
// One coordinate's slope term of bezierslope: (1-t)(1-3t)·p1 + t(2-3t)·p2 + 127t³.
float bezierderiv(float t, float p1, float p2);
float bezierderiv2(float t, float p1, float p2);  // the same as bezierderiv
// bezierinterp, with *slope = bezierslope at the same parameter.
float bezierinterpslope(float* slope, float x, float x1, float y1, float x2, float y2);
// The true slope dy/dx of the curve at t, in double (derivative terms with t², so
// inside a span it differs from bezierslope), with bezierslope's cases: 255 when
// |dy| > 127|dx|, 1 when both are below 1e-7, the sign that of dx times that of dy.
double bezierslopeexact(double t, double x1, double y1, double x2, double y2);
// y at the time x in double, through bezierparamexact: beziercoordexact(
// bezierparamexact(x, x1, x2), y1, y2).
double bezierinterpexact(double x, double x1, double y1, double x2, double y2);
// One coordinate of the curve at the parameter t, in double.
double beziercoordexact(double t, double p1, double p2);
// Cuts the curve cp = (x1, y1, x2, y2) at the parameter t into its two exact cubic
// pieces, each scaled into its own 0..127 square: left from (0, 0) to the cut, right
// from the cut to (127, 127). Result: 0, with bit 1 set when the left piece has no
// width or height (left untouched) and bit 2 likewise for the right piece.
int beziersplit(double left[4], double right[4], double t, const double cp[4]);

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
// Closed-form fits through one sample (xs, ys) inside the square with the end
// slopes ka, kb and one handle length h at both ends: bezierfit2pt sets the points
// by bezierfit's handle rules, bezierfit2ptb by lengths along x whatever the
// slopes, P1 = (h, h·ka), P2 = (127 - h, 127 - h·kb). Of the parameters t in (0, 1)
// whose h lies in [0, 127] the one with h nearest 127/3 is taken; the points are
// clamped to [0, 127]. Returns 0, or -1 after a message with (20, 20, 109, 109)
// when there is none. Both slopes within 1e-5 of 1 give (20, 20, 109, 109) at
// once. Prints the polynomial and its roots.
int bezierfit2pt(float* x1, float* y1, float* x2, float* y2, float ka, float kb, float xs, float ys);
int bezierfit2ptb(float* x1, float* y1, float* x2, float* y2, float ka, float kb, float xs, float ys);

// Operations on one bone track, given as its key array, its key count (by address
// where it changes) and its flag array (one byte per key: 0xFF read from the file,
// 0 made by the program; flags move with their keys). Keys are in frame order. A
// track holds at most 32,767 keys (trackmaxkeys). Results are 0 unless said.

// Names written into a key's 16-byte field take at most 15 bytes of the name, up to
// its NUL, lose a Shift-JIS lead byte left dangling at the end, and the rest of the
// field is zero: the field always ends in a NUL.

// The track becomes one neutral key named `name`: frame 0, position 0, rotation
// (0, 0, 0, 1), all four curves linear (20, 20, 107, 107), flag 0; *count = 1.
int vmdresetbonetrack(bonekey* keys, std::int32_t* count, std::uint8_t* flags, const char* name);
// Copies n keys and their flags; *dstcount = n. The named copy gives every key `name`.
int vmdcopyall(bonekey* dst, std::int32_t* dstcount, std::uint8_t* dstflags, const bonekey* src, int n,
               const std::uint8_t* srcflags);
int vmdcopyallnamed(bonekey* dst, std::int32_t* dstcount, std::uint8_t* dstflags, const bonekey* src, int n,
                    const std::uint8_t* srcflags, const char* name);
// As vmdcopyall, but each destination key keeps its rotation and its 16 bytes of
// the rotation curve.
int vmdcopyallbutrot(bonekey* dst, std::int32_t* dstcount, std::uint8_t* dstflags, const bonekey* src, int n,
                     const std::uint8_t* srcflags);
// out = the first non-empty key name of the track (16 bytes and a NUL); "" when none.
int vmdgetbonetrackname(const bonekey* keys, int count, char out[17]);
int vmdrenamebonetrack(bonekey* keys, int count, const char* name);  // every key gets `name`

// Whole-track transforms, applied to every key.
int vmdaddpos(bonekey* keys, int count, float dx, float dy, float dz);  // position += (dx, dy, dz)
int vmdsetpos(bonekey* keys, int count, float x, float y, float z);
int vmdscalepos(bonekey* keys, int count, float sx, float sy, float sz);  // per component
int vmdsetrot(bonekey* keys, int count, float x, float y, float z, float w);  // stored as given
int vmdsetrotq(bonekey* keys, int count, const quat* q);
int vmdscalerot(bonekey* keys, int count, float f);  // every angle times f, as quatpow
int vmdinvertrot(bonekey* keys, int count);  // canonical, then x, y, z negated
int vmdconjrot(bonekey* keys, int count);    // x, y, z negated (zeros too), w as it is

// Duplicate frames. Only neighbours are compared; each pair found or removed prints
// its line at every display level.
// The number of neighbours i, i+1 that share a frame.
int vmdcountdupkeyframe(const bonekey* keys, int count);
// Compacts the track in one pass: of a run of keys at one frame the last one (with
// its flag) takes the slot of the first. flags may be null. Returns the keys removed.
int vmddeletedupkeyframe(bonekey* keys, std::int32_t* count, std::uint8_t* flags);
// Counts, removes and reports (English, or Japanese on a Japanese Shift-JIS console).
void vmdcleandupkeyframe(bonekey* keys, std::int32_t* count, std::uint8_t* flags);
// As vmdcountdupkeyframe, counting only neighbours whose names (15 bytes) agree too.
int vmdcountdupnamekeyframe(const bonekey* keys, int count);
// Every rotation, canonical, gets x, y, z scaled by sx, sy, sz and w = sqrt(1 -
// (x² + y² + z²)), or 0 when that is below 1e-7.
int vmdscalerotxyz(bonekey* keys, int count, float sx, float sy, float sz);
// Re-axes every rotation: r = quatfromto(b, a), and each rotation (canonical)
// becomes rotation·conj(r), canonical. The int argument is not read.
int vmdreaxisrot(bonekey* keys, int count, int unused, const vec3* a, const vec3* b);
// Per key: m = rotation (canonical)·conj(quatfromto(c, a)); v = d turned twice by m;
// the key becomes quatfromto(b, v)·m, canonical. The int argument is not read.
int vmdreaxisrot2(bonekey* keys, int count, int unused, const vec3* a, const vec3* b, const vec3* c, const vec3* d);

// Key search, insertion, deletion and key-time alignment. Insertion inside a span
// cuts each of its four curves at the new key and refits both pieces, so that the
// motion stays as it was; Fitting.level sets the samples per piece (1 or less: the
// middle; 2: the middle and the quarter point nearer to the middle value; 3 or
// more: the middle and both quarter points). From display level 2 every fitted
// piece prints its end slopes and first sample. Key arrays have the 32,768 slots of
// a track.

// The span (key i to key i+1) holding frame, searched forward from start (0 when
// start lies outside the keys): the first i with frame < keys[i+1].frame; -i when
// frame lies at or past the last key i. A frame before the first key gives 0; a
// track of one key (or none) gives 0 for any frame.
int vmdsearchframetimeblk(int start, const bonekey* keys, int count, int frame);
// Puts a key at frame into a track of at least one key, keeping the motion. *blk in:
// the span holding frame (vmdsearchframetimeblk); out: the new key's index. Before
// the first key a neutral key at frame 0, named like the first key, comes first
// (and for frame 0 that is all: *blk = 0). After the last key a copy of it with four
// linear curves is appended. Returns the keys added (1, or 2 with the frame-0 key),
// or with nothing changed: -2 a key at frame exists, -3 frame below 0, outside the
// span *blk or an empty track, -4 a span of one frame, -5 the track is full (32,767 keys; a frame 0
// before the first key of a full track returns 0 instead).
int vmdforceinsertkeyframe(int* blk, bonekey* keys, std::int32_t* count, std::uint8_t* flags, int frame);
// Gives the track a key at every frame of the reference (in frame order) that it
// lacks: inside a span by vmdforceinsertkeyframe, after the last key a copy of it
// with a linear rotation curve. An empty track starts as the neutral key named by
// vmdtrackbonename. Failures print and the next reference key follows; returns 0.
int vmdinsertvacantkeys(bonekey* keys, std::int32_t* count, std::uint8_t* flags, const bonekey* ref, int refcount);
// The same for one frame; 0, or -1 after a message on an inconsistent search.
int vmdinsertnonexistkey(bonekey* keys, std::int32_t* count, std::uint8_t* flags, int frame);
// Deletes key blk with its flag; returns the keys removed (0 or 1).
int vmdforcedeletekeyframe(int blk, bonekey* keys, std::int32_t* count, std::uint8_t* flags);
// Deletes every key at a frame the reference (in frame order) has no key at, and
// every key after the reference's last key; returns 0.
int vmddeletevacantkeyframe(bonekey* keys, std::int32_t* count, std::uint8_t* flags, const bonekey* ref,
                            int refcount);
// out (16 bytes) = the default bone name of the track whose key array keys is: the
// 67 per-bone tracks and the six arm, elbow and wrist mix tracks; "(none)" for any
// other array.
int vmdtrackbonename(const bonekey* keys, char* out);

// A span as it stood before a key was put inside it, taken before any slot moves:
// what the per-channel split reads.
struct vmdspan {
    std::int32_t frame0, frame1;  // frames of the span's first and last key
    vec3 pos0, pos1;              // their positions
    quat rot0, rot1;              // their rotations, canonical
    float curve[4][4];            // x1, y1, x2, y2 (0..127) of the last key's curves R, X, Y, Z
};
int vmdgetspan(vmdspan* span, const bonekey* keys, int i);  // the span from keys[i] to keys[i+1]
// Cuts channel ch (0 R, 1 X, 2 Y, 3 Z) of span at frame (frame0 < frame < frame1),
// where the caller has already placed the new key at i+1 (a copy of keys[i]) and the
// span's old last key at i+2. The new key gets the channel's value of the old motion
// at frame; the left piece's curve goes into keys[i+1], the right piece's into
// keys[i+2]. Each piece is the exact part of the old curve, rounded to the nearest
// bytes, or where its control points leave the square, the curve fitted to the
// piece's samples and end slopes. A channel that does not change over the span keeps
// keys[i]'s value and gets linear curves, as does a piece whose value does not change
// (the curve's value at the cut is 0 or 127) and both pieces of a straight curve.
// Returns 0, or -1 for a channel outside 0..3.
int vmdsplitchannel(bonekey* keys, int i, int ch, const vmdspan* span, int frame);

// Rotation sampling: the rotation between keys moves from the earlier key's
// rotation (canonical) to the later key's along the spherical path, at the pace of
// the later key's rotation curve; values are canonical.

// Span blkno at offset calframeNinblk (0..S, S the span's frames) into out[0]; a
// negative offset writes every offset 0..S into out[0..S]; an offset above S prints
// and gives the rotation at S. Returns 0; -1 for blkno < 0 (or an empty track);
// count - 1 when blkno is the last key or beyond (out[0] = the last key's rotation).
int vmdcalrotinblk(quat* out, const bonekey* keys, int count, int blkno, int calframeNinblk);
// Writes the rotation of every frame from the first key to the last into out, entry
// k for frame keys[0].frame + k; returns the entries written (0 for an empty track),
// or -1 after a message, writing nothing, when they would exceed capacity or a key
// lies before the previous one.
int vmdbakerotframes(quat* out, const bonekey* keys, int count, int capacity);
int vmdlastframetime(const bonekey* keys, int count);  // the last key's frame; 0 for an empty track
// *out = the rotation at frame; start is the search start of vmdsearchframetimeblk
// (a start beyond the frame's span searches again from 0). Returns the span used,
// count - 1 at or past the last key, 0 with the first key's rotation before the
// first key; negative with *out unchanged when nothing was found (or the track is
// empty).
int vmdcalrotatframe(quat* out, int start, const bonekey* keys, int count, int frame);
int vmdgetframetime(int i, const bonekey* keys, int count);  // keys[i].frame; -1 for i outside 0..count-1

// Two bones composed into one. Mode 0: A is the parent, B the child: rotation
// rotA·rotB, position posA + posB turned by rotA. Any other mode: B is the parent:
// rotB·rotA, posB + posA turned by rotB. Positions are quats with w = 0; a vector v
// is turned by q as q·(v, 0)·conj(q).

// The composite of one key of A and one of B. An identity rotation (compared by
// value: -0 counts as 0) or a zero position takes a short cut: the other rotation is
// copied as it stands (its sign kept), else the product is canonical. Only x, y, z of
// outpos are written; the outputs must not be inputs. Returns 0.
int bonecompose(quat* outrot, quat* outpos, const quat* rotA, const quat* posA, const quat* rotB, const quat* posB,
                int mode);
// The exact composite at the time ratio r (0..1) inside a span: each bone moves
// along its own curves (arrays x1, y1, x2, y2 per channel R, X, Y, Z, 0..127) from
// its values at the span's first key (rot...0, pos...0) to those at the second; out:
// per bone the eased values (y / 127) and curve parameters per channel and its
// rotation and position at r; the composite rotation and position; and ratios, the
// composite's progress per channel R, X, Y, Z (0 at the span's start, 1 at its end;
// rotation progress is 0 for a composite rotation that does not move, position
// progress is r for a component that does not move and may leave 0..1 where the
// composite overshoots). A channel that does not move, or r <= 1e-5, takes its start
// value and reports r as eased value and parameter; r >= 0.99999 its end value.
// Returns 0.
int mixprogressat(float ratios[4], quat* outrot, float outpos[3], float easedA[4], quat* rotAt, quat* posAt,
                  float paramA[4], float easedB[4], quat* rotBt, quat* posBt, float paramB[4], float r,
                  const quat* rotA0, const quat* rotA1, const quat* posA0, const quat* posA1, const float x1A[4],
                  const float y1A[4], const float x2A[4], const float y2A[4], const quat* rotB0, const quat* rotB1,
                  const quat* posB0, const quat* posB1, const float x1B[4], const float y1B[4], const float x2B[4],
                  const float y2B[4], int mode);
// The rotation progress alone: each bone whose rotation moves over the span
// follows its R curve (x1, y1, x2, y2) to r, one that does not keeps its start;
// *out = the composite's progress (as quatprogress), or r when neither moves.
int mixprogressrot(float* out, float r, const quat* rotA0, const quat* rotA1, float x1A, float y1A, float x2A,
                   float y2A, const quat* rotB0, const quat* rotB1, float x1B, float y1B, float x2B, float y2B,
                   int mode);
// A reference bone and two bones, each taken to r as in mixprogressrot; *out = half
// the angle between the reference and the composite of the two, in degrees.
int mixprogressrot2(float* out, float r, const quat* ref0, const quat* ref1, float x1R, float y1R, float x2R, float y2R,
                    const quat* rotA0, const quat* rotA1, float x1A, float y1A, float x2A, float y2A, const quat* rotB0,
                    const quat* rotB1, float x1B, float y1B, float x2B, float y2B, int mode);

// Mixing of two tracks A and B (same key count and frames) into a mix track M of its
// own, key by key, with M's curves refitted to the exact composite and keys inserted
// into all three tracks where M strays from it. The mode is 0 (A the parent) or 3
// (B the parent, the FWD operations). threshold: degrees, the largest admitted
// error (half the angle between M and the composite; a position component off by
// more than ErrorAdmittancePosition counts as 90 + the deviation).

// Composes every key (A's name, frame and curves), tunes every span and inserts
// keys until no span errs more than threshold. Returns M's count minus its count on
// entry, or -1 (nothing changed) when the counts of A and B differ. M's flags are not
// written, except that inserted keys get 0 and the others move with their keys.
// What a mix spends on measuring its spans follows the keys it had and put in: a
// real motion is measured at every inner frame (up to 100,000 offsets a span, as
// vmdmixspanerror), a mix past its share (one whose keys lie more than 100,000 +
// 2,048 frames a key apart, one that measured a long span again and again, one past
// some millions of offsets) goes on measuring at a stride, then divides no span for
// an error float rounding alone gives (about 5.5e-5 degrees) and puts in at most
// 4,096 keys plus 32 a key it had. A span that keeps an error above threshold (or
// may: measured at a stride), and a key that finds no room in a full track, are
// recorded in mixerrorleft, printed by mixerrorleftreport, and print nothing here.
int vmdmixkeyframes(bonekey* M, std::int32_t* countM, std::uint8_t* flagsM, bonekey* A, std::int32_t* countA,
                    std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float threshold);
int vmdmixkeyframesFWD(bonekey* M, std::int32_t* countM, std::uint8_t* flagsM, bonekey* A, std::int32_t* countA,
                       std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float threshold);
int vmdmixkeyframescore(bonekey* M, std::int32_t* countM, std::uint8_t* flagsM, bonekey* A, std::int32_t* countA,
                        std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float threshold,
                        int mode);
// Refits the four curves of M's span blkno (written into M[blkno+1]) to the exact
// composite, from its progress a quarter frame after the start and before the end
// (the end slopes) and at the middle (and, with Fitting.level 2 or more, the quarter
// points). A channel that does not move gets the linear curve, as does a position
// channel whose composite overshoots. From display level 2 each fit prints its end
// slopes and first sample. A span of no frames (keys at one frame) is left as it is.
// Returns 0; -1 when a position channel overshot; -2 after a message for unequal
// counts or a span index outside M.
int vmdmixbeziertune(bonekey* M, int countM, const bonekey* A, int countA, const bonekey* B, int countB, int blkno);
int vmdmixbeziertuneFWD(bonekey* M, int countM, const bonekey* A, int countA, const bonekey* B, int countB,
                        int blkno);
int vmdmixbeziertunecore(bonekey* M, int countM, const bonekey* A, int countA, const bonekey* B, int countB,
                         int blkno, int mode);
// Inserts a key at frame, strictly inside span *blkno, into M, A and B: A's and B's
// spans are cut as vmdforceinsertkeyframe cuts them (their motion stays), M's new key
// is the composite of theirs and M's two new spans are tuned again. New keys get flag
// 0, the other flags move with their keys. threshold is not read. Returns 1, or with
// nothing changed: -2 a key at frame exists; -3 frame outside the span, *blkno the
// last key, or unequal counts; -4 a span of one frame; -5 a track is full.
int vmdforcemixinsertkeyframe(int* blkno, bonekey* M, std::int32_t* countM, std::uint8_t* flagsM, bonekey* A,
                              std::int32_t* countA, std::uint8_t* flagsA, bonekey* B, std::int32_t* countB,
                              std::uint8_t* flagsB, float threshold, int frame, int mode);

// What the mixing calls since the last report left above the accuracy they were
// asked for: the bones (the first 16), the largest error found left and where, and
// why (mixerrorleftreport names the reasons).
struct mixleftrecord {
    std::array<std::array<char, namebytes + 1>, 16> bone{};
    int bones = 0;
    bool more = false;  // more bones than bone holds
    float largest = -1.0f;
    int frame = 0;
    std::array<char, namebytes + 1> largestbone{};
    std::uint8_t why = 0;  // 1 rounding, 2 a full track, 4 measured coarsely, 8 the keys of a coarse mix
};
extern mixleftrecord mixerrorleft;
void mixerrorleftclear();
// Prints the record as one " Attn: " line when anything was left, then clears it.
void mixerrorleftreport();

// The error of M's span blkno against the exact composite: calframeN < 0 examines
// every inner frame of a span of up to 100,001 frames, and of a longer one (no real
// motion holds one) at most 100,000 inner frames at an even stride, the key's frame
// then being a multiple of the stride; 0..n (the span's frames) examines that offset
// alone. *errang = the largest error (degrees, or 90 + a position deviation, or
// 100 + ... where a composite position component turns back inside the span),
// *errframe = the offset where a key should go. A span of one frame, or one where
// no rotation moves, gives (0, 0). Returns 0; -1 after a message (unequal counts, a
// span index outside M, an offset beyond n), writing neither output.
int vmdmixspanerror(int* errframe, float* errang, const bonekey* M, int countM, const bonekey* A, int countA,
                    const bonekey* B, int countB, int blkno, int calframeN);
int vmdmixspanerrorFWD(int* errframe, float* errang, const bonekey* M, int countM, const bonekey* A, int countA,
                       const bonekey* B, int countB, int blkno, int calframeN);
int vmdmixspanerrorcore(int* errframe, float* errang, const bonekey* M, int countM, const bonekey* A, int countA,
                        const bonekey* B, int countB, int blkno, int calframeN, int mode);
// Where a key goes, from the offsets of the largest error (best) and the second
// largest (second, -1 for none): best when single is not 0, second < 0 or the two lie
// next to each other; else the middle between them, of two middles the one nearer
// to best.
int vmdmixerrframe(int best, int second, int single);

// The progress line of a file's long steps (the bone mixers, the limb-chain
// aligners): processingcount + 1, then "Processing ... (%d) " with it (Japanese on a
// Japanese Shift-JIS console).
void mixannounce();

// The bone mixers: one bone's track merged into another's. Both clean the two
// sources A and B of duplicate frames, start an empty A as the neutral key named
// by vmdtrackbonename, bring the sources to common key times, scale weighted
// copies of them, mix, copy the mix into the destination D (which may be A or B)
// and, unless told to keep them, empty the sources that are not D: such a source
// keeps the neutral key named by vmdmixresetname in slot 0 with count 0. A side is
// weighted when any of its four weights (position x, y, z, rotation angle) is not
// exactly 1.0; only its temporary copy is scaled. Every call that reaches the
// alignment adds to processingcount and prints its "Processing ... (%d)" lines.
// Mode 0 composes with A as the parent, any other with B as the parent.

// The mixers' shared work tracks: the mix, and the weighted copies of A and B.
// Between calls each holds count 0 with the neutral key "不使用" in slot 0. They
// make the mixers non-reentrant: one mix at a time.
extern bonekey tmpmixkeys[MAXTRACKBLOCKS];
extern std::int32_t tmpmixcount;
extern std::uint8_t tmpmixflags[MAXTRACKBLOCKS];
extern bonekey tmpforekeys[MAXTRACKBLOCKS];
extern std::int32_t tmpforecount;
extern std::uint8_t tmpforeflags[MAXTRACKBLOCKS];
extern bonekey tmpbackkeys[MAXTRACKBLOCKS];
extern std::int32_t tmpbackcount;
extern std::uint8_t tmpbackflags[MAXTRACKBLOCKS];

// out (16 bytes) = the name a mixed-away source keeps, by the identity of its key
// array: the default name of 27 arm, trunk, thumb and shoulder tracks, "不使用"
// for any other array (work tracks included). Returns 0.
int vmdmixresetname(const bonekey* keys, char* out);

// The mixer that keeps the union of both key sets and refits the mix's curves
// (vmdmixkeyframes for mode 0, vmdmixkeyframesFWD otherwise; threshold in
// degrees). keep 0 empties the sources that are not D, 255 keeps them. D's keys
// carry A's names and flags (inserted keys flag 0). Returns 0; -1 when the
// alignment left key times that differ (a full track): then nothing is mixed, D,
// A and B keep what the alignment left, and a message says so.
int vmdmixbonescore(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                    std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float wAx,
                    float wAy, float wAz, float wArot, float wBx, float wBy, float wBz, float wBrot, float threshold,
                    int mode, std::uint8_t keep);
// All weights 1.0, mode 0, sources emptied.
int vmdmixbones(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float threshold);
// All weights 1.0, mode 3 (B the parent), sources emptied.
int vmdmixbonesFWD(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                   std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float threshold);
// The given weights, mode 0, sources kept.
int vmdmixbonesNoRESET(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                       std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float wAx,
                       float wAy, float wAz, float wArot, float wBx, float wBy, float wBz, float wBrot,
                       float threshold);
// Fronts of the same core: all weights 1.0 or the position weights given (rotation
// weights 1.0); mode 0 or 3 (FWD); sources kept (KEEP) or emptied.
int vmdmixbonesKEEP(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                    std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float threshold);
int vmdmixbonesFWDKEEP(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                       std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float threshold);
int vmdmixbonesPOS(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                   std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float wAx, float wAy,
                   float wAz, float wBx, float wBy, float wBz, float threshold);
int vmdmixbonesPOSFWD(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                      std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float wAx,
                      float wAy, float wAz, float wBx, float wBy, float wBz, float threshold);
int vmdmixbonesPOSFWDKEEP(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                          std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float wAx,
                          float wAy, float wAz, float wBx, float wBy, float wBz, float threshold);

// The mixer that keeps B's key set: A gets a key at every frame of B and is cut to
// exactly B's frames (A's keys elsewhere go), then each key of the result is B's
// key (frame, name, curves, flag) with the composed rotation and position; no
// curve tuning. Any mode other than 0 is taken as 3. Returns 0; when the counts
// still differ after the cut (a full track) the per-key mix refuses: its negative
// result is returned, D and the sources are left as the cut left them (A already
// cut to B's frames) and not emptied.
int vmdmixbonesplaincore(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                         std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float wAx,
                         float wAy, float wAz, float wArot, float wBx, float wBy, float wBz, float wBrot, int mode,
                         std::uint8_t keep);
// All weights 1.0, mode 0, sources emptied.
int vmdmixbonesplain(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                     std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB);
// Fronts of the same core: FWD mode 3, KEEP sources kept (255), POS the position
// weights given (rotation weights 1.0), NoRESET all eight weights given and the
// sources kept.
int vmdmixbonesplainFWD(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                        std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB);
int vmdmixbonesplainKEEP(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                         std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB);
int vmdmixbonesplainFWDKEEP(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                            std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB);
int vmdmixbonesplainPOS(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                        std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float wAx,
                        float wAy, float wAz, float wBx, float wBy, float wBz);
int vmdmixbonesplainPOSFWD(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                           std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float wAx,
                           float wAy, float wAz, float wBx, float wBy, float wBz);
int vmdmixbonesplainNoRESET(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                            std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float wAx,
                            float wAy, float wAz, float wArot, float wBx, float wBy, float wBz, float wBrot);
int vmdmixbonesplainPOSFWDKEEP(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                               std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float wAx,
                               float wAy, float wAz, float wBx, float wBy, float wBz);
// The per-key mix of two tracks of equal counts: M[i] = B[i] with the rotation and
// position of bonecompose(A[i], B[i], mode); *countM = the count; flags untouched.
// Returns M's new count minus its old one, or -1 after the "Err: maxarmblock" lines
// with nothing written when the counts differ. The fronts pass mode 0 and 3.
int vmdmixkeyframesplaincore(bonekey* M, std::int32_t* countM, std::uint8_t* flagsM, const bonekey* A,
                             std::int32_t* countA, std::uint8_t* flagsA, const bonekey* B, std::int32_t* countB,
                             std::uint8_t* flagsB, int mode);
int vmdmixkeyframesplain(bonekey* M, std::int32_t* countM, std::uint8_t* flagsM, const bonekey* A,
                         std::int32_t* countA, std::uint8_t* flagsA, const bonekey* B, std::int32_t* countB,
                         std::uint8_t* flagsB);
int vmdmixkeyframesplainFWD(bonekey* M, std::int32_t* countM, std::uint8_t* flagsM, const bonekey* A,
                            std::int32_t* countA, std::uint8_t* flagsA, const bonekey* B, std::int32_t* countB,
                            std::uint8_t* flagsB);
