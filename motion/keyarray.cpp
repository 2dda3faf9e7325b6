// Operations on arrays of bone keys: search, deletion, vacant slots, copies, names
// and the interpolation rows.
#include <cstdio>
#include <cstring>

#include "motion.h"
#include "motionint.h"
#include "support/support.h"

namespace {

// Writes one curve (q = 0 X, 1 Y, 2 Z, 3 R) into all four rows; a row's bytes wrap
// around inside the row.
void setcurve(std::uint8_t* block, int q, std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2)
{
    // The four control values of one curve, written at the same offsets in each of the four
    // 16-byte rows.
    const std::uint8_t values[4] = {x1, y1, x2, y2};
    // Row r holds row 0 shifted r bytes left, wrapping inside the row. For q = 1 (Y), row 0 takes
    // bytes 1, 5, 9 and 13, and row 1 takes 16, 20, 24 and 28. In row 2 the first value lands at
    // 32 + ((1 - 2) & 15) = 47.
    for (int r = 0; r < 4; r++)
        for (int v = 0; v < 4; v++) block[16 * r + ((q + 4 * v - r) & 15)] = values[v];
}

}  // namespace

int vmdfindframeblock(const bonekey* keys, int frame, int n)
{
    // A linear scan in index order. On keys sorted by frame it finds the insertion point for
    // frame; an n of 0 or less gives -1.
    for (int i = 0; i < n; i++)
        if (keys[i].frame >= frame) return i;
    return -1;
}

int vmddeleteblocks(bonekey* keys, std::int32_t* count, std::uint8_t* flags, int pos, int n)
{
    if (pos < 0 || pos >= *count) return -1;
    // The sum is taken in 64 bits so that a large n cannot wrap past the check.
    if (static_cast<std::int64_t>(pos) + n > *count) {
        std::printf("  del block range overrun. (%ld+%ld > %ld) \n", static_cast<long>(pos), static_cast<long>(n),
                    static_cast<long>(*count));
        return -1;
    }
    // The surviving keys slide down over the deleted run. For count 10, pos 2 and n 3, i runs 2..6
    // and copies keys 5..9. The slots past the new count keep stale copies.
    for (int i = pos; i + n <= *count - 1; i++) {
        keys[i] = keys[i + n];
        flags[i] = flags[i + n];
    }
    *count -= n;
    return 0;
}

int vmdinsertvacantblocks(bonekey* keys, int pos, int n, std::int32_t* count)
{
    // Computed in 64 bits for the same reason as the delete check; callers must size keys for
    // trackmaxkeys.
    if (static_cast<std::int64_t>(*count) + n > trackmaxkeys) {
        std::printf("  block memory over capacity. (%ld+%ld > %ld) \n", static_cast<long>(*count),
                    static_cast<long>(n), static_cast<long>(trackmaxkeys));
        return -1;
    }
    // One move of the later keys (a key-by-key copy costs the sanitizers a check a key).
    if (*count > pos)
        std::memmove(&keys[pos + n], &keys[pos], sizeof(bonekey) * static_cast<std::size_t>(*count - pos));
    *count += n;
    return 0;
}

int vmdcopyblock(bonekey* dst, int i, const bonekey* src, int j)
{
    dst[i] = src[j];
    return 0;
}

int vmdcopyblockbody(bonekey* dst, int i, const bonekey* src, int j)
{
    dst[i].frame = src[j].frame;
    dst[i].pos = src[j].pos;
    dst[i].rot = src[j].rot;
    std::memcpy(dst[i].interp, src[j].interp, interpbytes);
    return 0;
}

int vmdsetblockname(bonekey* keys, int i, const char* name)
{
    std::memset(keys[i].name, 0, namebytes);
    // At most namebytes - 1 bytes are copied, so the zeroing leaves a terminating zero byte in the
    // name.
    std::memcpy(keys[i].name, name, strnlen(name, namebytes - 1));
    return 0;
}

int vmdsetbezierX(bonekey* keys, int i, std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2)
{
    setcurve(keys[i].interp, 0, x1, y1, x2, y2);
    return 0;
}

int vmdsetbezierY(bonekey* keys, int i, std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2)
{
    setcurve(keys[i].interp, 1, x1, y1, x2, y2);
    return 0;
}

int vmdsetbezierZ(bonekey* keys, int i, std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2)
{
    setcurve(keys[i].interp, 2, x1, y1, x2, y2);
    return 0;
}

int vmdsetbezierR(bonekey* keys, int i, std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2)
{
    setcurve(keys[i].interp, 3, x1, y1, x2, y2);
    return 0;
}

int vmdmakebezierblock(std::uint8_t* block, std::uint8_t xax, std::uint8_t yax, std::uint8_t zax, std::uint8_t rax,
                       std::uint8_t xay, std::uint8_t yay, std::uint8_t zay, std::uint8_t ray, std::uint8_t xbx,
                       std::uint8_t ybx, std::uint8_t zbx, std::uint8_t rbx, std::uint8_t xby, std::uint8_t yby,
                       std::uint8_t zby, std::uint8_t rby)
{
    const std::uint8_t values[16] = {xax, yax, zax, rax, xay, yay, zay, ray, xbx, ybx, zbx, rbx, xby, yby, zby, rby};
    for (int r = 0; r < 4; r++)
        for (int j = 0; j + r <= 15; j++) block[16 * r + j] = values[j + r];
    return 0;
}

int vmdgetblockname(char out[18], const bonekey* keys, int i)
{
    std::memset(out, 0, 18);
    // A stored name need not end in a zero byte. strnlen stops at namebytes, and the zeroed out
    // supplies the terminator.
    std::memcpy(out, keys[i].name, strnlen(keys[i].name, namebytes));
    return 0;
}

namespace {

int writeblock(const bonekey& key, const vec3* scale)
{
    if (putbonerecord(key, scale)) return 0;
    // The position comes from wfgetpos and is printed as six hex digits. The 4 is the same code
    // vmdwrite gives for a failed write.
    std::printf("Cannot write to file at %06X \n", static_cast<unsigned>(wfgetpos()));
    return 4;
}

}  // namespace

int vmdwriteblock(const bonekey* keys, int i)
{
    return writeblock(keys[i], nullptr);
}

int vmdwriteblockscaled(const bonekey* keys, int i, float kx, float ky, float kz)
{
    const vec3 scale{kx, ky, kz};
    // scale lives only for this call, and writeblock uses it before returning.
    return writeblock(keys[i], &scale);
}
