// Arm twist split: separates the roll of an arm, elbow or wrist key about its twist
// axis, and in the elbow and sleeve modes estimates that roll from the key's bend
// and from the keys before it.
//
// Values are floats; sqrt, acos, sin and cos are taken in double and stored as
// float, and every comparison against a constant is made in double. Arithmetic
// with whole-number constants (90 / 210, 360, ...) stays in float; decimal factors
// (0.15, 0.7, 0.08) and the two angle conversions are double constants.
#include <cassert>
#include <cmath>
#include <cstdio>

#include "options/options.h"
#include "support/support.h"
#include "toolkit/toolkit.h"
#include "twist.h"

namespace {

constexpr double degperrad = 57.29577866666166;  // radians to degrees: tang, fulls, fang
constexpr double halfturndeg = 180.0;            // with pifold: angfold and sleevefulls
constexpr double pifold = 3.1415927;
constexpr double shortpair = 1e-6;  // a pair (u, v) shorter than this has no angle
constexpr std::int32_t modestd = 0;
constexpr std::int32_t modefwd = 3;
constexpr std::int32_t modeelbow = 0xEC;
constexpr std::int32_t modesleeve = 0xEF;
constexpr std::int8_t sideleft = 12;
constexpr std::int8_t sideright = 3;
constexpr std::uint8_t on = 255;

constexpr quat identity{0.0f, 0.0f, 0.0f, 1.0f};

quat canonicalof(quat q)
{
    if (q.w < 0.0f) q = quat{-q.x, -q.y, -q.z, -q.w};
    return q;
}

quat conjof(const quat& q)
{
    return quat{-q.x, -q.y, -q.z, q.w};
}

// r * p * r^-1 as two plain products, the right one first.
quat conjugated(const quat& r, const quat& p)
{
    quat rinv = conjof(r);
    quat t, out;
    quatmul(&t, &p, &rinv);
    quatmul(&out, &r, &t);
    return out;
}

// The shortest arc taking the unit direction a to +X. For a at or next to -X the
// shortest arc gives (0, 0, 0, -1), no rotation; the half turn about Z takes such
// a direction to (or close to) +X.
quat toxframe(const quat& a)
{
    const quat xdir{1.0f, 0.0f, 0.0f, 0.0f};
    quat r;
    quatfromto(&r, &a, &xdir);
    if (r.w < 0.0f) r = quat{0.0f, 0.0f, 1.0f, 0.0f};
    return r;
}

// The unit vector of (axis.x, axis.y, axis.z), w = 0; false when it has no length.
bool unitaxis(quat* out, const quat& axis)
{
    return twistunitaxis(out, &axis);
}

float pairlength(float u, float v)
{
    return static_cast<float>(std::sqrt(static_cast<double>(u * u + v * v)));
}

// The pair (u, v) of a rotation seen in a frame (x and w) scaled to unit length
// with v >= 0; false when the pair is too short to give an angle.
bool unitpair(float* u, float* v)
{
    float l = pairlength(*u, *v);
    if (static_cast<double>(l) < shortpair) return false;
    *u = *u / l;
    *v = *v / l;
    if (*v < 0.0f) {
        *u = -*u;
        *v = -*v;
    }
    return true;
}

// The rotation by the half angle h (radians) about the unit direction a.
quat aboutaxis(const quat& a, float h)
{
    float s = static_cast<float>(std::sin(static_cast<double>(h)));
    float c = static_cast<float>(std::cos(static_cast<double>(h)));
    return quat{s * a.x, s * a.y, s * a.z, c};
}

// value limited to center +- range.
float limitaround(float value, float center, float range)
{
    if (static_cast<double>(value - center) > static_cast<double>(range)) return center + range;
    if (static_cast<double>(value - center) < -static_cast<double>(range)) return center - range;
    return value;
}

float clampto(float value, double lo, double hi)
{
    if (static_cast<double>(value) < lo) return static_cast<float>(lo);
    if (static_cast<double>(value) > hi) return static_cast<float>(hi);
    return value;
}

// A confidence at or above 0.3 grows by 0.08 up to 1.0, one below shrinks by 0.7.
float decayed(float v)
{
    if (static_cast<double>(v) >= 0.3) return clampto(static_cast<float>(static_cast<double>(v) + 0.08), 0.0, 1.0);
    return static_cast<float>(static_cast<double>(v) * 0.7);
}

// The roll about a that is left once the roll about the second axis a2 has been
// taken out of rot, in degrees (-180..180). An axis2 without length takes nothing out.
float sleevefullsof(const quat& rot, const quat& a, const quat& axis2)
{
    quat tw2 = identity;
    quat a2;
    if (unitaxis(&a2, axis2)) {
        quat p = conjugated(toxframe(a2), canonicalof(rot));
        float u = p.x;
        float v = p.w;
        if (unitpair(&u, &v)) tw2 = quat{u * a2.x, u * a2.y, u * a2.z, v};
    }
    quat tw2inv = conjof(tw2);
    quat rest;
    quatmulpos(&rest, &rot, &tw2inv);

    quat p = conjugated(toxframe(a), canonicalof(rest));
    float u = p.x;
    float v = p.w;
    if (!unitpair(&u, &v)) return 0.0f;
    return static_cast<float>(2.0 * static_cast<double>(atan2xy(v, u)) * halfturndeg / pifold);
}

bool inresetlist(std::int8_t side, std::int32_t frame)
{
    const std::int32_t* list = side == sideleft ? resetframesL : resetframesR;
    std::int32_t n = side == sideleft ? numresetframesL : numresetframesR;
    if (n > framelistsize) n = framelistsize;
    for (std::int32_t i = 0; i < n; i++)
        if (list[i] == frame) return true;
    return false;
}

// A jump of realtang away from lastHand of more than 180.01 degrees, at a frame past
// 0 with report lines enabled: nothing at a reset frame of the side; else a set
// collector takes the frame, and a collector holding 0 (or none) lets a report
// line be added while fewer than 31 stand.
void jumptest(float lastHand, float realtang, std::int32_t* jumpframe, std::int8_t side, std::int32_t frame)
{
    if (!(std::fabs(static_cast<double>(lastHand - realtang)) > 180.01)) return;
    if (frame < 1 || twistwarnoff != 0 || (side != sideleft && side != sideright)) return;
    if (inresetlist(side, frame)) return;
    if (jumpframe != nullptr && *jumpframe != 0) {
        *jumpframe = frame;
        return;
    }
    if (numtwistwarn < 0 || numtwistwarn > 30) return;
    const char* text;
    if (japaneseuser != 0 && sjisconsole != 0)
        text = side == sideleft ? "(L)左腕-左手首間: フレーム %d 付近(手前)"_sj : "(R)右腕-右手首間: フレーム %d 付近(手前)"_sj;
    else
        text = side == sideleft ? "Left arm (between shoulder and wrist): frame %d (and before)"
                                : "Right arm (between shoulder and wrist): frame %d (and before)";
    int before = static_cast<int>(frame - 1);
    std::snprintf(twistwarnlist[numtwistwarn], twistwarnbytes, text, before);
    std::snprintf(twistwarnlistdlg[numtwistwarn], twistwarnbytes, text, before);
    numtwistwarn++;
}

// One diagnostic line after its condition text: the elbow and frame, then tang
// with lastHand and valHand as they stand.
void diagtail(std::int8_t side, std::int32_t frame, float tang, const armsplitstate& st)
{
    sjisprintf(side == sideleft ? "左ひじ F=%ld "_sj : "右ひじ F=%ld "_sj, static_cast<long>(frame));
    std::printf("tang=%6.1f (real=%6.1f(%4.2f))", static_cast<double>(tang), static_cast<double>(st.lastHand),
                static_cast<double>(st.valHand));
    std::printf("\n");
}

void diagline(const char* cond, std::int8_t side, std::int32_t frame, float tang, const armsplitstate& st)
{
    std::printf("%s", cond);
    diagtail(side, frame, tang, st);
}

}  // namespace

int armsplitmeasure(armsplitmeas* m, const quat* rot, const quat* a, std::int8_t side)
{
    quat q = conjugated(toxframe(*a), canonicalof(*rot));
    float x = q.x;
    float y = q.y;
    float z = q.z;
    float w = q.w;
    m->inframe = q;

    // The image of the axis, k, and the bend angle between the axis and k.
    float k0 = x * x + w * w - y * y - z * z;
    float k1 = 2.0f * (x * y + z * w);
    float k2 = 2.0f * (x * z - y * w);
    if (static_cast<double>(k0) > 0.99999)
        m->angfold = 0.0f;
    else if (static_cast<double>(k0) < -0.99999)
        m->angfold = 180.0f;
    else
        m->angfold = static_cast<float>(std::acos(static_cast<double>(k0)) * halfturndeg / pifold);

    // The image of -Y with the bend undone along the shortest arc s: its angle
    // around the axis is the roll. Near a fold of 180 degrees s is no rotation,
    // which leaves the image perpendicular to the axis all the same.
    quat mimg{-2.0f * (x * y - z * w), -(y * y + w * w - x * x - z * z), -2.0f * (y * z + x * w), 0.0f};
    const quat kimg{k0, k1, k2, 0.0f};
    const quat xdir{1.0f, 0.0f, 0.0f, 0.0f};
    quat s;
    quatfromto(&s, &kimg, &xdir);
    quat ceY = conjugated(s, mimg);
    m->tang = static_cast<float>(static_cast<double>(atan2xy(-ceY.y, -ceY.z)) * degperrad);

    // The bend direction around the axis, undefined (0) for a bend too small to
    // point anywhere or a fold of exactly 180 degrees.
    if (side == sideright) {
        m->b1 = -k1;
        m->b2 = k2;
    } else {
        m->b1 = k1;
        m->b2 = -k2;
    }
    float flen = pairlength(m->b1, m->b2);
    if (static_cast<double>(flen) < shortpair)
        m->fulls = 0.0f;
    else
        m->fulls = static_cast<float>(static_cast<double>(atan2xy(m->b2, m->b1)) * degperrad);
    return 0;
}

float armsplitrealtang(float tang, float foutP, float foutM, armsplitstate* st, std::uint8_t* tanginrange,
                       std::int32_t* jumpframe, std::int8_t side, std::int32_t frame)
{
    const bool diag =
        NeuralNet != 0 && Info.displayLevel != 0 && (side == sideleft || side == sideright) && frame >= 0;
    const double p = foutP;
    const double m = foutM;
    const double t = tang;
    *tanginrange = 0;
    float realtang;
    if (t >= -45.0 && t <= 120.0) {
        realtang = tang;
        *tanginrange = on;
        if (diag) {
            if (p > 0.0 && m > 0.0) diagline(" foutP>0 & foutM>0 - ", side, frame, tang, *st);
            if (p < 0.0 && m < 0.0 && t < -15.0) diagline(" foutP<0 & foutM<0 & tang<-15 - ", side, frame, tang, *st);
            if (p < 0.0 && m < 0.0 && t > 90.0) diagline(" foutP<0 & foutM<0 & tang>90 - ", side, frame, tang, *st);
        }
        jumptest(st->lastHand, realtang, jumpframe, side, frame);
        st->lastHand = realtang;
        st->valHand = 1.0f;
    } else if (static_cast<double>(st->valHand) < 0.3) {
        if (diag) {
            if (p > 0.0 && m > 0.0) diagline(" foutP>0 & foutM>0 - ", side, frame, tang, *st);
            if (p < 0.0 && m < 0.0) diagline(" foutP<0 & foutM<0 - ", side, frame, tang, *st);
            if (p > -0.2 && p < 0.2) diagline(" -0.2<foutP<0.2 - ", side, frame, tang, *st);
            if (m > -0.05 && m < 0.05) diagline(" -0.05<foutM<0.05 - ", side, frame, tang, *st);
        }
        // The networks name the direction only when they disagree in sign; the
        // fixed window decides otherwise. valHand stays unsure either way.
        if (NeuralNet != 0 && p > 0.0 && m < 0.0) {
            realtang = t < 0.0 ? tang + 360.0f : tang;
        } else if (NeuralNet != 0 && p < 0.0 && m > 0.0) {
            realtang = t < 0.0 ? tang : tang - 360.0f;
        } else {
            realtang = t < -145.0 ? tang + 360.0f : tang;
            st->lastHand = realtang;
        }
    } else {
        // Sure of the previous key: the reading nearest to lastHand.
        if (std::fabs(static_cast<double>(tang + 360.0f - st->lastHand)) < 180.0) {
            realtang = tang + 360.0f;
        } else if (std::fabs(static_cast<double>(tang - 360.0f - st->lastHand)) < 180.0) {
            realtang = tang - 360.0f;
        } else if (std::fabs(static_cast<double>(tang - st->lastHand)) < 180.0) {
            realtang = tang;
        } else {
            realtang = tang;
            st->valHand = static_cast<float>(static_cast<double>(st->valHand) * 0.15);
        }
        st->lastHand = realtang;
        if (diag) {
            const double r = realtang;
            if (p > 0.7 && r < -45.0) diagline(" foutP>0.7 & realtang<-45 - ", side, frame, tang, *st);
            if (p < -0.7 && r > 120.0) {
                std::printf(" foutP(%g)<-0.7 & realtang>120 - ", p);
                diagtail(side, frame, tang, *st);
            }
            if (m > 0.7 && r > 120.0) diagline(" foutM>0.7 & realtang>120 - ", side, frame, tang, *st);
            if (m < -0.7 && r < -45.0) diagline(" foutM<-0.7 & realtang<-45 - ", side, frame, tang, *st);
        }
    }
    return realtang;
}

float armsplitrealfulls(float angfold, float fulls, float realtang, float* sleevefulls, armsplitstate* st,
                        std::int32_t mode, std::uint8_t update)
{
    if (mode == modesleeve) {
        *sleevefulls = limitaround(*sleevefulls, realtang, 175.0f);
        st->lastSleeve = *sleevefulls;
        st->valSleeve = st->valHand;
    }
    const double fold = angfold;
    const double f = fulls;
    float realfulls;
    if (fold < 11.5) {
        // Hardly bent: the bend direction means nothing, the roll decides.
        realfulls = realtang * 90.0f / 210.0f;
        st->valArm = fold < 7.0 ? 0.0f : static_cast<float>(0.1);
        st->lastArm = realfulls;
    } else if (f <= -170.0 || f >= -90.0) {
        realfulls = f <= -170.0 ? fulls + 360.0f : fulls;
        st->valArm = clampto((angfold - 11.0f) / 12.0f, 0.1, 1.0);
        realfulls = limitaround(realfulls, realtang, 175.0f);
        st->lastArm = realfulls;
    } else if (static_cast<double>(st->valArm) < 0.8) {
        // Bent towards the ambiguous sector: the fixed window, held near realtang.
        realfulls = f < -145.0 ? fulls + 360.0f : fulls;
        float range = 90.0f + std::fabs(realtang) * 85.0f / 270.0f;
        if (static_cast<double>(range) > 175.0) range = 175.0f;
        realfulls = limitaround(realfulls, realtang, range);
        if (static_cast<double>(st->valArm) < 0.3) st->valArm = static_cast<float>(0.35);
        st->lastArm = realfulls;
    } else {
        // Sure of the previous key: continuity with lastArm.
        if (std::fabs(static_cast<double>(fulls + 360.0f - st->lastArm)) < 180.0) {
            realfulls = fulls + 360.0f;
        } else if (std::fabs(static_cast<double>(fulls - st->lastArm)) < 180.0) {
            realfulls = fulls;
        } else {
            realfulls = fulls;
            st->valArm = static_cast<float>(static_cast<double>(st->valArm) * 0.15);
        }
        st->lastArm = realfulls;
        realfulls = limitaround(realfulls, realtang, 175.0f);
        if (update != 0) {
            float factor = clampto((180.0f - std::fabs(realfulls - st->lastArm)) / 80.0f, 0.0, 1.0);
            st->valArm = st->valArm * factor;
        }
        st->lastArm = realfulls;
    }
    return realfulls;
}

float armsplitfang(float realfulls, float hingeoffset, float realtang, float angfold, float sleevefulls,
                   std::int32_t mode)
{
    realfulls = realfulls - hingeoffset;
    const float t = realtang * 90.0f / 210.0f;
    const double fold = angfold;
    float fang;
    if (fold < 3.0) {
        fang = t;
    } else if (fold < 22.0) {
        float w = fold < 12.0 ? 1.0f : 1.0f - (angfold - 12.0f) / 10.0f;
        fang = realfulls * (1.0f - w) + t * w;
    } else {
        fang = realfulls;
    }
    if (mode == modesleeve) {
        const std::int8_t sleevemode = static_cast<std::int8_t>(SleeveMode);
        if (sleevemode == 1)
            fang = fang * (1.0f - kSLV) + sleevefulls * kSLV;
        else if (sleevemode >= 2)
            fang = realtang * (1.0f - kSLV) + sleevefulls * kSLV;
    }
    if (static_cast<double>(fang) > 178.0) fang = 178.0f;
    if (static_cast<double>(fang) < -178.0) fang = -178.0f;
    return fang;
}

int armtwistsplitcore(quat* rest, quat* twist, const quat* rot, const quat* axis, const quat* axis2, float ratio,
                      float hingeoffset, const quat* parentrot, float* lastArm, float* valArm, float* lastHand,
                      float* valHand, float* lastSleeve, float* valSleeve, std::uint8_t update,
                      std::int32_t* jumpframe, float* foutPout, float* foutMout, std::uint8_t* nnused,
                      std::uint8_t* tanginrange, std::int32_t mode, std::int8_t side, std::int32_t frame)
{
    const bool elbow = mode == modeelbow || mode == modesleeve;
    assert(elbow || mode == modestd || mode == modefwd);
    assert(elbow ? (side == sideleft || side == sideright) : side == 0);

    // Inputs are copied first: rest may be the record of rot.
    const quat q = *rot;
    const quat axis1 = *axis;
    const quat axissecond = *axis2;
    const quat parent = *parentrot;

    quat a;
    if (!unitaxis(&a, axis1)) {
        *twist = identity;
        *rest = canonicalof(q);
        return 0;
    }
    armsplitstate st{*lastArm, *valArm, *lastHand, *valHand, *lastSleeve, *valSleeve};

    armsplitmeas meas;
    armsplitmeasure(&meas, &q, &a, side);

    float foutP = 0.0f;
    float foutM = 0.0f;
    std::uint8_t used = 0;
    std::uint8_t inrange = 0;
    quat tw = identity;
    if (!elbow) {
        // The projection of the rotation onto the axis.
        float u = meas.inframe.x;
        float v = meas.inframe.w;
        if (unitpair(&u, &v)) {
            if (ratio == 1.0f)
                tw = quat{u * a.x, u * a.y, u * a.z, v};
            else
                tw = aboutaxis(a, atan2xy(v, u) * ratio);
        }
    } else {
        // The axis as the parent bone turns it, mirrored by side, for the networks.
        quat turned = conjugated(parent, a);
        quat d = side == sideright ? quat{turned.x, -turned.y, turned.z, 0.0f}
                                   : quat{turned.x, turned.y, -turned.z, 0.0f};
        float sleevefulls = mode == modesleeve ? sleevefullsof(q, a, axissecond) : 0.0f;

        nnsetinput(meas.tang, d.x, d.y, d.z, meas.angfold, meas.b1, meas.b2);
        foutP = nnfoutP();
        foutM = nnfoutM();
        used = on;

        float realtang = armsplitrealtang(meas.tang, foutP, foutM, &st, &inrange, jumpframe, side, frame);
        float realfulls = armsplitrealfulls(meas.angfold, meas.fulls, realtang, &sleevefulls, &st, mode, update);
        float fang = armsplitfang(realfulls, hingeoffset, realtang, meas.angfold, sleevefulls, mode);
        float half =
            static_cast<float>(static_cast<double>(fang) / degperrad / 2.0 * static_cast<double>(ratio));
        tw = aboutaxis(a, half);
    }

    quat twinv = conjof(tw);
    quat rs;
    if (mode == modestd)
        quatmulpos(&rs, &q, &twinv);
    else
        quatmulpos(&rs, &twinv, &q);
    *rest = rs;
    *twist = tw;

    if (update != 0) {
        *lastArm = st.lastArm;
        *valArm = decayed(st.valArm);
        *lastHand = st.lastHand;
        *valHand = decayed(st.valHand);
        *lastSleeve = st.lastSleeve;
        *valSleeve = decayed(st.valSleeve);
        if (foutPout != nullptr) *foutPout = foutP;
        if (foutMout != nullptr) *foutMout = foutM;
        if (nnused != nullptr) *nnused = used;
        if (tanginrange != nullptr) *tanginrange = inrange;
    }
    return 0;
}
