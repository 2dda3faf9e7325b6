// The shared pieces of the calculating commands: suffixes, operator and value,
// the closing range, and the group list of inskey and the add forms.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "macrocalc.h"
#include "macrodispatch.h"
#include "macrokeys.h"
#include "macrosyntax.h"
#include "support/support.h"
#include "toolkit/toolkit.h"

namespace {

constexpr double scriptpi = 3.1415927;  // the script's pi for degrees to radians

bool isdigit(char c)
{
    return c >= '0' && c <= '9';
}

// A blank or a comma between two numbers of a group.
bool isseparator(char c)
{
    return c == ' ' || c == '\t' || c == ',';
}

// What may follow '(' or '[' for a group of plain numbers.
bool startsnumbers(char c)
{
    return c == ' ' || c == '+' || c == '-' || c == '.' || isdigit(c);
}

bool isletter(char c, char upper)
{
    return c == upper || c == upper + ('a' - 'A');
}

// "%g" with zerotext for 0 (so -0 prints as 0 too); fmt holds one %g or %f.
void echonumber(float v, const char* fmt, const char* zerotext)
{
    if (v == 0.0f)
        std::printf("%s", zerotext);
    else
        std::printf(fmt, static_cast<double>(v));
}

// After a number of a group: the next number's position past its separator and
// blanks; false when no separator follows (the group ends early there).
bool nextnumber(const char* line, int* pos)
{
    if (!isseparator(line[*pos])) return false;
    *pos = macroskipblanks(line, *pos + 1);
    return true;
}

// The group's closing bracket at pos (after blanks): consumed and echoed, bits set.
int closegroup(const char* line, int pos, char bracket, const char* echo, std::uint16_t bits, macrogroups* g)
{
    pos = macroskipblanks(line, pos);
    if (line[pos] != bracket) return pos;
    std::printf("%s", echo);
    g->mask = static_cast<std::uint16_t>(g->mask | bits);
    return macroskipblanks(line, pos + 1);
}

// "<x y z>": the coordinates read stay even when the group ends early.
int vectorgroup(const char* line, int pos, const macrogroupform& form, macrogroups* g)
{
    pos = macroskipblanks(line, pos + 1);
    std::printf(" pos<");
    for (int k = 0; k < 3; k++) {
        if (k > 0 && !nextnumber(line, &pos)) return pos;
        pos = macrogetfloat(line, pos, &g->offset[k]);
        echonumber(g->offset[k], k < 2 ? "%g " : "%g", k < 2 ? "0 " : "0");
    }
    return closegroup(line, pos, '>', form.vectorclose, form.vectorbits, g);
}

// "(X a)", "(Y a)", "(Z a)": a turn about the axis, composed on the right, or an
// angle offset of its own.
int anglegroup(const char* line, int pos, int axis, const macrogroupform& form, macrogroups* g)
{
    static constexpr const char* echoes[3] = {" rot(X", " rot(Y", " rot(Z"};
    pos = macroskipblanks(line, pos + 2);
    std::printf("%s", echoes[axis]);
    float a = 0.0f;
    pos = macrogetfloat(line, pos, &a);
    echonumber(a, "%+g", "0");
    a = std::clamp(a, -180.0f, 180.0f);
    g->lastangle = a;
    if (form.angleoffsets != 0) {
        g->angle[axis] = a;
        g->mask = static_cast<std::uint16_t>(g->mask | form.anglebits);
    } else {
        // X turns by +a, Y and Z by -a: the script's handedness.
        double h = static_cast<double>(a) / 2.0 * scriptpi / 180.0;
        if (axis != 0) h = -h;
        quat q = {0.0f, 0.0f, 0.0f, static_cast<float>(std::cos(h))};
        const float s = static_cast<float>(std::sin(h));
        if (axis == 0) q.x = s;
        if (axis == 1) q.y = s;
        if (axis == 2) q.z = s;
        quatmulpos(&g->rot, &g->rot, &q);
    }
    return closegroup(line, pos, ')', ") ", form.rotbits, g);
}

// "(qx qy qz qw)": composed only when all four numbers were read.
int quaterniongroup(const char* line, int pos, const macrogroupform& form, macrogroups* g)
{
    pos = macroskipblanks(line, pos + 1);
    std::printf(" rot(quat)");
    float v[4] = {};
    for (int k = 0; k < 4; k++) {
        if (k > 0 && !nextnumber(line, &pos)) return pos;
        pos = macrogetfloat(line, pos, &v[k]);
        if (k < 3)
            echonumber(v[k], "%5.2f ", "0 ");
        else if (v[k] == 1.0f)
            std::printf("1");
        else
            std::printf("%5.2f", static_cast<double>(v[k]));
    }
    const quat q = {v[0], v[1], v[2], v[3]};
    quatmulpos(&g->rot, &g->rot, &q);
    return closegroup(line, pos, ')', ") ", form.rotbits, g);
}

// "[x1 y1 x2 y2]" for all four curves (channel -1) or "[R ...]", "[X ...]" ... for
// one; the bytes read stay even when the group ends early.
int curvegroup(const char* line, int pos, int channel, macrogroups* g)
{
    static constexpr const char* echoes[4] = {" crv[X", " crv[Y", " crv[Z", " crv[R"};
    pos = macroskipblanks(line, pos + (channel < 0 ? 1 : 2));
    std::printf("%s", channel < 0 ? " crv[" : echoes[channel]);
    for (int k = 0; k < 4; k++) {
        if (k > 0 && !nextnumber(line, &pos)) return pos;
        std::int32_t v = 0;
        pos = macrogetint(line, pos, &v);
        const auto byte = static_cast<std::uint8_t>(v & 0xFF);
        if (channel < 0) {
            for (auto& c : g->curve) c[k] = byte;
            std::printf(k < 3 ? "%d " : "%d", byte);
        } else {
            g->curve[channel][k] = byte;
            std::printf(k < 3 ? "%3d " : "%3d", static_cast<int>(v));
        }
    }
    return closegroup(line, pos, ']', "]", 0, g);
}

// The channel of a one-curve group's letter: X 0, Y 1, Z 2, R 3; else -1.
int curvechannel(char c)
{
    if (isletter(c, 'X')) return 0;
    if (isletter(c, 'Y')) return 1;
    if (isletter(c, 'Z')) return 2;
    if (isletter(c, 'R')) return 3;
    return -1;
}

// One pass: every group tried once, in the fixed order, each only when it stands
// next, so groups are taken in the order written. A group that ends early stops
// where its numbers stopped; the pass goes on from there.
int grouppass(const char* line, int p, const macrogroupform& form, macrogroups* g)
{
    const char c = line[p];
    if (form.scalar != 0 && (isdigit(c) || c == '.' || c == '-'))
        p = macroskipblanks(line, macrogetfloat(line, p, &g->scalar));
    if (line[p] == '<') p = macroskipblanks(line, vectorgroup(line, p, form, g));
    for (int axis = 0; axis < 3; axis++)
        if (line[p] == '(' && isletter(line[p + 1], static_cast<char>('X' + axis)))
            p = macroskipblanks(line, anglegroup(line, p, axis, form, g));
    if (form.quaternion != 0 && line[p] == '(' && startsnumbers(line[p + 1]))
        p = macroskipblanks(line, quaterniongroup(line, p, form, g));
    if (form.curves != 0) {
        if (line[p] == '[' && startsnumbers(line[p + 1])) p = macroskipblanks(line, curvegroup(line, p, -1, g));
        for (int channel : {3, 0, 1, 2})  // R, X, Y, Z
            if (line[p] == '[' && curvechannel(line[p + 1]) == channel)
                p = macroskipblanks(line, curvegroup(line, p, channel, g));
    }
    return p;
}

}  // namespace

int macrogetsuffix(const char* line, int pos, std::span<const macrosuffix> table, std::uint16_t* mask,
                   const char** echo)
{
    *echo = "";
    for (const macrosuffix& s : table) {
        if (chkifkeyword(line + pos, s.text) != 0) continue;
        *mask = s.mask;
        *echo = s.text;
        return pos + static_cast<int>(std::strlen(s.text));
    }
    return pos;
}

int macrogetopvalue(const char* line, int pos, float* value)
{
    const char op0 = line[pos];
    const char op1 = line[pos + 1];
    pos = macrogetfloat(line, pos + 2, value);
    std::printf("%c%c %g ", op0, op1, static_cast<double>(*value));
    return pos;
}

int macroendrange(const char* line, int pos, std::int32_t* from, std::int32_t* to)
{
    *from = -1;
    *to = 999999;
    pos = macrogetrange(from, to, line, macroskipblanks(line, pos));
    std::printf("\n");
    return pos;
}

bool macroisbonemark(char c)
{
    return c == 'b' || c == 'B';
}

bool macroismorphmark(char c)
{
    return c == 'm' || c == 'M';
}

namespace {

// A mixing line that cannot be read ends after its echo so far, with the echo's own
// line end.
int endmixecho()
{
    std::printf("\n");
    return macrolinedone;
}

// The kind's mark and a name token at pos, echoed " k\"%s\" "; macrolinedone when
// the mark is missing, the token is empty or cannot be read.
int readmixoperand(const char* line, int pos, char kind, char* name)
{
    const bool marked = kind == 'b' ? macroisbonemark(line[pos]) : macroismorphmark(line[pos]);
    if (!marked) return endmixecho();
    pos = macrogetmarkedname(name, line, pos);
    if (pos == macrolinedone) return macrolinedone;
    if (name[0] == '\0') return endmixecho();
    sjisprintf(" %c\"%s\" ", kind, name);
    return pos;
}

}  // namespace

int macroreadmixoperands(const char* line, int pos, char kind, char* first, char* second, std::int32_t* from,
                         std::int32_t* to)
{
    pos = readmixoperand(line, macroskipblanks(line, pos), kind, first);
    if (pos == macrolinedone) return macrolinedone;
    pos = macroskipblanks(line, pos);
    if (line[pos] != '+') return endmixecho();
    std::printf("%c ", line[pos]);
    pos = readmixoperand(line, macroskipblanks(line, pos + 1), kind, second);
    if (pos == macrolinedone) return macrolinedone;
    return macroendrange(line, pos, from, to);
}

void macroechokeys(std::int32_t n, const char* what)
{
    std::printf(n == 1 ? "    => %d %s key " : "    => %d %s keys ", static_cast<int>(n), what);
}

void macroechochanged(std::int32_t n, const char* what, std::int32_t total)
{
    macroechokeys(n, what);
    std::printf("changed. ");
    std::printf("(=> %ld) ", static_cast<long>(total));
    std::printf("\n");
}

int macrogetgroups(const char* line, int pos, const macrogroupform& form, macrogroups* g, int* unknown)
{
    *unknown = -1;
    for (;;) {
        const int start = pos;
        pos = macroskipblanks(line, grouppass(line, pos, form, g));
        const char c = line[pos];
        const bool opener = c == '<' || c == '(' || (form.curves != 0 && c == '[');
        if (!opener) return pos;
        if (pos == start) {
            *unknown = pos;
            return pos;
        }
    }
}

int macroreadaddform(const char* line, int pos, const macrogroupform& form, macrogroups* g, const char* syntax,
                     std::int32_t* from, std::int32_t* to)
{
    std::printf("%c%c ", line[pos], line[pos + 1]);
    int unknown = -1;
    pos = macrogetgroups(line, macroskipblanks(line, pos + 2), form, g, &unknown);
    if (unknown >= 0) {
        macrosyntaxmsg(syntax, line + unknown);
        return macrolinedone;
    }
    return macroendrange(line, pos, from, to);
}
