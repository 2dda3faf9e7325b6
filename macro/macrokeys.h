// The key-range primitives of the script: find, delete, write and replace the keys
// of one name inside a frame range, on the block memory (bone keys) and on the morph
// array, and the name lists of "del allbut". Private to macro/ (and its tests).
//
// A name is a NUL-terminated Shift-JIS string compared with a key's first 15 name
// bytes (NUL appended), so a name of 16 bytes or more selects nothing; an empty name
// selects keys of every name. A key is in the range when from <= frame <= to. The
// stores keep one slot free: the block memory holds at most maxalloc - 1 keys, the
// morph array at most macromorphlimit; these functions never grow either.
#pragma once

#include <algorithm>
#include <cstdint>

#include "motion/motion.h"

constexpr std::int32_t macromorphlimit = maxmorphblocks - 1;  // 327,679 morph keys at most

// A name token after its marker letter ('b' or 'm') at pos, blanks allowed between:
// the position after the token, its raw echo printed; or, after the read-error
// message, -1 (macrolinedone).
int macrogetmarkedname(char* token, const char* line, int pos);

// A frame inside the range: from <= frame <= to.
inline bool macroinrange(std::int32_t frame, std::int32_t from, std::int32_t to)
{
    return from <= frame && frame <= to;
}

// A key's name as the commands compare and print it: its first 15 bytes and a NUL.
struct macrokeyname {
    char text[namebytes] = {};
    macrokeyname() = default;
    explicit macrokeyname(const char* field)
    {
        std::copy(field, field + namebytes - 1, text);
        text[namebytes - 1] = '\0';
    }
};

// Writes name into a 16-byte key name field: at most 15 bytes, a Shift-JIS lead byte
// left alone at the end dropped, zero bytes after it up to the field's end.
void macrosetkeyname(char* field, const char* name);
// Cuts a name read from the script as it will be stored: at most 15 bytes, without a
// lone lead byte at the end.
void macrocutname(char* name);

// Copies the selected keys, in store order, into buf (at most capacity - 1 of them;
// flags, when given, get 255 per copied key). Prints " over the maximum data length
// (>%ld) " once when buf is full, then the found or not-found line, which counts
// every selected key. *found and the result: the keys copied; *selected (when given):
// the keys selected, so a caller sees the keys buf had no room for.
int vmdfindbonekeys(bonekey* buf, std::int32_t* found, std::uint8_t* flags, int capacity, const char* name,
                    std::int32_t from, std::int32_t to, std::int32_t* selected = nullptr);
int vmdfindmorphkeys(morphkey* buf, std::int32_t* found, int capacity, const char* name, std::int32_t from,
                     std::int32_t to, std::int32_t* selected = nullptr);
// Removes the selected keys, keeping the order of the rest; the number removed.
int vmddeletebonekeys(const char* name, std::int32_t from, std::int32_t to);
int vmddeletemorphkeys(const char* name, std::int32_t from, std::int32_t to);
// Appends buf's keys whose frame is in the range, under newname when it is not empty,
// while the store has room (one overflow line for the rest); the number written.
int vmdwritebonekeystoMEM(const bonekey* buf, int count, const char* newname, std::int32_t from, std::int32_t to);
int vmdwritemorphkeystoMEM(const morphkey* buf, int count, const char* newname, std::int32_t from, std::int32_t to);
// Replaces the name's keys in the range by buf's keys in the range, all under that
// name; the written keys stand at the store's end. When the store could not hold the
// result it prints the overflow line and changes nothing: 0, or -1 when refused.
int vmdreplacebonekeys(const bonekey* buf, int count, const char* name, std::int32_t from, std::int32_t to);
int vmdreplacemorphkeys(const morphkey* buf, int count, const char* name, std::int32_t from, std::int32_t to);

// The lists of "del allbut": 63 names of at most 15 bytes each.
constexpr int allbutslots = 64;
constexpr int allbutmax = allbutslots - 1;
constexpr int allbutnamebytes = 32;
extern char allbutbones[allbutslots][allbutnamebytes];
extern std::int32_t allbutbonecnt;
extern char allbutmorphs[allbutslots][allbutnamebytes];
extern std::int32_t allbutmorphcnt;
// -1 when name equals one of the names in use of the list, else 0.
int chkallbutbone(const char* name);
int chkallbutmorph(const char* name);

// Moves keys[src] to keys[dst] while a section closes its gaps. A show/IK key takes
// its show flag, entry count and the entries in use.
template <class K>
void macromovekey(K* keys, std::int32_t dst, std::int32_t src)
{
    keys[dst] = keys[src];
}
template <>
inline void macromovekey(showikkey* keys, std::int32_t dst, std::int32_t src)
{
    showikkey& d = keys[dst];
    const showikkey& s = keys[src];
    d.frame = s.frame;
    d.show = s.show;
    d.count = s.count;
    const int n = std::clamp(s.count, 0, ikentryslots);
    std::copy(s.entries, s.entries + n, d.entries);
}

// Deletes every key of keys[0..count-1] for which deleted(key) holds, keeping the
// order of the rest; removed(key, i) runs for each with its index before the pass.
// The number deleted.
template <class K, class Pred, class Removed>
std::int32_t macrosweep(K* keys, std::int32_t& count, Pred deleted, Removed removed)
{
    std::int32_t kept = 0;
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < count; i++) {
        if (deleted(keys[i])) {
            n++;
            removed(keys[i], i);
            continue;
        }
        if (kept != i) macromovekey(keys, kept, i);
        kept++;
    }
    count = kept;
    return n;
}

// The time line of the whole motion, all six sections. The stretch maps [from, to]
// onto [from, from + (to - from) * ratio] and moves later keys by the change in
// length, separating or deleting keys of one name that land on one frame; the shift
// moves the keys of [from, to] by shift frames after deleting those it lands on.
// from below 0 counts as 0, to above 999999 as 999999. Both print their report and
// return 0; a result that would leave the frame range changes nothing.
int vmdtimestretch(std::int32_t from, std::int32_t to, float ratio);
int vmdtimeshift(std::int32_t from, std::int32_t to, std::int32_t shift);
