// The script command del: the keys of one section inside a frame range, or in the
// allbut form every bone and morph key but those of the names listed. Each form sorts
// its section by frame first, then closes the gaps in one pass.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "macrodispatch.h"
#include "macrokeys.h"
#include "macrosyntax.h"
#include "options/options.h"

namespace {

// Log lines of a deleted key, at display level 2 or more; i is its place in the
// sorted section.
void logkey(const bonekey& k, std::int32_t i)
{
    const float len =
        static_cast<float>(std::sqrt(static_cast<double>(k.pos.x * k.pos.x + k.pos.y * k.pos.y + k.pos.z * k.pos.z)));
    const float angle = static_cast<float>(std::acos(std::fabs(static_cast<double>(k.rot.w))) * 180.0 / 3.1415928);
    std::printf("Bone block %ld ", static_cast<long>(i));
    std::printf("  frame time = %ld ", static_cast<long>(k.frame));
    sjisprintf(" bone name = %s ", macrokeyname(k.name).text);
    std::printf(" |pos|= %g ", static_cast<double>(len));
    std::printf(" rot= %5.1f ", static_cast<double>(angle));
    std::printf(" => (del) \n");
}

void logkey(const morphkey& k, std::int32_t i)
{
    std::printf("Morph block %ld ", static_cast<long>(i));
    std::printf("  frame time = %ld ", static_cast<long>(k.frame));
    sjisprintf("  morph name = %s ", macrokeyname(k.name).text);
    std::printf("  value = %g ", static_cast<double>(k.weight));
    std::printf(" => (del) \n");
}

void logkey(const camerakey& k, std::int32_t i)
{
    const float* v = k.values;  // distance, position x, y, z, rotation x, y, z
    std::printf("Bone block %ld ", static_cast<long>(i));
    std::printf("  frame time = %ld ", static_cast<long>(k.frame));
    std::printf("  dist = %g ", static_cast<double>(v[0]));
    std::printf("  pos = <%g %g %g> ", static_cast<double>(v[1]), static_cast<double>(v[2]), static_cast<double>(v[3]));
    std::printf("  rotXYZ = (%g %g %g) ", static_cast<double>(v[4]), static_cast<double>(v[5]),
                static_cast<double>(v[6]));
    std::printf(" => (del) \n");
}

void logkey(const lightkey& k, std::int32_t i)
{
    std::printf("Bone block %ld ", static_cast<long>(i));
    std::printf("  frame time = %ld ", static_cast<long>(k.frame));
    std::printf("  RGB = (%3.0f %3.0f %3.0f) ", static_cast<double>(k.r), static_cast<double>(k.g),
                static_cast<double>(k.b));
    std::printf("  pos = <%g %g %g> ", static_cast<double>(k.x), static_cast<double>(k.y), static_cast<double>(k.z));
    std::printf(" => (del) \n");
}

void logkey(const shadowkey& k, std::int32_t i)
{
    std::printf("Self-shadow block %ld ", static_cast<long>(i));
    std::printf("  frame time = %ld ", static_cast<long>(k.frame));
    std::printf("  dist = %g ", static_cast<double>(k.distance));
    std::printf("  mode = %d ", static_cast<int>(k.mode));
    std::printf(" => (del) \n");
}

void logkey(const showikkey& k, std::int32_t i)
{
    std::printf("Show-and-IK block %ld ", static_cast<long>(i));
    std::printf("  frame time = %ld ", static_cast<long>(k.frame));
    std::printf("  show-on = %d ", static_cast<int>(k.show));
    std::printf("  numIK = %d ", static_cast<int>(k.count));
    std::printf(" => (del) \n");
}

// Sorts the section (when it holds a key), then deletes every key for which
// deleted(key) holds, logging each when log is set; the number deleted.
template <class K, class Sort, class Pred>
std::int32_t sweep(K* keys, std::int32_t& count, Sort sort, Pred deleted, bool log)
{
    if (count >= 1) sort(keys, 0, count - 1);
    return macrosweep(keys, count, deleted, [&](const K& k, std::int32_t i) {
        if (log) logkey(k, i);
    });
}

bool logging()
{
    return Info.displayLevel >= 2;
}

// A section deleted by frame alone: echo, range, sort and pass, then its report.
template <class K, class Sort>
void delsection(const char* line, int pos, const char* echo, K* keys, std::int32_t& count, Sort sort,
                const char* report, const char* none)
{
    std::printf("%s", echo);
    std::int32_t from = -1;
    std::int32_t to = 999999;
    macrogetrange(&from, &to, line, macroskipblanks(line, pos));
    std::printf("\n");
    const std::int32_t n = sweep(
        keys, count, sort, [&](const K& k) { return macroinrange(k.frame, from, to); }, logging());
    if (n > 0)
        std::printf(report, static_cast<int>(n), static_cast<int>(count));
    else if (none != nullptr)
        std::printf("%s", none);
}

// One name of the allbut list at pos (its marker letter): read and, while the list
// has room, cut and appended with its echo. The position after it; after a read
// error the start of the name's text.
int allbutname(const char* line, int pos, char (*list)[allbutnamebytes], std::int32_t& count, const char* echo)
{
    char token[macrotokensize];
    const int start = macroskipblanks(line, pos + 1);
    const int end = macrogetname(token, line, start);
    if (end == start) {
        macronameerror(line, start);
        return line[start] == '"' ? start + 1 : start;
    }
    macroechotoken(line, start, end, token);
    if (token[0] != '\0' && count < allbutmax) {
        macrocutname(token);
        std::memset(list[count], 0, allbutnamebytes);
        std::memcpy(list[count], token, std::strlen(token));
        count++;
        std::printf(echo, token);
    }
    return end;
}

bool isnamemark(char c)
{
    return c == 'b' || c == 'B' || c == 'm' || c == 'M';
}

void delallbut(const char* line, int pos)
{
    std::printf(" del AllBut ");
    allbutbonecnt = 0;
    allbutmorphcnt = 0;
    pos = macroskipblanks(line, pos);
    while (isnamemark(line[pos])) {
        if (line[pos] == 'b' || line[pos] == 'B') pos = allbutname(line, pos, allbutbones, allbutbonecnt, "b\"%s\" ");
        if (line[pos] == 'm' || line[pos] == 'M') pos = allbutname(line, pos, allbutmorphs, allbutmorphcnt, "m\"%s\" ");
        pos = macroskipblanks(line, pos);
    }
    std::int32_t from = -1;
    std::int32_t to = 999999;
    macrogetrange(&from, &to, line, pos);
    std::printf("\n");

    if (allbutbonecnt > 0) {
        const std::int32_t n = sweep(
            vmddat, numdat, vmdsortbones,
            [&](const bonekey& k) {
                return !(chkallbutbone(macrokeyname(k.name).text) != 0 && macroinrange(k.frame, from, to));
            },
            logging());
        if (n > 0)
            std::printf("    => %d bone keys deleted. (=> %d) \n", static_cast<int>(n), static_cast<int>(numdat));
    }
    if (allbutmorphcnt > 0) {
        const std::int32_t n = sweep(
            morphdat, nummorphdat, vmdsortmorphs,
            [&](const morphkey& k) {
                return !(chkallbutmorph(macrokeyname(k.name).text) != 0 && macroinrange(k.frame, from, to));
            },
            logging());
        if (n > 0)
            std::printf("    => %d morphs deleted. (=> %d) \n", static_cast<int>(n), static_cast<int>(nummorphdat));
    }
    if (allbutbonecnt == 0 && allbutmorphcnt == 0) std::printf("*** No bone nor morph assigned in del allbut. \n");
}

// del b"NAME" / del m"NAME"; bones names whether keys are bone keys.
void delname(const char* line, int pos, const char* name, bool bones)
{
    sjisprintf(bones ? " del b\"%s\" " : " del m\"%s\" ", name);
    std::int32_t from = -1;
    std::int32_t to = 999999;
    macrogetrange(&from, &to, line, macroskipblanks(line, pos));
    std::printf("\n");
    if (bones) {
        const std::int32_t n = sweep(
            vmddat, numdat, vmdsortbones,
            [&](const bonekey& k) { return macroinrange(k.frame, from, to) && macronamecmp(k.name, name) == 0; },
            logging());
        if (n > 0)
            std::printf("    => %d bone keys deleted. (=> %d) \n", static_cast<int>(n), static_cast<int>(numdat));
        else
            sjisprintf("*** Bone name \"%s\" not found in del. \n", name);
    } else {
        // The morph name form prints no log lines.
        const std::int32_t n = sweep(
            morphdat, nummorphdat, vmdsortmorphs,
            [&](const morphkey& k) { return macroinrange(k.frame, from, to) && macronamecmp(k.name, name) == 0; },
            false);
        if (n > 0)
            std::printf("    => %d morphs deleted. (=> %d) \n", static_cast<int>(n), static_cast<int>(nummorphdat));
        else
            sjisprintf("*** Morph name \"%s\" not found in del. \n", name);
    }
}

}  // namespace

int macrocmddel(const char* line, int pos)
{
    pos = macroskipblanks(line, pos + static_cast<int>(std::strlen("del")));
    const char* at = line + pos;
    // "allbut" before "allb": the longer word first.
    if (chkifkeyword(at, "allbut") == 0) {
        delallbut(line, pos + 6);
    } else if (chkifkeyword(at, "allb") == 0) {
        delsection(line, pos + 4, " del ALLB ", vmddat, numdat, vmdsortbones, "    => %d bone keys deleted. (=> %d) \n",
                   "    => No bone found in del. \n");
    } else if (chkifkeyword(at, "allm") == 0) {
        delsection(line, pos + 4, " del ALLM ", morphdat, nummorphdat, vmdsortmorphs,
                   "    => %d morphs deleted. (=> %d) \n", "    => No morph found in del. \n");
    } else if (chkifkeyword(at, "showik") == 0) {
        delsection(line, pos + 6, " del showik ", showikdat, numshowikdat, vmdsortshowiks,
                   "    => %d show-and-IK keys deleted. (=> %d) \n", nullptr);
    } else if (chkifkeyword(at, "shadow") == 0) {
        delsection(line, pos + 6, " del shadow ", selfshadowdat, numselfshadowdat, vmdsortselfshadows,
                   "    => %d self-shadow keys deleted. (=> %d) \n", nullptr);
    } else if (chkifkeyword(at, "light") == 0) {
        delsection(line, pos + 5, " del light ", lightdat, numlightdat, vmdsortlights,
                   "    => %d light keys deleted. (=> %d) \n", "*** No light key found in del. \n");
    } else if (chkifkeyword(at, "cam") == 0) {
        delsection(line, pos + 3, " del cam ", cameradat, numcameradat, vmdsortcameras,
                   "    => %d camera keys deleted. (=> %d) \n", "*** No camera key found in del. \n");
    } else {
        // An empty name goes on to the next test at the same position, and from the
        // last one to the syntax message.
        char name[macrotokensize];
        for (const bool bones : {true, false}) {
            const char mark = line[pos];
            if (bones ? (mark != 'b' && mark != 'B') : (mark != 'm' && mark != 'M')) continue;
            const int end = macrogetmarkedname(name, line, pos);
            if (end == macrolinedone) return macrolinedone;
            if (name[0] == '\0') continue;
            delname(line, end, name, bones);
            return macrolinedone;
        }
        macrosyntaxmsg("Syntax: del %s \n", line + pos);
    }
    return macrolinedone;
}
