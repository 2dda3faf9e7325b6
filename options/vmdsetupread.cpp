// Reading vmdsetup.ini: the model name and the four learned twist axes.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "options.h"
#include "support/support.h"

namespace {

constexpr int modeltokenbytes = 253;   // collected of a Model= token at most
constexpr int commentlength = 255;
constexpr double normlow = 0.98;       // an axis is a unit rotation within these bounds
constexpr double normhigh = 1.02;
constexpr double directionmin = 0.01;  // an axis needs a direction at least this long

struct axiskey {
    char letters[3];
    quat* axis;
    std::uint8_t* set;
    const char* message;
};

const axiskey axes[4] = {
    {"LA", &twistaxisLA, &twistaxisLAset, "Retrived 左腕捩 bone data not appropreate. \n"_sj},
    {"LH", &twistaxisLH, &twistaxisLHset, "Retrived 左手捩 bone data not appropreate. \n"_sj},
    {"RA", &twistaxisRA, &twistaxisRAset, "Retrived 右腕捩 bone data not appropreate. \n"_sj},
    {"RH", &twistaxisRH, &twistaxisRHset, "Retrived 右手捩 bone data not appropreate. \n"_sj},
};

int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// Length in single precision: float squares and sum, double root rounded to float.
float length3(float x, float y, float z)
{
    float sum = x * x + y * y + z * z;
    return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

float length4(const quat& q)
{
    float sum = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

// The Model= token: separators skipped, in double quotes or up to a blank, a double
// quote or ";"; Shift-JIS pairs stay whole. At most 253 bytes; the rest stays unread.
void readmodelname()
{
    char token[modeltokenbytes + 1] = {};
    rsfskipsep();
    bool quoted = rsfpeekc() == '"';
    if (quoted) rsfgetc();
    int n = 0;
    for (;;) {
        int c = rsfpeekc();
        if (c == -1) break;
        if (quoted ? c == '"' : rsfistokenend(c) != 0) {
            rsfgetc();
            break;
        }
        int len = issjislead(c) != 0 ? 2 : 1;
        if (n + len > modeltokenbytes) break;
        for (int k = 0; k < len && rsfpeekc() != -1; k++) token[n++] = static_cast<char>(rsfgetc());
    }
    // The name buffer keeps at most 63 bytes, cut between characters.
    int kept = 0;
    while (kept < n) {
        int len = issjislead(static_cast<unsigned char>(token[kept])) != 0 ? 2 : 1;
        if (kept + len > vmdsetupnamesize - 1) break;
        kept += len;
    }
    std::memset(vmdsetupmodelname, 0, sizeof vmdsetupmodelname);
    std::memcpy(vmdsetupmodelname, token, static_cast<std::size_t>(kept));
    sjis2uni(vmdsetupmodelnameW, vmdsetupmodelname);
}

// The letters of Model after its M, then "=" at once.
bool modelkey()
{
    for (char letter : {'O', 'D', 'E', 'L'}) {
        if (upper(rsfpeekc()) != letter) return false;
        rsfgetc();
    }
    if (rsfpeekc() != '=') return false;
    rsfgetc();
    readmodelname();
    return true;
}

// After an axis key's two letters: "=" and three numbers. False (a failed key) when
// the "=" is missing; true when the entry is taken, *stop when a number was missing.
bool axisentry(const axiskey& key, bool* stop)
{
    rsfskipblank();
    if (rsfpeekc() != '=') return false;
    rsfgetc();
    static constexpr const char* ordinals[3] = {"first", "second", "third"};
    float a[3];
    for (int k = 0; k < 3; k++) {
        rsfskipblank();
        if (rsfgetfloat(&a[k]) != 0) {
            std::printf("%s: %s parameter (floating point) retriving error. \n", key.letters, ordinals[k]);
            *stop = true;
            return true;
        }
    }
    float n = length3(a[0], a[1], a[2]);
    if (n == 0.0f) {
        *key.axis = quat{0.0f, 0.0f, 0.0f, 0.0f};  // no direction: refused by the check after the read
    } else {
        float s = static_cast<float>(std::sqrt(2.0));
        float m = n * s;
        *key.axis = quat{a[0] / m, a[1] / m, a[2] / m, 1.0f / s};
    }
    *key.set = 0xFF;
    return true;
}

// One entry starting at the current character. A key broken off leaves its letters
// consumed; the character then at hand may still complete or start a later key, and
// one that does neither is reported and consumed.
void readentry(bool* stop)
{
    int c = rsfpeekc();
    if (upper(c) == 'M') {
        rsfgetc();
        if (modelkey()) return;
        c = rsfpeekc();
    }
    if (upper(c) == 'L') {
        rsfgetc();
        c = rsfpeekc();
        if (upper(c) == 'A') {
            rsfgetc();
            if (axisentry(axes[0], stop)) return;
            c = rsfpeekc();
        }
        if (upper(c) == 'H') {
            rsfgetc();
            if (axisentry(axes[1], stop)) return;
            c = rsfpeekc();
        }
    }
    if (upper(c) == 'R') {
        rsfgetc();
        c = rsfpeekc();
        if (upper(c) == 'A') {
            rsfgetc();
            if (axisentry(axes[2], stop)) return;
            c = rsfpeekc();
        }
        if (upper(c) == 'H') {
            rsfgetc();
            if (axisentry(axes[3], stop)) return;
            c = rsfpeekc();
        }
    }
    if (c == -1) return;
    // vmdsetup.ini is Shift-JIS text: a byte of it in the console's codeset.
    setupbyteprintf(0, "Error reading setup file at ('%c') (%02X) at line %ld. \n", c, static_cast<unsigned>(c),
                    static_cast<long>(rsflineno()));
    rsfgetc();
}

}  // namespace

int vmdsetupread(const char* path, const char16_t* pathW, std::uint8_t usewide)
{
    if ((usewide != 0 ? chkifexistW(pathW) : chkifexist(path)) != 0) return -1;
    if ((usewide != 0 ? rsfopenW(pathW) : rsfopen(path)) != 0) return -1;
    bool stop = false;
    for (int c = rsfpeekc(); c != -1 && !stop; c = rsfpeekc()) {
        if (c == '/') {
            rsfgetc();
            if (rsfpeekc() != '/') continue;  // a single slash is dropped
            rsfgetc();
            for (int k = 0; k < commentlength; k++) {
                int d = rsfgetc();
                if (d == -1 || d == '\r' || d == '\n') break;
            }
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            rsfgetc();
        } else {
            readentry(&stop);
        }
    }
    rsfclose();

    // Each axis must be a unit rotation about a real direction; the initial
    // (0, 0, 0, 1) of an axis the file did not give has none.
    for (const axiskey& key : axes) {
        const quat& q = *key.axis;
        double norm = length4(q);
        double direction = length3(q.x, q.y, q.z);
        if (!(norm >= normlow && norm <= normhigh) || !(direction >= directionmin)) {
            sjisprintf("%s", key.message);
            return 3;
        }
    }
    return 0;
}

int vmdsetupreadpath(const char* path)
{
    return vmdsetupread(path, u"", 0);
}

int vmdsetupreadpathW(const char16_t* path)
{
    return vmdsetupread("", path, 0xFF);
}
