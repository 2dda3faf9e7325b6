// The PMX model reader: every section is walked record by record and stepped over;
// only the model name, the twist bones' fixed axes and the standard bones' rest
// positions are kept. A record's values are used only when the record was read
// whole, so a cut file never leaves the channel's fill bytes in what is kept.
#include <cstdio>
#include <cstring>
#include <iterator>

#include "learnpose.h"
#include "options/options.h"
#include "platform/platform.h"

char pmdmodelname[modelnamesize];
std::uint8_t pmdmodelnameflag;
quat pmdtwistaxis[pmdtwistcount];
std::uint8_t pmdtwistfound[pmdtwistcount];
std::uint8_t pmdbonesread;
char pmdposemodel[pmdposemodelsize];
char pmdposetype[pmdposetypesize];
std::uint8_t pmdposeUB2Type;
float pmdposeLegTopY;
float pmdposeEyeLevelY;
quat pmdposejoint[pmdposeslots];
std::uint8_t pmdposegiven[pmdposeslots];

namespace {

constexpr std::uint8_t flagset = 0xFF;

// File layout: "PMX " (4 bytes), version (float), the number of header bytes (one
// byte, at least 8), then encoding, additional-UV count and the six index sizes.
constexpr char pmxmagic[3] = {'P', 'M', 'X'};
constexpr int pmxheaderbytes = 8;
constexpr int textkeepbytes = 254;  // bytes kept of a text field; two NULs follow

// Bone flags (unsigned 16-bit).
constexpr unsigned bonetailindex = 0x0001;  // tail given as a bone index, else as an offset
constexpr unsigned boneikflag = 0x0020;
constexpr unsigned boneinherit = 0x0100 | 0x0200;  // inherited rotation or translation
constexpr unsigned bonefixedaxis = 0x0400;
constexpr unsigned bonelocalaxes = 0x0800;
constexpr unsigned boneexternal = 0x2000;

constexpr int maxmorphkind = 10;  // 0 group .. 10 impulse
constexpr int maxjointtype = 5;

// A text field as kept: its first 254 bytes (a whole number of units for UTF-16),
// then a zero unit. Held in units, so that a UTF-16 text is aligned for char16_t.
struct pmdtext {
    char16_t units[textkeepbytes / 2 + 1];
    const char* bytes() const { return reinterpret_cast<const char*>(units); }
};

// The header values the reading needs.
struct {
    bool utf16;       // encoding byte 0: texts are UTF-16LE, else UTF-8
    int adduv;        // additional UVs per vertex
    int vertexsize;   // index sizes in bytes
    int texturesize;
    int materialsize;
    int bonesize;
    int morphsize;
    int rigidsize;
    bool indexfailed; // an index size other than 1, 2 or 4 was met: the reading stops
} pmx;

bool textempty(const pmdtext& t)
{
    return pmx.utf16 ? t.units[0] == 0 : t.bytes()[0] == '\0';
}

// Reads a text field: a signed byte length, then the bytes. A negative length
// reads nothing; the reading ends at the end of the data.
void readtext(pmdtext& t)
{
    const std::int32_t len = rfgetint();
    unsigned char* b = reinterpret_cast<unsigned char*>(t.units);
    int kept = 0;
    for (std::int32_t i = 0; i < len; i++) {
        const int c = rfgetbyte();
        if (c < 0) break;
        if (kept < textkeepbytes) b[kept++] = static_cast<unsigned char>(c);
    }
    if (pmx.utf16) kept &= ~1;  // an odd last byte forms no unit
    b[kept] = 0;
    b[kept + 1] = 0;
}

void skiptext()
{
    pmdtext t;
    readtext(t);
}

// The text in Shift-JIS; dst holds 256 bytes.
void tosjis(char* dst, const pmdtext& t)
{
    if (pmx.utf16)
        utf162sjis(dst, t.units);
    else
        utf82sjis(dst, t.bytes());
}

// The text in UTF-8; dst holds pmdposemodelsize bytes.
void toutf8(char* dst, const pmdtext& t)
{
    if (pmx.utf16)
        uni2utf8(dst, t.units);
    else
        std::strcpy(dst, t.bytes());
}

void skipfloats(int n)
{
    for (int k = 0; k < n && rfeof() == 0; k++) rfgetfloat();
}

// An index of the given kind; after the first index of an undefined size nothing
// more is read or printed.
std::int32_t index(int size)
{
    if (pmx.indexfailed) return -1;
    if (size != 1 && size != 2 && size != 4) pmx.indexfailed = true;
    return pmdreadindex(size);
}

// Whether the reading stops after record i of a section: at an index of undefined
// size (already reported), or at the end of the data, which the record did not
// survive whole.
bool stopped(const char* kind, std::int32_t i)
{
    if (pmx.indexfailed) return true;
    if (rfeof() == 0) return false;
    std::printf("Err: file ended at %s %d. \n", kind, static_cast<int>(i));
    return true;
}

// A section count; false (after the message) when the data ended inside it.
bool readcount(std::int32_t* n, const char* kind)
{
    *n = rfgetint();
    return !stopped(kind, 0);
}

// ---- Standard bones ----

struct standardname {
    const char* name;  // Shift-JIS
    int slot;          // pose key or extra slot
};

#define PMD_THUMB(side, S)                                                                      \
    {side "親指０"_sj, pj##S##TP}, {side "親指１"_sj, pj##S##TI}, {side "親指２"_sj, pj##S##TD}, \
        {side "親指先"_sj, pj##S##TT}, {side "親指２先"_sj, pj##S##TT}
#define PMD_FINGER(side, S, finger, F)                                                                           \
    {side finger "１"_sj, pj##S##F##P}, {side finger "２"_sj, pj##S##F##I}, {side finger "３"_sj, pj##S##F##D}, \
        {side finger "先"_sj, pj##S##F##T}, {side finger "３先"_sj, pj##S##F##T}
#define PMD_HAND(side, S)                                                                          \
    PMD_THUMB(side, S), PMD_FINGER(side, S, "人指", I), PMD_FINGER(side, S, "中指", M),          \
        PMD_FINGER(side, S, "薬指", R), PMD_FINGER(side, S, "小指", L)
#define PMD_ARM(side, S)                                                                                  \
    {side "肩"_sj, pj##S##SL}, {side "肩P"_sj, pj##S##SP}, {side "腕"_sj, pj##S##UA},                   \
        {side "ひじ"_sj, pj##S##LA}, {side "手首"_sj, pj##S##W}, {side "手先"_sj, pmd##S##HT2},          \
        {side "腕ＩＫ"_sj, pj##S##AK}
#define PMD_LEG(side, S)                                                                                  \
    {side "足"_sj, pj##S##UL}, {side "ひざ"_sj, pj##S##LL}, {side "足首"_sj, pj##S##F},                 \
        {side "足ＩＫ"_sj, pj##S##LK}, {side "足IK親"_sj, pj##S##LKP}, {side "つま先"_sj, pj##S##FT},    \
        {side "つま先ＩＫ"_sj, pj##S##FK}

const standardname standardnames[] = {
    {"全ての親"_sj, pjMTH}, {"頭"_sj, pjHED}, {"左目"_sj, pmdLEY}, {"右目"_sj, pmdREY},
    {"首"_sj, pjNEK}, {"上半身3"_sj, pjUB3}, {"上半身2"_sj, pjUB2}, {"上半身２"_sj, pjUB2},
    {"上半身"_sj, pjUB1}, {"グルーブ"_sj, pjGRV}, {"センター"_sj, pjCTR}, {"下半身"_sj, pjLB1},
    {"腰"_sj, pjWST},
    PMD_ARM("左", L), PMD_ARM("右", R), PMD_HAND("左", L), PMD_HAND("右", R), PMD_LEG("左", L), PMD_LEG("右", R),
};
static_assert(std::size(standardnames) == 13 + 2 * 7 + 2 * 5 * 5 + 2 * 7);

#undef PMD_THUMB
#undef PMD_FINGER
#undef PMD_HAND
#undef PMD_ARM
#undef PMD_LEG

const char* const ub2half = "上半身2"_sj;
const char* const leftwrist = "左手首"_sj;
const char* const rightwrist = "右手首"_sj;

const char* u8text(const char8_t* s)
{
    return reinterpret_cast<const char*>(s);
}

// The twist bones, by their names as stored in either encoding. The Shift-JIS name
// alone also keeps the axis under the twist bone's pose key.
struct twistname {
    const char16_t* japaneseW;
    const char16_t* englishW;
    const char* japanese8;
    const char* english8;
    const char* japanesesj;
    int posekey;
};

const twistname twistnames[pmdtwistcount] = {
    {u"左腕捩", u"arm twist_L", u8text(u8"左腕捩"), "arm twist_L", "左腕捩"_sj, pjLAT},
    {u"左手捩", u"wrist twist_L", u8text(u8"左手捩"), "wrist twist_L", "左手捩"_sj, pjLWT},
    {u"右腕捩", u"arm twist_R", u8text(u8"右腕捩"), "arm twist_R", "右腕捩"_sj, pjRAT},
    {u"右手捩", u"wrist twist_R", u8text(u8"右手捩"), "wrist twist_R", "右手捩"_sj, pjRWT},
};

bool sametext(const pmdtext& t, const char16_t* w, const char* u8)
{
    return pmx.utf16 ? utf16cmp(t.units, w) == 0 : std::strcmp(t.bytes(), u8) == 0;
}

void setslot(int slot, float x, float y, float z)
{
    pmdposejoint[slot] = quat{x, y, z, 0.0f};
    pmdposegiven[slot] = flagset;
}

// "(found:[%s])" with the bone name as this console shows it.
void printfound(const char* sj)
{
    if (japaneseuser != 0 && sjisconsole != 0) {
        std::printf("(found:[%s])\n", sj);
    } else if (utf8console != 0) {
        static char utf8[3 * 256 + 2];
        sjis2utf8(utf8, sj);
        std::printf("(found:[%s])\n", utf8);
    } else {
        static char english[5 * 256 + 2];
        bonename2eng(english, sj);
        sjisprintf("(found:[%s])\n", english);
    }
}

// One bone as read.
struct bonerec {
    pmdtext japanese, english;
    float pos[3];
    unsigned flags;
    float tail[3];  // the tail offset, when flag 0x0001 is clear
    float axis[3];  // the fixed axis, with flag 0x0400
};

// Keeps what a whole bone record gives.
void recognise(const bonerec& b)
{
    char sj[256];
    tosjis(sj, b.japanese);
    for (const standardname& s : standardnames) {
        if (std::strcmp(sj, s.name) != 0) continue;
        setslot(s.slot, b.pos[0], b.pos[1], b.pos[2]);
        if (s.slot == pjUB2) pmdposeUB2Type = std::strcmp(sj, ub2half) == 0 ? 1 : 2;
    }
    if ((b.flags & bonetailindex) == 0) {
        const float x = b.pos[0] + b.tail[0], y = b.pos[1] + b.tail[1], z = b.pos[2] + b.tail[2];
        if (std::strcmp(sj, leftwrist) == 0) setslot(pjLHT, x, y, z);
        if (std::strcmp(sj, rightwrist) == 0) setslot(pjRHT, x, y, z);
    }
    if ((b.flags & bonefixedaxis) == 0) return;  // no twist bone without its fixed axis
    for (int k = 0; k < pmdtwistcount; k++) {
        const twistname& t = twistnames[k];
        if (std::strcmp(sj, t.japanesesj) == 0) setslot(t.posekey, b.axis[0], b.axis[1], b.axis[2]);
        if (!sametext(b.japanese, t.japaneseW, t.japanese8) && !sametext(b.english, t.englishW, t.english8)) continue;
        pmdtwistaxis[k] = quat{b.axis[0], b.axis[1], b.axis[2], 0.0f};
        pmdtwistfound[k] = flagset;
        printfound(sj);
    }
}

// Keeps a model name: printed whole when shown, kept cut to 20 bytes.
void keepname(const pmdtext& t, bool shown)
{
    char sj[256];
    tosjis(sj, t);
    if (shown) sjisprintf("Model: %s \n", sj);
    sj[pmdnamebytes] = '\0';
    if (cutlastsjislead(sj) != 0 && Info.displayLevel >= 1) std::printf("(>20 DBCS-trancated) ");
    std::memset(pmdmodelname, 0, sizeof pmdmodelname);
    std::strcpy(pmdmodelname, sj);
    pmdmodelnameflag = flagset;
}

// ---- Sections ----

int headerfail()
{
    std::printf("Illegal file format at %06X=(%02X) \n", static_cast<unsigned>(rfgetpos()), 0xFF);
    rfclose();
    return 2;
}

// 0 after a PMX header, else 2 (message printed, file closed).
int readheader()
{
    for (char m : pmxmagic) {
        const int c = rfgetbyte();
        if (c == m) continue;
        std::printf("Illegal file format at %06X=(%02X) \n", static_cast<unsigned>(rfgetpos()),
                    static_cast<unsigned>(c & 0xFF));
        rfclose();
        return 2;
    }
    rfgetbyte();
    const float version = rfgetfloat();
    if (rfeof() != 0) return headerfail();
    std::printf("PMX Ver %4.2f \n", static_cast<double>(version));
    const int count = rfgetbyte();
    if (count < 0) return headerfail();
    if (count < pmxheaderbytes) {
        std::printf("Illegal file format at %06X=(%02X) \n", static_cast<unsigned>(rfgetpos()),
                    static_cast<unsigned>(count));
        rfclose();
        return 2;
    }
    int h[pmxheaderbytes];
    for (int& b : h) b = rfgetbyte();
    for (int k = pmxheaderbytes; k < count; k++) rfgetbyte();  // header bytes of a later version
    if (rfeof() != 0) return headerfail();
    pmx.utf16 = h[0] == 0;
    pmx.adduv = h[1];
    pmx.vertexsize = h[2];
    pmx.texturesize = h[3];
    pmx.materialsize = h[4];
    pmx.bonesize = h[5];
    pmx.morphsize = h[6];
    pmx.rigidsize = h[7];

    // "PMX2.0-utf16": the major digit, the minor digit (fraction * 10 + 0.4, cut).
    if (version >= 0.0f && version < 10.0f) {
        const int major = static_cast<int>(version);
        const int minor = static_cast<int>((version - static_cast<float>(major)) * 10.0f + 0.4f);
        std::snprintf(pmdposetype, sizeof pmdposetype, "PMX%d.%d-utf%s", major, minor, pmx.utf16 ? "16" : "8");
    } else {
        std::snprintf(pmdposetype, sizeof pmdposetype, "PMX?.?-utf%s", pmx.utf16 ? "16" : "8");
    }
    return 0;
}

// Japanese and English name and comment. A text the end of the data cut is not used.
void readmodeltexts()
{
    static pmdtext japanese, english;
    readtext(japanese);
    const bool japanesewhole = rfeof() == 0;
    readtext(english);
    const bool englishwhole = rfeof() == 0;
    skiptext();
    skiptext();
    const bool japaneseconsole = japaneseuser != 0 && sjisconsole != 0;
    const bool hasenglish = englishwhole && !textempty(english);
    const bool hasjapanese = japanesewhole && !textempty(japanese);
    if (hasenglish) keepname(english, !japaneseconsole);
    if (hasjapanese) keepname(japanese, japaneseconsole);
    if (hasjapanese)
        toutf8(pmdposemodel, japanese);
    else if (hasenglish)
        toutf8(pmdposemodel, english);
}

bool readvertices()
{
    std::int32_t n;
    if (!readcount(&n, "vertex")) return false;
    std::printf("%d Vertices.\n", static_cast<int>(n));
    for (std::int32_t i = 0; i < n; i++) {
        skipfloats(3 + 3 + 2 + 4 * pmx.adduv);  // position, normal, UV, additional UVs
        const int type = rfgetbyte();
        switch (type) {
        case 0:
            index(pmx.bonesize);
            break;
        case 1:
            index(pmx.bonesize);
            index(pmx.bonesize);
            skipfloats(1);
            break;
        case 2:
        case 4:
            for (int k = 0; k < 4; k++) index(pmx.bonesize);
            skipfloats(4);
            break;
        case 3:
            index(pmx.bonesize);
            index(pmx.bonesize);
            skipfloats(1 + 9);
            break;
        default:
            if (stopped("vertex", i)) return false;
            std::printf("Err: illegal DEF type %d. \n", type);
            return false;
        }
        skipfloats(1);  // edge scale
        if (stopped("vertex", i)) return false;
    }
    return true;
}

bool readfaces()
{
    std::int32_t n;
    if (!readcount(&n, "surface")) return false;
    std::printf("%d Surfaces.\n", static_cast<int>(n / 3));
    if (n % 3 != 0) {
        std::printf("Err: num of surface data (=%d) is not multiples of 3. \n", static_cast<int>(n));
        return false;
    }
    for (std::int32_t i = 0; i < n / 3; i++) {
        for (int k = 0; k < 3; k++) index(pmx.vertexsize);
        if (stopped("surface", i)) return false;
    }
    return true;
}

bool readtextures()
{
    std::int32_t n;
    if (!readcount(&n, "texture")) return false;
    std::printf("%d Textures.\n", static_cast<int>(n));
    for (std::int32_t i = 0; i < n; i++) {
        skiptext();
        if (stopped("texture", i)) return false;
    }
    return true;
}

bool readmaterials()
{
    std::int32_t n;
    if (!readcount(&n, "material")) return false;
    std::printf("%d Materials.\n", static_cast<int>(n));
    for (std::int32_t i = 0; i < n; i++) {
        skiptext();
        skiptext();
        skipfloats(4 + 3 + 1 + 3);  // diffuse, specular, specular power, ambient
        rfgetbyte();                // draw flags
        skipfloats(4 + 1);          // edge colour and size
        index(pmx.texturesize);
        index(pmx.texturesize);     // sphere texture
        rfgetbyte();                // sphere mode
        const int toon = rfgetbyte();
        if (toon == 0) {
            index(pmx.texturesize);
        } else if (toon == 1) {
            rfgetbyte();
        } else {
            if (stopped("material", i)) return false;
            std::printf("Err: unknown toon sharing mode at matrial %d. \n", static_cast<int>(i));
            return false;
        }
        skiptext();  // memo
        const std::int32_t vertices = rfgetint();
        if (stopped("material", i)) return false;
        if (vertices % 3 != 0) {
            std::printf("Err: illegal material-related vertex number at matrial %d. \n", static_cast<int>(i));
            return false;
        }
    }
    return true;
}

bool readbones()
{
    std::int32_t n;
    if (!readcount(&n, "bone")) return false;
    std::printf("%d Bones.\n", static_cast<int>(n));
    static bonerec b;
    for (std::int32_t i = 0; i < n; i++) {
        readtext(b.japanese);
        readtext(b.english);
        for (float& v : b.pos) v = rfgetfloat();
        index(pmx.bonesize);  // parent
        rfgetint();           // deform layer
        b.flags = static_cast<unsigned>(rfgetshort()) & 0xFFFFu;
        if ((b.flags & bonetailindex) != 0)
            index(pmx.bonesize);
        else
            for (float& v : b.tail) v = rfgetfloat();
        if ((b.flags & boneinherit) != 0) {
            index(pmx.bonesize);
            skipfloats(1);
        }
        if ((b.flags & bonefixedaxis) != 0)
            for (float& v : b.axis) v = rfgetfloat();
        if ((b.flags & bonelocalaxes) != 0) skipfloats(6);
        if ((b.flags & boneexternal) != 0) rfgetint();
        if ((b.flags & boneikflag) != 0) {
            index(pmx.bonesize);  // target
            rfgetint();           // loop count
            skipfloats(1);        // limit angle
            const std::int32_t links = rfgetint();
            for (std::int32_t k = 0; k < links && rfeof() == 0 && !pmx.indexfailed; k++) {
                index(pmx.bonesize);
                if (rfgetbyte() == 1) skipfloats(6);  // angle limits
            }
        }
        if (stopped("bone", i)) return false;
        recognise(b);
    }
    return true;
}

bool readmorphs()
{
    std::int32_t n;
    if (!readcount(&n, "morph")) return false;
    std::printf("%d Morphs.\n", static_cast<int>(n));
    for (std::int32_t i = 0; i < n; i++) {
        skiptext();
        skiptext();
        rfgetbyte();  // panel
        const int kind = rfgetbyte();
        const std::int32_t offsets = rfgetint();
        if (kind < 0 || kind > maxmorphkind) {
            if (stopped("morph", i)) return false;
            std::printf("Err: unknown morph kind at morph %d. \n", static_cast<int>(i));
            return false;
        }
        for (std::int32_t k = 0; k < offsets && rfeof() == 0 && !pmx.indexfailed; k++) {
            switch (kind) {
            case 0:  // group
            case 9:  // flip
                index(pmx.morphsize);
                skipfloats(1);
                break;
            case 1:  // vertex
                index(pmx.vertexsize);
                skipfloats(3);
                break;
            case 2:  // bone
                index(pmx.bonesize);
                skipfloats(7);
                break;
            case 8:  // material
                index(pmx.materialsize);
                rfgetbyte();
                skipfloats(28);
                break;
            case 10:  // impulse
                index(pmx.rigidsize);
                rfgetbyte();
                skipfloats(6);
                break;
            default:  // 3 to 7: UV
                index(pmx.vertexsize);
                skipfloats(4);
                break;
            }
        }
        if (stopped("morph", i)) return false;
    }
    return true;
}

bool readframes()
{
    std::int32_t n;
    if (!readcount(&n, "display frame")) return false;
    std::printf("%d Frames.\n", static_cast<int>(n));
    for (std::int32_t i = 0; i < n; i++) {
        skiptext();
        skiptext();
        rfgetbyte();  // special frame
        const std::int32_t elements = rfgetint();
        for (std::int32_t k = 0; k < elements && rfeof() == 0 && !pmx.indexfailed; k++)
            index(rfgetbyte() == 0 ? pmx.bonesize : pmx.morphsize);
        if (stopped("display frame", i)) return false;
    }
    return true;
}

bool readrigidbodies()
{
    std::int32_t n;
    if (!readcount(&n, "rigid body")) return false;
    std::printf("%d Rigid-bodies.\n", static_cast<int>(n));
    for (std::int32_t i = 0; i < n; i++) {
        skiptext();
        skiptext();
        index(pmx.bonesize);
        rfgetbyte();   // group
        rfgetshort();  // non-collision mask (unsigned, not used)
        rfgetbyte();   // shape
        skipfloats(14);
        rfgetbyte();   // physics mode
        if (stopped("rigid body", i)) return false;
    }
    return true;
}

bool readjoints()
{
    std::int32_t n;
    if (!readcount(&n, "joint")) return false;
    std::printf("%d Joints.\n", static_cast<int>(n));
    for (std::int32_t i = 0; i < n; i++) {
        skiptext();
        skiptext();
        const int type = rfgetbyte();
        if (type < 0 || type > maxjointtype) {
            if (stopped("joint", i)) return false;
            std::printf("Err: joint type %d unsupported at joint %d. \n", type, static_cast<int>(i));
            return false;
        }
        index(pmx.rigidsize);
        index(pmx.rigidsize);
        skipfloats(24);
        if (stopped("joint", i)) return false;
    }
    return true;
}

// After the joints: PMX 2.1 soft bodies or anything else, counted, not read.
void readtrailer()
{
    std::printf("OK. \n");
    if (rfeof() != 0) return;
    int c = rfgetbyte();
    if (c < 0) {
        std::printf("PMX 2.0: correctly read-in: OK. \n");
        return;
    }
    std::printf("PMX 2.1: reading extended data ...\n");
    if (Info.displayLevel >= 2) std::printf("Unrecognized data bytes found. \n");
    long count = 0;
    for (; c >= 0; c = rfgetbyte()) {
        count++;
        if (Info.displayLevel < 1) continue;
        std::printf("%02X ", static_cast<unsigned>(c));
        if (count % 16 == 0) std::printf("\n");
    }
    if (Info.displayLevel >= 1) std::printf("\n");
    std::printf(Info.displayLevel >= 2 ? "Unrecognized block: " : "SoftBody block: ");
    std::printf("Total %ld bytes.\n", count);
}

// The heights the pose description derives from the bones found.
void derive()
{
    pmdposeLegTopY = 0.0f;
    if (pmdposegiven[pjLUL] != 0) pmdposeLegTopY = pmdposejoint[pjLUL].y;
    if (pmdposegiven[pjRUL] != 0 && (pmdposegiven[pjLUL] == 0 || pmdposejoint[pjRUL].y > pmdposeLegTopY))
        pmdposeLegTopY = pmdposejoint[pjRUL].y;
    pmdposeEyeLevelY = 0.0f;
    if (pmdposegiven[pmdLEY] == 0 || pmdposegiven[pmdREY] == 0) return;
    const quat& l = pmdposejoint[pmdLEY];
    const quat& r = pmdposejoint[pmdREY];
    setslot(pjEYC, (l.x + r.x) / 2.0f, (l.y + r.y) / 2.0f, (l.z + r.z) / 2.0f);
    pmdposeEyeLevelY = pmdposejoint[pjEYC].y;
}

}  // namespace

void pmdinforeset()
{
    std::memset(pmdmodelname, 0, sizeof pmdmodelname);
    pmdmodelnameflag = 0;
    for (int k = 0; k < pmdtwistcount; k++) {
        pmdtwistaxis[k] = quat{};
        pmdtwistfound[k] = 0;
    }
    std::memset(pmdposemodel, 0, sizeof pmdposemodel);
    std::memset(pmdposetype, 0, sizeof pmdposetype);
    pmdposeUB2Type = 0;
    pmdposeLegTopY = 0.0f;
    pmdposeEyeLevelY = 0.0f;
    for (int k = 0; k < pmdposeslots; k++) {
        pmdposejoint[k] = quat{};
        pmdposegiven[k] = 0;
    }
}

std::int32_t pmdreadindex(int size)
{
    switch (size) {
    case 1:
        return rfgetbyte() & 0xFF;
    case 2:
        return rfgetshort() & 0xFFFF;
    case 4:
        return rfgetint();
    default:
        std::printf("undef(size=%d) err.\n", size);
        return -1;
    }
}

int pmdinforead(const char* path, const char16_t* pathW, std::uint8_t usewide)
{
    std::memset(pmdposegiven, 0, sizeof pmdposegiven);
    pmdposeUB2Type = 0;
    std::memset(pmdposemodel, 0, sizeof pmdposemodel);
    std::memset(pmdposetype, 0, sizeof pmdposetype);
    pmx = {};
    pmdbonesread = 0;

    if (usewide != 0) {
        static char shown[4 * exedirsize];
        if (plat_utf16toutf8(pathW, shown, sizeof shown) < 0) shown[0] = '\0';
        userprintf("Reading from: %s \n", shown);
        if (rfopenW(pathW) != 0) return -1;
    } else {
        userprintf("Reading from: %s \n", path);
        if (rfopen(path) != 0) return -1;
    }
    if (readheader() != 0) return 2;
    readmodeltexts();
    if (readvertices() && readfaces() && readtextures() && readmaterials() && readbones() &&
        (pmdbonesread = 0xFF) != 0 && readmorphs() && readframes() && readrigidbodies() && readjoints()) {
        readtrailer();
        std::printf("done. \n");
    }
    derive();
    rfclose();
    std::printf("\n");
    return 0;
}

int pmdinforeadpath(const char* path)
{
    return pmdinforead(path, u"", 0);
}

int pmdinforeadpathW(const char16_t* path)
{
    return pmdinforead("", path, 0xFF);
}
