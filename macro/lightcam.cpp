// The light and camera calculations of the script: light and cam with "*=" scale
// components of every key in a range, with "+=" offset them (and turn the light's
// direction).
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "macrocalc.h"
#include "macrodispatch.h"
#include "macrokeys.h"
#include "macrosyntax.h"
#include "toolkit/toolkit.h"

namespace {

// Light masks: 1, 2, 4 direction x, y, z; 8 nothing by itself; 0x10, 0x20, 0x40 r, g, b.
constexpr std::uint16_t colourbits = 0x70;
// Tried in order as caseless prefixes, so ".rgb" and ".rot" come before ".r", and ".xyz" and ".xz"
// before ".x". Bit 8 of ".rot" selects no component in lightmultiply.
constexpr std::array lightsuffixes = {
    macrosuffix{".rgb", 0x70}, macrosuffix{".rot", 8}, macrosuffix{".pos", 7}, macrosuffix{".xyz", 7},
    macrosuffix{".xz", 5},     macrosuffix{".x", 1},   macrosuffix{".y", 2},   macrosuffix{".z", 4},
    macrosuffix{".r", 0x10},   macrosuffix{".g", 0x20}, macrosuffix{".b", 0x40},
};
// A closed rotation selects the direction, as a closed vector does.
constexpr macrogroupform lightaddform = {0xFF, 0xFF, 0, 0, 7, 7, 0, "> "};

// Camera masks: 1, 2, 4 position x, y, z; 8 distance; 0x10, 0x20, 0x40 rotation x,
// y, z; 0x80 view angle; 0x100 perspective.
constexpr std::array camsuffixes = {
    macrosuffix{".rxyz", 0x70}, macrosuffix{".pers", 0x100}, macrosuffix{".dist", 8}, macrosuffix{".rot", 0x70},
    macrosuffix{".pos", 15},    macrosuffix{".xyz", 7},      macrosuffix{".xz", 5},   macrosuffix{".va", 0x80},
    macrosuffix{".rx", 0x10},   macrosuffix{".ry", 0x20},    macrosuffix{".rz", 0x40}, macrosuffix{".x", 1},
    macrosuffix{".y", 2},       macrosuffix{".z", 4},
};
// (X a), (Y a), (Z a) are rotation offsets as written; no quaternion group.
constexpr macrogroupform camaddform = {0xFF, 0, 0, 0xFF, 7, 0, 0x70, "> "};

// camerakey values: distance, position x, y, z, rotation x, y, z.
constexpr int camdist = 0;
// Indices into camerakey values: campos + 0..2 is position x, y, z, and camrot + 0..2 is rotation
// x, y, z.
constexpr int campos = 1;
constexpr int camrot = 4;

// The first of the three bits of group (bits, bits << 1, bits << 2) set in mask: 0,
// 1 or 2; -1 when none is.
int firstbit(std::uint16_t mask, std::uint16_t bit)
{
    // Returns the lowest set bit of the group: firstbit(0x60, 0x10) tests 0x10 (clear), then 0x20
    // (set), and returns 1.
    for (int k = 0; k < 3; k++)
        if ((mask & (bit << k)) != 0) return k;
    return -1;
}

// The view angle is a signed 32-bit value: a result beyond that range is clamped,
// a truncation of it would be undefined.
std::uint32_t viewangleof(float v)
{
    // trunc rounds toward zero and NaN becomes 0, so 3e9 gives 2147483647 and -7.9 gives -7. The
    // int32 result is stored as its uint32 bit pattern, which viewanglevalue reads back as signed.
    const double d = std::trunc(static_cast<double>(v));
    const double c = std::isnan(d) ? 0.0 : std::fmax(-2147483648.0, std::fmin(2147483647.0, d));
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(c));
}

float viewanglevalue(const camerakey& key)
{
    // Reads the stored bits as signed, so a stored -7 comes back as -7.0 and not as a large
    // unsigned value.
    return static_cast<float>(static_cast<std::int32_t>(key.viewangle));
}

// The turn of (x, y, z) by g: g · (x, y, z, 0) · conj(g).
quat turnvector(const quat& g, float x, float y, float z)
{
    // The point is a pure quaternion (w 0), and conj negates only the vector part; the result's x,
    // y, z are the turned vector.
    const quat p = {x, y, z, 0.0f};
    const quat conj = {-g.x, -g.y, -g.z, g.w};
    quat t;
    quatmul(&t, &g, &p);
    quatmul(&t, &t, &conj);
    return t;
}

int lightmultiply(const char* line, int pos, std::uint16_t mask)
{
    float v = 0.0f;
    pos = macrogetopvalue(line, pos, &v);
    std::int32_t from = 0;
    std::int32_t to = 0;
    macroendrange(line, pos, &from, &to);
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < numlightdat; i++) {
        lightkey& key = lightdat[i];
        if (!macroinrange(key.frame, from, to)) continue;
        n++;
        // Only bits 0x10 to 0x40 and 1, 2, 4 are tested; a mask of 8 alone changes nothing, yet
        // the keys in range are still counted.
        if ((mask & 0x10) != 0) key.r *= v;
        if ((mask & 0x20) != 0) key.g *= v;
        if ((mask & 0x40) != 0) key.b *= v;
        if ((mask & 1) != 0) key.x *= v;
        if ((mask & 2) != 0) key.y *= v;
        if ((mask & 4) != 0) key.z *= v;
    }
    if (n == 0) {
        std::printf("*** No light data found in direct calc. \n");
        return macrolinedone;
    }
    macroechokeys(n, "light");
    std::printf("multiplied by %g. ", static_cast<double>(v));
    std::printf("(=> %ld) ", static_cast<long>(numlightdat));
    std::printf("\n");
    return macrolinedone;
}

int lightadd(const char* line, int pos, std::uint16_t mask)
{
    macrogroups g;
    g.mask = mask;
    std::int32_t from = 0;
    std::int32_t to = 0;
    if (macroreadaddform(line, pos, lightaddform, &g, "Syntax: light%s \n", &from, &to) == macrolinedone) return macrolinedone;
    const float s = g.scalar;
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < numlightdat; i++) {
        lightkey& key = lightdat[i];
        if (!macroinrange(key.frame, from, to)) continue;
        n++;
        // The direction is turned from the key's values before any change to this key; a
        // single-axis mask below uses just one component of it.
        const quat d = turnvector(g.rot, key.x, key.y, key.z);
        if ((g.mask & 0x10) != 0) key.r += s;
        if ((g.mask & 0x20) != 0) key.g += s;
        if ((g.mask & 0x40) != 0) key.b += s;
        // With all three direction bits, the key gets the turned direction plus the vector offset
        // and no scalar. Otherwise only the first of x, y, z whose bit is set changes, to turned
        // component + offset + scalar; with ".xz" (mask 5) only x changes.
        if ((g.mask & 7) == 7) {
            key.x = d.x + g.offset[0];
            key.y = d.y + g.offset[1];
            key.z = d.z + g.offset[2];
        } else if ((g.mask & 1) != 0) {
            key.x = d.x + g.offset[0] + s;
        } else if ((g.mask & 2) != 0) {
            key.y = d.y + g.offset[1] + s;
        } else if ((g.mask & 4) != 0) {
            key.z = d.z + g.offset[2] + s;
        }
    }
    if (n == 0) {
        std::printf("*** No light data found in direct calc. \n");
        return macrolinedone;
    }
    macroechochanged(n, "light", numlightdat);
    return macrolinedone;
}

int cammultiply(const char* line, int pos, std::uint16_t mask)
{
    float v = 0.0f;
    pos = macrogetopvalue(line, pos, &v);
    std::int32_t from = 0;
    std::int32_t to = 0;
    macroendrange(line, pos, &from, &to);
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < numcameradat; i++) {
        camerakey& key = cameradat[i];
        if (!macroinrange(key.frame, from, to)) continue;
        n++;
        // Distance, position and rotation are multiplied per selected bit; without a suffix the
        // caller passes 15, which covers distance and position x, y, z.
        if ((mask & 8) != 0) key.values[camdist] *= v;
        for (int k = 0; k < 3; k++) {
            if ((mask & (1 << k)) != 0) key.values[campos + k] *= v;
            if ((mask & (0x10 << k)) != 0) key.values[camrot + k] *= v;
        }
        if ((mask & 0x80) != 0) key.viewangle = viewangleof(viewanglevalue(key) * v);
        // Perspective: v below -0.5 toggles it, v from -0.5 up to 0.5 turns it off, and 0.5 or
        // more leaves it as it is. v = -1 turns 1 into 0 and 0 into 1.
        if ((mask & 0x100) != 0) {
            if (v < -0.5f)
                key.perspective = key.perspective != 0 ? 0 : 1;
            else if (v < 0.5f)
                key.perspective = 0;
        }
    }
    if (n == 0) {
        std::printf("*** cam data not found in direct calc. \n");
        return macrolinedone;
    }
    std::printf("    => %d camera keys changed (*). (=> %d) \n", static_cast<int>(n), static_cast<int>(numcameradat));
    std::printf("    => %d camera keys ", static_cast<int>(n));
    std::printf("position XYZ multiplied by %g. ", static_cast<double>(v));
    std::printf("(=> %ld) ", static_cast<long>(numcameradat));
    std::printf("\n");
    return macrolinedone;
}

int camadd(const char* line, int pos, std::uint16_t mask)
{
    macrogroups g;
    g.mask = mask;
    std::int32_t from = 0;
    std::int32_t to = 0;
    if (macroreadaddform(line, pos, camaddform, &g, "Syntax: cam%s \n", &from, &to) == macrolinedone) return macrolinedone;
    const float s = g.scalar;
    // Taken once, from the mask after the groups were read: the first position and the first
    // rotation coordinate selected, or -1.
    const int poscoord = firstbit(g.mask, 1);
    const int rotcoord = firstbit(g.mask, 0x10);
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < numcameradat; i++) {
        camerakey& key = cameradat[i];
        if (!macroinrange(key.frame, from, to)) continue;
        n++;
        if ((g.mask & 8) != 0) key.values[camdist] += s;
        // With x, y and z all selected, the vector offsets are added without the scalar. A single
        // selection adds offset plus scalar to one coordinate, so ".y += 2" with no vector raises
        // position y by 2.
        if ((g.mask & 7) == 7) {
            for (int k = 0; k < 3; k++) key.values[campos + k] += g.offset[k];
        } else if (poscoord >= 0) {
            key.values[campos + poscoord] = key.values[campos + poscoord] + g.offset[poscoord] + s;
        }
        // Rotations work the same way with the angle offsets: ".ry += 5" (mask 0x20) adds angle[1]
        // + 5 to rotation y, and angle[1] is 0 unless (Y a) was given.
        if ((g.mask & 0x70) == 0x70) {
            for (int k = 0; k < 3; k++) key.values[camrot + k] += g.angle[k];
        } else if (rotcoord >= 0) {
            key.values[camrot + rotcoord] = key.values[camrot + rotcoord] + g.angle[rotcoord] + s;
        }
        if ((g.mask & 0x80) != 0) key.viewangle = viewangleof(viewanglevalue(key) + s);
        // Perspective changes only when the mask is exactly 0x100: a scalar below -0.5 sets 0, 0.5
        // or more sets 1, and anything between leaves it unchanged.
        if (g.mask == 0x100) {
            if (s < -0.5f) key.perspective = 0;
            if (s >= 0.5f) key.perspective = 1;
        }
    }
    if (n == 0) {
        std::printf("*** cam data not found in direct calc. \n");
        return macrolinedone;
    }
    macroechochanged(n, "camera", numcameradat);
    return macrolinedone;
}

}  // namespace

int macrocmdlight(const char* line, int pos)
{
    std::printf(" light");
    std::uint16_t mask = colourbits;
    const char* echo = "";
    // pos + 5 steps over "light". The mask starts as the colour bits, so "light *= 2" without a
    // suffix scales r, g and b.
    pos = macrogetsuffix(line, macroskipblanks(line, pos + 5), lightsuffixes, &mask, &echo);
    std::printf("%s ", echo);
    pos = macroskipblanks(line, pos);
    if (line[pos] == '*' && line[pos + 1] == '=') return lightmultiply(line, pos, mask);
    if (line[pos] == '+' && line[pos + 1] == '=') return lightadd(line, pos, mask);
    // With neither operator, the syntax message is printed and pos is returned, so the dispatch
    // hands the line on to the rows after this one.
    macrosyntaxmsg("Syntax: light%s \n", line + pos);
    return pos;
}

int macrocmdcam(const char* line, int pos)
{
    std::printf(" cam");
    std::uint16_t mask = 0;
    const char* echo = "";
    // pos + 3 steps over "cam". macrogetsuffix leaves echo "" when no suffix matches, and that is
    // how suffixgiven tells the two cases apart.
    pos = macrogetsuffix(line, macroskipblanks(line, pos + 3), camsuffixes, &mask, &echo);
    const bool suffixgiven = echo[0] != '\0';
    std::printf("%s ", echo);
    pos = macroskipblanks(line, pos);
    if (line[pos] == '*' && line[pos + 1] == '=') return cammultiply(line, pos, suffixgiven ? mask : 15);
    // Without a suffix, "*=" scales distance and position (15), while "+=" starts from mask 0, so
    // only the groups it reads select components.
    if (line[pos] == '+' && line[pos + 1] == '=') return camadd(line, pos, suffixgiven ? mask : 0);
    macrosyntaxmsg("Syntax: cam%s \n", line + pos);
    return pos;
}
