// The reader of pose description files (trgpose.ini): one entry per line, a key
// with its '=' and the value after it; every line is echoed as it is taken.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "posecorr.h"
#include "toolkit/toolkit.h"

namespace {

constexpr int linebufsize = 256;
static_assert(linebufsize == posetextsize);  // a value always fits its field
constexpr int linereadsize = 255;  // rsfgetline keeps 2 bytes for its NULs: at most 253 characters a line

// Reads count numbers one after another in the forms "%f" reads (strtof in the C
// locale). True only when all were read and all are finite: a key with a missing
// or bad number is not taken at all, so that nothing undefined reaches a skeleton.
bool readnumbers(const char* text, float* out, int count)
{
    const char* p = text;
    for (int i = 0; i < count; i++) {
        char* end = nullptr;
        float v = std::strtof(p, &end);
        if (end == p || !std::isfinite(v)) return false;
        out[i] = v;
        p = end;
    }
    return true;
}

// A decimal integer in the form "%ld" reads, clamped to 32 bits.
bool readinteger(const char* text, std::int32_t* out)
{
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (end == text) return false;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    *out = static_cast<std::int32_t>(v);
    return true;
}

const posekey* findkey(const char* text)
{
    for (const posekey& k : posekeys)
        if (chkifkeyword(text, k.key) == 0) return &k;
    return nullptr;
}

// Model= and Type=: the value without its quotes when it begins with one and the
// whole line ends with one, in its raw, Shift-JIS and UTF-16 forms.
void takename(const char* line, int len, int valuepos, char* raw, char* sj, char16_t* wide, const char* word)
{
    const char* value = line + valuepos;
    int valuelen = len - valuepos;
    if (len >= 2 && value[0] == '"' && line[len - 1] == '"') {
        value++;
        valuelen = len - valuepos - 2;
        if (valuelen < 0) valuelen = 0;  // a lone quote: both quotes are the same character
    }
    std::memset(raw, 0, posetextsize);
    std::memcpy(raw, value, static_cast<std::size_t>(valuelen));
    char scratch[linebufsize] = {};
    utf82sjis(scratch, raw);
    std::memcpy(sj, scratch, sizeof scratch);
    std::memset(wide, 0, posetextsize * sizeof(char16_t));
    sjis2uni(wide, scratch);
    // The raw value is UTF-8 in a sound file; one that is not is shown as Shift-JIS.
    if (japaneseuser != 0 && sjisconsole != 0)
        std::printf(" %s= %s \n", word, sj);
    else
        setupprintf(isutf8text(raw) != 0 ? 0xFF : 0, " %s= %s \n", word, raw);
}

void setkinds(posedesc& d, bool source)
{
    auto kind = [&d](const char* word) -> std::uint8_t { return chkifprefix(d.type, word) == 0 ? 0xFF : 0; };
    d.modelPMX = kind("PMX");
    d.modelVRM = kind("VRM");
    d.modelVRMA = kind("VRMA");
    d.modelVMD = source ? kind("VMD") : 0;
    d.modelBVH = source ? kind("BVH") : 0;
}

}  // namespace

int trgposeinforead(const char* path, const char16_t* pathW, std::uint8_t side, std::uint8_t usewide)
{
    posedesc& d = side == 0 ? srcposeinfo : trgposeinfo;
    d.UB2Type = 0;
    d.IniVergiven = 0;
    std::memset(d.given, 0, sizeof d.given);

    userprintf("Reading : %s \n", path);
    if ((usewide != 0 ? rsfopenW(pathW) : rsfopen(path)) != 0) return -1;

    while (rsfeof() == 0) {
        char line[linebufsize];
        rsfgetline(line, linereadsize);
        int len = static_cast<int>(std::strlen(line));
        while (len >= 2 && (line[len - 1] == ' ' || line[len - 1] == '\r' || line[len - 1] == '\n')) line[--len] = '\0';
        int start = 0;
        while (start < linereadsize && line[start] == ' ') start++;
        const char* text = line + start;
        if (text[0] == '/' && text[1] == '/') continue;

        const posekey* key = findkey(text);
        if (key == nullptr) {
            setupprintf(isutf8text(text) != 0 ? 0xFF : 0, " %s \n", text);
            continue;
        }
        const int valuepos = start + static_cast<int>(std::strlen(key->key));
        const char* value = line + valuepos;
        float v[3];
        std::int32_t n = 0;
        switch (key->field) {
        case phModel:
            takename(line, len, valuepos, d.model, d.modelsj, d.modelW, key->word);
            continue;
        case phType:
            takename(line, len, valuepos, d.type, d.typesj, d.typeW, key->word);
            continue;
        case phU2T:
            if (!readinteger(value, &n)) break;
            d.UB2Type = static_cast<std::uint8_t>(n & 0xFF);
            std::printf(" %s= %ld \n", key->word, static_cast<long>(n));
            continue;
        case phVer:
        case phLTY:
        case phELY:
            if (!readnumbers(value, v, 1)) break;
            (key->field == phVer ? d.IniVer : key->field == phLTY ? d.LegTopY : d.EyeLevelY) = v[0];
            if (key->field == phVer) d.IniVergiven = 0xFF;
            std::printf(" %s= %g \n", key->word, static_cast<double>(v[0]));
            continue;
        default:
            if (!readnumbers(value, v, 3)) break;
            vecfromarray(&d.joints[key->field], v);
            d.given[key->field] = 0xFF;
            std::printf(" %s= %g %g %g \n", key->word, static_cast<double>(v[0]), static_cast<double>(v[1]),
                        static_cast<double>(v[2]));
            continue;
        }
        setupprintf(isutf8text(text) != 0 ? 0xFF : 0, " %s -- ignored: missing or bad number. \n", text);
    }
    rsfclose();
    setkinds(d, side == 0);
    return 0;
}

int trgposeinforeadpath(const char* path, std::uint8_t side)
{
    return trgposeinforead(path, u"", side, 0);
}

int trgposeinforeadpathW(const char16_t* path, std::uint8_t side)
{
    return trgposeinforead("", path, side, 0xFF);
}
