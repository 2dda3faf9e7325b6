// The script commands extract, ren and copy: a component of a bone's keys into a
// morph's weights, new names for keys, copies of keys under a second name. None of
// them sorts: changed keys stay where they are.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "macrodispatch.h"
#include "macrokeys.h"
#include "macrosyntax.h"

namespace {

bool isbonemark(char c)
{
    return c == 'b' || c == 'B';
}

bool ismorphmark(char c)
{
    return c == 'm' || c == 'M';
}

// ---- extract ----

enum class component { none, length, xy, yz, xz, rx, ry, rz, x, y, z };

struct suffix {
    const char* text;  // caseless, directly after the bone name
    const char* echo;
    component code;
};

// Every test runs once, in this order, each where the one before stopped: no suffix
// comes after a shorter one that it begins with.
constexpr std::array suffixes = {
    suffix{".rot", ".rot", component::none}, suffix{".pos", ".pos", component::length},
    suffix{".xyz", ".xyz", component::length}, suffix{".xy", ".xy", component::xy},
    suffix{".yz", ".yz", component::yz},      suffix{".zx", ".xz", component::xz},
    suffix{".xz", ".xz", component::xz},      suffix{".rx", ".rx", component::rx},
    suffix{".ry", ".ry", component::ry},      suffix{".rz", ".rz", component::rz},
    suffix{".x", ".x", component::x},         suffix{".y", ".y", component::y},
    suffix{".z", ".z", component::z},
};

// Squares summed in single precision, the root taken in double.
float rootof(float sum)
{
    return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

float componentvalue(component code, const bonekey& key)
{
    const vec3& p = key.pos;
    const float sign = key.rot.w < 0.0f ? -1.0f : 1.0f;
    switch (code) {
    case component::length: return rootof(p.x * p.x + p.y * p.y + p.z * p.z);
    case component::xy: return rootof(p.x * p.x + p.y * p.y);
    case component::yz: return rootof(p.y * p.y + p.z * p.z);
    case component::xz: return rootof(p.x * p.x + p.z * p.z);
    case component::rx: return sign * key.rot.x;
    case component::ry: return sign * key.rot.y;
    case component::rz: return sign * key.rot.z;
    case component::x: return p.x;
    case component::y: return p.y;
    case component::z: return p.z;
    case component::none: break;
    }
    return 0.0f;  // an appended key without a value-giving suffix weighs nothing
}

// The morph keys of name at frame get value (with code none they keep their weight);
// without one a key is appended while the array holds fewer than 327,678.
void extractframe(const char* morph, std::int32_t frame, component code, float value)
{
    int matched = 0;
    float last = 0.0f;
    for (std::int32_t j = 0; j < nummorphdat; j++) {
        morphkey& key = morphdat[j];
        if (key.frame != frame || macronamecmp(key.name, morph) != 0) continue;
        if (code != component::none) key.weight = value;
        last = key.weight;
        matched++;
    }
    if (matched > 0) {
        sjisprintf("    => morph \"%s\" already found for frame=%d. \n", morph, static_cast<int>(frame));
        std::printf("       rewrited to %g. \n", static_cast<double>(last));
        return;
    }
    if (nummorphdat >= macromorphlimit - 1) {
        std::printf("*** Over the limit of maximum number of morphs %d. \n", static_cast<int>(nummorphdat + 1));
        return;
    }
    morphkey& key = morphdat[nummorphdat++];
    macrosetkeyname(key.name, morph);
    key.frame = frame;
    key.weight = value;
}

// ---- copy ----

// Every selected key followed directly by its copy under name, in one backward pass;
// the store must have room for n more keys.
template <class K>
void copyinplace(K* keys, std::int32_t& count, std::int32_t n, const char* source, const char* name, std::int32_t from,
                 std::int32_t to)
{
    std::int32_t w = count + n - 1;
    for (std::int32_t i = count - 1; i >= 0; i--) {
        const bool sel = macroinrange(keys[i].frame, from, to) && macronamecmp(keys[i].name, source) == 0;
        if (sel) {
            keys[w] = keys[i];
            macrosetkeyname(keys[w].name, name);
            w--;
        }
        if (w != i) keys[w] = keys[i];
        w--;
    }
    count += n;
}

template <class K>
std::int32_t countselected(const K* keys, std::int32_t count, const char* name, std::int32_t from, std::int32_t to)
{
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < count; i++)
        if (macroinrange(keys[i].frame, from, to) && macronamecmp(keys[i].name, name) == 0) n++;
    return n;
}

template <class K>
std::int32_t renamekeys(K* keys, std::int32_t count, const char* old, const char* name, std::int32_t from,
                        std::int32_t to)
{
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < count; i++) {
        if (!macroinrange(keys[i].frame, from, to) || macronamecmp(keys[i].name, old) != 0) continue;
        macrosetkeyname(keys[i].name, name);
        n++;
    }
    return n;
}

// The texts of ren and copy around their two names.
struct pairtexts {
    const char* keyword;
    const char* nokind;       // neither b nor m after the keyword
    const char* nobone;       // the second name lacks its b
    const char* nomorph;      // the second name lacks its m
    const char* boneecho;     // both names
    const char* morphecho;
    const char* morphsource;  // the morph form's echo of its first name alone, or none
};

// b"A" b"B" or m"A" m"B" with the range: *bones says which; the second name is cut
// as stored. macrolinedone after a syntax message, a read error or an empty name.
int readpair(const char* line, int pos, const pairtexts& texts, bool* bones, char* first, char* second,
             std::int32_t* from, std::int32_t* to)
{
    pos = macroskipblanks(line, pos + static_cast<int>(std::strlen(texts.keyword)));
    *bones = isbonemark(line[pos]);
    if (!*bones && !ismorphmark(line[pos])) {
        macrosyntaxmsg(texts.nokind, line + pos);
        return macrolinedone;
    }
    pos = macrogetmarkedname(first, line, pos);
    if (pos == macrolinedone || first[0] == '\0') return macrolinedone;
    if (!*bones && texts.morphsource != nullptr) std::printf(texts.morphsource, first);
    pos = macroskipblanks(line, pos);
    if (*bones ? !isbonemark(line[pos]) : !ismorphmark(line[pos])) {
        macrosyntaxmsg(*bones ? texts.nobone : texts.nomorph, first, line + pos);
        return macrolinedone;
    }
    pos = macrogetmarkedname(second, line, pos);
    if (pos == macrolinedone || second[0] == '\0') return macrolinedone;
    macrocutname(second);
    std::printf(*bones ? texts.boneecho : texts.morphecho, first, second);
    macrogetrange(from, to, line, pos);
    std::printf("\n");
    return 0;
}

}  // namespace

int macrogetmarkedname(char* token, const char* line, int pos)
{
    const int start = macroskipblanks(line, pos + 1);
    const int end = macrogetname(token, line, start);
    if (end == start) {
        macronameerror(line, start);
        return macrolinedone;
    }
    macroechotoken(line, start, end, token);
    return end;
}

int macrocmdextract(const char* line, int pos)
{
    pos = macroskipblanks(line, pos + static_cast<int>(std::strlen("extract")));
    if (!isbonemark(line[pos])) {
        macrosyntaxmsg("Syntax: extract %s \n", line + pos);
        return macrolinedone;
    }
    char bone[macrotokensize];
    pos = macrogetmarkedname(bone, line, pos);
    if (pos == macrolinedone || bone[0] == '\0') return macrolinedone;

    component code = component::none;
    const char* echo = "";
    for (const suffix& s : suffixes) {
        if (chkifkeyword(line + pos, s.text) != 0) continue;
        pos += static_cast<int>(std::strlen(s.text));
        code = s.code;
        echo = s.echo;
    }

    pos = macroskipblanks(line, pos);
    if (!ismorphmark(line[pos])) {
        macrosyntaxmsg("Syntax: extract b\"%s\" %s \n", bone, line + pos);
        return macrolinedone;
    }
    char morph[macrotokensize];
    pos = macrogetmarkedname(morph, line, pos);
    if (pos == macrolinedone || morph[0] == '\0') return macrolinedone;
    macrocutname(morph);

    sjisprintf(" extract b\"%s\"%s m\"%s\" ", bone, echo, morph);
    std::int32_t from = -1;
    std::int32_t to = 999999;
    macrogetrange(&from, &to, line, pos);
    std::printf("\n");

    std::int32_t keys = 0;
    for (std::int32_t i = 0; i < numdat; i++) {
        const bonekey& key = vmddat[i];
        if (!macroinrange(key.frame, from, to) || macronamecmp(key.name, bone) != 0) continue;
        keys++;
        extractframe(morph, key.frame, code, componentvalue(code, key));
    }
    if (keys > 0)
        std::printf("    => %d morph keys inserted/rewrited. (=> %d) \n", static_cast<int>(keys),
                    static_cast<int>(nummorphdat));
    else
        sjisprintf("*** Bone name \"%s\" not found in extract. \n", bone);
    return macrolinedone;
}

int macrocmdren(const char* line, int pos)
{
    constexpr pairtexts texts = {"ren", "Syntax: ren%s \n", "Syntax: ren b\"%s\" %s \n", "Syntax: ren m\"%s\" %s \n",
                                 " ren b\"%s\" b\"%s\" ", " ren m\"%s\" m\"%s\" ", nullptr};
    bool bones = false;
    char old[macrotokensize];
    char name[macrotokensize];
    std::int32_t from = -1;
    std::int32_t to = 999999;
    if (readpair(line, pos, texts, &bones, old, name, &from, &to) == macrolinedone) return macrolinedone;

    if (bones) {
        const std::int32_t n = renamekeys(vmddat, numdat, old, name, from, to);
        if (n > 0)
            sjisprintf("    => %d bone keys \"%s\" renamed to \"%s\". (=> %d) \n", static_cast<int>(n), old, name,
                        static_cast<int>(numdat));
        else
            sjisprintf("*** Bone name \"%s\" not found in ren. \n", old);
    } else {
        const std::int32_t n = renamekeys(morphdat, nummorphdat, old, name, from, to);
        if (n > 0)
            sjisprintf("    => %d morphs \"%s\" renamed to \"%s\". (=> %d) \n", static_cast<int>(n), old, name,
                        static_cast<int>(nummorphdat));
        else
            sjisprintf("*** Morph name \"%s\" not found in ren. \n", old);
    }
    return macrolinedone;
}

int macrocmdcopy(const char* line, int pos)
{
    constexpr pairtexts texts = {"copy", "Syntax: copy %s \n", "Syntax: copy b\"%s\" %s \n",
                                 "Syntax: copy m\"%s\" %s \n", " copy b\"%s\" b\"%s\" ", " copy m\"%s\" m\"%s\" ",
                                 " copy m\"%s\" "};
    bool bones = false;
    char source[macrotokensize];
    char name[macrotokensize];
    std::int32_t from = -1;
    std::int32_t to = 999999;
    if (readpair(line, pos, texts, &bones, source, name, &from, &to) == macrolinedone) return macrolinedone;

    if (bones) {
        const std::int32_t n = countselected(vmddat, numdat, source, from, to);
        if (n == 0) {
            sjisprintf("*** Bone name \"%s\" not found in copy. \n", source);
        } else if (static_cast<std::int64_t>(numdat) + n >= static_cast<std::int64_t>(maxalloc) - 1) {
            std::printf("*** Over the limit of maximum number of bone keys %d. \n", static_cast<int>(numdat + n));
        } else {
            copyinplace(vmddat, numdat, n, source, name, from, to);
            std::printf("    => %d bone keys copied and inserted. (=> %d) \n", static_cast<int>(n),
                        static_cast<int>(numdat));
        }
    } else {
        const std::int32_t n = countselected(morphdat, nummorphdat, source, from, to);
        if (n == 0) {
            sjisprintf("*** Morph name \"%s\" not found in copy. \n", source);
        } else if (nummorphdat + n >= macromorphlimit) {
            std::printf("*** Over the limit of maximum number of morphs %d. \n", static_cast<int>(nummorphdat + n));
        } else {
            copyinplace(morphdat, nummorphdat, n, source, name, from, to);
            std::printf("    => %d morphs copied and inserted. (=> %d) \n", static_cast<int>(n),
                        static_cast<int>(nummorphdat));
        }
    }
    return macrolinedone;
}
