// Sorting the stores by frame, in place. One partition-exchange sort serves all
// six record types; its order of equal frames is part of the output files, so the
// partition below must stay exactly as it is.
#include <cstdint>
#include <utility>

#include "motion.h"

namespace {

template <typename Key>
void swapkeys(Key* keys, int a, int b)
{
    Key t = keys[a];
    keys[a] = keys[b];
    keys[b] = t;
}

// Sorts istart..iend. The pivot starts at the middle element; when no element of
// the range lies below it, the next element (wrapping) serves as pivot, and a
// range of equal frames is left as it is. Recursion goes into the shorter part and
// the longer one is done by the loop, so the stack stays shallow.
template <typename Key>
void sortrange(Key* keys, int istart, int iend)
{
    while (istart < iend) {
        const int p0 = static_cast<int>((static_cast<std::int64_t>(istart) + iend + 1) >> 1);
        int p = p0;
        std::int32_t pivot = keys[p0].frame;
        int i;
        for (;;) {
            i = istart;
            int j = iend;
            for (;;) {
                while (i < iend && keys[i].frame < pivot) i++;
                while (j > istart && keys[j].frame >= pivot) j--;
                if (i == j) {
                    if (keys[i].frame < pivot)
                        i++;
                    else
                        j--;
                }
                if (j < i) break;
                swapkeys(keys, i, j);
            }
            if (i > istart) break;
            // Nothing lies below the pivot, so it is the range's smallest frame and
            // nothing moved. Pivots of that same frame would fail alike: the next
            // element of another frame serves, and when none is left all are equal.
            do {
                p = p == iend ? istart : p + 1;
            } while (p != p0 && keys[p].frame == pivot);
            if (p == p0) return;
            pivot = keys[p].frame;
        }

        // Below the pivot: istart..i-1; the rest: i..iend.
        if (i - 1 - istart < iend - i) {
            sortrange(keys, istart, i - 1);
            istart = i;
        } else {
            sortrange(keys, i, iend);
            iend = i - 1;
        }
    }
}

}  // namespace

int vmdsortbones(bonekey* keys, int istart, int iend)
{
    sortrange(keys, istart, iend);
    return 0;
}

int vmdsortmorphs(morphkey* keys, int istart, int iend)
{
    sortrange(keys, istart, iend);
    return 0;
}

int vmdsortcameras(camerakey* keys, int istart, int iend)
{
    sortrange(keys, istart, iend);
    return 0;
}

int vmdsortlights(lightkey* keys, int istart, int iend)
{
    sortrange(keys, istart, iend);
    return 0;
}

int vmdsortselfshadows(shadowkey* keys, int istart, int iend)
{
    sortrange(keys, istart, iend);
    return 0;
}

int vmdsortshowiks(showikkey* keys, int istart, int iend)
{
    sortrange(keys, istart, iend);
    return 0;
}
