// The script commands inskey, which writes one bone or morph key at a frame, and
// type, which lists keys as inskey lines that re-create them.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "macrocalc.h"
#include "macrodispatch.h"
#include "macrokeys.h"
#include "macrosyntax.h"
#include "support/support.h"

namespace {

// inskey's groups: positions, rotations, quaternions and curves; no scalar, and
// the closing brackets select nothing.
constexpr macrogroupform inskeyform = {0, 0xFF, 0xFF, 0, 0, 0, 0, ">"};

// "to" and a frame after the groups or the weight; 0 without it.
int readframe(const char* line, int pos, std::int32_t* frame, const char* echo)
{
    *frame = 0;
    if (line[pos] != 't' || line[pos + 1] != 'o') return pos;
    pos = macrogetint(line, macroskipblanks(line, pos + 2), frame);
    std::printf(echo, static_cast<long>(*frame));
    return pos;
}

// The VMD file cannot hold a negative frame: the writer would store a huge one.
bool refusenegative(std::int32_t frame)
{
    if (frame >= 0) return false;
    std::printf("*** Negative frame %ld refused in inskey. \n", static_cast<long>(frame));
    return true;
}

void makeblock(std::uint8_t* block, const macrogroups& g)
{
    const auto& c = g.curve;  // X, Y, Z, R: x1, y1, x2, y2
    vmdmakebezierblock(block, c[0][0], c[1][0], c[2][0], c[3][0], c[0][1], c[1][1], c[2][1], c[3][1], c[0][2],
                       c[1][2], c[2][2], c[3][2], c[0][3], c[1][3], c[2][3], c[3][3]);
}

// The key's place: walking back from the end, every key passed moves up one slot;
// the new key goes after the last key of its name whose frame is not greater, at
// index 0 when none is. The slot's index; *near the key whose curve block the new
// key starts from (-1 for an empty array).
template <class K>
std::int32_t openslot(K* keys, std::int32_t count, const char* name, std::int32_t frame, std::int32_t* near)
{
    std::int32_t i = count - 1;
    for (; i >= 0; i--) {
        if (keys[i].frame <= frame && macronamecmp(keys[i].name, name) == 0) break;
        keys[i + 1] = keys[i];
    }
    *near = i >= 0 ? i : (count > 0 ? 1 : -1);
    return i + 1;
}

void insertbone(const char* name, std::int32_t frame, const macrogroups& g, const quat& rot)
{
    int matched = 0;
    for (std::int32_t i = 0; i < numdat; i++) {
        bonekey& key = vmddat[i];
        if (key.frame != frame || macronamecmp(key.name, name) != 0) continue;
        key.pos = {g.offset[0], g.offset[1], g.offset[2]};
        key.rot = rot;
        makeblock(key.interp, g);
        matched++;
    }
    if (matched > 0) {
        sjisprintf("    => bone \"%s\" already found for frame=%d. \n", name, static_cast<int>(frame));
        std::printf("       rewrited to %g. \n", static_cast<double>(g.lastangle));
        return;
    }
    if (static_cast<std::int64_t>(numdat) + 1 >= static_cast<std::int64_t>(maxalloc) - 1) {
        std::printf("*** Over the limit of maximum number of bones %d. \n", static_cast<int>(maxalloc + 1));
        return;
    }
    std::int32_t near = -1;
    const std::int32_t at = openslot(vmddat, numdat, name, frame, &near);
    bonekey key{};  // an empty store gives a zero-filled curve block
    if (near >= 0) std::memcpy(key.interp, vmddat[near].interp, interpbytes);
    macrosetkeyname(key.name, name);
    key.frame = frame;
    key.pos = {g.offset[0], g.offset[1], g.offset[2]};
    key.rot = rot;
    makeblock(key.interp, g);
    vmddat[at] = key;
    numdat++;
    sjisprintf("    => %d bone key \"%s\" inserted to frame=%d. (=> %d) \n", 1, name, static_cast<int>(frame),
                static_cast<int>(numdat));
}

void insertmorph(const char* name, std::int32_t frame, float weight)
{
    int matched = 0;
    for (std::int32_t i = 0; i < nummorphdat; i++) {
        morphkey& key = morphdat[i];
        if (key.frame != frame || macronamecmp(key.name, name) != 0) continue;
        key.weight = weight;
        matched++;
    }
    if (matched > 0) {
        sjisprintf("    => morph \"%s\" already found for frame=%d. \n", name, static_cast<int>(frame));
        std::printf("       rewrited to %g. \n", static_cast<double>(weight));
        return;
    }
    if (nummorphdat + 1 >= macromorphlimit) {
        std::printf("*** Over the limit of maximum number of morphs %d. \n", static_cast<int>(nummorphdat + 1));
        return;
    }
    std::int32_t near = -1;
    const std::int32_t at = openslot(morphdat, nummorphdat, name, frame, &near);
    morphkey key{};
    macrosetkeyname(key.name, name);
    key.frame = frame;
    key.weight = weight;
    morphdat[at] = key;
    nummorphdat++;
    sjisprintf("    => %d morph key \"%s\" inserted to frame=%d. (=> %d) \n", 1, name, static_cast<int>(frame),
                static_cast<int>(nummorphdat));
}

// ---- type ----

// A component printed as "%g" with text for exactly 0.
void listnumber(float v, const char* fmt, const char* zerotext)
{
    if (v == 0.0f)
        std::printf("%s", zerotext);
    else
        std::printf(fmt, static_cast<double>(v));
}

// The curve bytes of channel X 0, Y 1, Z 2, R 3: x1, y1, x2, y2. x1 of Z and R
// stands in row 2 (bytes 32, 33), where the block builder writes it.
void curvebytes(const std::uint8_t* block, int ch, int out[4])
{
    out[0] = block[ch < 2 ? ch : 30 + ch];
    out[1] = block[4 + ch];
    out[2] = block[8 + ch];
    out[3] = block[12 + ch];
}

bool islinear(const int c[4])
{
    return c[0] == 20 && c[1] == 20 && c[2] == 107 && c[3] == 107;
}

void listbone(const bonekey& key)
{
    sjisprintf("  inskey b\"%s\"= ", macrokeyname(key.name).text);
    const vec3& p = key.pos;
    const quat& r = key.rot;
    const bool movedpos = std::fabs(p.x) >= 0.001f || std::fabs(p.y) >= 0.001f || std::fabs(p.z) >= 0.001f;
    const bool turned = std::fabs(r.x) >= 0.000001f || std::fabs(r.y) >= 0.000001f || std::fabs(r.z) >= 0.000001f;
    if (!movedpos && !turned) std::printf("<0 0 0> (0 0 0 1) ");
    if (movedpos) {
        listnumber(p.x, "<%g ", "<0 ");
        listnumber(p.y, "%g ", "0 ");
        listnumber(p.z, "%g> ", "0> ");
    }
    if (turned) {
        listnumber(r.x, "(%g ", "(0 ");
        listnumber(r.y, "%g ", "0 ");
        listnumber(r.z, "%g ", "0 ");
        if (r.w == 1.0f)
            std::printf("1) ");
        else
            listnumber(r.w, "%g) ", "0) ");
    }
    int c[4][4];
    for (int ch = 0; ch < 4; ch++) curvebytes(key.interp, ch, c[ch]);
    const bool equal = std::memcmp(c[0], c[1], sizeof c[0]) == 0 && std::memcmp(c[0], c[2], sizeof c[0]) == 0 &&
                       std::memcmp(c[0], c[3], sizeof c[0]) == 0;
    if (equal) {
        if (!islinear(c[0])) std::printf("[%d %d %d %d] ", c[0][0], c[0][1], c[0][2], c[0][3]);
    } else {
        static constexpr struct {
            int ch;
            const char* fmt;
        } order[] = {{3, "[R %d %d %d %d] "}, {0, "[X %d %d %d %d] "}, {1, "[Y %d %d %d %d] "}, {2, "[Z %d %d %d %d] "}};
        for (const auto& o : order)
            if (!islinear(c[o.ch])) std::printf(o.fmt, c[o.ch][0], c[o.ch][1], c[o.ch][2], c[o.ch][3]);
    }
    std::printf("to %ld \n", static_cast<long>(key.frame));
}

void listmorph(const morphkey& key)
{
    sjisprintf("  inskey m\"%s\"= ", macrokeyname(key.name).text);
    if (key.weight == 1.0f)
        std::printf("1 ");
    else
        listnumber(key.weight, "%g ", "0 ");
    std::printf("to %ld \n", static_cast<long>(key.frame));
}

// Lists the keys of name (every key for null) in the range, in frame order.
void listbones(const char* name, std::int32_t from, std::int32_t to)
{
    if (numdat >= 1) vmdsortbones(vmddat, 0, numdat - 1);
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < numdat; i++) {
        const bonekey& key = vmddat[i];
        if (!macroinrange(key.frame, from, to) || (name != nullptr && macronamecmp(key.name, name) != 0)) continue;
        listbone(key);
        n++;
    }
    if (n > 0) return;
    if (name == nullptr)
        std::printf("    => No bone found in type. \n");
    else
        sjisprintf("*** Bone name \"%s\" not found in type. \n", name);
}

void listmorphs(const char* name, std::int32_t from, std::int32_t to)
{
    if (nummorphdat >= 1) vmdsortmorphs(morphdat, 0, nummorphdat - 1);
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < nummorphdat; i++) {
        const morphkey& key = morphdat[i];
        if (!macroinrange(key.frame, from, to) || (name != nullptr && macronamecmp(key.name, name) != 0)) continue;
        listmorph(key);
        n++;
    }
    if (n > 0) return;
    if (name == nullptr)
        std::printf("    => No morph found in type. \n");
    else
        sjisprintf("*** Morph name \"%s\" not found in type. \n", name);
}

}  // namespace

int macrocmdinskey(const char* line, int pos)
{
    pos = macroskipblanks(line, pos + static_cast<int>(std::strlen("inskey")));
    const bool bone = macroisbonemark(line[pos]);
    if (!bone && !macroismorphmark(line[pos])) {
        macrosyntaxmsg("Syntax: inskey %s \n", line + pos);
        return macrolinedone;
    }
    char name[macrotokensize];
    pos = macrogetmarkedname(name, line, pos);
    if (pos == macrolinedone) return macrolinedone;
    if (name[0] == '\0') {
        sjisprintf("Syntax: inskey%s \n", line + pos);
        return macrolinedone;
    }
    macrocutname(name);
    sjisprintf(bone ? " inskey b\"%s\" " : " inskey m\"%s\" ", name);
    pos = macroskipblanks(line, pos);
    if (line[pos] != '=') {
        macrosyntaxmsg(bone ? "Syntax: inskey b\"%s\" %s \n" : "Syntax: inskey m\"%s\" %s \n", name, line + pos);
        return macrolinedone;
    }

    std::int32_t frame = 0;
    if (!bone) {
        float weight = 0.0f;
        pos = macrogetfloat(line, pos + 1, &weight);
        std::printf("%c %g ", '=', static_cast<double>(weight));
        readframe(line, macroskipblanks(line, pos), &frame, "to %ld ");
        std::printf("\n");
        if (!refusenegative(frame)) insertmorph(name, frame, weight);
        return macrolinedone;
    }

    std::printf("=");
    macrogroups g;
    int unknown = -1;
    pos = macrogetgroups(line, macroskipblanks(line, pos + 1), inskeyform, &g, &unknown);
    if (unknown >= 0) {
        macrosyntaxmsg("Syntax: inskey b\"%s\" %s \n", name, line + unknown);
        return macrolinedone;
    }
    readframe(line, pos, &frame, " to %ld ");
    std::printf("\n");
    if (refusenegative(frame)) return macrolinedone;

    // w from x, y, z with the composed w's sign; 0 when x, y, z reach length 1.
    quat rot = g.rot;
    const float s = 1.0f - (rot.x * rot.x + rot.y * rot.y + rot.z * rot.z);
    const float w = s <= 0.0f ? 0.0f : static_cast<float>(std::sqrt(static_cast<double>(s)));
    rot.w = rot.w < 0.0f ? -w : w;
    insertbone(name, frame, g, rot);
    return macrolinedone;
}

int macrocmdtype(const char* line, int pos)
{
    pos = macroskipblanks(line, pos + static_cast<int>(std::strlen("type")));
    char name[macrotokensize];
    const char* only = name;  // null: every key of the kind
    bool bones = true;
    if (chkifkeyword(line + pos, "allb") == 0 || chkifkeyword(line + pos, "allm") == 0) {
        bones = chkifkeyword(line + pos, "allb") == 0;
        only = nullptr;
        pos = macroskipblanks(line, pos + 4);
        std::printf(bones ? " type ALLB " : " type ALLM ");
    } else {
        bones = macroisbonemark(line[pos]);
        if (!bones && !macroismorphmark(line[pos])) {
            macrosyntaxmsg("Syntax: type %s \n", line + pos);
            return macrolinedone;
        }
        pos = macrogetmarkedname(name, line, pos);
        if (pos == macrolinedone) return macrolinedone;
        // After an empty bone name a morph letter directly behind it starts the morph form.
        if (name[0] == '\0' && bones && macroismorphmark(line[pos])) {
            bones = false;
            pos = macrogetmarkedname(name, line, pos);
            if (pos == macrolinedone) return macrolinedone;
        }
        if (name[0] == '\0') {
            macrosyntaxmsg("Syntax: type %s \n", line + pos);
            return macrolinedone;
        }
        sjisprintf(bones ? " type b\"%s\" " : " type m\"%s\" ", name);
    }
    std::int32_t from = 0;
    std::int32_t to = 0;
    macroendrange(line, pos, &from, &to);
    if (bones)
        listbones(only, from, to);
    else
        listmorphs(only, from, to);
    return macrolinedone;
}
