// Builds PMX model files byte by byte for tests, tools and fuzz seeds: version,
// encoding, index sizes, additional UVs, texts of any length, records of every
// section, bone flags, fixed axes, IK links and trailing bytes; counts may be
// overridden to claim more than the file holds. pmxbuild::models() gives the
// models that pmxmake writes.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace pmxbuild {

constexpr std::int32_t autocount = INT32_MIN;  // write the number of records given

// Bone flags.
constexpr std::uint16_t tailindex = 0x0001;
constexpr std::uint16_t ik = 0x0020;
constexpr std::uint16_t inheritrotation = 0x0100;
constexpr std::uint16_t fixedaxis = 0x0400;
constexpr std::uint16_t localaxes = 0x0800;
constexpr std::uint16_t externalparent = 0x2000;

// A text: UTF-8 that the builder writes in the file's encoding, or, with raw set,
// these bytes as they are. length overrides the byte length written.
struct text {
    std::string value;
    bool raw = false;
    std::int32_t length = autocount;
    text() = default;
    text(const char* s) : value(s) {}
    text(std::string s) : value(std::move(s)) {}
    static text bytes(std::string s, std::int32_t length = autocount)
    {
        text t(std::move(s));
        t.raw = true;
        t.length = length;
        return t;
    }
};

struct vertex {
    int weighttype = 0;  // 0 to 4; another value is written as it is, with no weight data
};

struct bone {
    text japanese;
    text english;
    std::array<float, 3> pos{};
    std::uint16_t flags = tailindex;
    std::array<float, 3> tail{};  // the tail offset without tailindex
    std::array<float, 3> axis{};  // with fixedaxis
    std::vector<bool> iklinks;    // with ik: one link each, true with angle limits
    std::int32_t iklinkcount = autocount;
};

struct morph {
    int kind = 0;  // 0 group .. 10 impulse; one offset of that kind
    std::int32_t offsetcount = autocount;
};

struct frame {
    text name = "Root";
    std::int32_t elementcount = autocount;  // elements: one bone, one morph
};

struct file {
    std::string magic = "PMX ";
    float version = 2.0f;
    int headercount = 8;
    std::string extraheader;  // header bytes beyond the eight
    int encoding = 0;         // 0 UTF-16LE, 1 UTF-8
    int adduv = 0;
    // vertex, texture, material, bone, morph, rigid-body index sizes
    std::array<int, 6> sizes{2, 1, 1, 2, 1, 4};
    text japanese, english, japanesecomment, englishcomment;
    std::vector<vertex> vertices;
    std::int32_t faceindexes = 0;  // vertex indexes of the faces (a multiple of 3)
    int textures = 0;
    std::vector<int> materials;    // toon sharing byte of each
    std::vector<bone> bones;
    std::vector<morph> morphs;
    std::vector<frame> frames;
    int rigidbodies = 0;
    int joints = 0;
    // Section counts written instead of the numbers given: vertices, face
    // indexes, textures, materials, bones, morphs, frames, rigid bodies, joints.
    std::array<std::int32_t, 9> counts{autocount, autocount, autocount, autocount, autocount,
                                       autocount, autocount, autocount, autocount};
    std::string trailer;
};

inline void putbyte(std::string& s, int v)
{
    s += static_cast<char>(v & 0xFF);
}

inline void putint(std::string& s, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; k++) s += static_cast<char>(u >> (8 * k) & 0xFF);
}

inline void putshort(std::string& s, int v)
{
    putbyte(s, v);
    putbyte(s, v >> 8);
}

inline void putfloat(std::string& s, float v)
{
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    putint(s, static_cast<std::int32_t>(u));
}

inline void putfloats(std::string& s, int n, float v = 0.0f)
{
    for (int k = 0; k < n; k++) putfloat(s, v);
}

inline void putindex(std::string& s, int size, std::int32_t v)
{
    if (size == 1) putbyte(s, v);
    if (size == 2) putshort(s, v);
    if (size == 4) putint(s, v);
}

// UTF-8 (BMP characters) to UTF-16LE bytes.
inline std::string utf16le(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        unsigned cp = c;
        int more = c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (more > 0) cp = c & (more == 2 ? 0x0F : 0x1F);
        i++;
        for (; more > 0 && i < utf8.size(); more--, i++) cp = cp << 6 | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        putshort(out, static_cast<int>(cp));
    }
    return out;
}

inline void puttext(std::string& s, const file& f, const text& t)
{
    const std::string b = t.raw ? t.value : f.encoding == 0 ? utf16le(t.value) : t.value;
    putint(s, t.length != autocount ? t.length : static_cast<std::int32_t>(b.size()));
    s += b;
}

inline std::int32_t countof(const file& f, int section, std::size_t given)
{
    const std::int32_t c = f.counts[static_cast<std::size_t>(section)];
    return c != autocount ? c : static_cast<std::int32_t>(given);
}

inline std::string bytes(const file& f)
{
    const int vsize = f.sizes[0], tsize = f.sizes[1], msize = f.sizes[2], bsize = f.sizes[3], mosize = f.sizes[4],
              rsize = f.sizes[5];
    std::string s = f.magic;
    putfloat(s, f.version);
    putbyte(s, f.headercount);
    putbyte(s, f.encoding);
    putbyte(s, f.adduv);
    for (int size : f.sizes) putbyte(s, size);
    s += f.extraheader;
    puttext(s, f, f.japanese);
    puttext(s, f, f.english);
    puttext(s, f, f.japanesecomment);
    puttext(s, f, f.englishcomment);

    putint(s, countof(f, 0, f.vertices.size()));
    for (const vertex& v : f.vertices) {
        putfloats(s, 3, 1.0f);  // position
        putfloats(s, 3, 0.0f);  // normal
        putfloats(s, 2, 0.5f);  // UV
        putfloats(s, 4 * f.adduv);
        putbyte(s, v.weighttype);
        switch (v.weighttype) {
        case 0:
            putindex(s, bsize, 0);
            break;
        case 1:
            putindex(s, bsize, 0);
            putindex(s, bsize, 1);
            putfloat(s, 0.5f);
            break;
        case 2:
        case 4:
            for (int k = 0; k < 4; k++) putindex(s, bsize, k);
            putfloats(s, 4, 0.25f);
            break;
        case 3:
            putindex(s, bsize, 0);
            putindex(s, bsize, 1);
            putfloats(s, 1 + 9, 0.5f);
            break;
        default:
            break;
        }
        putfloat(s, 1.0f);  // edge scale
    }

    putint(s, countof(f, 1, static_cast<std::size_t>(f.faceindexes)));
    for (std::int32_t k = 0; k < f.faceindexes; k++) putindex(s, vsize, k % 4);

    putint(s, countof(f, 2, static_cast<std::size_t>(f.textures)));
    for (int k = 0; k < f.textures; k++) puttext(s, f, "tex.png");

    putint(s, countof(f, 3, f.materials.size()));
    for (int toon : f.materials) {
        puttext(s, f, "material");
        puttext(s, f, "material");
        putfloats(s, 11, 1.0f);
        putbyte(s, 0x1F);  // draw flags
        putfloats(s, 5, 0.5f);
        putindex(s, tsize, 0);
        putindex(s, tsize, 0);
        putbyte(s, 0);
        putbyte(s, toon);
        if (toon == 0) putindex(s, tsize, 0);
        if (toon == 1) putbyte(s, 3);
        puttext(s, f, "memo");
        putint(s, f.faceindexes);
    }

    putint(s, countof(f, 4, f.bones.size()));
    for (const bone& b : f.bones) {
        puttext(s, f, b.japanese);
        puttext(s, f, b.english);
        for (float v : b.pos) putfloat(s, v);
        putindex(s, bsize, 0);  // parent
        putint(s, 0);           // deform layer
        putshort(s, b.flags);
        if ((b.flags & tailindex) != 0) {
            putindex(s, bsize, 1);
        } else {
            for (float v : b.tail) putfloat(s, v);
        }
        if ((b.flags & (inheritrotation | 0x0200)) != 0) {
            putindex(s, bsize, 0);
            putfloat(s, 0.5f);
        }
        if ((b.flags & fixedaxis) != 0)
            for (float v : b.axis) putfloat(s, v);
        if ((b.flags & localaxes) != 0) putfloats(s, 6, 1.0f);
        if ((b.flags & externalparent) != 0) putint(s, 7);
        if ((b.flags & ik) != 0) {
            putindex(s, bsize, 1);
            putint(s, 40);
            putfloat(s, 0.1f);
            putint(s, b.iklinkcount != autocount ? b.iklinkcount : static_cast<std::int32_t>(b.iklinks.size()));
            for (bool limits : b.iklinks) {
                putindex(s, bsize, 0);
                putbyte(s, limits ? 1 : 0);
                if (limits) putfloats(s, 6, -0.5f);
            }
        }
    }

    putint(s, countof(f, 5, f.morphs.size()));
    for (const morph& m : f.morphs) {
        puttext(s, f, "morph");
        puttext(s, f, "morph");
        putbyte(s, 4);  // panel
        putbyte(s, m.kind);
        putint(s, m.offsetcount != autocount ? m.offsetcount : 1);
        switch (m.kind) {
        case 0:
        case 9:
            putindex(s, mosize, 0);
            putfloat(s, 1.0f);
            break;
        case 1:
            putindex(s, vsize, 0);
            putfloats(s, 3, 0.1f);
            break;
        case 2:
            putindex(s, bsize, 0);
            putfloats(s, 7, 0.1f);
            break;
        case 8:
            putindex(s, msize, 0);
            putbyte(s, 1);
            putfloats(s, 28, 0.1f);
            break;
        case 10:
            putindex(s, rsize, 0);
            putbyte(s, 0);
            putfloats(s, 6, 0.1f);
            break;
        default:  // 3 to 7
            putindex(s, vsize, 0);
            putfloats(s, 4, 0.1f);
            break;
        }
    }

    putint(s, countof(f, 6, f.frames.size()));
    for (const frame& fr : f.frames) {
        puttext(s, f, fr.name);
        puttext(s, f, fr.name);
        putbyte(s, 1);  // special frame
        putint(s, fr.elementcount != autocount ? fr.elementcount : 2);
        putbyte(s, 0);
        putindex(s, bsize, 0);
        putbyte(s, 1);
        putindex(s, mosize, 0);
    }

    putint(s, countof(f, 7, static_cast<std::size_t>(f.rigidbodies)));
    for (int k = 0; k < f.rigidbodies; k++) {
        puttext(s, f, "body");
        puttext(s, f, "body");
        putindex(s, bsize, 0);
        putbyte(s, 1);
        putshort(s, 0xFFFE);
        putbyte(s, 1);
        putfloats(s, 14, 0.5f);
        putbyte(s, 0);
    }

    putint(s, countof(f, 8, static_cast<std::size_t>(f.joints)));
    for (int k = 0; k < f.joints; k++) {
        puttext(s, f, "joint");
        puttext(s, f, "joint");
        putbyte(s, 0);
        putindex(s, rsize, 0);
        putindex(s, rsize, 0);
        putfloats(s, 24, 0.25f);
    }
    return s + f.trailer;
}

// A bone without a fixed axis, its tail given as a bone index.
inline bone plainbone(const char* japanese, const char* english, std::array<float, 3> pos)
{
    bone b;
    b.japanese = japanese;
    b.english = english;
    b.pos = pos;
    return b;
}

// A bone with a fixed axis.
inline bone twistbone(const char* japanese, const char* english, std::array<float, 3> axis)
{
    bone b = plainbone(japanese, english, {1.0f, 15.0f, 0.0f});
    b.flags = tailindex | fixedaxis;
    b.axis = axis;
    return b;
}

// twist_utf16.pmx: PMX 2.0 in UTF-16LE with a record of every kind and the four
// twist bones, the right hand twist with IK, local axes, an external parent and
// inherited rotation.
inline file twistmodel()
{
    file f;
    f.english = "testmodel";
    f.vertices = {vertex{0}, vertex{1}, vertex{2}, vertex{3}};
    f.faceindexes = 3;
    f.textures = 1;
    f.materials = {0};
    f.bones = {plainbone("センター", "center", {0.0f, 8.0f, 0.0f}), plainbone("左腕", "arm_L", {1.0f, 15.0f, 0.0f}),
               twistbone("左腕捩", "arm twist_L", {0.8f, -0.6f, 0.0f}),
               twistbone("左手捩", "wrist twist_L", {2.0f, 0.0f, 0.0f}),
               twistbone("右腕捩", "arm twist_R", {-0.8f, -0.6f, 0.0f}),
               twistbone("右手捩", "wrist twist_R", {-3.0f, 4.0f, 0.0f})};
    bone& rh = f.bones.back();
    rh.flags |= ik | localaxes | externalparent | inheritrotation;
    rh.iklinks = {true, false};
    for (int k = 0; k <= 9; k++) f.morphs.push_back(morph{k});
    f.frames = {frame{}};
    f.rigidbodies = 1;
    f.joints = 1;
    return f;
}

// The four models of pmxmake, by file name.
inline std::vector<std::pair<std::string, file>> models()
{
    file utf16 = twistmodel();

    file utf8 = twistmodel();
    utf8.version = 2.1f;
    utf8.encoding = 1;
    utf8.sizes = {4, 4, 4, 4, 4, 4};
    utf8.adduv = 1;
    utf8.vertices.push_back(vertex{4});
    utf8.morphs.push_back(morph{10});
    utf8.japanese = "テスト";
    utf8.english = "english";
    utf8.trailer = std::string(4, '\0');

    file english = twistmodel();
    english.bones[2].japanese = "腕捩L";
    english.bones[3].japanese = "手捩L";
    english.bones[4].japanese = "腕捩R";
    english.bones[5].japanese = "手捩R";
    english.bones.push_back(plainbone("右手捩", "wrist twist_R", {-1.0f, 15.0f, 0.0f}));

    file norh = twistmodel();
    norh.bones.pop_back();

    return {{"twist_utf16.pmx", utf16}, {"twist_utf8.pmx", utf8}, {"twist_english.pmx", english}, {"no_rh.pmx", norh}};
}

}  // namespace pmxbuild
