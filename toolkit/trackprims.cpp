// Track primitives: reset, copies and names, whole-track transforms, and the
// removal of keys that share a frame.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "support/support.h"
#include "toolkit.h"
#include "trackint.h"

// The field is zeroed before the copy, so a name shorter than an earlier one leaves no tail of the
// old bytes behind it.
void tracksetname(bonekey* key, const char* name)
{
    // At most 15 bytes keep the field terminated: a longer name (an option value, say)
    // would otherwise run into the frame in every later print or compare.
    std::memset(key->name, 0, namebytes);
    std::memcpy(key->name, name, strnlen(name, namebytes - 1));
    cutlastsjislead(key->name);
}

void tracksetneutral(bonekey* key)
{
    key->frame = 0;
    key->pos = vec3{0.0f, 0.0f, 0.0f};
    key->rot = quat{0.0f, 0.0f, 0.0f, 1.0f};
    vmdmakebezierblock(key->interp, 20, 20, 20, 20, 20, 20, 20, 20, 107, 107, 107, 107, 107, 107, 107, 107);
}

void tracksetlinear(bonekey* keys, int i)
{
    // Control points (20, 20) and (107, 107) lie on the diagonal of the 0..127 curve square, which
    // is what makes each channel linear.
    vmdsetbezierR(keys, i, 20, 20, 107, 107);
    vmdsetbezierX(keys, i, 20, 20, 107, 107);
    vmdsetbezierY(keys, i, 20, 20, 107, 107);
    vmdsetbezierZ(keys, i, 20, 20, 107, 107);
}

quat trackcanonical(quat q)
{
    // q and −q give one rotation, so flipping keeps the key's meaning; a w of exactly 0, negative
    // zero included, is left as it is.
    if (q.w < 0.0f) q = quat{-q.x, -q.y, -q.z, -q.w};
    return q;
}

// Only key 0 is written; later slots keep their old contents but fall outside the new count of 1.
int vmdresetbonetrack(bonekey* keys, std::int32_t* count, std::uint8_t* flags, const char* name)
{
    tracksetname(&keys[0], name);
    tracksetneutral(&keys[0]);
    flags[0] = 0;
    *count = 1;
    return 0;
}

// dst and dstflags need room for n entries; the count is set to n even when n is 0.
int vmdcopyall(bonekey* dst, std::int32_t* dstcount, std::uint8_t* dstflags, const bonekey* src, int n,
               const std::uint8_t* srcflags)
{
    for (int i = 0; i < n; i++) {
        dst[i] = src[i];
        dstflags[i] = srcflags[i];
    }
    *dstcount = n;
    return 0;
}

int vmdcopyallnamed(bonekey* dst, std::int32_t* dstcount, std::uint8_t* dstflags, const bonekey* src, int n,
                    const std::uint8_t* srcflags, const char* name)
{
    vmdcopyall(dst, dstcount, dstflags, src, n, srcflags);
    // Every one of the n copied keys gets the name, cut to 15 bytes.
    return vmdrenamebonetrack(dst, n, name);
}

// The rotation bytes of dst's curves and dst's rotations are not written, so dst must already hold
// keys whose rotation data is to be kept.
int vmdcopyallbutrot(bonekey* dst, std::int32_t* dstcount, std::uint8_t* dstflags, const bonekey* src, int n,
                     const std::uint8_t* srcflags)
{
    for (int i = 0; i < n; i++) {
        std::memcpy(dst[i].name, src[i].name, namebytes);
        dst[i].frame = src[i].frame;
        dst[i].pos = src[i].pos;
        // Byte b of row r belongs to the rotation curve when its column is 3 - r,
        // 7 - r, 11 - r or 15 - r: (b + r) % 4 == 3.
        for (int b = 0; b < interpbytes; b++) {
            // Each key's interp bytes are read in rows of 16; e.g. b = 18 gives r = 1 and (18 + 1)
            // % 4 == 3, so column 2 of row 1 stays dst's own.
            int r = b / 16;
            if ((b + r) % 4 != 3) dst[i].interp[b] = src[i].interp[b];
        }
        dstflags[i] = srcflags[i];
    }
    *dstcount = n;
    return 0;
}

// Gives the first non-empty name among the keys; with no keys, or only empty names, out stays an
// empty string.
int vmdgetbonetrackname(const bonekey* keys, int count, char out[17])
{
    out[0] = '\0';
    for (int i = 0; i < count; i++) {
        std::memcpy(out, keys[i].name, namebytes);
        out[namebytes] = '\0';
        if (out[0] != '\0') break;
    }
    return 0;
}

int vmdrenamebonetrack(bonekey* keys, int count, const char* name)
{
    for (int i = 0; i < count; i++) tracksetname(&keys[i], name);
    return 0;
}

int vmdaddpos(bonekey* keys, int count, float dx, float dy, float dz)
{
    for (int i = 0; i < count; i++) {
        keys[i].pos.x = keys[i].pos.x + dx;
        keys[i].pos.y = keys[i].pos.y + dy;
        keys[i].pos.z = keys[i].pos.z + dz;
    }
    return 0;
}

int vmdsetpos(bonekey* keys, int count, float x, float y, float z)
{
    for (int i = 0; i < count; i++) keys[i].pos = vec3{x, y, z};
    return 0;
}

int vmdscalepos(bonekey* keys, int count, float sx, float sy, float sz)
{
    for (int i = 0; i < count; i++) {
        keys[i].pos.x = keys[i].pos.x * sx;
        keys[i].pos.y = keys[i].pos.y * sy;
        keys[i].pos.z = keys[i].pos.z * sz;
    }
    return 0;
}

int vmdsetrot(bonekey* keys, int count, float x, float y, float z, float w)
{
    for (int i = 0; i < count; i++) keys[i].rot = quat{x, y, z, w};
    return 0;
}

int vmdsetrotq(bonekey* keys, int count, const quat* q)
{
    for (int i = 0; i < count; i++) keys[i].rot = *q;
    return 0;
}

int vmdscalerot(bonekey* keys, int count, float f)
{
    for (int i = 0; i < count; i++) quatpow(&keys[i].rot, f);
    return 0;
}

int vmdinvertrot(bonekey* keys, int count)
{
    for (int i = 0; i < count; i++) {
        // Canonical first, then the vector part negated: the inverse of a unit rotation with w >=
        // 0, unlike vmdconjrot below, which keeps w's sign.
        quat q = trackcanonical(keys[i].rot);
        keys[i].rot = quat{-q.x, -q.y, -q.z, q.w};
    }
    return 0;
}

int vmdconjrot(bonekey* keys, int count)
{
    for (int i = 0; i < count; i++) {
        keys[i].rot.x = -keys[i].rot.x;
        keys[i].rot.y = -keys[i].rot.y;
        keys[i].rot.z = -keys[i].rot.z;
    }
    return 0;
}

// Only neighbours are compared, so the track is taken as sorted by frame; a run of three keys at
// one frame counts 2.
int vmdcountdupkeyframe(const bonekey* keys, int count)
{
    int found = 0;
    for (int i = 0; i + 1 < count; i++) {
        if (keys[i].frame != keys[i + 1].frame) continue;
        std::printf("  duplicated data \"%.15s\" [%d] (frame=%d) <= [%d] (frame=%d) found. \n", keys[i].name, i,
                    static_cast<int>(keys[i].frame), i + 1, static_cast<int>(keys[i + 1].frame));
        found++;
    }
    return found;
}

int vmddeletedupkeyframe(bonekey* keys, std::int32_t* count, std::uint8_t* flags)
{
    int kept = 0;
    int removed = 0;
    for (int i = 0; i < *count; i++) {
        // Each key is compared with the last kept one, which already holds the latest key of its
        // run; e.g. frames 0, 5, 5, 5, 9 leave 0, 5 (the third 5's body), 9, count 3, removed 2.
        if (i > 0 && keys[i].frame == keys[kept - 1].frame) {
            // The later key of the run wins, in the slot of the first.
            vmdcopyblock(keys, kept - 1, keys, i);
            // flags may be null; then only the keys are compacted.
            if (flags != nullptr) flags[kept - 1] = flags[i];
            removed++;
            std::printf("  duplicated data \"%.15s\" [%d] (frame=%d) deleted <= [%d] (frame=%d) \n", keys[i].name,
                        i - 1, static_cast<int>(keys[kept - 1].frame), i, static_cast<int>(keys[i].frame));
            continue;
        }
        if (kept != i) {
            vmdcopyblock(keys, kept, keys, i);
            if (flags != nullptr) flags[kept] = flags[i];
        }
        kept++;
    }
    *count = kept;
    return removed;
}

void vmdcleandupkeyframe(bonekey* keys, std::int32_t* count, std::uint8_t* flags)
{
    int found = vmdcountdupkeyframe(keys, *count);
    if (found <= 0) return;
    // The Japanese messages need both the user setting and a Shift-JIS console; otherwise the
    // English ones print.
    bool japanese = japaneseuser != 0 && sjisconsole != 0;
    std::printf(japanese ? " 重複する frame 時間のキーが見つかりました. (%d) \n"_sj
                         : " Found duplicated time frame key(s) ... (%d) \n",
                found);
    int removed = vmddeletedupkeyframe(keys, count, flags);
    // Both counters count a run of k keys at one frame as k − 1, so on the same track the two
    // numbers match.
    if (removed == found)
        std::printf(japanese ? " 正常に削除しました. (%d) \n"_sj : " Correctly deleted. (%d) \n", removed);
    else
        std::printf(japanese ? " 削除しましたが完全に除去できませんでした. (%d) \n"_sj
                             : " Tried deleting but could not delete completely. (%d) \n",
                    removed);
}

int vmdcountdupnamekeyframe(const bonekey* keys, int count)
{
    int found = 0;
    for (int i = 0; i + 1 < count; i++) {
        if (keys[i].frame != keys[i + 1].frame) continue;
        // Names are compared over at most 15 bytes, so keys that differ only in a 16th byte still
        // count as duplicates.
        if (std::strncmp(keys[i].name, keys[i + 1].name, namebytes - 1) != 0) continue;
        std::printf("  duplicated data \"%.15s\" [%d] (frame=%d) <= [%d] (frame=%d) found. \n", keys[i].name, i,
                    static_cast<int>(keys[i].frame), i + 1, static_cast<int>(keys[i + 1].frame));
        found++;
    }
    return found;
}

int vmdscalerotxyz(bonekey* keys, int count, float sx, float sy, float sz)
{
    for (int i = 0; i < count; i++) {
        // Canonical first so the rebuilt w, which is never negative, keeps the key's rotation
        // sense; e.g. (0.6, 0, 0, 0.8) with sx = 2 gives x = 1.2, rest = −0.44, w = 0, and the
        // result is not renormalised, so its length is 1.2.
        quat q = trackcanonical(keys[i].rot);
        q.x = q.x * sx;
        q.y = q.y * sy;
        q.z = q.z * sz;
        // w from the scaled vector part; a vector part of length 1 or more leaves w 0.
        float rest = static_cast<float>(1.0 - static_cast<double>(q.x * q.x + q.y * q.y + q.z * q.z));
        q.w = static_cast<double>(rest) < 1e-7 ? 0.0f : static_cast<float>(std::sqrt(static_cast<double>(rest)));
        keys[i].rot = q;
    }
    return 0;
}

namespace {

quat direction(const vec3* v)
{
    // A direction as a pure quaternion, w = 0, the form quatfromto and trackturn take here.
    return quat{v->x, v->y, v->z, 0.0f};
}

}  // namespace

int vmdreaxisrot(bonekey* keys, int count, int unused, const vec3* a, const vec3* b)
{
    (void)unused;
    const quat qa = direction(a);
    const quat qb = direction(b);
    quat r;
    // r comes from quatfromto with qb then qa; its conjugate rc, the inverse for a unit r, is
    // combined with every key.
    quatfromto(&r, &qb, &qa);
    const quat rc{-r.x, -r.y, -r.z, r.w};
    for (int i = 0; i < count; i++) {
        const quat q = trackcanonical(keys[i].rot);
        // The unused argument plays no part; each key's canonical rotation is combined with rc by
        // quatmulpos in place.
        quatmulpos(&keys[i].rot, &q, &rc);
    }
    return 0;
}

int vmdreaxisrot2(bonekey* keys, int count, int unused, const vec3* a, const vec3* b, const vec3* c, const vec3* d)
{
    (void)unused;
    const quat qa = direction(a);
    const quat qb = direction(b);
    const quat qc = direction(c);
    const quat qd = direction(d);
    quat ca;
    quatfromto(&ca, &qc, &qa);
    const quat cac{-ca.x, -ca.y, -ca.z, ca.w};
    for (int i = 0; i < count; i++) {
        const quat q = trackcanonical(keys[i].rot);
        quat m;
        quatmulpos(&m, &q, &cac);
        // d is turned by m twice in a row, the second turn applied to the result of the first.
        const quat once = trackturn(&qd, &m);
        quat v = trackturn(&once, &m);
        // trackturn leaves w as the products give it, so it is cleared to make v a pure direction
        // before quatfromto.
        v.w = 0.0f;
        quat bv;
        quatfromto(&bv, &qb, &v);
        // The key becomes bv combined with m, so its rotation carries both the c-to-a change and
        // the b-to-v turn.
        quatmulpos(&keys[i].rot, &bv, &m);
    }
    return 0;
}
