// Sorting the stores by frame, in place. One partition-exchange sort serves all
// six record types; its order of equal frames is part of the output files, so the
// partition below must stay exactly as it is.
#include <cstdint>
#include <cstdio>
#include <utility>

#include "motion.h"

namespace {

// What the partition sorts: elements with a sort value, exchanged whole. A sequence
// gives value(k), exchange(a, b) and entered(istart, iend), told of every range the
// sort takes on.

// A store of one record type, by frame.
template <typename Key>
struct byframe {
    Key* keys;
    std::int32_t value(int k) const { return keys[k].frame; }
    void exchange(int a, int b)
    {
        Key t = keys[a];
        keys[a] = keys[b];
        keys[b] = t;
    }
    void entered(int, int) {}
};

// Sorts istart..iend. The pivot starts at the middle element; when no element of
// the range lies below it, the next element (wrapping) serves as pivot, and a
// range of equal values is left as it is. Recursion goes into the shorter part and
// the longer one is done by the loop, so the stack stays shallow.
template <typename Seq>
void sortrange(Seq& s, int istart, int iend)
{
    using value = decltype(s.value(0));
    while (istart < iend) {
        s.entered(istart, iend);
        const int p0 = static_cast<int>((static_cast<std::int64_t>(istart) + iend + 1) >> 1);
        int p = p0;
        value pivot = s.value(p0);
        int i;
        for (;;) {
            i = istart;
            int j = iend;
            for (;;) {
                while (i < iend && s.value(i) < pivot) i++;
                while (j > istart && s.value(j) >= pivot) j--;
                if (i == j) {
                    if (s.value(i) < pivot)
                        i++;
                    else
                        j--;
                }
                if (j < i) break;
                s.exchange(i, j);
            }
            if (i > istart) break;
            // Nothing lies below the pivot, so it is the range's smallest value and
            // nothing moved. Pivots of that same value would fail alike: the next
            // element of another value serves, and when none is left all are equal.
            do {
                p = p == iend ? istart : p + 1;
            } while (p != p0 && s.value(p) == pivot);
            if (p == p0) return;
            pivot = s.value(p);
        }

        // Below the pivot: istart..i-1; the rest: i..iend.
        if (i - 1 - istart < iend - i) {
            sortrange(s, istart, i - 1);
            istart = i;
        } else {
            sortrange(s, i, iend);
            iend = i - 1;
        }
    }
}

template <typename Key>
void sortbyframe(Key* keys, int istart, int iend)
{
    byframe<Key> s{keys};
    sortrange(s, istart, iend);
}

// Bone keys by a parallel array of values, each key moving with its value.
struct byvalue {
    bonekey* keys;
    std::uint16_t* values;
    std::uint16_t value(int k) const { return values[k]; }
    void exchange(int a, int b)
    {
        std::swap(keys[a], keys[b]);
        std::swap(values[a], values[b]);
    }
    void entered(int, int) {}
};

// Integers, with every range and exchange printed.
struct traced {
    int* a;
    int value(int k) const { return a[k]; }
    void exchange(int x, int y)
    {
        std::printf("  exchange [%d]=%d <-> [%d]=%d \n", x, a[x], y, a[y]);
        std::swap(a[x], a[y]);
    }
    void entered(int istart, int iend) { std::printf(" sort %d..%d \n", istart, iend); }
};

void printints(const char* label, const int* a, int n)
{
    std::printf("%s", label);
    for (int k = 0; k < n; k++) std::printf(" %d", a[k]);
    std::printf(" \n");
}

}  // namespace

int vmdsortbones(bonekey* keys, int istart, int iend)
{
    sortbyframe(keys, istart, iend);
    return 0;
}

int vmdsortmorphs(morphkey* keys, int istart, int iend)
{
    sortbyframe(keys, istart, iend);
    return 0;
}

int vmdsortcameras(camerakey* keys, int istart, int iend)
{
    sortbyframe(keys, istart, iend);
    return 0;
}

int vmdsortlights(lightkey* keys, int istart, int iend)
{
    sortbyframe(keys, istart, iend);
    return 0;
}

int vmdsortselfshadows(shadowkey* keys, int istart, int iend)
{
    sortbyframe(keys, istart, iend);
    return 0;
}

int vmdsortshowiks(showikkey* keys, int istart, int iend)
{
    sortbyframe(keys, istart, iend);
    return 0;
}

int vmdsortbonesbyvalue(bonekey* keys, std::uint16_t* values, int istart, int iend)
{
    byvalue s{keys, values};
    sortrange(s, istart, iend);
    return 0;
}

int vmdsortallbones(bonekey* keys, int count)
{
    return vmdsortbones(keys, 0, count - 1);
}

int vmdsorttrace(int* a, int istart, int iend)
{
    traced s{a};
    sortrange(s, istart, iend);
    return 0;
}

int vmdsorttracetest()
{
    // Repeats, negative values and runs of equal values.
    int a[32] = {5,  -3, 17, 5,  0, 42, -3, 8,  8,  8, 1,  -20, 99, 4, 4,  16,
                 -1, 7,  5,  23, 2, 0,  11, -7, 30, 8, 64, 3,   -3, 9, 12, 5};
    constexpr int n = static_cast<int>(sizeof a / sizeof a[0]);
    printints("before:", a, n);
    vmdsorttrace(a, 0, n - 1);
    printints("after:", a, n);
    return 0;
}
