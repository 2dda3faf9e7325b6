// Shared by the macro key-editing tests: the motion stores filled in memory, key by
// key, and script lines run through the dispatch.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "macro/macrodispatch.h"
#include "macrotest.h"
#include "motion/motion.h"

namespace keystore {

// Writes name into a key's name field as a file would hold it: up to 15 bytes, no
// NUL when it has 15, zero bytes after it.
inline void setname(char* field, const std::string& name)
{
    std::memset(field, 0, namebytes);
    std::memcpy(field, name.data(), std::min<std::size_t>(name.size(), namebytes - 1));
}

inline bonekey bone(const std::string& name, std::int32_t frame, vec3 pos = {}, quat rot = {0.0f, 0.0f, 0.0f, 1.0f})
{
    bonekey k{};
    setname(k.name, name);
    k.frame = frame;
    k.pos = pos;
    k.rot = rot;
    for (int i = 0; i < interpbytes; i++) k.interp[i] = static_cast<std::uint8_t>(i + frame);
    return k;
}

inline morphkey morph(const std::string& name, std::int32_t frame, float weight = 0.0f)
{
    morphkey k{};
    setname(k.name, name);
    k.frame = frame;
    k.weight = weight;
    return k;
}

// Empties every section and gives the block memory capacity keys.
inline void clear(std::int32_t capacity = 4096)
{
    std::int64_t bytes = 0;
    ASSERT_EQ(vmdallocblockmem(capacity, &bytes), 0);
    nummorphdat = numcameradat = numlightdat = numselfshadowdat = numshowikdat = 0;
}

inline void add(const bonekey& k)
{
    vmddat[numdat++] = k;
}

inline void add(const morphkey& k)
{
    morphdat[nummorphdat++] = k;
}

inline std::string nameof(const char* field)
{
    return std::string(field, strnlen(field, namebytes - 1));
}

// The bone (morph) keys as "name@frame" in store order.
inline std::vector<std::string> bonelist()
{
    std::vector<std::string> v;
    for (std::int32_t i = 0; i < numdat; i++) v.push_back(nameof(vmddat[i].name) + "@" + std::to_string(vmddat[i].frame));
    return v;
}

inline std::vector<std::string> morphlist()
{
    std::vector<std::string> v;
    for (std::int32_t i = 0; i < nummorphdat; i++)
        v.push_back(nameof(morphdat[i].name) + "@" + std::to_string(morphdat[i].frame));
    return v;
}

// What one script line printed when run through the dispatch.
inline std::string runline(const std::string& text)
{
    const macrotest::scriptline line(text);
    return macrotest::printed([&] { macrodispatch(line.c_str(), 0, macrodispatchrows()); });
}

}  // namespace keystore
