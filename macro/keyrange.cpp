// The key-range primitives on the block memory and the morph array, and the name
// lists of "del allbut".
#include <cstdio>
#include <cstring>

#include "macrokeys.h"
#include "macrosyntax.h"
#include "support/support.h"

// Names that "del allbut" checks through chkallbutbone and chkallbutmorph; only the first
// allbutbonecnt (allbutmorphcnt) rows are ever compared.
char allbutbones[allbutslots][allbutnamebytes];
std::int32_t allbutbonecnt = 0;
char allbutmorphs[allbutslots][allbutnamebytes];
std::int32_t allbutmorphcnt = 0;

namespace {

// The two stores the primitives work on, with their limits and report texts.
struct bonestore {
    using key = bonekey;
    static key* keys() { return vmddat; }
    static std::int32_t& count() { return numdat; }
    // writekeys and replacekeys stop adding at this count, so the block memory holds at most
    // maxalloc - 1 keys; capacity is only the number that overflowline prints.
    static std::int32_t limit() { return maxalloc - 1; }
    static long capacity() { return static_cast<long>(maxalloc); }
    static constexpr const char* notfound = "*** Bone name \"%s\" not found. \n";
    static constexpr const char* foundline = "    => %d bone keys found. (=> %d) \n";
    static constexpr const char* deletedline = "    => %d bone keys deleted in the range. (=> %d) \n";
    static constexpr const char* writtenline = "    => %d bone keys written to MEM. (=> %d) \n";
};

struct morphstore {
    using key = morphkey;
    static key* keys() { return morphdat; }
    static std::int32_t& count() { return nummorphdat; }
    // The morph store's add limit and its printed capacity come from two separate constants.
    static std::int32_t limit() { return macromorphlimit; }
    static long capacity() { return maxmorphblocks; }
    static constexpr const char* notfound = "*** Morph name \"%s\" not found. \n";
    static constexpr const char* foundline = "    => %d morph keys found. (=> %d) \n";
    static constexpr const char* deletedline = "    => %d morph keys deleted in the range. (=> %d) \n";
    static constexpr const char* writtenline = "    => %d morph keys written to MEM. (=> %d) \n";
};

void overflowline(long capacity)
{
    std::printf(" over the maximum data length (>%ld) \n", capacity);
}

// A null or empty name selects every key whose frame lies in from..to; otherwise macronamecmp must
// also return 0 for the key's name.
template <class K>
bool selected(const K& key, const char* name, std::int32_t from, std::int32_t to)
{
    return macroinrange(key.frame, from, to) &&
           (name == nullptr || name[0] == '\0' || macronamecmp(key.name, name) == 0);
}

// Copies matching keys in store order into buf, at most capacity - 1 of them; later matches are
// still counted and print one overflow line. With capacity 4 and 6 matches, buf gets 3 keys,
// *found and the result are 3, and *selectedout is 6. Each copied slot's flag, when flags is
// given, becomes 0xFF.
template <class S>
int findkeys(typename S::key* buf, std::int32_t* found, std::uint8_t* flags, int capacity, const char* name,
             std::int32_t from, std::int32_t to, std::int32_t* selectedout)
{
    *found = 0;
    std::int32_t copied = 0;
    std::int32_t matched = 0;
    bool warned = false;
    const typename S::key* keys = S::keys();
    for (std::int32_t i = 0; i < S::count(); i++) {
        if (!selected(keys[i], name, from, to)) continue;
        matched++;
        if (copied < capacity - 1) {
            buf[copied] = keys[i];
            if (flags != nullptr) flags[copied] = 0xFF;
            copied++;
        } else if (!warned) {
            overflowline(capacity);
            warned = true;
        }
    }
    // A null name prints as empty in the not-found line; the found line reports every match, not
    // only the ones copied.
    if (matched == 0)
        std::printf(S::notfound, name != nullptr ? name : "");
    else
        std::printf(S::foundline, static_cast<int>(matched), static_cast<int>(S::count()));
    *found = copied;
    if (selectedout != nullptr) *selectedout = matched;
    return copied;
}

template <class S>
int deletekeys(const char* name, std::int32_t from, std::int32_t to)
{
    // Compacts the store in place and keeps the survivors in order: each kept key moves down to
    // index kept, which never exceeds i.
    typename S::key* keys = S::keys();
    std::int32_t kept = 0;
    std::int32_t deleted = 0;
    for (std::int32_t i = 0; i < S::count(); i++) {
        if (selected(keys[i], name, from, to)) {
            deleted++;
            continue;
        }
        if (kept != i) keys[kept] = keys[i];
        kept++;
    }
    if (deleted > 0) std::printf(S::deletedline, static_cast<int>(deleted), static_cast<int>(kept));
    // The count shrinks only after the loop, because the loop bound reads S::count() on every
    // pass.
    S::count() = kept;
    return deleted;
}

// Appends the in-range keys of buf at the store's end in buffer order, without sorting. Once the
// store reaches its limit, further in-range keys are skipped uncounted, with one overflow line. A
// non-empty newname replaces each written key's name.
template <class S>
int writekeys(const typename S::key* buf, int count, const char* newname, std::int32_t from, std::int32_t to)
{
    typename S::key* keys = S::keys();
    std::int32_t written = 0;
    bool warned = false;
    for (int i = 0; i < count; i++) {
        if (!macroinrange(buf[i].frame, from, to)) continue;
        if (S::count() >= S::limit()) {
            if (!warned) overflowline(S::capacity());
            warned = true;
            continue;
        }
        typename S::key& key = keys[S::count()];
        key = buf[i];
        if (newname != nullptr && newname[0] != '\0') macrosetkeyname(key.name, newname);
        S::count()++;
        written++;
    }
    if (written > 0) std::printf(S::writtenline, static_cast<int>(written), static_cast<int>(S::count()));
    return written;
}

// Delete, then write. The result is counted first: a store that could not hold it
// would lose the deleted keys for good, so nothing changes then.
template <class S>
int replacekeys(const typename S::key* buf, int count, const char* name, std::int32_t from, std::int32_t to)
{
    // 64-bit, so adding count buffer keys cannot overflow. Example: 100 keys, 10 of them selected,
    // and 15 in-range buffer keys give 100 - 10 + 15 = 105, which is checked against the limit.
    std::int64_t after = S::count();
    const typename S::key* keys = S::keys();
    for (std::int32_t i = 0; i < S::count(); i++)
        if (selected(keys[i], name, from, to)) after--;
    for (int i = 0; i < count; i++)
        if (macroinrange(buf[i].frame, from, to)) after++;
    if (after > S::limit()) {
        overflowline(S::capacity());
        return -1;
    }
    deletekeys<S>(name, from, to);
    // name also serves as the new name here, so with a non-empty name every written key takes it.
    writekeys<S>(buf, count, name, from, to);
    return 0;
}

// -1 when name equals one of the first count entries exactly (strcmp, case kept), 0 otherwise, an
// empty list included.
int chkallbut(const char (*list)[allbutnamebytes], std::int32_t count, const char* name)
{
    for (std::int32_t i = 0; i < count; i++)
        if (std::strcmp(list[i], name) == 0) return -1;
    return 0;
}

}  // namespace

void macrosetkeyname(char* field, const char* name)
{
    // Clears all namebytes bytes first, then copies at most namebytes - 1, so the field always
    // ends in NUL and keeps no leftover bytes of an older name.
    std::memset(field, 0, namebytes);
    std::memcpy(field, name, strnlen(name, namebytes - 1));
    cutlastsjislead(field);
}

void macrocutname(char* name)
{
    // When no NUL lies within the first namebytes - 1 bytes, one is written at index namebytes -
    // 1, cutting the name to that length.
    if (strnlen(name, namebytes - 1) == namebytes - 1) name[namebytes - 1] = '\0';
    cutlastsjislead(name);
}

int vmdfindbonekeys(bonekey* buf, std::int32_t* found, std::uint8_t* flags, int capacity, const char* name,
                    std::int32_t from, std::int32_t to, std::int32_t* selected)
{
    return findkeys<bonestore>(buf, found, flags, capacity, name, from, to, selected);
}

int vmdfindmorphkeys(morphkey* buf, std::int32_t* found, int capacity, const char* name, std::int32_t from,
                     std::int32_t to, std::int32_t* selected)
{
    // The morph form keeps no flag buffer, so null is passed.
    return findkeys<morphstore>(buf, found, nullptr, capacity, name, from, to, selected);
}

int vmddeletebonekeys(const char* name, std::int32_t from, std::int32_t to)
{
    return deletekeys<bonestore>(name, from, to);
}

int vmddeletemorphkeys(const char* name, std::int32_t from, std::int32_t to)
{
    return deletekeys<morphstore>(name, from, to);
}

int vmdwritebonekeystoMEM(const bonekey* buf, int count, const char* newname, std::int32_t from, std::int32_t to)
{
    return writekeys<bonestore>(buf, count, newname, from, to);
}

int vmdwritemorphkeystoMEM(const morphkey* buf, int count, const char* newname, std::int32_t from, std::int32_t to)
{
    return writekeys<morphstore>(buf, count, newname, from, to);
}

int vmdreplacebonekeys(const bonekey* buf, int count, const char* name, std::int32_t from, std::int32_t to)
{
    return replacekeys<bonestore>(buf, count, name, from, to);
}

int vmdreplacemorphkeys(const morphkey* buf, int count, const char* name, std::int32_t from, std::int32_t to)
{
    return replacekeys<morphstore>(buf, count, name, from, to);
}

int chkallbutbone(const char* name)
{
    return chkallbut(allbutbones, allbutbonecnt, name);
}

int chkallbutmorph(const char* name)
{
    return chkallbut(allbutmorphs, allbutmorphcnt, name);
}
