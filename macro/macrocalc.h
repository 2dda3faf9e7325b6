// What the calculating script commands share: component suffixes, the operator and
// value echo, the group list of inskey and of the add forms (positions, rotations,
// quaternions, curves), the range that ends a command's echo, and the work tracks
// of the bone mixing form. Private to macro/ (and its tests).
#pragma once

#include <cstdint>
#include <span>

#include "motion/motion.h"

// A component suffix and the mask bits it selects. A form's table is tried in
// order, each as a caseless prefix; no suffix comes after a shorter one that it
// begins with.
struct macrosuffix {
    const char* text;  // also the echo
    std::uint16_t mask;
};
// The first suffix of table at pos: its end, *mask and *echo set; else pos, with
// *echo "" and *mask unchanged.
int macrogetsuffix(const char* line, int pos, std::span<const macrosuffix> table, std::uint16_t* mask,
                   const char** echo);

// The operator's two bytes at pos, then a decimal value (0 when none stands there),
// echoed "%c%c %g ". The position after the value.
int macrogetopvalue(const char* line, int pos, float* value);

// Blanks, the range words (from -1 and to 999999 unless given) and "\n".
int macroendrange(const char* line, int pos, std::int32_t* from, std::int32_t* to);

// The letters that mark a bone (b, B) and a morph (m, M) name token.
bool macroisbonemark(char c);
bool macroismorphmark(char c);

// The two operands and the range of a mixing line, after its '=' at pos: echoed
// " k\"A\" ", "+ ", " k\"B\" " and the range words (k is kind, 'b' or 'm'). The
// position after the range; macrolinedone when a piece is missing or unreadable, the
// echo then ended with its line end.
int macroreadmixoperands(const char* line, int pos, char kind, char* first, char* second, std::int32_t* from,
                         std::int32_t* to);

// "    => %d <what> key " for one, "    => %d <what> keys " otherwise.
void macroechokeys(std::int32_t n, const char* what);
// The end of an add form's line: macroechokeys, "changed. " and "(=> total) ".
void macroechochanged(std::int32_t n, const char* what, std::int32_t total);

// The two aligned operands of a mixing line are keyed at the same frames.
template <typename Track>
bool macrosameframes(const Track& a, const Track& b)
{
    if (a.count != b.count) return false;
    for (std::int32_t i = 0; i < a.count; i++)
        if (a.keys[i].frame != b.keys[i].frame) return false;
    return true;
}

// What one form's group list reads and what its closing brackets select.
struct macrogroupform {
    std::uint8_t scalar;        // not 0: a number at a pass's start (digit, '.', '-') is the scalar
    std::uint8_t quaternion;    // not 0: "(qx qy qz qw)"
    std::uint8_t curves;        // not 0: inskey's "[x1 y1 x2 y2]" and "[R ...]" to "[Z ...]"
    std::uint8_t angleoffsets;  // not 0: (X a), (Y a), (Z a) are offsets of their own, not a rotation
    std::uint16_t vectorbits;   // bits a closing '>' sets
    std::uint16_t rotbits;      // bits a closing ')' of a rotation sets
    std::uint16_t anglebits;    // bits an angle offset sets as soon as it is read
    const char* vectorclose;    // the echo of a closing '>'
};

// The values a group list gives, set afresh for every command.
struct macrogroups {
    float scalar = 0.0f;
    float offset[3] = {0.0f, 0.0f, 0.0f};  // "<x y z>"
    quat rot = {0.0f, 0.0f, 0.0f, 1.0f};   // the rotations composed in reading order
    float angle[3] = {0.0f, 0.0f, 0.0f};   // angle offsets about X, Y, Z, degrees, clamped
    // Curve bytes by channel X, Y, Z, R: x1, y1, x2, y2 (0..255 as written, low 8 bits).
    std::uint8_t curve[4][4] = {{20, 20, 107, 107}, {20, 20, 107, 107}, {20, 20, 107, 107}, {20, 20, 107, 107}};
    std::uint16_t mask = 0;
    float lastangle = 0.0f;  // the last single-axis angle read, degrees, clamped
};

// Reads passes of groups from pos, echoing them, while a pass ends before a group
// opener ('<', '(', and '[' with curves). Returns the position after the list. A
// '(' or '[' that opens none of the form's groups stops the list: *unknown gets its
// position (else -1), so the caller can refuse the line instead of looping on it.
int macrogetgroups(const char* line, int pos, const macrogroupform& form, macrogroups* g, int* unknown);

// The "+=" form's operator at pos and its groups (g->mask as the caller set it), then
// the range words. The position after the range; macrolinedone after the syntax line
// (syntax with the rest of the line from the unknown group) when a group is unknown.
int macroreadaddform(const char* line, int pos, const macrogroupform& form, macrogroups* g, const char* syntax,
                     std::int32_t* from, std::int32_t* to);

// src's angle about the unit direction of r (measured on src brought to w >= 0),
// times scale and held within +-3.1415927, as a turn about the unit direction of p;
// prints the measurement. 0; 1 (r) or 2 (p) for an axis of zero length, dst then
// the identity. dst is not brought to w >= 0.
int vmdreaxisrotation(quat* dst, const quat* src, const vec3* r, const vec3* p, float scale);

// The work tracks of the bone mixing form (operands A and B, result): each holds one
// key named "不使用" before the first and after every mixing command.
extern bonetrack BoneMixA;
extern bonetrack BoneMixB;
extern bonetrack BoneMixOut;

// A morph key buffer of the morph mixing form: at most 32,767 keys in frame order.
constexpr int morphtrackslots = 32768;
constexpr int morphtrackmaxkeys = morphtrackslots - 1;
struct morphtrack {
    morphkey keys[morphtrackslots];
    std::int32_t count;
};
// Operands A and B and the result of the morph mixing form: each holds one key named
// "不使用" (frame 0, weight 0) before the first and after every mixing command.
extern morphtrack MorphMixA;
extern morphtrack MorphMixB;
extern morphtrack MorphMixOut;

// The buffer operations of the morph mixing form; 0 unless said.
// One key: name (15 bytes, NUL-padded), frame 0, weight 0; *count = 1.
int vmdresetmorphtrack(morphkey* buf, std::int32_t* count, const char* name);
// The first 15 name bytes of every key become name's (cut, NUL-padded); byte 16 stays.
int vmdrenamemorphtrack(morphkey* buf, int count, const char* name);
int vmdcopymorphblock(morphkey* dst, int i, const morphkey* src, int j);
int vmdcopymorphtrack(morphkey* dst, std::int32_t* dstcount, const morphkey* src, int n);  // *dstcount = n
// Opens n slots at pos (later keys move up); -1 with a message and nothing changed
// past 32,767 keys.
int vmdinsertvacantmorphblocks(morphkey* buf, int pos, int n, std::int32_t* count);
// From hint (0 when outside the keys): the first i with frame < keys[i+1].frame;
// -(count - 1) when none is (0 for one key or none).
int vmdsearchmorphframetimeblk(int hint, const morphkey* buf, int count, int frame);
// Puts a key at frame into the span at *pos, on the straight line between its keys
// (after the last key a copy of it; before the first a frame-0 key of weight 0
// first). The keys added, or -2 (a key at frame), -3 (frame past the span), -4 (a
// span of one frame) after a message; *pos the new key's index.
int vmdforceinsertmorphkeyframe(int* pos, morphkey* buf, std::int32_t* count, int frame);
// Gives a a key at every frame of b that it lacks, keeping its weights' lines; an
// empty a first becomes one key named "(none)".
int vmdinsertvacantmorphkeys(morphkey* a, std::int32_t* counta, const morphkey* b, int countb);
// m = a with a's and b's weights added key by key; the result count minus the old,
// or -1 after a message when the counts differ.
int vmdmixmorphkeyscore(morphkey* m, std::int32_t* countm, morphkey* a, std::int32_t* counta, morphkey* b,
                        std::int32_t* countb);
int vmdmixmorphkeys(morphkey* m, std::int32_t* countm, morphkey* a, std::int32_t* counta, morphkey* b,
                    std::int32_t* countb);
