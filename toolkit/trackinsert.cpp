// Key search, key insertion with the split and refit of the span's curves, key
// deletion, key-time alignment, and the default bone name of a track.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "options/options.h"
#include "toolkit.h"
#include "trackint.h"

namespace {

constexpr double unchangedtiny = 1e-9;  // a channel whose ends differ less does not move
constexpr double midvalue = 63.5;       // the middle of the curve square

const char* const cannotinsert = "Cannot insert [%d] frame between [%d](blk%d)-[%d](blk%d). \n";
const char* const assertinsert = "Assert fail: Cannot insert [%d] frame between [%d](blk%d)-[%d](blk%d). \n";

void setchannelcurve(bonekey* keys, int i, int ch, std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2)
{
    switch (ch) {
    case bezierchR: vmdsetbezierR(keys, i, x1, y1, x2, y2); break;
    case bezierchX: vmdsetbezierX(keys, i, x1, y1, x2, y2); break;
    case bezierchY: vmdsetbezierY(keys, i, x1, y1, x2, y2); break;
    default: vmdsetbezierZ(keys, i, x1, y1, x2, y2); break;
    }
}

void setchannellinear(bonekey* keys, int i, int ch)
{
    setchannelcurve(keys, i, ch, 20, 20, 107, 107);
}

float poscomponent(const vec3& p, int ch)
{
    return ch == bezierchX ? p.x : ch == bezierchY ? p.y : p.z;
}

void setposcomponent(vec3* p, int ch, float v)
{
    if (ch == bezierchX)
        p->x = v;
    else if (ch == bezierchY)
        p->y = v;
    else
        p->z = v;
}

std::uint8_t curvebyte(float v)
{
    return static_cast<std::uint8_t>(static_cast<int>(static_cast<double>(v) + 0.5));
}

// The samples of one curve piece in its own 0..127 square: up to two quarter points
// first, then the middle point.
struct piecesamples {
    float xs[3];
    float ys[3];
    int n;
};

// Keeps one quarter point at level 2, none below: the one whose value lies nearer
// to the middle value stays (the first on a tie).
void applyfittinglevel(piecesamples* p)
{
    if (Fitting.level > 2 || p->n != 3) return;
    if (Fitting.level < 2) {
        p->xs[0] = p->xs[2];
        p->ys[0] = p->ys[2];
        p->n = 1;
        return;
    }
    int drop = std::fabs(static_cast<double>(p->ys[0]) - midvalue) > std::fabs(static_cast<double>(p->ys[1]) - midvalue)
                   ? 0
                   : 1;
    if (drop == 0) {
        p->xs[0] = p->xs[1];
        p->ys[0] = p->ys[1];
    }
    p->xs[1] = p->xs[2];
    p->ys[1] = p->ys[2];
    p->n = 2;
}

// Whether every value of an exact piece rounds to a byte 0..127.
bool fitsinbytes(const double p[4])
{
    for (int j = 0; j < 4; j++)
        if (!(p[j] >= -0.5 && p[j] < 127.5)) return false;
    return true;
}

constexpr int bytecheckpoints = 31;  // times across the square at which byte choices are compared

// The byte curve nearest to the exact piece p (every value within [-0.5, 127.5)): of
// the floor and the ceiling of each value (kept within 0..127), the choice whose
// progress strays least from the piece's at worst over 31 times across the square;
// the earlier choice on a tie (floors before ceilings, x1 varying slowest).
void nearestbytes(std::uint8_t out[4], const double p[4])
{
    std::array<double, bytecheckpoints> want{};
    auto timeat = [](int k) { return 127.0 * (k + 1) / (bytecheckpoints + 1); };
    for (int k = 0; k < bytecheckpoints; k++)
        want[static_cast<std::size_t>(k)] = bezierinterpexact(timeat(k), p[0], p[1], p[2], p[3]);
    std::array<std::array<int, 2>, 4> choice{};
    for (std::size_t j = 0; j < 4; j++) {
        int lo = static_cast<int>(std::floor(p[j]));
        choice[j] = {std::clamp(lo, 0, 127), std::clamp(lo + 1, 0, 127)};
    }
    // The parameter at each time depends on x1 and x2 alone: each of their four
    // choices solves it once, for the four choices of y1 and y2 that share it.
    std::array<std::array<double, bytecheckpoints>, 4> param{};
    std::array<int, 4> solved{};  // times solved so far, per choice of x1 and x2
    double best = 0.0;
    for (int m = 0; m < 16; m++) {
        double c[4];
        for (std::size_t j = 0; j < 4; j++) c[j] = choice[j][static_cast<std::size_t>((m >> (3 - j)) & 1)];
        const auto xs = static_cast<std::size_t>(((m >> 3) & 1) * 2 + ((m >> 1) & 1));
        double worst = 0.0;
        for (int k = 0; k < bytecheckpoints && (m == 0 || worst < best); k++) {
            const auto kk = static_cast<std::size_t>(k);
            if (solved[xs] <= k) {
                param[xs][kk] = bezierparamexact(timeat(k), c[0], c[2]);
                solved[xs] = k + 1;
            }
            double y = beziercoordexact(param[xs][kk], c[1], c[3]);
            worst = std::max(worst, std::fabs(y - want[static_cast<std::size_t>(k)]));
        }
        if (m == 0 || worst < best) {
            best = worst;
            for (std::size_t j = 0; j < 4; j++) out[j] = static_cast<std::uint8_t>(c[j]);
        }
    }
}

// Writes one piece as the channel's curve of keys[i]: the exact piece rounded to
// bytes when it fits in them, else the curve fitted to the end slopes and samples.
void writepiece(bonekey* keys, int i, int ch, char side, float ka, float kb, piecesamples* p, const double exact[4])
{
    applyfittinglevel(p);
    if (Info.displayLevel >= 2)
        std::printf("  %c ka=%g  (cx,cy)=(%g,%g)  kb=%g \n", side, static_cast<double>(ka),
                    static_cast<double>(p->xs[0]), static_cast<double>(p->ys[0]), static_cast<double>(kb));
    if (fitsinbytes(exact)) {
        std::uint8_t b[4];
        nearestbytes(b, exact);
        setchannelcurve(keys, i, ch, b[0], b[1], b[2], b[3]);
        return;
    }
    float x1, y1, x2, y2;
    bezierfit(&x1, &y1, &x2, &y2, ka, kb, p->n, p->xs, p->ys);
    setchannelcurve(keys, i, ch, curvebyte(x1), curvebyte(y1), curvebyte(x2), curvebyte(y2));
}

// Opens slot pos with its flag byte: later keys and flags move up, the new flag is 0
// and the slot still holds the key that was there. -1 (nothing changed) on a full track.
int openslot(bonekey* keys, std::int32_t* count, std::uint8_t* flags, int pos)
{
    if (vmdinsertvacantblocks(keys, pos, 1, count) != 0) return -1;
    if (*count - 1 > pos) std::memmove(&flags[pos + 1], &flags[pos], static_cast<std::size_t>(*count - 1 - pos));
    flags[pos] = 0;
    return 0;
}

// Appends a copy of the last key at frame with a linear rotation curve, as the
// key-time alignment does.
void appendcopy(bonekey* keys, std::int32_t* count, std::uint8_t* flags, int frame)
{
    if (*count >= trackmaxkeys) {
        std::printf("Err: Max Block %d Over. \n", trackmaxkeys);
        return;
    }
    int last = *count - 1;
    openslot(keys, count, flags, last + 1);
    vmdcopyblock(keys, last + 1, keys, last);
    keys[last + 1].frame = frame;
    vmdsetbezierR(keys, last + 1, 20, 20, 107, 107);
}

// Gives the track a key at frame unless it has one, searching from h: after the last
// key by an appended copy, inside a span by vmdforceinsertkeyframe. Returns the next
// search start, or -1 after a message when the search result does not match the track.
int insertframe(bonekey* keys, std::int32_t* count, std::uint8_t* flags, int frame, int h)
{
    // A reference that goes back in time: the forward search from h would pass the
    // frame's span by.
    if (h > 0 && h < *count && frame < keys[h].frame) h = 0;
    int idx = vmdsearchframetimeblk(h, keys, *count, frame);
    if (idx < 0) {
        h = -idx;
        if (h != *count - 1) {
            std::printf(" err: ins%d != %d -1  (end) \n", h, static_cast<int>(*count));
            return -1;
        }
        if (frame != keys[h].frame) appendcopy(keys, count, flags, frame);
        return h;
    }
    if (keys[idx].frame == frame) return idx;
    int blk = idx;
    int rc = vmdforceinsertkeyframe(&blk, keys, count, flags, frame);
    if (rc < 0) std::printf("err(%d) in vmdforceinsertkeyframe(). \n", rc);
    return blk;
}

// The driver's mix tracks, each with the per-bone track whose bone name it carries.
struct worktrackname {
    worktrackid work;
    trackid track;
};
constexpr std::array<worktrackname, 6> mixtracknames{{
    {wkLeftArmMix, tkLeftArm},
    {wkLeftElbowMix, tkLeftElbow},
    {wkLeftWristMix, tkLeftWrist},
    {wkRightArmMix, tkRightArm},
    {wkRightElbowMix, tkRightElbow},
    {wkRightWristMix, tkRightWrist},
}};

}  // namespace

int vmdsearchframetimeblk(int start, const bonekey* keys, int count, int frame)
{
    int i = start >= 0 && start < count ? start : 0;
    while (i + 1 <= count - 1) {
        if (frame < keys[i + 1].frame) return i;
        i++;
    }
    return -i;
}

int vmdgetspan(vmdspan* span, const bonekey* keys, int i)
{
    span->frame0 = keys[i].frame;
    span->frame1 = keys[i + 1].frame;
    span->pos0 = keys[i].pos;
    span->pos1 = keys[i + 1].pos;
    span->rot0 = trackcanonical(keys[i].rot);
    span->rot1 = trackcanonical(keys[i + 1].rot);
    for (int ch = 0; ch < 4; ch++) beziergetcurve(span->curve[ch], keys[i + 1].interp, ch);
    return 0;
}

int vmdsplitchannel(bonekey* keys, int i, int ch, const vmdspan* span, int frame)
{
    if (ch < bezierchR || ch > bezierchZ) return -1;
    const quat& q0 = span->rot0;
    const quat& q1 = span->rot1;
    float p0 = ch == bezierchR ? 0.0f : poscomponent(span->pos0, ch);
    float p1 = ch == bezierchR ? 0.0f : poscomponent(span->pos1, ch);
    bool unchanged;
    if (ch == bezierchR) {
        float dx = q1.x - q0.x;
        float dy = q1.y - q0.y;
        float dz = q1.z - q0.z;
        float dw = q1.w - q0.w;
        unchanged = static_cast<double>(dx * dx + dy * dy + dz * dz + dw * dw) < unchangedtiny;
    } else {
        unchanged = std::fabs(static_cast<double>(p1) - static_cast<double>(p0)) < unchangedtiny;
    }
    if (unchanged) {  // the new key keeps keys[i]'s value, copied by the caller
        setchannellinear(keys, i + 1, ch);
        setchannellinear(keys, i + 2, ch);
        return 0;
    }

    const float x1 = span->curve[ch][0];
    const float y1 = span->curve[ch][1];
    const float x2 = span->curve[ch][2];
    const float y2 = span->curve[ch][3];
    // Frames in double: a span's frames may lie further apart than an int holds.
    const double s = static_cast<double>(static_cast<std::int64_t>(span->frame1) - span->frame0);
    const double d = static_cast<double>(static_cast<std::int64_t>(frame) - span->frame0);
    const float sf = static_cast<float>(s);
    // Curve time of a frame offset u: u in float, over S in float, times 127.
    auto curvetime = [sf](double u) {
        return static_cast<float>(static_cast<double>(static_cast<float>(u) / sf) * 127.0);
    };
    auto sample = [&](piecesamples* p, double u) {
        float x = curvetime(u);
        p->xs[p->n] = x;
        p->ys[p->n] = bezierval(bezierparam(x, x1, x2), y1, y2);
        p->n++;
    };
    piecesamples left{{}, {}, 0};
    piecesamples right{{}, {}, 0};
    if (Fitting.level >= 2) {
        sample(&left, d * 0.25);
        sample(&left, d * 0.75);
    }
    sample(&left, d / 2.0);
    if (Fitting.level >= 2) {
        sample(&right, s - (s - d) * 0.75);
        sample(&right, s - (s - d) * 0.25);
    }
    sample(&right, (s + d) / 2.0);

    // The cut, its value and the slopes there and at both ends.
    const float xs = curvetime(d);
    const float ts = bezierparam(xs, x1, x2);
    const float ys = bezierval(ts, y1, y2);
    const float k0 = bezierslope(0.0f, x1, y1, x2, y2);
    const float k1 = bezierslope(1.0f, x1, y1, x2, y2);
    const float r = static_cast<float>(static_cast<double>(ys) / 127.0);

    // The exact pieces: a cubic cut at a parameter is two cubics. The parameter of the
    // cut is solved in double; the slope there, for a piece that must be fitted, is
    // the curve's true one.
    const double cp[4] = {x1, y1, x2, y2};
    const double tc = bezierparamexact(d / s * 127.0, cp[0], cp[2]);
    const float ks = static_cast<float>(bezierslopeexact(tc, cp[0], cp[1], cp[2], cp[3]));
    double exactleft[4];
    double exactright[4];
    const int nopiece = beziersplit(exactleft, exactright, tc, cp);
    // Any curve with x1 = y1 and x2 = y2 is the straight line, and so are its pieces.
    const bool straight = x1 == y1 && x2 == y2;

    // Left piece, from keys[i] to the new key: its square is xs wide and ys high. With
    // ys = 0 its value does not change.
    if (xs == 0.0f || ys == 0.0f || (nopiece & 1) != 0 || straight) {
        setchannellinear(keys, i + 1, ch);
    } else {
        float ka = k0 * (xs / ys);
        float kb = ks * (xs / ys);
        for (int j = 0; j < left.n; j++) {
            left.xs[j] = static_cast<float>(static_cast<double>(left.xs[j]) * 127.0 / static_cast<double>(xs));
            left.ys[j] = static_cast<float>(static_cast<double>(left.ys[j]) * 127.0 / static_cast<double>(ys));
        }
        writepiece(keys, i + 1, ch, 'L', ka, kb, &left, exactleft);
    }
    // Right piece, from the new key to keys[i+2]: 127 - xs wide and 127 - ys high.
    if (xs == 127.0f || ys == 127.0f || (nopiece & 2) != 0 || straight) {
        setchannellinear(keys, i + 2, ch);
    } else {
        double w = 127.0 - static_cast<double>(xs);
        double h = 127.0 - static_cast<double>(ys);
        float ka = static_cast<float>(static_cast<double>(ks) * w / h);
        float kb = static_cast<float>(static_cast<double>(k1) * w / h);
        for (int j = 0; j < right.n; j++) {
            right.xs[j] = static_cast<float>(127.0 * (1.0 - (127.0 - static_cast<double>(right.xs[j])) / w));
            right.ys[j] = static_cast<float>(127.0 * (1.0 - (127.0 - static_cast<double>(right.ys[j])) / h));
        }
        writepiece(keys, i + 2, ch, 'R', ka, kb, &right, exactright);
    }

    // The new key's value: the old motion at the cut.
    if (ch == bezierchR) {
        quatslerp(&keys[i + 1].rot, r, &q0, &q1);
    } else {
        double rd = static_cast<double>(r);
        double v = static_cast<double>(p0) * (1.0 - rd) + static_cast<double>(p1) * rd;
        setposcomponent(&keys[i + 1].pos, ch, static_cast<float>(v));
    }
    return 0;
}

int vmdforceinsertkeyframe(int* blk, bonekey* keys, std::int32_t* count, std::uint8_t* flags, int frame)
{
    if (*count < 1) {
        std::printf("Assert fail: Cannot insert [%d] frame into an empty track. \n", frame);
        return -3;
    }
    if (frame < 0) {
        std::printf(assertinsert, frame, static_cast<int>(keys[0].frame), 0, static_cast<int>(keys[0].frame), 0);
        return -3;
    }
    int added = 0;
    int i = *blk >= 0 && *blk < *count ? *blk : 0;
    if (frame < keys[0].frame) {
        // A neutral key at frame 0 first; a later frame then splits the span from it
        // to the old first key, so both slots must be free before anything changes.
        if (frame != 0 && *count + 2 > trackmaxkeys) {
            vmdinsertvacantblocks(keys, 0, 2, count);  // refuses, with its message
            return -5;
        }
        if (openslot(keys, count, flags, 0) != 0) {
            *blk = 0;
            return 0;
        }
        std::memcpy(keys[0].name, keys[1].name, namebytes);
        tracksetneutral(&keys[0]);
        added = 1;
        if (frame == 0) {
            *blk = 0;
            return added;
        }
        i = 0;
    } else if (keys[i].frame > frame) {
        // The span index lies after the frame; the slot after the last key is part
        // of every track's array.
        std::printf(assertinsert, frame, static_cast<int>(keys[i].frame), i, static_cast<int>(keys[i + 1].frame),
                    i + 1);
        return -3;
    }

    if (i == *count - 1) {
        if (frame == keys[i].frame) {
            std::printf(cannotinsert, frame, static_cast<int>(keys[i].frame), i, static_cast<int>(keys[i + 1].frame),
                        i + 1);
            return -2;
        }
        if (openslot(keys, count, flags, i + 1) != 0) return -5;
        vmdcopyblock(keys, i + 1, keys, i);
        keys[i + 1].frame = frame;
        tracksetlinear(keys, i + 1);
        *blk = i + 1;
        return added + 1;
    }

    if (frame == keys[i].frame || frame == keys[i + 1].frame) {
        std::printf(cannotinsert, frame, static_cast<int>(keys[i].frame), i, static_cast<int>(keys[i + 1].frame),
                    i + 1);
        return -2;
    }
    if (frame > keys[i + 1].frame) {
        std::printf(assertinsert, frame, static_cast<int>(keys[i].frame), i, static_cast<int>(keys[i + 1].frame),
                    i + 1);
        return -3;
    }
    if (static_cast<std::int64_t>(keys[i + 1].frame) - keys[i].frame == 1) {
        *blk = i;
        std::printf("Assert fail: Cannot devide 1-frame span. \n");
        return -4;
    }

    vmdspan span;
    vmdgetspan(&span, keys, i);
    if (openslot(keys, count, flags, i + 1) != 0) return -5;
    vmdcopyblock(keys, i + 1, keys, i);
    keys[i + 1].frame = frame;
    for (int ch = bezierchR; ch <= bezierchZ; ch++) vmdsplitchannel(keys, i, ch, &span, frame);
    *blk = i + 1;
    return added + 1;
}

int vmdinsertvacantkeys(bonekey* keys, std::int32_t* count, std::uint8_t* flags, const bonekey* ref, int refcount)
{
    if (refcount > 0 && *count == 0) {
        char name[namebytes];
        vmdtrackbonename(keys, name);
        vmdresetbonetrack(keys, count, flags, name);
    }
    int h = 0;
    for (int j = 0; j < refcount; j++) {
        h = insertframe(keys, count, flags, ref[j].frame, h);
        if (h < 0) break;
    }
    return 0;
}

int vmdinsertnonexistkey(bonekey* keys, std::int32_t* count, std::uint8_t* flags, int frame)
{
    if (*count == 0) {
        char name[namebytes];
        vmdtrackbonename(keys, name);
        vmdresetbonetrack(keys, count, flags, name);
    }
    return insertframe(keys, count, flags, frame, 0) < 0 ? -1 : 0;
}

int vmdforcedeletekeyframe(int blk, bonekey* keys, std::int32_t* count, std::uint8_t* flags)
{
    if (blk < 0) {
        std::printf(" Attn: deleting blk<0 data block. \n");
        return 0;
    }
    if (blk >= *count) {
        std::printf(" Attn: deleting blk>=max data block. \n");
        return 0;
    }
    if (blk == *count - 1) {
        *count = *count - 1;
        return 1;
    }
    if (blk == 0) std::printf(" Attn: deleting blk=0 data block. \n");
    std::int32_t before = *count;
    vmddeleteblocks(keys, count, flags, blk, 1);
    return before - *count;
}

int vmddeletevacantkeyframe(bonekey* keys, std::int32_t* count, std::uint8_t* flags, const bonekey* ref,
                            int refcount)
{
    if (refcount > 0 && ref[0].frame != 0)
        std::printf(" initial point nonzero frame time. (vmddeletevacantkeyframe) \n");
    // One pass: kept keys move down to slot kept. A key deleted while none is kept
    // would have been deleted at index 0, which is reported while others remain.
    const int n = *count;
    int left = n;  // keys the track would hold at this point
    int kept = 0;
    int i = 0;
    int j = 0;
    while (j < refcount && i < n) {
        int a = ref[j].frame;
        int b = keys[i].frame;
        if (a == b) {
            if (kept != i) {
                vmdcopyblock(keys, kept, keys, i);
                flags[kept] = flags[i];
            }
            kept++;
            i++;
            j++;
        } else if (a > b) {
            if (kept == 0 && left > 1) std::printf(" Attn: deleting blk=0 data block. \n");
            left--;
            i++;
        } else {
            j++;
        }
    }
    // Keys after the reference's last key go as well.
    *count = kept;
    return 0;
}

int vmdtrackbonename(const bonekey* keys, char* out)
{
    const char* name = "(none)";
    for (int t = 0; t < trackcount; t++)
        if (keys == bonetracks[t].keys) name = trackbonenames[static_cast<std::size_t>(t)];
    for (const worktrackname& m : mixtracknames)
        if (keys == worktracks[m.work].keys) name = trackbonenames[static_cast<std::size_t>(m.track)];
    std::strcpy(out, name);
    return 0;
}
