// The rest-pose correction solver: from the two pose descriptions, per bone the
// rotation that turns the source skeleton's rest direction onto the target's,
// the corrections carried down the chains, and the twist axes of both sides.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "options/options.h"
#include "posecorr.h"
#include "toolkit/toolkit.h"

namespace {

constexpr double degtorad = 3.1415927 / 180.0;  // as the options' angles are converted everywhere
constexpr quat identity{0.0f, 0.0f, 0.0f, 1.0f};

// One side of the solver: its pose description, its kind and arm angles (radians),
// and where its rest directions and twist axes go.
struct side {
    const posedesc* d;
    bool vrm;
    float angleL;  // arm angle of the left body side
    float angleR;
    quat* rest;    // posesolved.restS or restT
    quat* twist;   // posesolved.twistS or twistT
};

bool has(const side& s, int joint)
{
    return s.d->given[joint] != 0;
}

const quat& at(const side& s, int joint)
{
    return s.d->joints[joint];
}

float anglefrom(float degrees)
{
    return static_cast<float>(static_cast<double>(degrees) * degtorad);
}

// Turns a direction of a VRM side in the XY plane by its arm angle: a VRM
// skeleton's arms hang down by that angle. Products in double, stored as floats.
void vrmturn(quat* v, const side& s, bool left)
{
    const double a = static_cast<double>(left ? s.angleL : s.angleR);
    const double c = std::cos(a), sn = std::sin(a);
    const double x = static_cast<double>(v->x), y = static_cast<double>(v->y);
    if (left) {
        v->x = static_cast<float>(x * c + y * sn);
        v->y = static_cast<float>(-x * sn + y * c);
    } else {
        v->x = static_cast<float>(x * c - y * sn);
        v->y = static_cast<float>(x * sn + y * c);
    }
}

void negate3(quat* v)
{
    vecset3(v, -v->x, -v->y, -v->z);
}

// The shortest-arc rotation from the source direction onto the target direction;
// both are left at unit length (a vector shorter than 1e-6 stays as it is).
void align(quat* out, quat* source, quat* target)
{
    vecnormalize(source);
    vecnormalize(target);
    quatfromto(out, source, target);
}

bool bothhave(const side& s, const side& t, int a, int b)
{
    return has(s, a) && has(s, b) && has(t, a) && has(t, b);
}

// ---- Twist axes ----

struct twistdef {
    int key, start, end;  // the twist key, and the joints the axis runs between
    bool left;
};
constexpr twistdef twistdefs[posetwistcount] = {
    {pjLAT, pjLUA, pjLLA, true},
    {pjLWT, pjLLA, pjLW, true},
    {pjRAT, pjRUA, pjRLA, false},
    {pjRWT, pjRLA, pjRW, false},
};

// The key's vector as given; else a VRM side's default, pointing down by the arm
// angle; else the unit direction between the joints as they stand, given or not
// (never-read joints are zero). Keys and joints enter with x >= 0.
void twistaxis(quat* out, const side& s, const twistdef& t)
{
    if (has(s, t.key)) {
        vecset3(out, at(s, t.key).x, at(s, t.key).y, at(s, t.key).z);
        if (out->x < 0.0f) negate3(out);
    } else if (s.vrm) {
        const double a = static_cast<double>(t.left ? s.angleL : s.angleR);
        vecset3(out, static_cast<float>(std::cos(a)), static_cast<float>(t.left ? -std::sin(a) : std::sin(a)), 0.0f);
    } else {
        vecsub(out, &at(s, t.end), &at(s, t.start));
        vecnormalize(out);
        if (out->x < 0.0f) negate3(out);
    }
}

// ---- Arm chains ----

struct armdef {
    bool left;
    const char* name;  // "Left" or "Right", for the upper-arm lines
    int shoulder, upper, armtwist, elbow, handtwist, wrist, handtoe, middle;  // joints
    int bshoulder, barm, belbow, bwrist;                                       // bones
    int twarm, twhand;                                                         // twist axes
    const std::uint8_t *gshoulder, *garm, *gelbow, *gwrist;
};

const armdef leftarm = {true, "Left", pjLSL, pjLUA, pjLAT, pjLLA, pjLWT, pjLW, pjLHT, pjLMP,
                        pbLeftShoulder, pbLeftArm, pbLeftElbow, pbLeftWrist, twLeftArm, twLeftHand,
                        &PoseCorrectionLeftShoulder, &PoseCorrectionLeftUpperArm, &PoseCorrectionLeftLowerArm,
                        &PoseCorrectionLeftWrist};
const armdef rightarm = {false, "Right", pjRSL, pjRUA, pjRAT, pjRLA, pjRWT, pjRW, pjRHT, pjRMP,
                         pbRightShoulder, pbRightArm, pbRightElbow, pbRightWrist, twRightArm, twRightHand,
                         &PoseCorrectionRightShoulder, &PoseCorrectionRightUpperArm, &PoseCorrectionRightLowerArm,
                         &PoseCorrectionRightWrist};

// A side's direction of a bone from its two joints, else from its twist key or a
// VRM kind as the side's twist axis (negated on the right, which points to -x);
// a VRM side's direction is then turned. False when the side gives neither.
bool limbdirection(quat* out, const side& s, const armdef& a, int from, int to, int twistkey, int axis)
{
    if (has(s, to) && has(s, from)) {
        vecsub(out, &at(s, to), &at(s, from));
    } else if (has(s, twistkey) || s.vrm) {
        vecset3(out, s.twist[axis].x, s.twist[axis].y, s.twist[axis].z);
        if (!a.left) negate3(out);
    } else {
        return false;
    }
    if (s.vrm) vrmturn(out, s, a.left);
    return true;
}

void armchain(const armdef& a, side& s, side& t)
{
    quat* corr = posesolved.corr;
    if (*a.gshoulder != 0 && s.d->modelPMX != 0 && t.d->modelPMX != 0 && bothhave(s, t, a.shoulder, a.upper)) {
        vecsub(&s.rest[a.bshoulder], &at(s, a.upper), &at(s, a.shoulder));
        vecsub(&t.rest[a.bshoulder], &at(t, a.upper), &at(t, a.shoulder));
        align(&corr[a.bshoulder], &s.rest[a.bshoulder], &t.rest[a.bshoulder]);
    } else {
        corr[a.bshoulder] = identity;
    }
    posesolved.parent[a.bshoulder] = identity;

    corr[a.barm] = corr[a.bshoulder];
    if (*a.garm != 0) {
        quat ds, dt;
        const bool founds = limbdirection(&ds, s, a, a.upper, a.elbow, a.armtwist, a.twarm);
        const bool foundt = limbdirection(&dt, t, a, a.upper, a.elbow, a.armtwist, a.twarm);
        if (founds) {
            s.rest[a.barm] = ds;
            std::printf("bonevec%sArmS=(%g %g) \n", a.name, static_cast<double>(ds.x), static_cast<double>(ds.y));
        }
        if (foundt) {
            t.rest[a.barm] = dt;
            std::printf("bonevec%sArmT=(%g %g) \n", a.name, static_cast<double>(dt.x), static_cast<double>(dt.y));
        }
        if (founds && foundt) align(&corr[a.barm], &s.rest[a.barm], &t.rest[a.barm]);
    }

    corr[a.belbow] = corr[a.barm];
    if (*a.gelbow != 0) {
        quat ds, dt;
        const bool founds = limbdirection(&ds, s, a, a.elbow, a.wrist, a.handtwist, a.twhand);
        const bool foundt = limbdirection(&dt, t, a, a.elbow, a.wrist, a.handtwist, a.twhand);
        if (founds) s.rest[a.belbow] = ds;
        if (foundt) t.rest[a.belbow] = dt;
        if (founds && foundt) align(&corr[a.belbow], &s.rest[a.belbow], &t.rest[a.belbow]);
    }

    corr[a.bwrist] = corr[a.belbow];
    if (*a.gwrist != 0) {
        int tip = -1;
        if (bothhave(s, t, a.handtoe, a.wrist))
            tip = a.handtoe;
        else if (bothhave(s, t, a.middle, a.wrist))
            tip = a.middle;
        if (tip >= 0) {
            for (side* v : {&s, &t}) {
                vecsub(&v->rest[a.bwrist], &at(*v, tip), &at(*v, a.wrist));
                if (v->vrm) vrmturn(&v->rest[a.bwrist], *v, a.left);
            }
            align(&corr[a.bwrist], &s.rest[a.bwrist], &t.rest[a.bwrist]);
        }
    }

    posesolved.parent[a.barm] = corr[a.bshoulder];
    posesolved.parent[a.belbow] = corr[a.barm];
    posesolved.parent[a.bwrist] = corr[a.belbow];
}

// ---- Legs ----

struct legdef {
    int upper, lower, ankle, toe, toeik;  // joints
    int bupper, blower, bfoot;           // bones
    const std::uint8_t *gupper, *glower, *gfoot;
};

const legdef legs[2] = {
    {pjLUL, pjLLL, pjLF, pjLFT, pjLFK, pbLeftUpperLeg, pbLeftLowerLeg, pbLeftFoot, &PoseCorrectionLeftUpperLeg,
     &PoseCorrectionLeftLowerLeg, &PoseCorrectionLeftFoot},
    {pjRUL, pjRLL, pjRF, pjRFT, pjRFK, pbRightUpperLeg, pbRightLowerLeg, pbRightFoot, &PoseCorrectionRightUpperLeg,
     &PoseCorrectionRightLowerLeg, &PoseCorrectionRightFoot},
};

// The bone from joint `from` to joint `to` on both sides, aligned into its correction.
void alignpair(int bone, int from, int to, side& s, side& t)
{
    vecsub(&s.rest[bone], &at(s, to), &at(s, from));
    vecsub(&t.rest[bone], &at(t, to), &at(t, from));
    align(&posesolved.corr[bone], &s.rest[bone], &t.rest[bone]);
}

void legchain(const legdef& g, side& s, side& t)
{
    quat* corr = posesolved.corr;
    if (*g.gupper != 0 && bothhave(s, t, g.upper, g.lower))
        alignpair(g.bupper, g.upper, g.lower, s, t);
    else
        corr[g.bupper] = identity;
    posesolved.parent[g.bupper] = identity;

    if (*g.glower != 0 && bothhave(s, t, g.lower, g.ankle))
        alignpair(g.blower, g.lower, g.ankle, s, t);
    else
        corr[g.blower] = corr[g.bupper];
    posesolved.parent[g.blower] = corr[g.bupper];

    int tip = -1;
    if (*g.gfoot != 0) {
        if (bothhave(s, t, g.toe, g.ankle))
            tip = g.toe;
        else if (bothhave(s, t, g.toeik, g.ankle))
            tip = g.toeik;
    }
    if (tip >= 0)
        alignpair(g.bfoot, g.ankle, tip, s, t);
    else
        corr[g.bfoot] = corr[g.blower];
    posesolved.parent[g.bfoot] = corr[g.blower];
}

// ---- Hands: thumb and fingers ----

constexpr double addrotdegtorad = 3.14159265359 / 180.0;  // the extra thumb-0 turn's own conversion
constexpr double shortsegment = 0.2;                      // a segment below this part of the average is rejected

struct fingerdef {
    int prox, intm, dist, tip;  // joints
    int bone1;                  // the first of its three bones (thumb: thumb 0)
    const std::uint8_t* gate;
};

struct handdef {
    bool left;
    int wrist;     // joint
    int bwrist;    // bone
    fingerdef thumb;
    fingerdef fingers[4];  // index, middle, ring, little
    const std::uint8_t* thumbzerogate;
    const float *addx, *addy, *addz;  // extra thumb-0 turn, degrees
};

const handdef lefthand = {
    true, pjLW, pbLeftWrist,
    {pjLTP, pjLTI, pjLTD, pjLTT, pbLeftThumb0, &PoseCorrectionFingerLeftThumb},
    {{pjLIP, pjLII, pjLID, pjLIT, pbLeftIndex1, &PoseCorrectionFingerLeftIndex},
     {pjLMP, pjLMI, pjLMD, pjLMT, pbLeftMiddle1, &PoseCorrectionFingerLeftMiddle},
     {pjLRP, pjLRI, pjLRD, pjLRT, pbLeftRing1, &PoseCorrectionFingerLeftRing},
     {pjLLP, pjLLI, pjLLD, pjLLT, pbLeftLittle1, &PoseCorrectionFingerLeftLittle}},
    &PoseCorrectionLeftThumbZero,
    &ForceLeftThumbZeroAddRotX, &ForceLeftThumbZeroAddRotY, &ForceLeftThumbZeroAddRotZ,
};
const handdef righthand = {
    false, pjRW, pbRightWrist,
    {pjRTP, pjRTI, pjRTD, pjRTT, pbRightThumb0, &PoseCorrectionFingerRightThumb},
    {{pjRIP, pjRII, pjRID, pjRIT, pbRightIndex1, &PoseCorrectionFingerRightIndex},
     {pjRMP, pjRMI, pjRMD, pjRMT, pbRightMiddle1, &PoseCorrectionFingerRightMiddle},
     {pjRRP, pjRRI, pjRRD, pjRRT, pbRightRing1, &PoseCorrectionFingerRightRing},
     {pjRLP, pjRLI, pjRLD, pjRLT, pbRightLittle1, &PoseCorrectionFingerRightLittle}},
    &PoseCorrectionRightThumbZero,
    &ForceRightThumbZeroAddRotX, &ForceRightThumbZeroAddRotY, &ForceRightThumbZeroAddRotZ,
};

// The plausibility test of one finger: per side its average segment length (none
// without a given pair) and a reject flag that stays set for the rest of the finger.
struct fingercheck {
    bool hasavg[2];
    float avg[2];
    bool rejected[2];
};

fingercheck fingercheckstart(const fingerdef& f, int wrist, const side& s, const side& t)
{
    fingercheck c{};
    const int pairs[3][2] = {{wrist, f.prox}, {f.prox, f.intm}, {f.intm, f.dist}};
    const side* sides[2] = {&s, &t};
    for (int k = 0; k < 2; k++) {
        float sum = 0.0f;
        int n = 0;
        for (const auto& p : pairs) {
            if (!has(*sides[k], p[0]) || !has(*sides[k], p[1])) continue;
            sum += vecdistance(&at(*sides[k], p[0]), &at(*sides[k], p[1]));
            n++;
        }
        c.hasavg[k] = n > 0;
        if (n > 0) c.avg[k] = sum / static_cast<float>(n);
    }
    return c;
}

// Tests the pair just formed; true while no segment of the finger was rejected.
bool fingerusable(fingercheck* c, const quat& source, const quat& target)
{
    const quat* dirs[2] = {&source, &target};
    for (int k = 0; k < 2; k++)
        if (c->hasavg[k] && shortsegment * static_cast<double>(c->avg[k]) > static_cast<double>(veclength(dirs[k])))
            c->rejected[k] = true;
    return !c->rejected[0] && !c->rejected[1];
}

// Forms the bone's pair from joint `from` to joint `to` on both sides, each VRM side turned.
void formpair(int bone, int from, int to, side& s, side& t, bool left)
{
    for (side* v : {&s, &t}) {
        vecsub(&v->rest[bone], &at(*v, to), &at(*v, from));
        if (v->vrm) vrmturn(&v->rest[bone], *v, left);
    }
}

// The thumb-0 rest direction of a side from its kind's two angles; a VRM side's is turned.
void thumbzerofromangles(quat* out, const side& v, bool left)
{
    const double z = static_cast<double>(
        anglefrom(v.vrm ? PoseCorrectionVRMAngleThumbZeroZ : PoseCorrectionPMXAngleThumbZeroZ));
    const double y = static_cast<double>(
        anglefrom(v.vrm ? PoseCorrectionVRMAngleThumbZeroY : PoseCorrectionPMXAngleThumbZeroY));
    const double x = std::cos(z) * std::cos(y);
    vecset3(out, static_cast<float>(left ? x : -x), static_cast<float>(-std::cos(z) * std::sin(y)),
            static_cast<float>(-std::sin(z)));
    if (v.vrm) vrmturn(out, v, left);
}

// The extra thumb-0 turn: identity ⊗ Z ⊗ Y ⊗ X, or the identity while all three are exactly 0.
quat extraturn(const handdef& h)
{
    quat r = identity;
    const bool turned = !(*h.addx == 0.0f) || !(*h.addy == 0.0f) || !(*h.addz == 0.0f);  // a NaN turns too
    if (!turned) return r;
    const double hx = static_cast<double>(*h.addx) * addrotdegtorad / 2.0;
    const double hy = static_cast<double>(*h.addy) * addrotdegtorad / 2.0;
    const double hz = static_cast<double>(*h.addz) * addrotdegtorad / 2.0;
    const quat qz{0.0f, 0.0f, static_cast<float>(std::sin(hz)), static_cast<float>(std::cos(hz))};
    const quat qy{0.0f, static_cast<float>(std::sin(hy)), 0.0f, static_cast<float>(std::cos(hy))};
    const quat qx{static_cast<float>(std::sin(hx)), 0.0f, 0.0f, static_cast<float>(std::cos(hx))};
    quatmulpos(&r, &r, &qz);
    quatmulpos(&r, &r, &qy);
    quatmulpos(&r, &r, &qx);
    return r;
}

std::uint8_t& segvalidof(int bone)
{
    return posesolved.segvalid[bone - posehandfirst];
}

void thumb(const handdef& h, side& s, side& t)
{
    const fingerdef& f = h.thumb;
    const int t0 = f.bone1, t1 = f.bone1 + 1, t2 = f.bone1 + 2;
    quat* corr = posesolved.corr;
    const quat wrist = corr[h.bwrist];
    fingercheck check = fingercheckstart(f, h.wrist, s, t);

    // Thumb 0. `running` is what thumb 1 hangs from: the correction without the extra turn.
    quat running = wrist;
    segvalidof(t0) = 0;
    corr[t0] = wrist;
    posesolved.parent[t0] = wrist;
    if (*h.thumbzerogate != 0) {
        const quat r = extraturn(h);
        bool usable = false;
        if (bothhave(s, t, f.intm, f.prox)) {
            formpair(t0, f.prox, f.intm, s, t, h.left);
            usable = fingerusable(&check, s.rest[t0], t.rest[t0]);
        }
        if (!usable && ForceThumbZeroCnv != 0) {
            thumbzerofromangles(&s.rest[t0], s, h.left);
            thumbzerofromangles(&t.rest[t0], t, h.left);
            usable = true;
        }
        if (usable) {
            segvalidof(t0) = 0xFF;
            align(&running, &s.rest[t0], &t.rest[t0]);
            quatmulpos(&corr[t0], &r, &running);
        }
    }

    // Thumbs 1 and 2, never length-tested.
    segvalidof(t1) = 0;
    corr[t1] = corr[t0];
    if (*f.gate != 0 && bothhave(s, t, f.dist, f.intm)) {
        formpair(t1, f.intm, f.dist, s, t, h.left);
        segvalidof(t1) = 0xFF;
        align(&corr[t1], &s.rest[t1], &t.rest[t1]);
    }
    posesolved.parent[t1] = running;

    segvalidof(t2) = 0;
    corr[t2] = corr[t1];
    if (*f.gate != 0 && bothhave(s, t, f.tip, f.dist)) {
        formpair(t2, f.dist, f.tip, s, t, h.left);
        segvalidof(t2) = 0xFF;
        align(&corr[t2], &s.rest[t2], &t.rest[t2]);
    } else if (*f.gate != 0 && bothhave(s, t, f.dist, f.intm)) {
        segvalidof(t2) = segvalidof(t1);
        for (side* v : {&s, &t}) vecset3(&v->rest[t2], v->rest[t1].x, v->rest[t1].y, v->rest[t1].z);
    }
    posesolved.parent[t2] = corr[t1];
}

void finger(const handdef& h, const fingerdef& f, side& s, side& t)
{
    quat* corr = posesolved.corr;
    fingercheck check = fingercheckstart(f, h.wrist, s, t);
    const int joints[4] = {f.prox, f.intm, f.dist, f.tip};
    for (int seg = 0; seg < 3; seg++) {
        const int bone = f.bone1 + seg;
        const quat& before = seg == 0 ? corr[h.bwrist] : corr[bone - 1];
        segvalidof(bone) = 0;
        corr[bone] = before;
        posesolved.parent[bone] = before;
        if (*f.gate == 0) continue;
        if (bothhave(s, t, joints[seg + 1], joints[seg])) {
            formpair(bone, joints[seg], joints[seg + 1], s, t, h.left);
            if (fingerusable(&check, s.rest[bone], t.rest[bone])) {
                segvalidof(bone) = 0xFF;
                align(&corr[bone], &s.rest[bone], &t.rest[bone]);
            }
        } else if (seg == 2 && bothhave(s, t, f.dist, f.intm)) {
            // No tip key: segment 2's byte and pair as they stand, and its correction.
            segvalidof(bone) = segvalidof(bone - 1);
            for (side* v : {&s, &t}) {
                const quat& pair2 = v->rest[bone - 1];
                vecset3(&v->rest[bone], pair2.x, pair2.y, pair2.z);
            }
        }
    }
}

// The thumb and the four fingers of one hand, after its wrist is final.
void hand(const handdef& h, side& s, side& t)
{
    thumb(h, s, t);
    for (const fingerdef& f : h.fingers) finger(h, f, s, t);
}

// ---- Report ----

struct reportline {
    const char* label;  // Shift-JIS
    const quat* q;
};

const reportline report[44] = {
    {"頭"_sj, &posesolved.trunk[ptHead]},
    {"首"_sj, &posesolved.trunk[ptNeck]},
    {"上半身3"_sj, &posesolved.trunk[ptUpperBody3]},
    {"上半身2"_sj, &posesolved.trunk[ptUpperBody2]},
    {"上半身"_sj, &posesolved.trunk[ptUpperBody]},
    {"グルーブ"_sj, &posesolved.trunk[ptGroove]},
    {"センター"_sj, &posesolved.trunk[ptCenter]},
    {"下半身"_sj, &posesolved.trunk[ptLowerBody]},
    {"腰"_sj, &posesolved.trunk[ptWaist]},
    {"左肩"_sj, &posesolved.corr[pbLeftShoulder]},
    {"左腕"_sj, &posesolved.corr[pbLeftArm]},
    {"左ひじ"_sj, &posesolved.corr[pbLeftElbow]},
    {"左手首"_sj, &posesolved.corr[pbLeftWrist]},
    {"左親指０"_sj, &posesolved.corr[pbLeftThumb0]},
    {"左親指１"_sj, &posesolved.corr[pbLeftThumb1]},
    {"左人指１"_sj, &posesolved.corr[pbLeftIndex1]},
    {"左人指２"_sj, &posesolved.corr[pbLeftIndex2]},
    {"左人指３"_sj, &posesolved.corr[pbLeftIndex3]},
    {"左中指０"_sj, &posesolved.corr[pbLeftMiddle1]},
    {"左中指１"_sj, &posesolved.corr[pbLeftMiddle2]},
    {"左薬指０"_sj, &posesolved.corr[pbLeftRing1]},
    {"左薬指１"_sj, &posesolved.corr[pbLeftRing2]},
    {"左小指１"_sj, &posesolved.corr[pbLeftLittle1]},
    {"左小指２"_sj, &posesolved.corr[pbLeftLittle2]},
    {"左小指３"_sj, &posesolved.corr[pbLeftLittle3]},
    {"右肩"_sj, &posesolved.corr[pbRightShoulder]},
    {"右腕"_sj, &posesolved.corr[pbRightArm]},
    {"右ひじ"_sj, &posesolved.corr[pbRightElbow]},
    {"右手首"_sj, &posesolved.corr[pbRightWrist]},
    {"右親指０"_sj, &posesolved.corr[pbRightThumb0]},
    {"右親指１"_sj, &posesolved.corr[pbRightThumb1]},
    {"右中指０"_sj, &posesolved.corr[pbRightMiddle1]},
    {"右中指１"_sj, &posesolved.corr[pbRightMiddle2]},
    {"右薬指０"_sj, &posesolved.corr[pbRightRing1]},
    {"右薬指１"_sj, &posesolved.corr[pbRightRing2]},
    {"右小指１"_sj, &posesolved.corr[pbRightLittle1]},
    {"右小指２"_sj, &posesolved.corr[pbRightLittle2]},
    {"右小指３"_sj, &posesolved.corr[pbRightLittle3]},
    {"左足"_sj, &posesolved.corr[pbLeftUpperLeg]},
    {"左ひざ"_sj, &posesolved.corr[pbLeftLowerLeg]},
    {"左足首"_sj, &posesolved.corr[pbLeftFoot]},
    {"右足"_sj, &posesolved.corr[pbRightUpperLeg]},
    {"右ひざ"_sj, &posesolved.corr[pbRightLowerLeg]},
    {"右足首"_sj, &posesolved.corr[pbRightFoot]},
};

void printreport()
{
    std::printf("-- \n");
    for (const reportline& r : report) {
        char name[128];
        if (japaneseuser != 0 && utf8console != 0)
            sjis2utf8(name, r.label);
        else if (japaneseuser == 0 || (sjisconsole == 0 && utf8console == 0))
            bonename2eng(name, r.label);
        else
            std::snprintf(name, sizeof name, "%s", r.label);
        std::printf("%s - (%g %g %g %g) \n", name, static_cast<double>(r.q->x), static_cast<double>(r.q->y),
                    static_cast<double>(r.q->z), static_cast<double>(r.q->w));
    }
}

}  // namespace

int posecnvsetup(std::uint8_t reportswitch)
{
    posesolved.trgVRM = trgmodelVRM;
    const bool srcflat = srcmodelVRMA != 0 || srcmodelBVH != 0;  // arms straight out: no arm angle
    const bool trgflat = trgmodelVRMA != 0;
    side s{&srcposeinfo, srcmodelVRM != 0, srcflat ? 0.0f : anglefrom(PoseCorrectionVRMArmAngleSrcL),
           srcflat ? 0.0f : anglefrom(PoseCorrectionVRMArmAngleSrcR), posesolved.restS, posesolved.twistS};
    side t{&trgposeinfo, trgmodelVRM != 0, trgflat ? 0.0f : anglefrom(PoseCorrectionVRMArmAngleTrgL),
           trgflat ? 0.0f : anglefrom(PoseCorrectionVRMArmAngleTrgR), posesolved.restT, posesolved.twistT};

    for (int k = 0; k < posetwistcount; k++) {
        twistaxis(&t.twist[k], t, twistdefs[k]);
        twistaxis(&s.twist[k], s, twistdefs[k]);
    }
    for (quat& q : posesolved.trunk) q = identity;

    armchain(leftarm, s, t);
    hand(lefthand, s, t);
    armchain(rightarm, s, t);
    hand(righthand, s, t);
    for (const legdef& g : legs) legchain(g, s, t);

    if (reportswitch != 0) printreport();
    return 0;
}
