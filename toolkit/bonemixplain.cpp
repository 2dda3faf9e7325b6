// The bone mixer that keeps the second track's key set: the first track is cut to
// the second's key times and both are composed key by key, without curve tuning.
#include <cstdio>
#include <cstring>

#include "support/support.h"
#include "toolkit.h"
#include "trackint.h"

namespace {

// A key's name as a terminated string: a 16-byte name may fill its field.
struct keyname {
    // namebytes plus one byte for the terminator, since a name may fill its whole field.
    char text[namebytes + 1];
};
// Copies the whole field and terminates it, so printing the text with %s never reads past the key.
keyname nameof(const bonekey& key)
{
    keyname n;
    std::memcpy(n.text, key.name, namebytes);
    n.text[namebytes] = 0;
    return n;
}

// The same order as bonemixsteps, but A is cut to B's key times rather than both taking the union,
// and no threshold is passed. Returns 0 when mixcleanandfill settled D or the mix was copied, and
// the mixing function's negative result when it refused.
int plainmixsteps(const mixtrackref& D, const mixtrackref& A, const mixtrackref& B, const float w[8], int mode,
                  std::uint8_t keep)
{
    const bool weightedA = mixweighted(w[0], w[1], w[2], w[3]);
    const bool weightedB = mixweighted(w[4], w[5], w[6], w[7]);
    const bool weighted = weightedA || weightedB;
    if (mixcleanandfill(D, A, B, weightedA)) return 0;

    // A takes B's key times: first every one of them, then only them.
    mixannounce();
    vmdinsertvacantkeys(A.keys, A.count, A.flags, B.keys, *B.count);
    // cut is used only in the message. Unequal counts are printed and listed but not stopped here:
    // the mixing function refuses them below.
    int cut = vmddeletevacantkeyframe(A.keys, A.count, A.flags, B.keys, *B.count);
    if (*A.count != *B.count) {
        std::printf(" vmddeletevacantkeyframe( )==%d *maxforeblock=%d *maxbackblock=%d \n", cut,
                    static_cast<int>(*A.count), static_cast<int>(*B.count));
        mixlisttracks(A.keys, *A.count, B.keys, *B.count);
    }
    mixannounce();

    if (weighted) mixweightedcopies(A, B, w, weightedA, weightedB);
    const mixtrackref first = weighted ? mixtrackref{tmpforekeys, &tmpforecount, tmpforeflags} : A;
    const mixtrackref second = weighted ? mixtrackref{tmpbackkeys, &tmpbackcount, tmpbackflags} : B;
    // The mix copies B's keys; B's flags go with them, so that D does not take stale
    // bytes of an earlier mix.
    std::memcpy(tmpmixflags, second.flags, static_cast<std::size_t>(*second.count));
    // Mode 0 picks vmdmixkeyframesplain and any other mode the FWD one; this function only
    // receives 0 or 3.
    int rc = mode == 0 ? vmdmixkeyframesplain(tmpmixkeys, &tmpmixcount, tmpmixflags, first.keys, first.count,
                                              first.flags, second.keys, second.count, second.flags)
                       : vmdmixkeyframesplainFWD(tmpmixkeys, &tmpmixcount, tmpmixflags, first.keys, first.count,
                                                 first.flags, second.keys, second.count, second.flags);
    if (rc < 0) {
        // Refused on unequal counts: the tracks keep their keys rather than receive
        // an empty or stale mix.
        std::printf("err: vmdmixkeyframes( ) (%d) \n", rc);
        // Nothing is copied into D, and A and B keep what the alignment did to them.
        mixresetwork(weighted);
        return rc;
    }

    rc = mixcopytrack(D, tmpmixkeys, tmpmixcount, tmpmixflags);
    if (rc < 0) std::printf("err: vmdcopyall( ) (%d) \n", rc);
    mixresetsources(D, A, B, keep);
    mixresetwork(weighted);
    // 0 is returned whatever the copy's result; its error was only printed.
    return 0;
}

}  // namespace

// Composes A and B key by key into M, which may be either source; the flag arrays are not read.
// Returns the keys M gained: with M empty and 12 keys in each source, 12; with M already at 12, 0;
// -1 when the counts differ.
int vmdmixkeyframesplaincore(bonekey* M, std::int32_t* countM, std::uint8_t* flagsM, const bonekey* A,
                             std::int32_t* countA, std::uint8_t* flagsA, const bonekey* B, std::int32_t* countB,
                             std::uint8_t* flagsB, int mode)
{
    (void)flagsM;
    (void)flagsA;
    (void)flagsB;
    if (*countA != *countB) {
        std::printf("Err: maxarmblock (%d) != maxtwistblock (%d) \n", static_cast<int>(*countA),
                    static_cast<int>(*countB));
        // Each name is printed only when its track has a key to read it from.
        if (*countA != 0) sjisprintf("  arm bone name = %s \n", nameof(A[0]).text);
        if (*countB != 0) sjisprintf("  tws bone name = %s \n", nameof(B[0]).text);
        return -1;
    }
    const std::int32_t before = *countM;
    const int n = *countA;
    for (int i = 0; i < n; i++) {
        // Composed before anything is written: M may be one of the sources.
        const quat posA{A[i].pos.x, A[i].pos.y, A[i].pos.z, 0.0f};
        const quat posB{B[i].pos.x, B[i].pos.y, B[i].pos.z, 0.0f};
        quat rot;
        quat pos{0.0f, 0.0f, 0.0f, 0.0f};
        bonecompose(&rot, &pos, &A[i].rot, &posA, &B[i].rot, &posB, mode);
        // When M is B the key is already in place; otherwise frame, name and the rest come from B
        // before rotation and position are overwritten.
        if (&M[i] != &B[i]) M[i] = B[i];
        M[i].rot = rot;
        M[i].pos = vec3{pos.x, pos.y, pos.z};
    }
    *countM = n;
    return *countM - before;
}

int vmdmixkeyframesplain(bonekey* M, std::int32_t* countM, std::uint8_t* flagsM, const bonekey* A,
                         std::int32_t* countA, std::uint8_t* flagsA, const bonekey* B, std::int32_t* countB,
                         std::uint8_t* flagsB)
{
    // Composition mode 0.
    return vmdmixkeyframesplaincore(M, countM, flagsM, A, countA, flagsA, B, countB, flagsB, 0);
}

int vmdmixkeyframesplainFWD(bonekey* M, std::int32_t* countM, std::uint8_t* flagsM, const bonekey* A,
                            std::int32_t* countA, std::uint8_t* flagsA, const bonekey* B, std::int32_t* countB,
                            std::uint8_t* flagsB)
{
    // Composition mode 3.
    return vmdmixkeyframesplaincore(M, countM, flagsM, A, countA, flagsA, B, countB, flagsB, 3);
}

// Every key-set keeping variant ends here: plainmixsteps runs between mixenter and mixleave, any
// nonzero mode becomes 3, and a nonzero keep spares A and B.
int vmdmixbonesplaincore(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                         std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float wAx,
                         float wAy, float wAz, float wArot, float wBx, float wBy, float wBz, float wBrot, int mode,
                         std::uint8_t keep)
{
    const float w[8] = {wAx, wAy, wAz, wArot, wBx, wBy, wBz, wBrot};
    mixenter();
    int rc = plainmixsteps(mixtrackref{D, countD, flagsD}, mixtrackref{A, countA, flagsA},
                           mixtrackref{B, countB, flagsB}, w, mode == 0 ? 0 : 3, keep);
    mixleave();
    return rc;
}

// All weights 1, mode 0, sources reset.
int vmdmixbonesplain(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                     std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB)
{
    return vmdmixbonesplaincore(D, countD, flagsD, A, countA, flagsA, B, countB, flagsB, 1.0f, 1.0f, 1.0f, 1.0f,
                                1.0f, 1.0f, 1.0f, 1.0f, 0, 0);
}

// All weights 1, mode 3, sources reset.
int vmdmixbonesplainFWD(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                        std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB)
{
    return vmdmixbonesplaincore(D, countD, flagsD, A, countA, flagsA, B, countB, flagsB, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                1.0f, 1.0f, 1.0f, 3, 0);
}

// All weights 1, mode 0, sources kept.
int vmdmixbonesplainKEEP(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                         std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB)
{
    return vmdmixbonesplaincore(D, countD, flagsD, A, countA, flagsA, B, countB, flagsB, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                1.0f, 1.0f, 1.0f, 0, 255);
}

// All weights 1, mode 3, sources kept.
int vmdmixbonesplainFWDKEEP(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                            std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB)
{
    return vmdmixbonesplaincore(D, countD, flagsD, A, countA, flagsA, B, countB, flagsB, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                1.0f, 1.0f, 1.0f, 3, 255);
}

// Position weights with both rotation weights fixed at 1, mode 0, sources reset.
int vmdmixbonesplainPOS(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                        std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float wAx,
                        float wAy, float wAz, float wBx, float wBy, float wBz)
{
    return vmdmixbonesplaincore(D, countD, flagsD, A, countA, flagsA, B, countB, flagsB, wAx, wAy, wAz, 1.0f, wBx, wBy,
                                wBz, 1.0f, 0, 0);
}

// Position weights, mode 3, sources reset.
int vmdmixbonesplainPOSFWD(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                           std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float wAx,
                           float wAy, float wAz, float wBx, float wBy, float wBz)
{
    return vmdmixbonesplaincore(D, countD, flagsD, A, countA, flagsA, B, countB, flagsB, wAx, wAy, wAz, 1.0f, wBx, wBy,
                                wBz, 1.0f, 3, 0);
}

// All eight weights, mode 0, sources kept.
int vmdmixbonesplainNoRESET(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                            std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float wAx,
                            float wAy, float wAz, float wArot, float wBx, float wBy, float wBz, float wBrot)
{
    return vmdmixbonesplaincore(D, countD, flagsD, A, countA, flagsA, B, countB, flagsB, wAx, wAy, wAz, wArot, wBx, wBy,
                                wBz, wBrot, 0, 255);
}

// Position weights, mode 3, sources kept.
int vmdmixbonesplainPOSFWDKEEP(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                               std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float wAx,
                               float wAy, float wAz, float wBx, float wBy, float wBz)
{
    return vmdmixbonesplaincore(D, countD, flagsD, A, countA, flagsA, B, countB, flagsB, wAx, wAy, wAz, 1.0f, wBx, wBy,
                                wBz, 1.0f, 3, 255);
}
