// The rotation commands of the script: mirrorx mirrors keys across the plane x = 0
// (one bone, all bones with left and right exchanged, the light, the camera);
// reaxis turns each key of a bone by its angle about one axis, about another.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "macrocalc.h"
#include "macrodispatch.h"
#include "macrokeys.h"
#include "macrosyntax.h"
#include "options/options.h"
#include "support/support.h"

namespace {

// Marker test for a bone name, in either case, made before the name is read with
// macrogetmarkedname.
bool isbonemark(char c)
{
    return c == 'b' || c == 'B';
}

// Only reaxis uses it, so that a morph target gets the Unsupported message and not a syntax
// message.
bool ismorphmark(char c)
{
    return c == 'm' || c == 'M';
}

// Left and right as the first character of a name: 左 (8D B6) and 右 (89 45).
void exchangeleftright(char* name)
{
    // The bytes are compared as unsigned so that values such as 0x8D match whether char is signed
    // or not. A name whose first two bytes are neither pair is left as it is.
    auto* b = reinterpret_cast<unsigned char*>(name);
    if (b[0] == 0x8D && b[1] == 0xB6) {
        b[0] = 0x89;
        b[1] = 0x45;
    } else if (b[0] == 0x89 && b[1] == 0x45) {
        b[0] = 0x8D;
        b[1] = 0xB6;
    }
}

// The key as it stands, at display level 2 or more.
void logbone(std::int32_t i, const char* tail)
{
    const bonekey& k = vmddat[i];
    // The position's length is rooted in double. The rotation shown is acos(|w|) in degrees, and
    // fmin holds the argument at 1 so that rounding cannot put acos outside its domain; w = 1
    // shows 0.
    const float len = static_cast<float>(std::sqrt(static_cast<double>(k.pos.x * k.pos.x + k.pos.y * k.pos.y + k.pos.z * k.pos.z)));
    const double rot = std::acos(std::fmin(1.0, std::fabs(static_cast<double>(k.rot.w)))) * 180.0 / 3.1415928;
    std::printf("Bone block %ld ", static_cast<long>(i));
    std::printf("  frame time = %ld ", static_cast<long>(k.frame));
    sjisprintf(" bone name = %s ", macrokeyname(k.name).text);
    std::printf(" |pos|= %g ", static_cast<double>(len));
    std::printf(" rot= %5.1f ", rot);
    std::printf("%s", tail);
}

// Bone keys of name (every bone for null, names exchanged) in the range; the count.
std::int32_t mirrorbones(const char* name, std::int32_t from, std::int32_t to)
{
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < numdat; i++) {
        bonekey& k = vmddat[i];
        // A null name selects every key in the range; otherwise the key's first 15 name bytes must
        // equal name.
        if (!macroinrange(k.frame, from, to) || (name != nullptr && macronamecmp(k.name, name) != 0)) continue;
        // The log comes before the change, so the line shows the key as it was.
        if (Info.displayLevel >= 2) logbone(i, name != nullptr ? " => (mirrorX) \n" : " => (mirrorXALL) \n");
        // Reflecting across x = 0 negates the position's x and the quaternion's y and z, and
        // leaves its x and w.
        k.pos.x = -k.pos.x;
        k.rot.y = -k.rot.y;
        k.rot.z = -k.rot.z;
        // Only the all-bones form swaps sides, so a bone chosen by name keeps its own name.
        if (name == nullptr) exchangeleftright(k.name);
        n++;
    }
    return n;
}

// A squared length summed in single precision, tested in double.
bool iszero(const vec3& v)
{
    // The limit 1e-12 on the squared length makes any length below 1e-6 zero; (1e-7, 0, 0) gives
    // 1e-14 and counts as zero.
    const float sq = v.x * v.x + v.y * v.y + v.z * v.z;
    return static_cast<double>(sq) < 1e-12;
}

float lengthof(const vec3& v)
{
    return static_cast<float>(std::sqrt(static_cast<double>(v.x * v.x + v.y * v.y + v.z * v.z)));
}

// "<[r|p] x y z>": the selected vector; a closed group moves the selection from r to p.
int axisgroup(const char* line, int pos, vec3* axes, int* selected)
{
    // pos is at '<'. The letter r or p chooses which vector the numbers fill. With no letter the
    // current selection is used; it starts at r and becomes p after every closed group, so "<1 0
    // 0> <0 1 0>" sets r to x and p to y.
    pos++;
    if (line[pos] == 'r' || line[pos] == 'R') {
        *selected = 0;
        pos++;
    } else if (line[pos] == 'p' || line[pos] == 'P') {
        *selected = 1;
        pos++;
    }
    vec3& v = axes[*selected];
    float* c[3] = {&v.x, &v.y, &v.z};
    std::printf(" pos<");
    pos = macroskipblanks(line, pos);
    for (int k = 0; k < 3; k++) {
        if (k > 0) {
            // Components are separated by a blank or a comma. Anything else leaves the group with
            // the earlier components already stored and the selection unchanged.
            if (line[pos] != ' ' && line[pos] != '\t' && line[pos] != ',') return pos;
            pos = macroskipblanks(line, pos + 1);
        }
        // When no number stands here, macrogetfloat stores 0 and leaves pos, so a missing
        // component reads 0.
        pos = macrogetfloat(line, pos, c[k]);
        if (*c[k] == 0.0f)
            std::printf(k < 2 ? "0 " : "0");
        else
            std::printf(k < 2 ? "%g " : "%g", static_cast<double>(*c[k]));
    }
    pos = macroskipblanks(line, pos);
    // Without the closing '>' the selection stays where it was, and the caller's loop resumes at
    // pos.
    if (line[pos] != '>') return pos;
    std::printf(">");
    std::printf(*selected == 0 ? " <r %g %g %g>" : " <p %g %g %g>", static_cast<double>(v.x), static_cast<double>(v.y),
                static_cast<double>(v.z));
    *selected = 1;
    return pos + 1;
}

}  // namespace

// Only the angle of src about r is kept, and it is turned about p instead; the rest of src is
// dropped. The quaternion is flipped to w >= 0 so that one rotation yields one angle, h is its
// vector part projected on unit r, and a = 2 asin(h). Example: src (0.7071, 0, 0, 0.7071) with r =
// (1, 0, 0) gives a = pi/2, and p = (0, 1, 0) gives dst (0, 0.7071, 0, 0.7071). A zero r returns 1
// and a zero p returns 2, both with the identity.
int vmdreaxisrotation(quat* dst, const quat* src, const vec3* r, const vec3* p, float scale)
{
    const float sign = src->w < 0.0f ? -1.0f : 1.0f;
    const float x = sign * src->x;
    const float y = sign * src->y;
    const float z = sign * src->z;
    if (iszero(*r)) {
        *dst = {0.0f, 0.0f, 0.0f, 1.0f};
        return 1;
    }
    const float rl = lengthof(*r);
    // Rounding can push the projection just past 1, where asin would give NaN.
    const float h = std::clamp((x * r->x + y * r->y + z * r->z) / rl, -1.0f, 1.0f);
    float a = static_cast<float>(2.0 * std::asin(static_cast<double>(h)));
    std::printf(" (%5.2f %5.2f %5.2f %5.2f)  <%5.2f %5.2f %5.2f> => ang=%g \n", static_cast<double>(x),
                static_cast<double>(y), static_cast<double>(z), static_cast<double>(src->w),
                static_cast<double>(r->x / rl), static_cast<double>(r->y / rl), static_cast<double>(r->z / rl),
                static_cast<double>(a) / 3.1415927 * 180.0);
    a *= scale;
    // The scaled angle is held within a half turn each way; 120 degrees times 2 becomes 180.
    if (static_cast<double>(a) < -3.14159265358) a = -3.1415927f;
    if (static_cast<double>(a) > 3.14159265358) a = 3.1415927f;
    const float s = static_cast<float>(std::sin(static_cast<double>(a) / 2.0));
    const float c = static_cast<float>(std::cos(static_cast<double>(a) / 2.0));
    if (iszero(*p)) {
        *dst = {0.0f, 0.0f, 0.0f, 1.0f};
        return 2;
    }
    const float pl = lengthof(*p);
    *dst = {p->x / pl * s, p->y / pl * s, p->z / pl * s, c};
    return 0;
}

int macrocmdmirrorx(const char* line, int pos)
{
    // pos is at the command word, so its 7 bytes are skipped along with the blanks after them.
    pos = macroskipblanks(line, pos + static_cast<int>(std::strlen("mirrorx")));
    enum { bones, allbones, light, camera } target = bones;
    char name[macrotokensize];
    // A result of 0 from chkifkeyword is taken as a match. The keywords are tested before the bone
    // marker.
    if (chkifkeyword(line + pos, "allb") == 0) {
        target = allbones;
        pos += 4;
        std::printf(" mirrorXALLB ");
    } else if (chkifkeyword(line + pos, "light") == 0) {
        target = light;
        pos = macroskipblanks(line, pos + 5);
        std::printf(" mirrorX light ");
    } else if (chkifkeyword(line + pos, "cam") == 0) {
        target = camera;
        pos = macroskipblanks(line, pos + 3);
        std::printf(" mirrorX cam ");
    } else if (isbonemark(line[pos])) {
        pos = macrogetmarkedname(name, line, pos);
        if (pos == macrolinedone) return macrolinedone;
        // A quoted empty name is no failure for macrogetmarkedname, so it is refused here; the
        // form that reaches every bone is allb.
        if (name[0] == '\0') {
            macrosyntaxmsg("Syntax: mirrorX %s \n", line + pos);
            return macrolinedone;
        }
        sjisprintf(" mirrorX b\"%s\" ", name);
    } else {
        macrosyntaxmsg("Syntax: mirrorX %s \n", line + pos);
        return macrolinedone;
    }
    std::int32_t from = 0;
    std::int32_t to = 0;
    macroendrange(line, pos, &from, &to);

    std::int32_t n = 0;
    switch (target) {
    case bones:
        // name is filled only on the bone path, and only this case reads it.
        n = mirrorbones(name, from, to);
        if (n > 0)
            std::printf("    => %d bone keys mirrored. (=> %d) \n", static_cast<int>(n), static_cast<int>(numdat));
        else
            sjisprintf("*** Bone name \"%s\" not found in mirrorX. \n", name);
        break;
    case allbones:
        n = mirrorbones(nullptr, from, to);
        if (n > 0)
            std::printf("    => %d bone keys mirrored. (=> %d) \n", static_cast<int>(n), static_cast<int>(numdat));
        else if (from != -1 && to != 999999)
            std::printf("*** No bone found in %d-%d frames in mirrorXALL. \n", static_cast<int>(from), static_cast<int>(to));
        else
            std::printf("*** No bone found in mirrorXALL. \n");
        // The show/IK entries follow the bones' new sides whatever the range.
        for (std::int32_t i = 0; i < numshowikdat; i++) {
            // The count is clamped to the entry slots, so a count outside 0..ikentryslots cannot
            // index beyond entries.
            const int entries = std::clamp(showikdat[i].count, 0, ikentryslots);
            for (int e = 0; e < entries; e++) exchangeleftright(showikdat[i].entries[e].name);
        }
        break;
    case light:
        for (std::int32_t i = 0; i < numlightdat; i++) {
            if (!macroinrange(lightdat[i].frame, from, to)) continue;
            lightdat[i].x = -lightdat[i].x;
            n++;
        }
        if (n > 0)
            std::printf("    => %d light keys mirrored. (=> %d) \n", static_cast<int>(n), static_cast<int>(numlightdat));
        else
            std::printf("*** No light data found in mirrorX. \n");
        break;
    case camera:
        for (std::int32_t i = 0; i < numcameradat; i++) {
            camerakey& k = cameradat[i];
            if (!macroinrange(k.frame, from, to)) continue;
            k.values[1] = -k.values[1];  // position x
            k.values[5] = -k.values[5];  // rotation y
            k.values[6] = -k.values[6];  // rotation z
            n++;
        }
        if (n > 0)
            std::printf("    => %d camera keys mirrored. (=> %d) \n", static_cast<int>(n), static_cast<int>(numcameradat));
        else
            std::printf("*** No camera data found in mirrorX. \n");
        break;
    }
    return macrolinedone;
}

int macrocmdreaxis(const char* line, int pos)
{
    pos = macroskipblanks(line, pos + static_cast<int>(std::strlen("reaxis")));
    if (ismorphmark(line[pos])) {
        sjisprintf("Unsupported: reaxis %s \n", line + pos + 1);
        return macrolinedone;
    }
    if (!isbonemark(line[pos])) {
        macrosyntaxmsg("Syntax: reaxis %s \n", line + pos);
        return macrolinedone;
    }
    char name[macrotokensize];
    pos = macrogetmarkedname(name, line, pos);
    if (pos == macrolinedone) return macrolinedone;
    if (name[0] == '\0') {
        sjisprintf("Syntax: reaxis%s \n", line + pos);
        return macrolinedone;
    }
    // The name is cut to its stored form of at most 15 bytes, so a longer name still matches the
    // keys whose names were cut the same way.
    macrocutname(name);
    sjisprintf(" reaxis b\"%s\" ", name);

    // axes[0] is r, the axis the angle is measured about, and axes[1] is p, the axis it is applied
    // about. Both start at zero, which counts as not given.
    vec3 axes[2] = {};  // r, p
    int selected = 0;
    float scale = 1.0f;
    pos = macroskipblanks(line, pos);
    // Groups and x scale factors may come in any order and may repeat. A later value replaces an
    // earlier one, and an x with no number after it sets the scale to 0.
    while (line[pos] == '<' || line[pos] == 'x' || line[pos] == 'X') {
        if (line[pos] == '<') {
            pos = axisgroup(line, pos, axes, &selected);
        } else {
            pos = macrogetfloat(line, pos + 1, &scale);
            std::printf("x%g ", static_cast<double>(scale));
        }
        pos = macroskipblanks(line, pos);
    }
    std::int32_t from = 0;
    std::int32_t to = 0;
    pos = macroendrange(line, pos, &from, &to);
    vec3& r = axes[0];
    vec3& p = axes[1];
    // Both axes must be set before any key is touched.
    if (iszero(r) || iszero(p)) {
        sjisprintf("Zero-length axis assigned: reaxis rot b\"%s\" %s \n", name, line + pos);
        return macrolinedone;
    }
    const float rl = lengthof(r);
    const float pl = lengthof(p);
    // The axes are normalized once here; vmdreaxisrotation still divides by the lengths, which are
    // now about 1.
    r = {r.x / rl, r.y / rl, r.z / rl};
    p = {p.x / pl, p.y / pl, p.z / pl};

    std::int32_t n = 0;
    for (std::int32_t i = 0; i < numdat; i++) {
        bonekey& k = vmddat[i];
        if (!macroinrange(k.frame, from, to) || macronamecmp(k.name, name) != 0) continue;
        // The rotation is copied, so it is read from a value that the write to k.rot cannot
        // change.
        const quat src = k.rot;
        vmdreaxisrotation(&k.rot, &src, &r, &p, scale);
        n++;
    }
    if (n > 0)
        std::printf("    => %d bone keys re-axised. (=> %d) \n", static_cast<int>(n), static_cast<int>(numdat));
    else if (from != -1 && to != 999999)
        std::printf("*** No bone found in %d-%d frames in reaxis. \n", static_cast<int>(from), static_cast<int>(to));
    else
        std::printf("*** No bone found in reaxis. \n");
    return macrolinedone;
}
