// The script commands timestretch and timeshift and their operations on all six key
// sections: bone, morph, camera, light, self-shadow and show/IK keys.
//
// Frames stay signed 32-bit in the keys; every new frame, estimate and sum is formed
// in 64 bits first and checked before it is stored.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "macrodispatch.h"
#include "macrokeys.h"
#include "macrosyntax.h"
#include "options/options.h"

namespace {

constexpr std::int64_t framemax = INT32_MAX;  // the largest frame a key holds
constexpr std::int32_t rangeend = 999999;     // the range words' limit and "not given"

// ---- work tables of the stretch ----

constexpr int nameslots = 4096;  // 4,095 names, then one slot shared by all further ones
// The last slot never gets a name of its own: once 4,095 names are stored, every further name is
// tracked there.
constexpr int sharedslot = nameslots - 1;
constexpr int maxvmdblocks = 655360;  // bone keys with a mark entry
// Marks are negative, so they never equal a slot number (0 to 4095); -1 means a key with no mark
// yet. Both values also fit the int8 marks of the single-track kinds.
constexpr std::int16_t markdelete = -7;
constexpr std::int16_t markmove = -31;

// The distinct names of one kind in order of first appearance, with a hash index so
// that a lookup costs no walk over the table.
template <int W>
struct nametable {
    // names and count are references to the file-level tables, so lookups fill allsortname and
    // morphsortname directly.
    char (&names)[nameslots][W];
    std::int32_t& count;
    std::int16_t index[2 * nameslots];  // slot + 1, 0 for an empty cell

    static std::uint32_t hash(const char* name)
    {
        // This is 32-bit FNV-1a over the name's bytes.
        std::uint32_t h = 2166136261u;
        for (int i = 0; name[i] != '\0'; i++) h = (h ^ static_cast<unsigned char>(name[i])) * 16777619u;
        return h;
    }
    void reset()
    {
        count = 0;
        std::memset(index, 0, sizeof index);
    }
    // The slot of name (at most 15 bytes): found, appended, or the shared slot
    // (-1 then: the caller prints its line).
    int lookup(const char* name)
    {
        // The index has twice as many cells as names can be stored, and 8192 is a power of two.
        // Masking therefore picks a cell, and linear probing always meets an empty one.
        std::uint32_t cell = hash(name) & (2 * nameslots - 1);
        for (; index[cell] != 0; cell = (cell + 1) & (2 * nameslots - 1))
            if (std::strcmp(names[index[cell] - 1], name) == 0) return index[cell] - 1;
        // A refused name gets no index cell, so every later lookup of it probes again and returns
        // -1 again.
        if (count >= sharedslot) return -1;
        // The whole row is cleared first, so the bytes after the name are zero.
        std::memset(names[count], 0, W);
        std::memcpy(names[count], name, std::strlen(name));
        index[cell] = static_cast<std::int16_t>(count + 1);
        return count++;
    }
};

// The bone-name table and per-key name index the stretch builds (and leaves as built).
char allsortname[nameslots][20];
// Each bone key's entry first holds the slot of its name; the stretch overwrites it with a mark
// once a collision is found.
std::int32_t numallsortname = 0;
std::int16_t allsortidx[maxvmdblocks];
char morphsortname[nameslots][namebytes];
std::int32_t nummorphsortname = 0;
std::int16_t morphsortidx[maxmorphblocks];
// Marks of the single-track kinds: bytes.
std::int8_t cameramark[MAXCAMBLOCKS];
std::int8_t lightmark[MAXLIGHTBLOCKS];
std::int8_t shadowmark[MAXSELFSHADOWBLOCKS];
std::int8_t showikmark[MAXSHOWANDIKENBLOCKS];
// Per slot: the new frame of the name's latest key, the value before it, its index.
std::int32_t lastframe[nameslots];
std::int32_t prevframe[nameslots];
std::int32_t latestkey[nameslots];

// The {} zeroes the hash index, so the tables start empty before any reset.
nametable<20> bonenames{allsortname, numallsortname, {}};
nametable<namebytes> morphnames{morphsortname, nummorphsortname, {}};

// The texts of one kind: stretch lines, then shift lines.
struct kindtexts {
    // moved and shiftdeleted take a frame and, for bones and morphs, the name. The count texts
    // take two ints: the count and the number of keys left.
    const char* moved;
    const char* needdelete;
    const char* deleted;
    const char* retimed;
    const char* noneretimed;
    const char* shiftdeleted;  // one per deleted key
    const char* shiftsummary;  // "    => %d <kind> deleted in the range. (=> %d) \n"
    const char* shifted;
};

constexpr kindtexts bonetexts = {
    "    => frame= %ld key moved forward  b\"%s\" (dup) \n",
    "    => %d bone keys needed to be deleted in the range. (=> %d) \n",
    "    => %d bone keys deleted. (=> %d) \n",
    "    => %d bone keys time-shifted. (=> %d) \n",
    "    => No bone key time-shifted. \n",
    "      deleted frame= %ld  b\"%s\"  \n",
    "    => %d bone keys deleted in the range. (=> %d) \n",
    "    => %d bone keys time-shifted. (=> %d) \n",
};
constexpr kindtexts morphtexts = {
    "    => frame= %ld key moved forward  m\"%s\" (dup) \n",
    "    => %d morph keys needed to be deleted in the range. (=> %d) \n",
    "    => %d morph keys deleted. (=> %d) \n",
    "    => %d morph keys time-shifted. (=> %d) \n",
    "    => No morph key time-shifted. \n",
    "      deleted frame= %ld  m\"%s\"  \n",
    "    => %d morph keys deleted in the range. (=> %d) \n",
    "    => %d morph keys time-shifted. (=> %d) \n",
};
constexpr kindtexts cameratexts = {
    "    => frame= %ld key moved forward  cam (dup) \n",
    "    => %d camera keys needed to be deleted in the range. (=> %d) \n",
    "    => %d camera keys deleted. (=> %d) \n",
    "    => %d camera keys time-shifted. (=> %d) \n",
    "    => No camera key time-shifted. \n",
    "      deleted frame= %ld  cam \n",
    "    => %d camera keys deleted in the range. (=> %d) \n",
    "    => %d camera keys time-shifted. (=> %d) \n",
};
constexpr kindtexts lighttexts = {
    "    => frame= %ld key moved forward  light (dup) \n",
    "    => %d light keys needed to be deleted in the range. (=> %d) \n",
    "    => %d light keys deleted. (=> %d) \n",
    "    => %d light keys time-shifted. (=> %d) \n",
    "    => No light key time-shifted. \n",
    "      deleted frame= %ld  light \n",
    "    => %d light keys deleted in the range. (=> %d) \n",
    "    => %d light keys time-shifted. (=> %d) \n",
};
constexpr kindtexts shadowtexts = {
    "    => frame= %ld key moved forward  self-shadow (dup) \n",
    "    => %d self-shadow keys needed to be deleted in the range. (=> %d) \n",
    "    => %d self-shadow keys deleted. (=> %d) \n",
    "    => %d self-shadow keys time-shifted. (=> %d) \n",
    "    => No self-shadow key time-shifted. \n",
    "      deleted frame= %ld  shadow \n",
    "    => %d self-shadow keys deleted in the range. (=> %d) \n",
    "    => %d self-shadow keys time-shifted. (=> %d) \n",
};
constexpr kindtexts showiktexts = {
    "    => frame= %ld key moved forward  showIK (dup) \n",
    "    => %d show-IK keys needed to be deleted in the range. (=> %d) \n",
    "    => %d show-IK keys deleted. (=> %d) \n",
    "    => %d show-IK keys time-shifted. (=> %d) \n",
    "    => No show-IK key time-shifted. \n",
    "      deleted frame= %ld  showik \n",
    "    => %d show-and-IK keys deleted in the range. (=> %d) \n",
    "    => %d show-and-IK keys time-shifted. (=> %d) \n",
};

// How the stretch tracks the keys of one kind: by name through a name table (bones,
// morphs) or as one track; and where the marks of the keys live.
struct bonetracker {
    static constexpr bool named = true;
    static constexpr bool quietmoves = true;  // moved-key lines only at display level 1 or more
    static std::int32_t markslots() { return maxvmdblocks; }
    static std::int16_t& mark(std::int32_t k) { return allsortidx[k]; }
    static int slot(const char* name)
    {
        const int s = bonenames.lookup(name);
        if (s >= 0) return s;
        sjisprintf("mem over in bone analysis.: %s \n", name);
        // Names after the 4,095th all share one slot, so their keys are tested for collisions as
        // if they were one name.
        return sharedslot;
    }
    static void reset() { bonenames.reset(); }
};

struct morphtracker {
    static constexpr bool named = true;
    static constexpr bool quietmoves = false;
    static std::int32_t markslots() { return maxmorphblocks; }
    static std::int16_t& mark(std::int32_t k) { return morphsortidx[k]; }
    static int slot(const char* name)
    {
        const int s = morphnames.lookup(name);
        if (s >= 0) return s;
        sjisprintf("mem over in morph analysis.: %s \n", name);
        return sharedslot;
    }
    static void reset() { morphnames.reset(); }
};

template <std::int8_t* Marks, std::int32_t Slots>
struct tracktracker {
    // A single-track kind has one slot, 0, so every key is compared with the keys before it in the
    // track. Nothing needs resetting, since there is no name table.
    static constexpr bool named = false;
    static constexpr bool quietmoves = false;
    static std::int32_t markslots() { return Slots; }
    static std::int8_t& mark(std::int32_t k) { return Marks[k]; }
    static int slot(const char*) { return 0; }
    static void reset() {}
};

using cameratracker = tracktracker<cameramark, MAXCAMBLOCKS>;
using lighttracker = tracktracker<lightmark, MAXLIGHTBLOCKS>;
using shadowtracker = tracktracker<shadowmark, MAXSELFSHADOWBLOCKS>;
using showiktracker = tracktracker<showikmark, MAXSHOWANDIKENBLOCKS>;

// ---- the stretch's frame map ----

struct stretchmap {
    // from and to bound the stretched range, and ratio scales the distance from from.
    std::int32_t from, to;
    float ratio;
    std::int64_t length;  // D: the range's new length

    // trunc(d * ratio + 0.5): the product in single precision, the addition in
    // double, truncated toward zero; kept within +-2^62 so it converts soundly.
    static std::int64_t scaled(std::int64_t d, float ratio)
    {
        // With ratio 1.5, d = 3 gives 4.5 + 0.5 = 5, and d = 10 gives 15.5, truncated to 15. The
        // float product carries single-precision rounding into the result.
        const float product = static_cast<float>(d) * ratio;
        const double v = std::trunc(static_cast<double>(product) + 0.5);
        constexpr double bound = 4.0e18;
        if (!(v < bound)) return static_cast<std::int64_t>(bound);
        if (!(v > -bound)) return -static_cast<std::int64_t>(bound);
        return static_cast<std::int64_t>(v);
    }
    stretchmap(std::int32_t f, std::int32_t t, float r)
        : from(f), to(t), ratio(r), length(scaled(std::int64_t{t} - f, r))
    {
    }
    // Frames before from stay, frames in the range scale from from, and frames after to keep their
    // distance from the range's new end. With from 100, to 200 and ratio 2 (length 200): 50 stays
    // 50, 150 becomes 200, 200 becomes 300 and 250 becomes 350.
    std::int64_t operator()(std::int32_t t) const
    {
        if (t < from) return t;
        if (t <= to) return from + scaled(std::int64_t{t} - from, ratio);
        return std::int64_t{t} - to + from + length;
    }
};

// The collision, deletion and re-timing passes of one kind.
template <class Tr, class K, class Sort>
void stretchkind(K* keys, std::int32_t& count, Sort sort, const stretchmap& map, const kindtexts& texts)
{
    // The passes below read the keys in the order the sort leaves them. The collision test
    // compares each key only with the earlier keys of its own slot.
    if (count >= 1) sort(keys, 0, count - 1);

    // Slots are numbered anew on every stretch. Only the slots this kind can use are reset to -1,
    // and only the marks of the first markslots keys.
    Tr::reset();
    const int slots = Tr::named ? nameslots : 1;
    for (int s = 0; s < slots; s++) lastframe[s] = prevframe[s] = latestkey[s] = -1;
    using marktype = std::remove_reference_t<decltype(Tr::mark(0))>;
    const std::int32_t markslots = Tr::markslots();
    for (std::int32_t k = 0; k < count && k < markslots; k++) Tr::mark(k) = -1;

    std::int32_t todelete = 0;
    bool warned = false;
    for (std::int32_t k = 0; k < count; k++) {
        macrokeyname name;
        // For single-track kinds, name keeps its default and slot ignores it.
        if constexpr (Tr::named) name = macrokeyname(keys[k].name);
        const int s = Tr::slot(name.text);
        if (k < markslots) {
            Tr::mark(k) = static_cast<marktype>(s);  // 0 for the single-track kinds
        } else if (!warned) {
            std::printf(" ***  over the mem (maxvmdblocks). \n");
            warned = true;
        }
        // Frames of keys that reach the collision test stay within int32: the
        // caller refused any stretch that would pass the limit.
        const std::int32_t n = static_cast<std::int32_t>(map(keys[k].frame));
        // p is the slot's last frame as it stood before the previous key; prevframe then takes the
        // last frame as it stood before this key.
        const std::int32_t p = prevframe[s];
        prevframe[s] = lastframe[s];
        // A new frame above the slot's last frame needs nothing, and lastframe keeps its value
        // otherwise. In that case the slot's previous key (latestkey) is marked: to move one frame
        // earlier when p is at most last - 2 (or, with no earlier frame, when last is at least 2),
        // else to be deleted.
        if (lastframe[s] < n) {
            lastframe[s] = n;
        } else {
            const std::int32_t latest = latestkey[s];
            const std::int32_t last = lastframe[s];
            // A previous key beyond the mark table cannot be marked, so such a collision is left
            // as it is.
            if (latest >= 0 && latest < markslots) {
                // With ratio 0.3 from 0 on keys 0, 5, 6, the new frames are 0, 2, 2; at the third
                // key p is 0 and last is 2, so key 5 moves to frame 1. With ratio 0.5 on keys 0,
                // 1, 2, the new frames are 0, 1, 1; p is 0 and last is 1, so key 1 is deleted.
                const bool move = p >= 0 ? p <= last - 2 : last >= 2;
                if (move) {
                    Tr::mark(latest) = markmove;
                    if (!Tr::quietmoves || Info.displayLevel >= 1) {
                        if constexpr (Tr::named)
                            std::printf(texts.moved, static_cast<long>(last), macrokeyname(keys[latest].name).text);
                        else
                            std::printf(texts.moved, static_cast<long>(last));
                    }
                } else {
                    Tr::mark(latest) = markdelete;
                    todelete++;
                }
            }
        }
        latestkey[s] = k;
    }
    if (todelete > 0) std::printf(texts.needdelete, static_cast<int>(todelete), static_cast<int>(count - todelete));

    // Deletion: marks move along with their keys; keys beyond the mark table have none.
    std::int32_t kept = 0;
    std::int32_t deleted = 0;
    for (std::int32_t k = 0; k < count; k++) {
        const int mark = k < markslots ? Tr::mark(k) : -1;
        if (mark == markdelete) {
            deleted++;
            continue;
        }
        if (kept != k) {
            macromovekey(keys, kept, k);
            if (kept < markslots) Tr::mark(kept) = static_cast<marktype>(mark);
        }
        kept++;
    }
    count = kept;
    if (deleted > 0) std::printf(texts.deleted, static_cast<int>(deleted), static_cast<int>(count));

    std::int32_t retimed = 0;
    for (std::int32_t k = 0; k < count; k++) {
        // Keys before from keep their frame and are not counted. A key marked to move lands one
        // frame before its mapped frame.
        if (keys[k].frame < map.from) continue;
        std::int64_t n = map(keys[k].frame);
        if (k < markslots && Tr::mark(k) == markmove) n--;
        keys[k].frame = static_cast<std::int32_t>(n);
        retimed++;
    }
    if (retimed > 0)
        std::printf(texts.retimed, static_cast<int>(retimed), static_cast<int>(count));
    else
        std::printf("%s", texts.noneretimed);
}

// The largest new frame of a kind's keys, or -1 without keys.
template <class K>
std::int64_t largestframe(const K* keys, std::int32_t count, const stretchmap& map)
{
    // Starting at -1, a kind with no keys leaves the maximum alone.
    std::int64_t top = -1;
    for (std::int32_t k = 0; k < count; k++) top = std::max(top, map(keys[k].frame));
    return top;
}

// ---- the shift ----

template <class K, class Sort>
void shiftkind(K* keys, std::int32_t& count, Sort sort, std::int32_t from, std::int32_t to, std::int32_t shift,
               std::int64_t zonefrom, std::int64_t zoneto, const kindtexts& texts)
{
    if (count >= 1) sort(keys, 0, count - 1);
    // After sorting, the keys whose frames lie in the landing zone are deleted through macrosweep,
    // each reported by the callback, and n is their count. Then every key in [from, to] moves by
    // shift.
    const std::int32_t n = macrosweep(
        keys, count, [&](const K& k) { return zonefrom <= k.frame && k.frame <= zoneto; },
        [&](const K& k, std::int32_t) {
            if constexpr (std::is_same_v<K, bonekey> || std::is_same_v<K, morphkey>)
                std::printf(texts.shiftdeleted, static_cast<long>(k.frame), macrokeyname(k.name).text);
            else
                std::printf(texts.shiftdeleted, static_cast<long>(k.frame));
        });
    if (n > 0) std::printf(texts.shiftsummary, static_cast<int>(n), static_cast<int>(count));
    std::int32_t moved = 0;
    for (std::int32_t k = 0; k < count; k++) {
        // The landing zone lies wholly outside [from, to], so no deleted key would have moved.
        // Every moved key was in the span the caller checked against the frame limit.
        if (keys[k].frame < from || keys[k].frame > to) continue;
        keys[k].frame += shift;
        moved++;
    }
    if (moved > 0) std::printf(texts.shifted, static_cast<int>(moved), static_cast<int>(count));
}

// The lowest and highest frame of the keys in [from, to], over the kinds so far.
template <class K>
void framespan(const K* keys, std::int32_t count, std::int32_t from, std::int32_t to, std::int64_t* low,
               std::int64_t* high)
{
    // Only keys inside [from, to] count; high stays -1 when there are none.
    for (std::int32_t k = 0; k < count; k++) {
        if (keys[k].frame < from || keys[k].frame > to) continue;
        *low = std::min<std::int64_t>(*low, keys[k].frame);
        *high = std::max<std::int64_t>(*high, keys[k].frame);
    }
}

}  // namespace

int vmdtimestretch(std::int32_t from, std::int32_t to, float ratio)
{
    if (from < 0) from = 0;
    if (to > rangeend) to = rangeend;
    const stretchmap map(from, to, ratio);

    std::int64_t top = largestframe(vmddat, numdat, map);
    top = std::max(top, largestframe(morphdat, nummorphdat, map));
    top = std::max(top, largestframe(cameradat, numcameradat, map));
    top = std::max(top, largestframe(lightdat, numlightdat, map));
    top = std::max(top, largestframe(selfshadowdat, numselfshadowdat, map));
    top = std::max(top, largestframe(showikdat, numshowikdat, map));
    // All six kinds are checked before any is stretched, so a refused stretch changes nothing.
    if (top > framemax) {
        std::printf(" *** \n");
        std::printf("    => Error: stretched frames would pass 2147483647. \n");
        std::printf("       Ignored. \n");
        return 0;
    }

    stretchkind<bonetracker>(vmddat, numdat, vmdsortbones, map, bonetexts);
    stretchkind<morphtracker>(morphdat, nummorphdat, vmdsortmorphs, map, morphtexts);
    stretchkind<cameratracker>(cameradat, numcameradat, vmdsortcameras, map, cameratexts);
    stretchkind<lighttracker>(lightdat, numlightdat, vmdsortlights, map, lighttexts);
    stretchkind<shadowtracker>(selfshadowdat, numselfshadowdat, vmdsortselfshadows, map, shadowtexts);
    stretchkind<showiktracker>(showikdat, numshowikdat, vmdsortshowiks, map, showiktexts);
    return 0;
}

int vmdtimeshift(std::int32_t from, std::int32_t to, std::int32_t shift)
{
    if (from < 0) from = 0;
    if (to > rangeend) to = rangeend;
    // A zero shift returns before any key is sorted or deleted.
    if (shift == 0) return 0;

    // A key moved below 0 or past the largest frame cannot be stored: refuse the
    // whole shift before anything changes.
    std::int64_t low = framemax + 1;
    std::int64_t high = -1;
    framespan(vmddat, numdat, from, to, &low, &high);
    framespan(morphdat, nummorphdat, from, to, &low, &high);
    framespan(cameradat, numcameradat, from, to, &low, &high);
    framespan(lightdat, numlightdat, from, to, &low, &high);
    framespan(selfshadowdat, numselfshadowdat, from, to, &low, &high);
    framespan(showikdat, numshowikdat, from, to, &low, &high);
    // With from 0, to 100 and shift -10, a key at frame 5 gives 5 - 10 < 0, so nothing moves. With
    // no key in the range, high stays -1 and the shift goes on.
    if (high >= 0 && (low + shift < 0 || high + shift > framemax)) {
        std::printf("    => Error: time-shifted frames out of range (from=%ld  to=%ld  shift=%+ld) \n",
                    static_cast<long>(from), static_cast<long>(to), static_cast<long>(shift));
        std::printf("       Ignored. \n");
        return 0;
    }

    // The landing zone, clipped into 0..999999; one wholly outside is empty, so the
    // keys at its edge that the shift moves are never deleted.
    std::int64_t zonefrom = shift > 0 ? std::int64_t{to} + 1 : std::int64_t{from} + shift;
    std::int64_t zoneto = shift > 0 ? std::int64_t{to} + shift : std::int64_t{from} - 1;
    // Shift +10 with to 999999 starts the zone at 1000000, so it is empty (1 to 0). Shift -10 from
    // frame 5 gives -5 to 4, clipped to 0 to 4. From 10 to 20 with shift +5 gives 21 to 25.
    if (zoneto < 0 || zonefrom > rangeend) {
        zonefrom = 1;
        zoneto = 0;
    } else {
        zonefrom = std::max<std::int64_t>(zonefrom, 0);
        zoneto = std::min<std::int64_t>(zoneto, rangeend);
    }

    shiftkind(vmddat, numdat, vmdsortbones, from, to, shift, zonefrom, zoneto, bonetexts);
    shiftkind(morphdat, nummorphdat, vmdsortmorphs, from, to, shift, zonefrom, zoneto, morphtexts);
    shiftkind(cameradat, numcameradat, vmdsortcameras, from, to, shift, zonefrom, zoneto, cameratexts);
    shiftkind(lightdat, numlightdat, vmdsortlights, from, to, shift, zonefrom, zoneto, lighttexts);
    shiftkind(selfshadowdat, numselfshadowdat, vmdsortselfshadows, from, to, shift, zonefrom, zoneto, shadowtexts);
    shiftkind(showikdat, numshowikdat, vmdsortshowiks, from, to, shift, zonefrom, zoneto, showiktexts);
    return 0;
}

int macrocmdtimestretch(const char* line, int pos)
{
    pos = macroskipblanks(line, pos + static_cast<int>(std::strlen("timestretch")));
    std::printf(" TimeStretch ");
    // -1 marks from as not given, and 999999 marks to and fitto as not given, so an explicit "to
    // 999999" reads as no to at all. A ratio of -1 means no factor.
    std::int32_t from = -1;
    std::int32_t to = rangeend;
    std::int32_t fitto = rangeend;
    float ratio = -1.0f;
    // Each pass tests x, fr or from, fit or fit to, and to, in that order. Passes repeat while the
    // next word is one of them, so the words may come in any order. "fit" is tested before "to",
    // so "fitto 50" and "fit to 50" both set fitto.
    for (;;) {
        pos = macroskipblanks(line, pos);
        if (line[pos] == 'x' || line[pos] == 'X') {
            pos = macrogetfloat(line, macroskipblanks(line, pos + 1), &ratio);
            std::printf("x%g ", static_cast<double>(ratio));
        }
        if (std::strncmp(line + pos, "fr", 2) == 0) {
            pos += 2;
            if (std::strncmp(line + pos, "om", 2) == 0) pos += 2;
            pos = macrogetint(line, macroskipblanks(line, pos), &from);
            std::printf("from %ld ", static_cast<long>(from));
        }
        if (std::strncmp(line + pos, "fit", 3) == 0) {
            pos += 3;
            const int word = macroskipblanks(line, pos);
            if (std::strncmp(line + word, "to", 2) == 0) pos = word + 2;
            pos = macrogetint(line, macroskipblanks(line, pos), &fitto);
            std::printf("fitto %ld ", static_cast<long>(fitto));
        }
        if (std::strncmp(line + pos, "to", 2) == 0) {
            pos = macrogetint(line, macroskipblanks(line, pos + 2), &to);
            std::printf("to %ld ", static_cast<long>(to));
        }
        pos = macroskipblanks(line, pos);
        const char* at = line + pos;
        if (!(at[0] == 'x' || at[0] == 'X' || std::strncmp(at, "fr", 2) == 0 || std::strncmp(at, "fit", 3) == 0 ||
              std::strncmp(at, "to", 2) == 0))
            break;
    }
    std::printf("\n");

    // Estimates are held in 64 bits: with a small factor they pass the int32 range.
    std::int64_t start = from < 0 ? 0 : from;
    std::int64_t end = to;
    std::int64_t fit = fitto;
    const bool hasto = to != rangeend;
    const bool hasfit = fitto != rangeend;
    // With no to, the range runs to 999999, so only a from at or past 999999 is refused here.
    if (start >= end) {
        std::printf(" *** \n");
        std::printf("    => Error: invalid range assigned (from=%ld  to=%ld) \n", static_cast<long>(start),
                    static_cast<long>(end));
        std::printf("       Ignored. \n");
        return macrolinedone;
    }
    if (start > fit) {
        std::printf(" *** \n");
        std::printf("    => Error: invalid range assigned (from=%ld  fitto=%ld) \n", static_cast<long>(start),
                    static_cast<long>(fit));
        std::printf("       Ignored. \n");
        return macrolinedone;
    }
    // When to and fitto are both given, the factor is dropped and derived from them instead.
    if (ratio >= 0.0f && hasto && hasfit) {
        std::printf("    => Warning: both 'x%g' and 'fitto %ld' are assigned. \n", static_cast<double>(ratio),
                    static_cast<long>(fit));
        std::printf("       'x%g' will be ignored. \n", static_cast<double>(ratio));
        ratio = -1.0f;
    }
    if (ratio < 0.0f) {
        if (!hasto || !hasfit) {
            std::printf(" *** \n");
            std::printf("    => Error: 'to' and 'fitto' are required when no stretch time is assigned. \n");
            std::printf("       Ignored. \n");
            return macrolinedone;
        }
        // The derived factor is limited to 10000: from 0, to 1, fitto 10000 passes with ratio
        // 10000, while fitto 10001 is refused. From 100, to 200, fitto 300 gives ratio 2.
        if (fit - start > 10000 * (end - start)) {
            std::printf("\n");
            std::printf("    => Error: Too large stretch time assigned. (from=%ld  to=%ld  fitto=%ld) \n",
                        static_cast<long>(start), static_cast<long>(end), static_cast<long>(fit));
            std::printf("       Ignored. \n");
            return macrolinedone;
        }
        ratio = static_cast<float>(fit - start) / static_cast<float>(end - start);
        std::printf("    => Stretch ratio = %g time(s). \n", static_cast<double>(ratio));
    } else {
        // A given factor is allowed up to 100.1.
        if (static_cast<double>(ratio) > 100.1) {
            std::printf("\n");
            std::printf("    => Error: Currently %g-time stretch is not supported. \n", static_cast<double>(ratio));
            std::printf("       Ignored. \n");
            return macrolinedone;
        }
        if (!hasfit) {
            // This value is only printed: from 100, to 200, x1.5 gives 100 + 150 = 250. The
            // stretch itself uses the factor.
            fit = start + stretchmap::scaled(end - start, ratio);
            std::printf("    => info: equivalent to  fitto %ld \n", static_cast<long>(fit));
        } else if (!hasto) {
            // The range end is estimated as from plus (fitto - from) / factor, rounded half up:
            // from 0, fitto 300, x2 gives to 150. Factors below 0.0001 are refused.
            if (ratio < 0.0001f) {
                std::printf("\n");
                std::printf("    => Error: Invalid range assignment. (from=%ld  fitto=%ld  x%g) \n",
                            static_cast<long>(start), static_cast<long>(fit), static_cast<double>(ratio));
                std::printf("       Ignored. \n");
                return macrolinedone;
            }
            const float quotient = static_cast<float>(fit - start) / ratio;
            end = start + static_cast<std::int64_t>(std::trunc(static_cast<double>(quotient) + 0.5));
            std::printf("\n");
            std::printf("    => Attention: No 'to' assignment. The range was estimated from other assignments. \n");
            std::printf("       (from=%ld  fitto=%ld  x%g) => (to %ld)  \n", static_cast<long>(start),
                        static_cast<long>(fit), static_cast<double>(ratio), static_cast<long>(end));
        }
    }
    // The operation brings to within 999999 itself; an estimate beyond it ends there.
    vmdtimestretch(static_cast<std::int32_t>(start), static_cast<std::int32_t>(std::min<std::int64_t>(end, rangeend)),
                   ratio);
    return macrolinedone;
}

int macrocmdtimeshift(const char* line, int pos)
{
    pos = macroskipblanks(line, pos + static_cast<int>(std::strlen("timeshift")));
    std::printf(" TimeShift ");
    const char c = line[pos];
    // The shift must start with a sign or a digit right after the keyword; otherwise a syntax
    // message ends the line.
    if (c != '+' && c != '-' && !(c >= '0' && c <= '9')) {
        macrosyntaxmsg("Syntax: TimeShift %s \n", line + pos);
        return macrolinedone;
    }
    std::int32_t shift = 0;
    pos = macrogetint(line, pos, &shift);
    if (shift == 0)
        std::printf("0 ");
    else
        std::printf("%+ld ", static_cast<long>(shift));
    std::int32_t from = -1;
    std::int32_t to = rangeend;
    // The range defaults to from -1, which vmdtimeshift raises to 0, and to 999999. The position
    // the range words end at is not used, so text after them is never examined, and the line ends
    // with macrolinedone.
    macrogetrange(&from, &to, line, macroskipblanks(line, pos));
    std::printf("\n");
    vmdtimeshift(from, to, shift);
    return macrolinedone;
}
