// The wildcard compares of Shift-JIS names: one walk over pattern and name, told
// which wildcards it knows.
#include <cstddef>

#include "macro.h"
#include "support/support.h"

namespace {

enum wildcards : unsigned {
    wildstar = 1,       // '*' matches whatever follows
    wildstarneeds = 2,  // ... but only when the name still holds a byte (3 otherwise)
    wildquest = 4,      // '?' one byte, the full-width question mark one double-byte character
};

int wildwalk(const char* name, const char* pattern, unsigned known)
{
    for (std::size_t i = 0, j = 0;;) {
        const char p = pattern[j];
        if (p == '\0') return name[i] == '\0' ? 0 : -1;
        if ((known & wildquest) != 0 && p == '?') {
            if (name[i] == '\0') return 3;
            i++;
            j++;
            continue;
        }
        if ((known & wildstar) != 0 && p == '*') return (known & wildstarneeds) != 0 && name[i] == '\0' ? 3 : 0;
        // The full-width question mark takes one whole double-byte character.
        if ((known & wildquest) != 0 && p == '\x81' && pattern[j + 1] == '\x48' &&
            issjislead(static_cast<unsigned char>(name[i])) != 0 && name[i + 1] != '\0') {
            i += 2;
            j += 2;
            continue;
        }
        if (p != name[i]) return -1;
        i++;
        j++;
    }
}

}  // namespace

int namewildcmp(const char* name, const char* pattern)
{
    return wildwalk(name, pattern, wildstar | wildquest);
}

int namewildcmpstar(const char* name, const char* pattern)
{
    return wildwalk(name, pattern, wildstar | wildstarneeds);
}

int namewildcmpquest(const char* name, const char* pattern)
{
    return wildwalk(name, pattern, wildquest);
}
