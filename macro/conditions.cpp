// The conditions of "if " and "ifnot " lines, the wildcard compare and key counts
// they use, and the option and setmodelname commands.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "macro.h"
#include "macrodispatch.h"
#include "macrosyntax.h"
#include "motion/motion.h"
#include "options/options.h"
#include "posecorr/posecorr.h"
#include "support/support.h"

namespace {

// Each value is the index of its word in conditionwords, and conditiontrue sends any value past
// condvmdmodelname to the file-name test.
enum condition : int {
    condexist,
    condused,
    condsrcmodeltype,
    condtrgmodeltype,
    condsrcmodelname,
    condtrgmodelname,
    condvmdmodelname,
    condvmdfilename,
};

struct conditionword {
    const char* word;  // tried in this order, case-insensitive prefix
    const char* echo;
};

// macrocondition takes the index of the first word that matches as the condition value, so these
// entries must stay in the enum's order.
constexpr std::array<conditionword, 8> conditionwords = {{
    {"exist", "EXIST"},
    {"used", "USED"},
    {"srcmodeltype", "SRCMODELTYPE"},
    {"trgmodeltype", "TRGMODELTYPE"},
    {"srcmodelname", "SRCMODELNAME"},
    {"trgmodelname", "TRGMODELNAME"},
    {"vmdmodelname", "VMDMODELNAME"},
    {"vmdfilename", "VMDFILENAME"},
}};

constexpr double movedlimit = 1e-7;  // a value above this in magnitude counts as moving

// A single component under the limit counts as still: 5e-8 gives false, 2e-7 gives true.
bool moved(float v)
{
    return std::fabs(static_cast<double>(v)) > movedlimit;
}

// True only when namewildcmp reports a match with 0.
bool wildmatch(const char* name, const char* pattern)
{
    return namewildcmp(name, pattern) == 0;
}

// The type of a model's pose description against the token's first letters.
bool typeagrees(const char* token, std::uint8_t pmx, std::uint8_t vrm, std::uint8_t vmd)
{
    // A kind only agrees when its flag is non-zero; the target check passes 0 for VMD, so "VMD"
    // never agrees there.
    return (pmx != 0 && chkifkeyword(token, "PMX") == 0) || (vrm != 0 && chkifkeyword(token, "VRM") == 0) ||
           (vmd != 0 && chkifkeyword(token, "VMD") == 0);
}

// Tries the stored narrow file name first, then the wide name converted to Shift-JIS, so either
// form of the name can match.
bool filenameagrees(const char* token)
{
    if (wildmatch(curvmdfilename, token)) return true;
    // The extra unit receives a NUL, which bounds the copy even when the stored name fills every
    // unit.
    char16_t wide[curvmdnamesize + 1];
    std::memcpy(wide, curvmdfilenameW, sizeof curvmdfilenameW);
    wide[curvmdnamesize] = 0;
    char name[2 * curvmdnamesize + 1];  // two bytes per unit and the NUL
    uni2sjis(name, wide);
    return wildmatch(name, token);
}

bool conditiontrue(int k, bool bones, const char* token)
{
    switch (k) {
    case condexist:
    case condused: {
        // used counts only keys with some moved component; exist counts every key whose name
        // matches. Both search the whole range from -1 to 999999.
        const std::uint8_t nonzero = k == condused ? 0xFF : 0;
        const int n = bones ? vmdcountbonekeys(token, -1, 999999, nonzero) : vmdcountmorphkeys(token, -1, 999999, nonzero);
        return n >= 1;
    }
    case condsrcmodeltype: return typeagrees(token, srcmodelPMX, srcmodelVRM, srcmodelVMD);
    case condtrgmodeltype: return typeagrees(token, trgmodelPMX, trgmodelVRM, 0);
    // Either form of the model name may satisfy the pattern.
    case condsrcmodelname: return wildmatch(srcposemodelsj, token) || wildmatch(srcposemodel, token);
    case condtrgmodelname: return wildmatch(trgposemodelsj, token) || wildmatch(trgposemodel, token);
    case condvmdmodelname: return wildmatch(lastmotionmodelname, token);
    default: return filenameagrees(token);
    }
}

// The 15 name bytes of a key and a NUL.
void keyname(char* dst, const char* field)
{
    // The name field holds 15 bytes and need not end in a NUL, so a terminator is added.
    std::memcpy(dst, field, 15);
    dst[15] = '\0';
}

void countline(int n, std::int32_t total, const char* kind, std::uint8_t nonzero)
{
    const char* which = nonzero != 0 ? "non-zero " : "";
    if (n > 0)
        std::printf("    => %d %s%s keys found. (=> %ld) \n", n, which, kind, static_cast<long>(total));
    else
        std::printf("    => No %s%s key found. \n", which, kind);
}

}  // namespace

// Counts keys whose name matches the pattern and whose frame lies in from..to, both ends
// inclusive. With nonzero set, a key is skipped when its position and rotation x, y, z all stay
// within movedlimit; rot.w is not tested. Prints the count against numdat.
int vmdcountbonekeys(const char* pattern, std::int32_t from, std::int32_t to, std::uint8_t nonzero)
{
    int n = 0;
    for (std::int32_t i = 0; i < numdat; i++) {
        const bonekey& key = vmddat[i];
        char name[16];
        keyname(name, key.name);
        if (!wildmatch(name, pattern) || key.frame < from || key.frame > to) continue;
        if (nonzero != 0 && !moved(key.pos.x) && !moved(key.pos.y) && !moved(key.pos.z) && !moved(key.rot.x) &&
            !moved(key.rot.y) && !moved(key.rot.z))
            continue;
        n++;
    }
    countline(n, numdat, "bone", nonzero);
    return n;
}

// Works like the bone count, but with nonzero set only the weight is tested.
int vmdcountmorphkeys(const char* pattern, std::int32_t from, std::int32_t to, std::uint8_t nonzero)
{
    int n = 0;
    for (std::int32_t i = 0; i < nummorphdat; i++) {
        const morphkey& key = morphdat[i];
        char name[16];
        keyname(name, key.name);
        if (!wildmatch(name, pattern) || key.frame < from || key.frame > to) continue;
        if (nonzero != 0 && !moved(key.weight)) continue;
        n++;
    }
    countline(n, nummorphdat, "morph", nonzero);
    return n;
}

// Returns the position after the condition so the rest of the line runs, or macrolinedone to skip
// the line. When both flags are 0 the line is never skipped.
int macrocondition(const char* line, int pos, std::uint8_t ifflag, std::uint8_t ifnotflag)
{
    if (ifflag != 0) std::printf("  IF ");
    if (ifnotflag != 0) std::printf("  IFNOT ");
    pos = macroskipblanks(line, pos);
    int k = 0;
    while (k < static_cast<int>(conditionwords.size()) && chkifkeyword(line + pos, conditionwords[k].word) != 0) k++;
    if (k == static_cast<int>(conditionwords.size())) {
        sjisprintf(" *** IF condition Syntax Error; %s \n", line + pos);
        return macrolinedone;
    }
    pos = macroskipblanks(line, pos + static_cast<int>(std::strlen(conditionwords[k].word)));
    // Accepts no sign, "=" or "==" between the word and its argument.
    if (line[pos] == '=') pos++;
    if (line[pos] == '=') pos++;
    pos = macroskipblanks(line, pos);

    const bool keys = k == condexist || k == condused;
    bool bones = false;
    if (keys) {
        // exist and used need a b or m marker just before the name; its case is ignored.
        const char marker = line[pos];
        if (marker != 'b' && marker != 'B' && marker != 'm' && marker != 'M') {
            sjisprintf(" *** IF condition Syntax Error; %s \n", line + pos);
            return macrolinedone;
        }
        bones = marker == 'b' || marker == 'B';
        std::printf("%s %c", conditionwords[k].echo, bones ? 'b' : 'm');
        pos++;
    }
    char token[macrotokensize];
    const int start = pos;
    const int end = macrogetname(token, line, start);
    // An unchanged position means the name could not be read. An empty name that was read is a
    // different case, handled after the optional ':'.
    if (end == start) {
        macronameerror(line, start);
        return macrolinedone;
    }
    pos = macroskipblanks(line, end);
    if (line[pos] == ':') pos++;
    pos = macroskipblanks(line, pos);
    if (token[0] == '\0') {
        sjisprintf(" *** condition argument not found; %s \n", line + pos);
        return macrolinedone;
    }
    if (keys)
        sjisprintf("\"%s\" ", token);
    else
        sjisprintf("%s \"%s\" ", conditionwords[k].echo, token);
    macroechotoken(line, start, end, token);

    const bool truth = conditiontrue(k, bones, token);
    // For exist and used the count functions have already printed their verdict line.
    if (!keys) {
        if (ifnotflag != 0)
            std::printf(truth ? " => agreed. Ignored. \n" : " => disagreed. \n");
        else
            std::printf(truth ? " => agreed. \n" : " => disagreed. Ignored. \n");
    }
    // if skips the line on a false condition; ifnot skips it on a true one.
    if ((ifflag != 0 && !truth) || (ifnotflag != 0 && truth)) return macrolinedone;
    return pos;
}

int macrocmdoption(const char* line, int pos)
{
    pos = macroskipblanks(line, pos + static_cast<int>(std::strlen("option")));
    char token[macrotokensize];
    const int end = macrogetname(token, line, pos);
    if (end == pos) {
        macronameerror(line, pos);
        return macrolinedone;
    }
    macroechotoken(line, pos, end, token);
    if (token[0] == '\0') {
        macrosyntaxmsg("Syntax: option %s \n", line + end);
        return macrolinedone;
    }
    // Only the characters of option words go to the parser: a '/' or any
    // Shift-JIS byte ends the text.
    std::size_t n = 0;
    // For example "ik=on/x" keeps "ik=on"; a leading '/' leaves it empty and nothing is set.
    for (; token[n] != '\0'; n++) {
        const char c = token[n];
        const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '=' || c == ' ' || c == '_';
        if (!word) break;
    }
    token[n] = '\0';
    if (n == 0) return macrolinedone;
    const char* cursor = token;
    // setoption reads its text through cursor; stat is only printed.
    const int stat = setoption(&cursor, 255);
    sjisprintf("    => option \"%s\" set. (stat=%d) \n", token, stat);
    return macrolinedone;
}

int macrocmdsetmodelname(const char* line, int pos)
{
    pos = macroskipblanks(line, pos + static_cast<int>(std::strlen("setmodelname")));
    char token[macrotokensize];
    const int end = macrogetname(token, line, pos);
    if (end == pos) {
        macronameerror(line, pos);
        return macrolinedone;
    }
    if (token[0] == '\0') {
        macrosyntaxmsg("Syntax: setmodelname %s \n", line + end);
        return macrolinedone;
    }
    sjisprintf(" setmodelname \"%s\" ", token);
    macroechotoken(line, pos, end, token);
    constexpr int namemax = modelnamesize - 2;  // 20 bytes of the VMD header
    // The name is cut at namemax bytes, then cutlastsjislead drops any lead byte left without its
    // second byte.
    token[namemax] = '\0';
    std::printf("\n");
    if (cutlastsjislead(token) != 0) sjisprintf("    => model name truncated to \"%s\" \n", token);
    // The whole field is cleared so every byte after the name is zero.
    std::memset(outputmodelname, 0, sizeof outputmodelname);
    std::memcpy(outputmodelname, token, std::strlen(token));
    sjisprintf("    => model name set to \"%s\" \n", token);
    return macrolinedone;
}
