// Rotation sampling of a track: at one offset of a span, over a whole span, baked
// frame by frame over the whole track, and at any frame.
#include <climits>
#include <cstdio>

#include "toolkit.h"
#include "trackint.h"

namespace {

constexpr double equaltiny = 1e-9;  // keys whose rotations differ less are equal

int clampint(std::int64_t v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// One span of a track, ready to be sampled.
struct rotspan {
    quat q0, q1;       // rotations of its keys, canonical
    float cp[4];       // its rotation curve
    std::int64_t len;  // frames from the first key to the second
    bool equal;        // the keys' rotations are equal: no curve evaluation
};

rotspan makerotspan(const bonekey* keys, int blkno)
{
    rotspan s;
    s.q0 = trackcanonical(keys[blkno].rot);
    s.q1 = trackcanonical(keys[blkno + 1].rot);
    beziergetcurve(s.cp, keys[blkno + 1].interp, bezierchR);
    s.len = static_cast<std::int64_t>(keys[blkno + 1].frame) - keys[blkno].frame;
    float dx = s.q1.x - s.q0.x;
    float dy = s.q1.y - s.q0.y;
    float dz = s.q1.z - s.q0.z;
    float dw = s.q1.w - s.q0.w;
    s.equal = static_cast<double>(dx * dx + dy * dy + dz * dz + dw * dw) < equaltiny;
    return s;
}

// The rotation at offset k (0..len). Equal keys, and offset 0 of a span of one
// frame, give Q0 without the curve; so does a span of no frames (two keys at one
// frame, or keys out of order), where there is nothing to divide by.
quat rotat(const rotspan& s, std::int64_t k)
{
    if (s.equal || s.len <= 0 || (s.len == 1 && k == 0)) return s.q0;
    if (k == s.len) return s.q1;
    float x = static_cast<float>(static_cast<double>(static_cast<float>(k) / static_cast<float>(s.len)) * 127.0);
    float y = bezierinterp(x, s.cp[0], s.cp[1], s.cp[2], s.cp[3]);
    float r = static_cast<float>(static_cast<double>(y) / 127.0);
    quat out;
    quatslerp(&out, r, &s.q0, &s.q1);
    return out;
}

}  // namespace

int vmdcalrotinblk(quat* out, const bonekey* keys, int count, int blkno, int calframeNinblk)
{
    if (blkno < 0) {
        std::printf("Err: blkno<0. (%d) \n", blkno);
        return -1;
    }
    if (count < 1) return -1;
    if (blkno >= count - 1) {
        out[0] = trackcanonical(keys[count - 1].rot);
        return count - 1;
    }
    rotspan s = makerotspan(keys, blkno);
    if (calframeNinblk > s.len) {
        // A single request never writes more than out[0].
        std::printf("Err: calframeNinblk is not in ((%d) 0 <= %d <= %d (%d)). \n", blkno, clampint(s.len),
                    clampint(s.len), blkno + 1);
        out[0] = rotat(s, s.len);
        return 0;
    }
    if (calframeNinblk >= 0) {
        out[0] = rotat(s, calframeNinblk);
        return 0;
    }
    for (std::int64_t k = 0; k <= s.len; k++) out[k] = rotat(s, k);
    return 0;
}

int vmdbakerotframes(quat* out, const bonekey* keys, int count, int capacity)
{
    if (count < 1) return 0;
    for (int i = 1; i < count; i++) {
        if (keys[i].frame < keys[i - 1].frame) {
            std::printf("Err: vmdbakerotframes(): key %d not in frame order. \n", i);
            return -1;
        }
    }
    std::int64_t needed = static_cast<std::int64_t>(keys[count - 1].frame) - keys[0].frame + 1;
    if (needed > capacity) {
        std::printf("Err: vmdbakerotframes(): %d entries needed, %d available. \n", clampint(needed), capacity);
        return -1;
    }
    int n = 0;
    for (int i = 0; i < count; i++) {
        if (i == count - 1) {
            out[n] = trackcanonical(keys[i].rot);
            n++;
            break;
        }
        int len = keys[i + 1].frame - keys[i].frame;  // 0..needed - 1: fits
        // The entry at the end of a span is written again as offset 0 of the next.
        vmdcalrotinblk(&out[n], keys, count, i, len <= 1 ? 0 : -1);
        n += len;
    }
    return n;
}

int vmdlastframetime(const bonekey* keys, int count)
{
    return count < 1 ? 0 : keys[count - 1].frame;
}

int vmdcalrotatframe(quat* out, int start, const bonekey* keys, int count, int frame)
{
    if (count < 1) return -1;
    if (frame < keys[0].frame) {  // what a player shows before the first key
        *out = trackcanonical(keys[0].rot);
        return 0;
    }
    int last = vmdlastframetime(keys, count);
    int idx = vmdsearchframetimeblk(start, keys, count, frame);
    // The search only moves forward: a start beyond the frame's span finds a key after
    // the frame, and an offset below 0. Search again from the first key.
    int found = idx < 0 ? -idx : idx;
    if (keys[found].frame > frame) idx = vmdsearchframetimeblk(0, keys, count, frame);
    if (idx >= 0) {
        quat v;
        int offset = clampint(static_cast<std::int64_t>(frame) - keys[idx].frame);
        if (vmdcalrotinblk(&v, keys, count, idx, offset) != 0) return -idx;
        *out = v;
        return idx;
    }
    if (frame < last) {
        std::printf(" Not found in vmdsearchframetimeblk: %d frame. \n", frame);
        return idx;
    }
    *out = trackcanonical(keys[count - 1].rot);
    return count - 1;
}

int vmdgetframetime(int i, const bonekey* keys, int count)
{
    if (i < 0 || i >= count) return -1;
    return keys[i].frame;
}
