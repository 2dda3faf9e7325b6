// The VMD motion in memory: the key records of the six sections and the stores
// that hold the one loaded motion. Included by motion.h.
#pragma once

#include <cstdint>

#include "support/records.h"

// The 64 interpolation bytes of a bone key: four rows of 16. Row 0 holds, by
// position, Xax Yax Zax Rax Xay Yay Zay Ray Xbx Ybx Zbx Rbx Xby Yby Zby Rby (each
// 0..127: control point a and b, x and y, of the X, Y, Z and rotation curves);
// row r repeats row 0 shifted by r bytes. Readers take Zax and Rax from bytes 32, 33.
constexpr int interpbytes = 64;
using interpblock = std::uint8_t[interpbytes];

constexpr int namebytes = 16;  // a 15-byte name of the file and its NUL; zero after the NUL

struct bonekey {  // a "block" in the messages
    char name[namebytes];
    std::int32_t frame;
    vec3 pos;
    quat rot;
    interpblock interp;
};
static_assert(sizeof(bonekey) == 112);

struct morphkey {
    char name[namebytes];
    std::int32_t frame;
    float weight;
};

struct camerakey {  // carried unchanged; only the frame is interpreted
    std::int32_t frame;
    float values[7];
    std::uint8_t interp[24];
    std::uint32_t viewangle;
    std::uint8_t perspective;
};

struct lightkey {
    std::int32_t frame;
    float r, g, b;  // colour 0..1
    float x, y, z;
};

struct shadowkey {
    std::int32_t frame;
    std::uint8_t mode;
    float distance;
};

constexpr int ikentryslots = 128;  // a key read from a file holds at most 127 entries
constexpr int iknamebytes = 20;
struct ikentry {
    char name[iknamebytes];  // Shift-JIS, NUL-padded, kept as read
    std::uint8_t onoff;
};
struct showikkey {
    std::int32_t frame;
    std::uint8_t show;
    std::int32_t count;  // entries in use
    ikentry entries[ikentryslots];
};

// On-disk sizes of the records.
constexpr int vmdheaderbytes = 30;
constexpr int vmdmodelnamebytes = 20;
constexpr int vmdbonebytes = 15 + 4 + 3 * 4 + 4 * 4 + interpbytes;  // name, frame, position, rotation, curves
constexpr int vmdmorphbytes = 15 + 4 + 4;
constexpr int vmdcamerabytes = 4 + 7 * 4 + 24 + 4 + 1;
constexpr int vmdlightbytes = 4 + 3 * 4 + 3 * 4;
constexpr int vmdshadowbytes = 4 + 1 + 4;
constexpr int vmdshowikbytes = 4 + 1 + 4;  // then 21 bytes per entry
static_assert(vmdbonebytes == 111 && vmdmorphbytes == 23 && vmdcamerabytes == 61);
static_assert(vmdlightbytes == 28 && vmdshadowbytes == 9 && vmdshowikbytes == 9);

// The stores of the loaded motion. The block memory holds every bone key; the
// other sections live in static arrays, each keeping at most its size - 1 keys.
extern bonekey* vmddat;         // block memory, null while none is allocated
extern std::int32_t numdat;     // keys in it
extern std::int32_t maxalloc;   // its capacity in keys, 0 while none is allocated
constexpr int maxmorphblocks = 327680;
constexpr int MAXCAMBLOCKS = 32768;
constexpr int MAXLIGHTBLOCKS = 32768;
constexpr int MAXSELFSHADOWBLOCKS = 32768;
constexpr int MAXSHOWANDIKENBLOCKS = 8194;
extern morphkey morphdat[maxmorphblocks];
extern std::int32_t nummorphdat;
extern camerakey cameradat[MAXCAMBLOCKS];
extern std::int32_t numcameradat;
extern lightkey lightdat[MAXLIGHTBLOCKS];
extern std::int32_t numlightdat;
extern shadowkey selfshadowdat[MAXSELFSHADOWBLOCKS];
extern std::int32_t numselfshadowdat;
extern showikkey showikdat[MAXSHOWANDIKENBLOCKS];
extern std::int32_t numshowikdat;

// Section counts of the last file read, or of keys last written, for the (cnv) lines.
extern std::int32_t cnvmorphcount;
extern std::int32_t cnvcameracount;
extern std::int32_t cnvlightcount;
extern std::int32_t cnvselfshadowcount;
extern std::int32_t cnvshowikcount;
