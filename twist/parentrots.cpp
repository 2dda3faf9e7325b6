// The per-frame rotations of a parent arm, the table the elbow separations read
// their parent rotation from.
#include <algorithm>

#include "toolkit/toolkit.h"
#include "twist.h"

int vmdbakeparentrots(const bonekey* keys, std::int32_t count, quat* table, std::int32_t tablesize,
                      std::int32_t* lastindex)
{
    if (tablesize < 1) return -1;
    const quat identity{0.0f, 0.0f, 0.0f, 1.0f};
    if (count < 1) {
        std::fill(table, table + tablesize, identity);
        *lastindex = 0;
        return 0;
    }

    // Frames 0 .. n are the track's own; a track ending before frame 0 or past the
    // table gives its rotation at the nearest frame inside.
    const std::int32_t n = std::clamp(keys[count - 1].frame, 0, tablesize - 1);
    quat first = keys[0].rot;
    if (first.w < 0.0f) first = quat{-first.x, -first.y, -first.z, -first.w};
    std::int32_t f = 0;
    for (; f <= n && f < keys[0].frame; f++) table[f] = first;
    // Sampled span by span as the baked rotations of the track are; the search goes
    // on from the span of the previous frame.
    int start = 0;
    for (; f <= n; f++) {
        int span = vmdcalrotatframe(&table[f], start, keys, count, f);
        if (span < 0) {
            table[f] = f > 0 ? table[f - 1] : first;
            continue;
        }
        start = span;
    }
    std::fill(table + n + 1, table + tablesize, table[n]);
    *lastindex = n;
    return 0;
}
