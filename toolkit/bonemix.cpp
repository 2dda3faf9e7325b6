// The bone mixer with curve tuning, the work tracks it shares with the key-set
// keeping mixer, and the steps both mixers take alike.
#include <array>
#include <cassert>
#include <cstdio>
#include <cstring>

#include "support/support.h"
#include "toolkit.h"
#include "trackint.h"

// The mix of one call is built here before it is copied into D; the key-set keeping mixer builds
// its mix here too, and mixresetwork empties it after each call. Each keys array has a flags array
// beside it, one byte a key.
bonekey tmpmixkeys[MAXTRACKBLOCKS];
std::int32_t tmpmixcount = 0;
std::uint8_t tmpmixflags[MAXTRACKBLOCKS];
// A scaled copy of A, filled only on a weighted call, so that the caller's A itself is never
// scaled.
bonekey tmpforekeys[MAXTRACKBLOCKS];
std::int32_t tmpforecount = 0;
std::uint8_t tmpforeflags[MAXTRACKBLOCKS];
// The scaled copy of B, filled in the same call as the copy of A.
bonekey tmpbackkeys[MAXTRACKBLOCKS];
std::int32_t tmpbackcount = 0;
std::uint8_t tmpbackflags[MAXTRACKBLOCKS];

namespace {

// Set by mixenter and cleared by mixleave around each mixing call; only the assert reads it, so a
// build without assertions does not catch nesting.
bool mixrunning = false;

const char* const unusedname = "不使用"_sj;  // the name of an idle or mixed-away track
const char* const tmpname = "(tmp)";          // an empty B that a weighted A is mixed with

// Pairs a bone track with the name its track takes when a mix empties it; vmdmixresetname finds
// the pair by comparing key pointers with that bone track's keys.
struct resetname {
    trackid track;
    const char* name;
};
// The thumbs' digits are full-width, the upper bodies' half-width.
constexpr std::array<resetname, 27> resetnames = {{
    {tkLeftArm, "左腕"_sj},
    {tkLeftArmTwist, "左腕捩"_sj},
    {tkLeftElbow, "左ひじ"_sj},
    {tkLeftHandTwist, "左手捩"_sj},
    {tkLeftWrist, "左手首"_sj},
    {tkRightArm, "右腕"_sj},
    {tkRightArmTwist, "右腕捩"_sj},
    {tkRightElbow, "右ひじ"_sj},
    {tkRightHandTwist, "右手捩"_sj},
    {tkRightWrist, "右手首"_sj},
    {tkHeadBone, "頭"_sj},
    {tkNeckBone, "首"_sj},
    {tkMotherCenter, "全ての親"_sj},
    {tkCenterBone, "センター"_sj},
    {tkGrooveBone, "グルーブ"_sj},
    {tkUpperBody3, "上半身3"_sj},
    {tkUpperBody2, "上半身2"_sj},
    {tkUpperBody, "上半身"_sj},
    {tkLowerBody, "下半身"_sj},
    {tkLeftThumb0, "左親指０"_sj},
    {tkLeftThumb1, "左親指１"_sj},
    {tkLeftShoulder, "左肩"_sj},
    {tkLeftShoulderP, "左肩P"_sj},
    {tkRightThumb0, "右親指０"_sj},
    {tkRightThumb1, "右親指１"_sj},
    {tkRightShoulder, "右肩"_sj},
    {tkRightShoulderP, "右肩P"_sj},
}};

// The track becomes the neutral key named name, then holds no key: the named key
// stays in slot 0 for whoever reads it.
void emptytrack(bonekey* keys, std::int32_t* count, std::uint8_t* flags, const char* name)
{
    // Slot 0 keeps the name after the count drops to 0: mixcleanandfill reads it back through
    // vmdtrackbonename when the empty track is mixed again.
    vmdresetbonetrack(keys, count, flags, name);
    *count = 0;
}

// True when the two tracks hold the same number of keys at the same frames.
bool samekeytimes(const bonekey* A, int countA, const bonekey* B, int countB)
{
    // Frames are compared slot by slot, so equal counts alone do not pass: A at frames 0, 10 and B
    // at 0, 20 fail.
    if (countA != countB) return false;
    for (int i = 0; i < countA; i++)
        if (A[i].frame != B[i].frame) return false;
    return true;
}

// The steps every curve-tuning entry point shares: clean and fill, align A's and B's key times,
// weight, mix into tmpmix, copy into D, reset. Returns 0 when mixcleanandfill settled D alone, -1
// when the key times would not align, otherwise mixcopytrack's result.
int bonemixsteps(const mixtrackref& D, const mixtrackref& A, const mixtrackref& B, const float w[8], float threshold,
                 int mode, std::uint8_t keep)
{
    // w holds A's x, y, z and rotation weights at 0 to 3 and B's at 4 to 7.
    const bool weightedA = mixweighted(w[0], w[1], w[2], w[3]);
    const bool weightedB = mixweighted(w[4], w[5], w[6], w[7]);
    const bool weighted = weightedA || weightedB;
    // True means D already holds the result (both empty, or an unweighted A over an empty B), so
    // nothing is aligned or mixed.
    if (mixcleanandfill(D, A, B, weightedA)) return 0;

    // Both tracks get each other's key times.
    mixannounce();
    // A first takes B's frames, then B takes A's, which by then include B's own, so both end with
    // the union unless a track is full.
    vmdinsertvacantkeys(A.keys, A.count, A.flags, B.keys, *B.count);
    mixannounce();
    vmdinsertvacantkeys(B.keys, B.count, B.flags, A.keys, *A.count);
    // A full track stops short of the union; equal counts alone would then let the
    // mixing compose keys of different frames.
    const bool aligned = samekeytimes(A.keys, *A.count, B.keys, *B.count);
    // The listing comes before the error so the two frame columns show where the tracks part.
    if (!aligned) mixlisttracks(A.keys, *A.count, B.keys, *B.count);
    mixannounce();
    if (!aligned) {
        std::printf("err: key times differ after the alignment; nothing mixed. \n");
        // Nothing is copied into D, and A and B keep the keys inserted above.
        mixresetwork(weighted);
        return -1;
    }

    // With one side weighted both are still copied, so first and second always come from the same
    // pair of work tracks.
    if (weighted) mixweightedcopies(A, B, w, weightedA, weightedB);
    const mixtrackref first = weighted ? mixtrackref{tmpforekeys, &tmpforecount, tmpforeflags} : A;
    const mixtrackref second = weighted ? mixtrackref{tmpbackkeys, &tmpbackcount, tmpbackflags} : B;
    // The mix copies the first source's keys; its flags follow them, so that D does
    // not take stale bytes of an earlier mix.
    std::memcpy(tmpmixflags, first.flags, static_cast<std::size_t>(*first.count));
    // Mode 0 takes vmdmixkeyframes and any other mode vmdmixkeyframesFWD; the entry points pass 0
    // or 3.
    int rc = mode == 0 ? vmdmixkeyframes(tmpmixkeys, &tmpmixcount, tmpmixflags, first.keys, first.count,
                                         first.flags, second.keys, second.count, second.flags, threshold)
                       : vmdmixkeyframesFWD(tmpmixkeys, &tmpmixcount, tmpmixflags, first.keys, first.count,
                                            first.flags, second.keys, second.count, second.flags, threshold);
    if (rc < 0) std::printf("err: vmdmixkeyframes( ) (%d) \n", rc);

    // rc now holds the copy's result, which is what the call returns.
    rc = mixcopytrack(D, tmpmixkeys, tmpmixcount, tmpmixflags);
    if (rc < 0) std::printf("err: vmdcopyall( ) (%d) \n", rc);
    // Sources are reset only after D has its copy; a source that is D itself is skipped there, so
    // the result survives.
    mixresetsources(D, A, B, keep);
    mixresetwork(weighted);
    return rc;
}

}  // namespace

// Must be paired with mixleave; both mixers' core functions bracket their steps with the two.
void mixenter()
{
    assert(!mixrunning && "the bone mixers share their work tracks and must not nest");
    mixrunning = true;
}

void mixleave()
{
    mixrunning = false;
}

// Negated equalities make a NaN weight count as weighted; (1, 1, 1, 0.5) is weighted, (1, 1, 1, 1)
// is not.
bool mixweighted(float wx, float wy, float wz, float wrot)
{
    return !(wx == 1.0f) || !(wy == 1.0f) || !(wz == 1.0f) || !(wrot == 1.0f);
}

// Duplicate keys go first, so the counts tested are of cleaned tracks. True means D is final;
// false sends A and B, an empty one refilled by vmdresetbonetrack, on to alignment.
bool mixcleanandfill(const mixtrackref& D, const mixtrackref& A, const mixtrackref& B, bool weightedA)
{
    vmdcleandupkeyframe(A.keys, A.count, A.flags);
    vmdcleandupkeyframe(B.keys, B.count, B.flags);
    if (*A.count == 0) {
        char name[namebytes + 16];
        vmdtrackbonename(A.keys, name);
        sjisprintf(" Attn: empty track, taken as [%s]. \n", name);
        // With both empty, D becomes a neutral track under A's remembered name and A and B stay
        // empty.
        if (*B.count == 0) {
            vmdresetbonetrack(D.keys, D.count, D.flags, name);
            return true;
        }
        // An empty A over a filled B becomes a neutral track under its name, so B's frames can be
        // inserted into it.
        vmdresetbonetrack(A.keys, A.count, A.flags, name);
        return false;
    }
    if (*B.count == 0) {
        // An unweighted A over an empty B is already the result; a weighted A goes on with a
        // neutral B named tmpname, so that the mix applies its weights.
        if (!weightedA) {
            int rc = mixcopytrack(D, A.keys, *A.count, A.flags);
            if (rc < 0) std::printf("err: vmdcopyall( ) (%d) \n", rc);
            return true;
        }
        vmdresetbonetrack(B.keys, B.count, B.flags, tmpname);
    }
    return false;
}

void mixannounce()
{
    // processingcount is global, so the number keeps rising across calls; the Japanese text needs
    // both japaneseuser and sjisconsole nonzero.
    processingcount++;
    const bool japanese = japaneseuser != 0 && sjisconsole != 0;
    std::printf(japanese ? "処理中 ... (%d) \n"_sj : "Processing ... (%d) \n", processingcount);
}

void mixlisttracks(const bonekey* A, int countA, const bonekey* B, int countB)
{
    // Names show at most 14 bytes; past a track's last key six blanks and frame 0.
    const char* const blanks = "      ";
    // Rows run to the longer track: with countA 3 and countB 5, rows 3 and 4 show blanks and
    // ftime=0 on A's side.
    const int rows = countA > countB ? countA : countB;
    for (int k = 0; k < rows; k++) {
        const bool hasA = k < countA;
        const bool hasB = k < countB;
        // The %.14s precision stops at 14 bytes, so a name that fills its field without a
        // terminator is not read past.
        std::printf(" %d: %.14s ftime=%ld ", k, hasA ? A[k].name : blanks, hasA ? static_cast<long>(A[k].frame) : 0L);
        std::printf(" %.14s ftime=%ld \n", hasB ? B[k].name : blanks, hasB ? static_cast<long>(B[k].frame) : 0L);
    }
}

void mixweightedcopies(const mixtrackref& A, const mixtrackref& B, const float w[8], bool weightedA, bool weightedB)
{
    // Both tracks are copied even when only one is weighted, since the mix reads both from the
    // work tracks.
    int rc = vmdcopyall(tmpforekeys, &tmpforecount, tmpforeflags, A.keys, *A.count, A.flags);
    if (rc < 0) std::printf("err: vmdcopyall( ) (%d) \n", rc);
    rc = vmdcopyall(tmpbackkeys, &tmpbackcount, tmpbackflags, B.keys, *B.count, B.flags);
    if (rc < 0) std::printf("err: vmdcopyall( ) (%d) \n", rc);
    struct side {
        bool weighted;
        bonekey* keys;
        int count;
        const float* w;
    };
    const side sides[2] = {{weightedA, tmpforekeys, tmpforecount, w}, {weightedB, tmpbackkeys, tmpbackcount, w + 4}};
    for (const side& s : sides) {
        if (!s.weighted) continue;
        // Positions are scaled only when a position weight differs from 1 and rotations only when
        // the rotation weight does, so a rotation-only weight leaves positions untouched.
        if (!(s.w[0] == 1.0f) || !(s.w[1] == 1.0f) || !(s.w[2] == 1.0f))
            vmdscalepos(s.keys, s.count, s.w[0], s.w[1], s.w[2]);
        if (!(s.w[3] == 1.0f)) vmdscalerot(s.keys, s.count, s.w[3]);
    }
}

// When dst and src are the same array only the count is set and 0 returned; otherwise vmdcopyall's
// result is passed on.
int mixcopytrack(const mixtrackref& dst, const bonekey* src, int n, const std::uint8_t* srcflags)
{
    // A track copied onto itself stays as it is; the copy's count is its own.
    if (dst.keys == src) {
        *dst.count = n;
        return 0;
    }
    return vmdcopyall(dst.keys, dst.count, dst.flags, src, n, srcflags);
}

void mixresetsources(const mixtrackref& D, const mixtrackref& A, const mixtrackref& B, std::uint8_t keep)
{
    // The entry points pass 0 or 255; any nonzero keep leaves both sources as they are.
    if (keep != 0) return;
    char name[namebytes];
    for (const mixtrackref* s : {&A, &B}) {
        // A source that is D holds the result and is skipped; a track given as both A and B is
        // emptied twice under the same name.
        if (s->keys == D.keys) continue;
        vmdmixresetname(s->keys, name);
        emptytrack(s->keys, s->count, s->flags, name);
    }
}

void mixresetwork(bool weighted)
{
    // The mix track is always emptied; the scaled copies are filled only on a weighted call, so
    // only then are they emptied.
    emptytrack(tmpmixkeys, &tmpmixcount, tmpmixflags, unusedname);
    if (!weighted) return;
    emptytrack(tmpbackkeys, &tmpbackcount, tmpbackflags, unusedname);
    emptytrack(tmpforekeys, &tmpforecount, tmpforeflags, unusedname);
}

// Scans all 27 resetnames by keys pointer, the last match winning; an unlisted track gets
// unusedname. out must hold namebytes bytes: it is zeroed, then the name copied without its
// terminator, so the name must fit. Always returns 0.
int vmdmixresetname(const bonekey* keys, char* out)
{
    const char* name = unusedname;
    for (const resetname& r : resetnames)
        if (keys == bonetracks[r.track].keys) name = r.name;
    std::memset(out, 0, namebytes);
    std::memcpy(out, name, std::strlen(name));
    return 0;
}

// Every curve-tuning variant ends here: mode 0 or 3 picks the mixing function, and a nonzero keep
// spares A and B.
int vmdmixbonescore(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                    std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float wAx,
                    float wAy, float wAz, float wArot, float wBx, float wBy, float wBz, float wBrot, float threshold,
                    int mode, std::uint8_t keep)
{
    const float w[8] = {wAx, wAy, wAz, wArot, wBx, wBy, wBz, wBrot};
    // mixleave follows on every return path of the steps, so mixrunning is clear again even after
    // a failed mix.
    mixenter();
    int rc = bonemixsteps(mixtrackref{D, countD, flagsD}, mixtrackref{A, countA, flagsA},
                          mixtrackref{B, countB, flagsB}, w, threshold, mode, keep);
    mixleave();
    return rc;
}

// All weights 1, mode 0, sources reset after the mix.
int vmdmixbones(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float threshold)
{
    return vmdmixbonescore(D, countD, flagsD, A, countA, flagsA, B, countB, flagsB, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                           1.0f, 1.0f, 1.0f, threshold, 0, 0);
}

// As vmdmixbones with mode 3.
int vmdmixbonesFWD(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                   std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float threshold)
{
    return vmdmixbonescore(D, countD, flagsD, A, countA, flagsA, B, countB, flagsB, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                           1.0f, 1.0f, 1.0f, threshold, 3, 0);
}

// All eight weights, mode 0, with keep 255 so A and B are not reset.
int vmdmixbonesNoRESET(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                       std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float wAx,
                       float wAy, float wAz, float wArot, float wBx, float wBy, float wBz, float wBrot,
                       float threshold)
{
    return vmdmixbonescore(D, countD, flagsD, A, countA, flagsA, B, countB, flagsB, wAx, wAy, wAz, wArot, wBx, wBy,
                           wBz, wBrot, threshold, 0, 255);
}

// Unweighted, mode 0, sources kept.
int vmdmixbonesKEEP(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                    std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float threshold)
{
    return vmdmixbonescore(D, countD, flagsD, A, countA, flagsA, B, countB, flagsB, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                           1.0f, 1.0f, threshold, 0, 255);
}

// Unweighted, mode 3, sources kept.
int vmdmixbonesFWDKEEP(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                       std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float threshold)
{
    return vmdmixbonescore(D, countD, flagsD, A, countA, flagsA, B, countB, flagsB, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                           1.0f, 1.0f, threshold, 3, 255);
}

// Position weights only, both rotation weights fixed at 1; mode 0, sources reset.
int vmdmixbonesPOS(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                   std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float wAx, float wAy,
                   float wAz, float wBx, float wBy, float wBz, float threshold)
{
    return vmdmixbonescore(D, countD, flagsD, A, countA, flagsA, B, countB, flagsB, wAx, wAy, wAz, 1.0f, wBx, wBy, wBz,
                           1.0f, threshold, 0, 0);
}

// Position weights, mode 3, sources reset.
int vmdmixbonesPOSFWD(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                      std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float wAx,
                      float wAy, float wAz, float wBx, float wBy, float wBz, float threshold)
{
    return vmdmixbonescore(D, countD, flagsD, A, countA, flagsA, B, countB, flagsB, wAx, wAy, wAz, 1.0f, wBx, wBy, wBz,
                           1.0f, threshold, 3, 0);
}

// Position weights, mode 3, sources kept.
int vmdmixbonesPOSFWDKEEP(bonekey* D, std::int32_t* countD, std::uint8_t* flagsD, bonekey* A, std::int32_t* countA,
                          std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float wAx,
                          float wAy, float wAz, float wBx, float wBy, float wBz, float threshold)
{
    return vmdmixbonescore(D, countD, flagsD, A, countA, flagsA, B, countB, flagsB, wAx, wAy, wAz, 1.0f, wBx, wBy, wBz,
                           1.0f, threshold, 3, 255);
}
