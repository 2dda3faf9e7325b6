// The abnormal-pose watch of the elbow and sleeve separations: reports jumps of the
// twist estimate with the stretch they belong to and a diagnosis of where the pose
// went wrong, taken from the signs of the twist-direction networks.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "support/support.h"
#include "twist.h"

namespace {

constexpr std::int32_t modeelbow = 0xEC;
constexpr std::int32_t modesleeve = 0xEF;
constexpr std::int8_t sideleft = 12;
constexpr std::int8_t sideright = 3;
constexpr std::uint8_t on = 0xFF;
constexpr std::int32_t none = -1;
constexpr double handsplit = 37.5;  // degrees: the hand value whose crossing tells the diagnosis
constexpr int lastreportindex = 29; // a jump is reported only while numtwistwarn is at most this

bool inresetlist(std::int8_t side, std::int32_t frame)
{
    const std::int32_t* list = side == sideleft ? resetframesL : resetframesR;
    std::int32_t n = side == sideleft ? numresetframesL : numresetframesR;
    n = std::clamp(n, 0, framelistsize);
    for (std::int32_t i = 0; i < n; i++)
        if (list[i] == frame) return true;
    return false;
}

// Formats one line into both report lists at numtwistwarn and counts it.
void addline(const char* format, std::int32_t a, std::int32_t b)
{
    std::snprintf(twistwarnlist[numtwistwarn], twistwarnbytes, format, static_cast<int>(a), static_cast<int>(b));
    std::snprintf(twistwarnlistdlg[numtwistwarn], twistwarnbytes, format, static_cast<int>(a),
                  static_cast<int>(b));
    numtwistwarn++;
}

// frame + 1 without passing the largest frame.
std::int32_t nextframe(std::int32_t frame)
{
    return frame == INT32_MAX ? frame : frame + 1;
}

// The jump report: the stretch, then the diagnosis by the hand values.
void reportjump(const twistwatchstate* w, std::int32_t jump, std::int8_t side)
{
    const bool japanese = japaneseuser != 0 && sjisconsole != 0;
    const char* frames;
    if (japanese)
        frames = side == sideleft ? "(L)左腕-左手首間: フレーム %d - %d 間"_sj : "(R)右腕-右手首間: フレーム %d - %d 間"_sj;
    else
        frames = side == sideleft ? "Left arm (between shoulder and wrist): frames %d - %d "
                                  : "Right arm (between shoulder and wrist):  frames %d - %d ";
    addline(frames, w->runStartFrame, jump);

    // The hand value fell below the split: the row of foutP > 0 ended before the
    // first foutM > 0; it rose across it: the row of foutM > 0 ended before the
    // first foutP > 0.
    const double before = w->handBefore;
    const double after = w->handAfter;
    std::int32_t lo, hi, abnormal;
    if (before >= handsplit && after < handsplit) {
        lo = w->pLastF;
        hi = w->mFirstF;
        abnormal = std::max(w->mFirstF, nextframe(w->pLastF));
    } else if (before < handsplit && after >= handsplit) {
        lo = w->mLastF;
        hi = w->pFirstF;
        abnormal = std::max(w->pFirstF, nextframe(w->mLastF));
    } else {
        return;
    }

    if (lo >= 0 && lo < hi) {
        addline(japanese ? "               (ポーズ異常 %d - %d 間) "_sj
                         : "                            (abnormal posing: %d - %d) ",
                lo, hi);
    } else {
        std::int32_t near = none;
        if (lo >= 0 && hi >= 0)
            near = static_cast<std::int32_t>((static_cast<double>(lo) + static_cast<double>(hi)) / 2.0 + 0.4);
        else if (lo >= 0)
            near = lo;
        else if (hi >= 0)
            near = hi;
        if (near != none)
            addline(japanese ? "               (ポーズ異常 %d 付近) "_sj
                             : "                       (abnormal posing: near %d) ",
                    near, 0);
    }

    std::int32_t* list = side == sideleft ? abnormalframesL : abnormalframesR;
    std::int32_t* count = side == sideleft ? &numabnormalframesL : &numabnormalframesR;
    if (*count >= 0 && *count < framelistsize) {
        list[*count] = abnormal;
        (*count)++;
    }
}

}  // namespace

int twistwatchinit(twistwatchstate* w)
{
    *w = twistwatchstate{};
    w->lastInRangeFrame = none;
    w->runStartFrame = none;
    w->pLast = w->mLast = w->pFirst = w->mFirst = none;
    w->pLastF = w->mLastF = w->pFirstF = w->mFirstF = none;
    return 0;
}

int twistwatchstep(twistwatchstate* w, std::int32_t frame, std::uint8_t tanginrange, std::uint8_t nnused,
                   float foutP, float foutM, float lastHand, std::int32_t jumpframe, std::int32_t mode,
                   std::int8_t side)
{
    if (tanginrange != 0) {
        if (w->prevInRange == 0) {
            // A new run in the window: what followed the previous run is frozen.
            w->pLastF = w->pLast;
            w->mLastF = w->mLast;
            w->pFirstF = w->pFirst;
            w->mFirstF = w->mFirst;
            w->handBefore = w->lastInRangeHand;
            w->runStartFrame = w->lastInRangeFrame;
            w->handAfter = lastHand;
            w->pLast = w->mLast = w->pFirst = w->mFirst = none;
        }
        w->lastInRangeHand = lastHand;
        w->lastInRangeFrame = frame;
        w->trackP = w->trackM = w->pendP = w->pendM = on;
    } else if (nnused != 0) {
        const double p = foutP;
        const double m = foutM;
        if (w->trackP != 0) {
            if (p > 0.0)
                w->pLast = frame;
            else
                w->trackP = 0;
        }
        if (w->trackM != 0) {
            if (m > 0.0)
                w->mLast = frame;
            else
                w->trackM = 0;
        }
        if (w->pendP != 0 && p > 0.0) {
            w->pFirst = frame;
            w->pendP = 0;
        }
        if (w->pendM != 0 && m > 0.0) {
            w->mFirst = frame;
            w->pendM = 0;
        }
    }
    w->prevInRange = tanginrange;

    if (jumpframe == none || (mode != modeelbow && mode != modesleeve) || (side != sideleft && side != sideright))
        return 0;
    if (inresetlist(side, jumpframe) || numtwistwarn > lastreportindex || numtwistwarn < 0) return 0;
    reportjump(w, jumpframe, side);
    return 0;
}
