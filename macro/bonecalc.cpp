// The bone calculations of the script: ALLB and b"NAME" with "*=" scale positions,
// rotation angles or rotation components; b"NAME" with "+=" offsets and turns;
// b"DEST" = b"A" + b"B" composes two bones' motions into a third.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "macrocalc.h"
#include "macrodispatch.h"
#include "macrokeys.h"
#include "macrosyntax.h"
#include "options/options.h"
#include "support/sjisliteral.h"
#include "toolkit/toolkit.h"

bonetrack BoneMixA;
bonetrack BoneMixB;
bonetrack BoneMixOut;

namespace {

const char* const unusedname = "不使用"_sj;

void resetmixtracks()
{
    for (bonetrack* t : {&BoneMixA, &BoneMixB, &BoneMixOut}) vmdresetbonetrack(t->keys, &t->count, t->flags, unusedname);
}

// The work tracks hold their one unused key from the start.
[[maybe_unused]] const bool mixtracksready = [] {
    resetmixtracks();
    return true;
}();

// Masks: 1, 2, 4 position x, y, z; 8 the rotation; 0x10, 0x20, 0x40 rotation x, y, z.
constexpr std::uint16_t posbits = 7;
constexpr std::uint16_t rotbit = 8;
constexpr std::uint16_t rotcomponentbits = 0x70;

constexpr std::array allbsuffixes = {
    macrosuffix{".rot", 8}, macrosuffix{".pos", 7}, macrosuffix{".xyz", 7}, macrosuffix{".xz", 5},
    macrosuffix{".x", 1},   macrosuffix{".y", 2},   macrosuffix{".z", 4},
};
constexpr std::array bonesuffixes = {
    macrosuffix{".rot", 8},  macrosuffix{".pos", 7},  macrosuffix{".xyz", 7},  macrosuffix{".xz", 5},
    macrosuffix{".rx", 0x10}, macrosuffix{".ry", 0x20}, macrosuffix{".rz", 0x40}, macrosuffix{".x", 1},
    macrosuffix{".y", 2},    macrosuffix{".z", 4},
};

// The add form's groups: a scalar, "<x y z>" (bits 7 when closed), rotations and
// the quaternion (bit 8 when closed).
constexpr macrogroupform boneaddform = {0xFF, 0xFF, 0, 0, posbits, rotbit, 0, "> "};

// name null: every bone.
bool selected(const bonekey& key, const char* name, std::int32_t from, std::int32_t to)
{
    return macroinrange(key.frame, from, to) && (name == nullptr || macronamecmp(key.name, name) == 0);
}

// "*=": positions by VALUE, the rotation's angle by VALUE (quatpow), or single
// rotation components. The line is done.
int multiplyform(const char* line, int pos, const char* name, std::uint16_t mask)
{
    float value = 0.0f;
    pos = macrogetopvalue(line, pos, &value);
    if (name != nullptr && (mask & rotcomponentbits) != 0) {
        const double v = value;
        if (std::fabs(v - 1.0) > 1e-6 && std::fabs(v + 1.0) > 1e-6) {
            std::printf(".rx .ry .rz *= of other than -1 or +1 are not supported. \n");
            return macrolinedone;
        }
    }
    if (mask == 0) mask = posbits;
    std::int32_t from = 0;
    std::int32_t to = 0;
    macroendrange(line, pos, &from, &to);

    std::int32_t n = 0;
    for (std::int32_t i = 0; i < numdat; i++) {
        bonekey& key = vmddat[i];
        if (!selected(key, name, from, to)) continue;
        n++;
        if ((mask & 1) != 0) key.pos.x *= value;
        if ((mask & 2) != 0) key.pos.y *= value;
        if ((mask & 4) != 0) key.pos.z *= value;
        if ((mask & rotbit) != 0) quatpow(&key.rot, value);
        if ((mask & 0x10) != 0) key.rot.x *= value;
        if ((mask & 0x20) != 0) key.rot.y *= value;
        if ((mask & 0x40) != 0) key.rot.z *= value;
    }
    if (n == 0) {
        if (name == nullptr)
            std::printf("*** Bone keys in the assigned frame range not found in direct calc. \n");
        else
            sjisprintf("*** Bone name \"%s\" not found in direct calc. \n", name);
        return macrolinedone;
    }
    std::printf("    => %d bone keys ", static_cast<int>(n));
    std::printf("position/rot multiplied by %g. ", static_cast<double>(value));
    std::printf("(=> %ld) ", static_cast<long>(numdat));
    std::printf("\n");
    return macrolinedone;
}

// "+=": the groups' turn g, scalar s and offset v on every key of the bone. The
// line is done.
int addform(const char* line, int pos, const char* name, std::uint16_t mask, bool suffixgiven)
{
    macrogroups g;
    g.mask = suffixgiven ? mask : 0;
    std::int32_t from = 0;
    std::int32_t to = 0;
    if (macroreadaddform(line, pos, boneaddform, &g, "Syntax: b%s \n", &from, &to) == macrolinedone) return macrolinedone;

    const quat conj = {-g.rot.x, -g.rot.y, -g.rot.z, g.rot.w};
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < numdat; i++) {
        bonekey& key = vmddat[i];
        if (!selected(key, name, from, to)) continue;
        n++;
        const quat p = {key.pos.x, key.pos.y, key.pos.z, 0.0f};
        quat turned;
        quatmul(&turned, &g.rot, &p);
        quatmul(&turned, &turned, &conj);
        if ((g.mask & posbits) == posbits) {
            key.pos = {turned.x + g.offset[0], turned.y + g.offset[1], turned.z + g.offset[2]};
        } else if ((g.mask & 1) != 0) {
            key.pos.x = turned.x + g.offset[0] + g.scalar;
        } else if ((g.mask & 2) != 0) {
            key.pos.y = turned.y + g.offset[1] + g.scalar;
        } else if ((g.mask & 4) != 0) {
            key.pos.z = turned.z + g.offset[2] + g.scalar;
        }
        if ((g.mask & rotbit) != 0) quatmulpos(&key.rot, &g.rot, &key.rot);
    }
    if (n == 0) {
        sjisprintf("*** Bone name \"%s\" not found in direct calc. \n", name);
        return macrolinedone;
    }
    macroechochanged(n, "bone", numdat);
    return macrolinedone;
}

// At pos: "=" and blanks, then b or B.
bool ismixing(const char* line, int pos)
{
    return line[pos] == '=' && macroisbonemark(line[macroskipblanks(line, pos + 1)]);
}

// Operand keys found over all frames, in frame order; false when the track had no
// room for all of them.
bool findoperand(bonetrack* t, const char* name)
{
    std::int32_t selected = 0;
    vmdfindbonekeys(t->keys, &t->count, t->flags, MAXTRACKBLOCKS, name, -1, 999999, &selected);
    if (t->count > 0) vmdsortbones(t->keys, 0, t->count - 1);
    return selected == t->count;
}

// BoneMixOut from the operands; false when the result would not be the composite
// (an operand cut short, key times that could not be aligned, a failed mix).
bool buildmix(const char* dest, bool whole)
{
    if (!whole) return false;
    bonetrack& a = BoneMixA;
    bonetrack& b = BoneMixB;
    bonetrack& out = BoneMixOut;
    if (a.count > 0 && b.count > 0) {
        vmdinsertvacantkeys(a.keys, &a.count, a.flags, b.keys, b.count);
        if (a.count != b.count) vmdinsertvacantkeys(b.keys, &b.count, b.flags, a.keys, a.count);
        // Equal counts at other frames would mix keys of different times.
        if (a.count == b.count && !macrosameframes(a, b)) return false;
        const int rc = vmdmixkeyframes(out.keys, &out.count, out.flags, a.keys, &a.count, a.flags, b.keys, &b.count,
                                       b.flags, ErrorAdmittance);
        if (rc < 0) {
            std::printf("err: vmdmixbones( ) (%d) \n", rc);
            return false;
        }
    } else if (a.count > 0) {
        vmdcopyall(out.keys, &out.count, out.flags, a.keys, a.count, a.flags);
    } else if (b.count > 0) {
        vmdcopyall(out.keys, &out.count, out.flags, b.keys, b.count, b.flags);
    } else {
        vmdresetbonetrack(out.keys, &out.count, out.flags, dest);
    }
    return true;
}

// b"DEST" = b"A" + b"B": DEST's keys in the range become the composite of A and B,
// found over all frames. The line is done.
int mixingform(const char* line, int pos, const char* dest, bool suffixgiven)
{
    std::printf("%c ", line[pos]);
    if (suffixgiven) std::printf("\n  WARN: .rot .xyz .x .y .z are not supported in bone mixing command. Ignored. \n");
    char first[macrotokensize];
    char second[macrotokensize];
    std::int32_t from = 0;
    std::int32_t to = 0;
    if (macroreadmixoperands(line, pos + 1, 'b', first, second, &from, &to) == macrolinedone) return macrolinedone;

    if (numdat > 0) vmdsortbones(vmddat, 0, numdat - 1);
    const bool wholea = findoperand(&BoneMixA, first);
    const bool wholeb = findoperand(&BoneMixB, second);
    if (buildmix(dest, wholea && wholeb)) {
        vmdrenamebonetrack(BoneMixOut.keys, BoneMixOut.count, dest);
        vmdreplacebonekeys(BoneMixOut.keys, BoneMixOut.count, dest, from, to);
    } else {
        sjisprintf("*** Mixing refused: b\"%s\" left unchanged. \n", dest);
    }
    resetmixtracks();
    return macrolinedone;
}

}  // namespace

int macrocmdallb(const char* line, int pos)
{
    std::printf(" ALLB");
    std::uint16_t mask = 0;
    const char* echo = "";
    pos = macrogetsuffix(line, macroskipblanks(line, pos + 4), allbsuffixes, &mask, &echo);
    std::printf("%s ", echo);
    pos = macroskipblanks(line, pos);
    if (line[pos] == '*' && line[pos + 1] == '=') return multiplyform(line, pos, nullptr, mask);
    macrosyntaxmsg("Syntax: b%s \n", line + pos);
    return pos;
}

int macrocmdbone(const char* line, int pos)
{
    char name[macrotokensize];
    pos = macrogetmarkedname(name, line, pos);
    if (pos == macrolinedone) return macrolinedone;
    if (name[0] == '\0') {
        macrosyntaxmsg("Syntax: b%s \n", line + pos);
        return pos;
    }
    sjisprintf(" b\"%s\"", name);
    std::uint16_t mask = 0;
    const char* echo = "";
    pos = macrogetsuffix(line, pos, bonesuffixes, &mask, &echo);
    const bool suffixgiven = echo[0] != '\0';
    std::printf("%s ", echo);
    pos = macroskipblanks(line, pos);
    if (line[pos] == '*' && line[pos + 1] == '=') return multiplyform(line, pos, name, mask);
    if (ismixing(line, pos)) return mixingform(line, pos, name, suffixgiven);
    if (line[pos] == '+' && line[pos + 1] == '=') return addform(line, pos, name, mask, suffixgiven);
    macrosyntaxmsg("Syntax: b%s \n", line + pos);
    return pos;
}
