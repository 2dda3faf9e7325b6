/*
 * Saves, compares and clears the source record, the target record and the solver outputs as raw
 * bytes, in the fixed order of the parts table. posetestsave joins the parts end to end, and
 * posetestdiff walks them in that same order to name the first one that differs.
 */
#include "posetestreset.h"

#include <cstring>

#include "posecorr.h"

namespace {

struct part {
    const char* name;
    void* address;
    std::size_t bytes;
};

const part parts[] = {
    {"source side", &srcposeinfo, sizeof srcposeinfo},
    {"target side", &trgposeinfo, sizeof trgposeinfo},
    {"solver outputs", &posesolved, sizeof posesolved},
};

}  // namespace

void posetestreset()
{
    for (const part& p : parts) std::memset(p.address, 0, p.bytes);
}

std::vector<std::uint8_t> posetestsave()
{
    std::vector<std::uint8_t> bytes;
    for (const part& p : parts) {
        const auto* b = static_cast<const std::uint8_t*>(p.address);
        bytes.insert(bytes.end(), b, b + p.bytes);
    }
    return bytes;
}

const char* posetestdiff(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    std::size_t at = 0;
    for (const part& p : parts) {
        // A vector too short to cover this part names it, so a truncated snapshot counts as a
        // difference; bytes past the last part are never compared.
        if (a.size() < at + p.bytes || b.size() < at + p.bytes) return p.name;
        if (std::memcmp(a.data() + at, b.data() + at, p.bytes) != 0) return p.name;
        at += p.bytes;
    }
    // nullptr means every part matched byte for byte.
    return nullptr;
}
