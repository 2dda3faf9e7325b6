// Builds VMD files byte by byte for tests: every section, any counts, names with
// or without NUL, cut anywhere, with a trailer.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vmdbuild {

// counted() replaces only this value with the real number of records. Any other value, even a
// negative one, is written as given, so a file can claim a false count.
constexpr std::int32_t autocount = INT32_MIN;  // write the number of records given

// Each bone record takes 15 + 4 + 12 + 16 + 64 = 111 bytes.
struct bone {
    std::string name;  // written into 15 bytes, NUL-padded (no NUL when 15 bytes long)
    std::int32_t frame = 0;
    std::array<float, 3> pos{};
    std::array<float, 4> rot{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<std::uint8_t, 64> interp = linear();

    // The linear curves (20, 20, 107, 107) in all four rows.
    static std::array<std::uint8_t, 64> linear()
    {
        const std::uint8_t row0[16] = {20, 20, 20, 20, 20, 20, 20, 20, 107, 107, 107, 107, 107, 107, 107, 107};
        std::array<std::uint8_t, 64> b{};
        // Row r is row0 shifted left by r, with zeros filling the end. For example, byte 16 is
        // row0[1] = 20, byte 23 is row0[8] = 107 and byte 31 has j + r = 16, so it is 0.
        for (int r = 0; r < 4; r++)
            for (int j = 0; j < 16; j++) b[static_cast<std::size_t>(16 * r + j)] = j + r <= 15 ? row0[j + r] : 0;
        return b;
    }
};

struct morph {
    std::string name;
    std::int32_t frame = 0;
    float weight = 0.0f;
};

// Each camera record takes 4 + 28 + 24 + 4 + 1 = 61 bytes.
struct camera {
    std::int32_t frame = 0;
    std::array<float, 7> values{};
    std::array<std::uint8_t, 24> interp{};
    std::uint32_t viewangle = 30;
    std::uint8_t perspective = 0;
};

struct light {
    std::int32_t frame = 0;
    std::array<float, 6> values{};  // r, g, b, x, y, z
};

// Each shadow record takes 4 + 1 + 4 = 9 bytes, and each light record takes 4 + 24 = 28.
struct shadow {
    std::int32_t frame = 0;
    std::uint8_t mode = 0;
    float distance = 0.0f;
};

struct ikentry {
    std::string name;  // written into 20 bytes, NUL-padded
    std::uint8_t onoff = 1;
};

// Each record takes 9 bytes plus 21 bytes for each entry.
struct showik {
    std::int32_t frame = 0;
    std::uint8_t show = 1;
    std::vector<ikentry> entries;
    std::int32_t count = autocount;  // the entry count written
};

// A whole file. sections says how many section counts follow the bone section
// (0 to 5).
struct file {
    // The 25 visible bytes plus 5 NULs make 30 bytes. bytes() takes at most the first 30, so a
    // shorter header writes fewer bytes.
    std::string header = std::string("Vocaloid Motion Data 0002") + std::string(5, '\0');
    std::string model = "model";  // written into 20 bytes, NUL-padded
    std::vector<bone> bones;
    std::vector<morph> morphs;
    std::vector<camera> cameras;
    std::vector<light> lights;
    std::vector<shadow> shadows;
    std::vector<showik> showiks;
    // With 0 the file ends right after the bone records. Each higher value adds one more section
    // count and its records.
    int sections = 5;
    std::int32_t bonecount = autocount;
    std::string trailer;
};

inline void put32(std::string& out, std::uint32_t v)
{
    // Writes little-endian, low byte first: 0x01020304 becomes 04 03 02 01.
    for (int k = 0; k < 4; k++) out += static_cast<char>(v >> (8 * k) & 0xFF);
}

// A negative value goes out as its two's-complement bits: -5 becomes FB FF FF FF.
inline void putint(std::string& out, std::int32_t v) { put32(out, static_cast<std::uint32_t>(v)); }

inline void putfloat(std::string& out, float v)
{
    std::uint32_t u;
    // Copies the float's bit pattern unchanged; on IEEE hosts 1.0f comes out as 00 00 80 3F.
    std::memcpy(&u, &v, 4);
    put32(out, u);
}

inline void putfixed(std::string& out, const std::string& s, std::size_t width)
{
    // Cuts at width, then pads with NULs, so a string of exactly width bytes has no terminator.
    std::string field = s.substr(0, width);
    field.resize(width, '\0');
    out += field;
}

inline std::int32_t counted(std::int32_t given, std::size_t n)
{
    return given != autocount ? given : static_cast<std::int32_t>(n);
}

inline std::string bytes(const file& f)
{
    // The header takes 30 bytes and the model 20, so the bone count ends at offset 54, where the
    // bone records begin.
    std::string out = f.header.substr(0, 30);
    putfixed(out, f.model, 20);
    putint(out, counted(f.bonecount, f.bones.size()));
    for (const bone& b : f.bones) {
        putfixed(out, b.name, 15);
        putint(out, b.frame);
        for (float v : b.pos) putfloat(out, v);
        for (float v : b.rot) putfloat(out, v);
        out.append(reinterpret_cast<const char*>(b.interp.data()), 64);
    }
    // Only the bone count and the show-IK entry count can be overridden; every other count is the
    // real vector size.
    if (f.sections >= 1) {
        putint(out, static_cast<std::int32_t>(f.morphs.size()));
        for (const morph& m : f.morphs) {
            putfixed(out, m.name, 15);
            putint(out, m.frame);
            putfloat(out, m.weight);
        }
    }
    if (f.sections >= 2) {
        putint(out, static_cast<std::int32_t>(f.cameras.size()));
        for (const camera& c : f.cameras) {
            putint(out, c.frame);
            for (float v : c.values) putfloat(out, v);
            out.append(reinterpret_cast<const char*>(c.interp.data()), 24);
            put32(out, c.viewangle);
            out += static_cast<char>(c.perspective);
        }
    }
    if (f.sections >= 3) {
        putint(out, static_cast<std::int32_t>(f.lights.size()));
        for (const light& l : f.lights) {
            putint(out, l.frame);
            for (float v : l.values) putfloat(out, v);
        }
    }
    if (f.sections >= 4) {
        putint(out, static_cast<std::int32_t>(f.shadows.size()));
        for (const shadow& s : f.shadows) {
            putint(out, s.frame);
            out += static_cast<char>(s.mode);
            putfloat(out, s.distance);
        }
    }
    if (f.sections >= 5) {
        putint(out, static_cast<std::int32_t>(f.showiks.size()));
        for (const showik& s : f.showiks) {
            putint(out, s.frame);
            out += static_cast<char>(s.show);
            putint(out, counted(s.count, s.entries.size()));
            for (const ikentry& e : s.entries) {
                putfixed(out, e.name, 20);
                out += static_cast<char>(e.onoff);
            }
        }
    }
    // The trailer is appended raw after the last section written.
    return out + f.trailer;
}

}  // namespace vmdbuild
