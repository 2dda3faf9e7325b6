// twisttool: the per-key twist separation and the twist-aware key insertion on a
// real motion, for tests.
//
//   twisttool sep [--ai] [--ea DEG] [--axes FILE] [-D LEVEL] IN.vmd OUT.vmd
//     The separation as the separator's default run does it: default settings, the
//     twist axes of FILE (vmdsetup.ini) or the built-in ones, IN loaded fresh with
//     the duplicate frames of the arm tracks removed, the plain split of each arm
//     into its arm twist, the parent-arm tables, the plain split of each elbow into
//     its hand twist, then OUT written with IN as the source. With --ai automatic
//     key insertion is on (ErrorAdmittance DEG, default 1.5): each arm gets its
//     keys inserted before the arm splits and each elbow before the elbow splits,
//     and the run-wide maxima are printed at the end. Exit status: the first
//     non-zero result & 0xFF.
//
//   twisttool ins [--ea DEG] [--axes FILE] [-D LEVEL] IN.vmd OUT.vmd
//     The four key insertions of sep --ai alone, without any split, then OUT
//     written.
//
//   twisttool check [--axes FILE] IN.vmd OUT.vmd
//     An outside check of OUT against IN with its own VMD parser, products, slerp
//     and curve evaluation in double (nothing of the toolkit or the twist library).
//     Exit status 0 when every check holds, 1 when one fails, 2 for bad arguments.
//
//   twisttool checkchain [--axes FILE] IN.vmd OUT.vmd
//     An outside check, built like check, of a conversion that may move roll along
//     the whole arm chain: per side the product arm * arm twist * elbow * hand twist
//     * wrist (a bone without keys is the identity) of OUT against IN, within 0.05
//     degrees at every frame where IN keys each of arm, elbow and wrist that it keys
//     at all; every arm-twist and hand-twist key of OUT on its axis (1e-5); every
//     other bone and section unchanged. Exit status as for check.
//
//   twisttool checkmix [--ea DEG] [--keys] IN.vmd OUT.vmd
//     An outside check, built like check, of a mixer's output: per pair (arm and arm
//     twist, elbow and hand twist, both sides; a bone without keys is the identity)
//     OUT's bone against ref = IN's bone * IN's twist, by the mixer's own measure
//     e = acos(min(1, |out.ref|)) in degrees. At IN's bone keys 2e <= 0.05; unless
//     --keys, at every frame of the pair's range e <= DEG (default 1.5) + 0.05, where
//     a frame beyond that inside an OUT span bounded by a key IN lacks is listed as
//     "far" and does not fail. No key of OUT's twist tracks turns by more than 0.05
//     degrees; every other bone and section unchanged. Per pair it prints keys, the
//     largest 2e at keys (keyerr), the largest e over the frames with its frame and
//     the mean e. Exit status as for check.
//
//   twisttool checkins IN.vmd OUT.vmd
//     The same kind of outside check for the output of ins: the arm and elbow
//     tracks keep every key of IN, and every added key lies on IN's motion.
//
//   twisttool align IN.vmd OUT.vmd
//     Every arm-chain bone that holds keys (shoulder, arm, arm twist, elbow, hand
//     twist, wrist, both sides) gets a key at every key frame of every other one, by
//     the toolkit's key-time alignment; then OUT written.
//
//   twisttool same [--tol DEG] [--bone NAME]... IN.vmd OUT.vmd
//     Whether OUT moves as IN does: every bone both files hold (or each NAME, UTF-8
//     or Shift-JIS) sampled at every frame from 0 to the last key, with the check's
//     own sampler; per bone the largest rotation angle (degrees), its 99th
//     percentile and the largest position distance. OK when every angle is at most
//     DEG (default 0.35) and every distance at most 0.01; exit status 0 OK, 1 FAIL,
//     2 for bad arguments.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "motion/motion.h"
#include "options/options.h"
#include "platform/platform.h"
#include "support/support.h"
#include "toolkit/toolkit.h"
#include "twist/twist.h"

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: twisttool sep [--ai] [--ea DEG] [--axes FILE] [-D LEVEL] IN.vmd OUT.vmd\n"
                 "       twisttool ins [--ea DEG] [--axes FILE] [-D LEVEL] IN.vmd OUT.vmd\n"
                 "       twisttool check [--axes FILE] IN.vmd OUT.vmd\n"
                 "       twisttool checkchain [--axes FILE] IN.vmd OUT.vmd\n"
                 "       twisttool checkmix [--ea DEG] [--keys] IN.vmd OUT.vmd\n"
                 "       twisttool checkins IN.vmd OUT.vmd\n"
                 "       twisttool align IN.vmd OUT.vmd\n"
                 "       twisttool same [--tol DEG] [--bone NAME]... IN.vmd OUT.vmd\n");
    return 2;
}

struct cmdargs {
    const char* axes = nullptr;
    int level = 0;
    bool ai = false;
    bool eagiven = false;
    bool keysonly = false;  // checkmix --keys
    float ea = 1.5f;  // degrees
    const char* in = nullptr;
    const char* out = nullptr;
};

// The options a command takes.
constexpr unsigned optaxes = 1;
constexpr unsigned optlevel = 2;
constexpr unsigned optai = 4;
constexpr unsigned optea = 8;
constexpr unsigned optkeys = 16;

bool parseargs(int argc, char** argv, unsigned allowed, cmdargs* a)
{
    int i = 2;
    for (; i < argc && argv[i][0] == '-'; i++) {
        if ((allowed & optaxes) != 0 && std::strcmp(argv[i], "--axes") == 0 && i + 1 < argc) {
            a->axes = argv[++i];
        } else if ((allowed & optlevel) != 0 && std::strcmp(argv[i], "-D") == 0 && i + 1 < argc) {
            a->level = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
        } else if ((allowed & optai) != 0 && std::strcmp(argv[i], "--ai") == 0) {
            a->ai = true;
        } else if ((allowed & optea) != 0 && std::strcmp(argv[i], "--ea") == 0 && i + 1 < argc) {
            char* end = nullptr;
            a->ea = std::strtof(argv[++i], &end);
            if (end == argv[i] || *end != '\0') return false;
            a->eagiven = true;
        } else if ((allowed & optkeys) != 0 && std::strcmp(argv[i], "--keys") == 0) {
            a->keysonly = true;
        } else {
            return false;
        }
    }
    if (argc - i != 2) return false;
    a->in = argv[i];
    a->out = argv[i + 1];
    return true;
}

// The axes of FILE, or the built-in ones when there is no FILE or the reader
// refuses it; true when FILE gave them.
bool loadaxes(const char* file, void (*builtin)())
{
    if (file != nullptr && vmdsetupreadpath(file) == 0) return true;
    builtin();
    return false;
}

void printaxes(const char* file, bool fromfile)
{
    if (fromfile)
        std::printf("twisttool: axes from %s\n", file);
    else
        std::printf("twisttool: built-in axes\n");
    const struct {
        const char* key;
        const quat* axis;
    } axes[4] = {{"LA", &twistaxisLA}, {"LH", &twistaxisLH}, {"RA", &twistaxisRA}, {"RH", &twistaxisRH}};
    for (const auto& a : axes) {
        double x = a.axis->x, y = a.axis->y, z = a.axis->z;
        double len = std::sqrt(x * x + y * y + z * z);
        if (len > 0.0) {
            x /= len;
            y /= len;
            z /= len;
        }
        std::printf("twisttool: %s %.6f %.6f %.6f\n", a.key, x, y, z);
    }
}

// ---- sep -------------------------------------------------------------------------

// A twist track holds twist keys: three keys or more reaching frame 2, or a key
// that moves the bone.
bool holdstwistkeys(std::int32_t count, std::int32_t maxframe, std::uint8_t moved)
{
    return (count >= 3 && maxframe >= 2) || moved != 0;
}

const char* twistname(const char* found, const char* standard)
{
    return found[0] != '\0' ? found : standard;
}

// Default settings, the command's display level and error admittance, the networks
// and the twist axes.
void setup(const cmdargs& a)
{
    setoptiondefaults();
    Info.displayLevel = static_cast<std::int8_t>(a.level);
    if (a.eagiven) ErrorAdmittance = a.ea;
    nninit();
    bool fromfile = loadaxes(a.axes, twistaxessetbuiltin);
    printaxes(a.axes, fromfile);
}

// IN loaded fresh into the tracks, the arm tracks without duplicate frames: 0, or
// the reader's result after the result line.
int loadmotion(const cmdargs& a)
{
    int rc = vmdreadpath(a.in, 0);
    if (rc == 0) {
        if (numdat > 0) vmdsortbones(vmddat, 0, numdat - 1);
        rc = vmdreadfromMEM();
    }
    if (rc != 0) {
        vmdfreeblockmem();
        std::printf("twisttool: result=%d\n", rc);
        return rc;
    }
    vmdcleandupkeyframe(LeftArm, &maxleftarmblock, LeftArmFlag);
    vmdcleandupkeyframe(LeftArmTwist, &maxleftarmtwistblock, LeftArmTwistFlag);
    vmdcleandupkeyframe(LeftElbow, &maxleftelbowblock, LeftElbowFlag);
    vmdcleandupkeyframe(LeftHandTwist, &maxlefthandtwistblock, LeftHandTwistFlag);
    vmdcleandupkeyframe(RightArm, &maxrightarmblock, RightArmFlag);
    vmdcleandupkeyframe(RightArmTwist, &maxrightarmtwistblock, RightArmTwistFlag);
    vmdcleandupkeyframe(RightElbow, &maxrightelbowblock, RightElbowFlag);
    vmdcleandupkeyframe(RightHandTwist, &maxrighthandtwistblock, RightHandTwistFlag);
    return 0;
}

// Merges the tracks back, writes OUT and frees the motion; prints the result line.
int writemotion(const cmdargs& a)
{
    int first = 0;
    orgnumdat = numdat;
    int rc = vmdmixcopy_org();
    if (rc != 0) first = rc;
    if (first == 0) {
        rc = vmdwritepath(a.out, a.in);
        if (rc != 0) first = rc;
    }
    vmdfreeblockmem();
    std::printf("twisttool: result=%d\n", first);
    return first;
}

// The key insertions the driver runs before the arm splits, and before the elbow
// splits into the hand twists.
void insertarms()
{
    int n = vmdautoinskeyframeStd(LeftArm, &maxleftarmblock, ErrorAdmittance, LeftArmFlag, &twistaxisLA);
    std::printf("twisttool: LeftArm added %d keys\n", n);
    n = vmdautoinskeyframeStd(RightArm, &maxrightarmblock, ErrorAdmittance, RightArmFlag, &twistaxisRA);
    std::printf("twisttool: RightArm added %d keys\n", n);
}

void insertelbows()
{
    int n = vmdautoinskeyframeStd(LeftElbow, &maxleftelbowblock, ErrorAdmittance, LeftElbowFlag, &twistaxisLH);
    std::printf("twisttool: LeftElbow added %d keys\n", n);
    n = vmdautoinskeyframeStd(RightElbow, &maxrightelbowblock, ErrorAdmittance, RightElbowFlag, &twistaxisRH);
    std::printf("twisttool: RightElbow added %d keys\n", n);
}

void printmaxima()
{
    std::printf("twisttool: maxTA=%.1f maxSA=%.1f maxSR=%.2f\n", static_cast<double>(maxTA),
                static_cast<double>(maxSA), static_cast<double>(maxSR));
}

int runsep(const cmdargs& a)
{
    setup(a);
    if (a.ai) Keyframe.autoinsert = 255;
    int rc = loadmotion(a);
    if (rc != 0) return plat_exitstatus(rc);

    const struct {
        const char* label;
        std::int32_t count, maxframe;
        std::uint8_t moved;
    } twists[4] = {
        {"LeftArmTwist", maxleftarmtwistblock, leftarmtwistmaxframe, leftarmtwistmoved},
        {"LeftHandTwist", maxlefthandtwistblock, lefthandtwistmaxframe, lefthandtwistmoved},
        {"RightArmTwist", maxrightarmtwistblock, rightarmtwistmaxframe, rightarmtwistmoved},
        {"RightHandTwist", maxrighthandtwistblock, righthandtwistmaxframe, righthandtwistmoved},
    };
    for (const auto& t : twists)
        if (holdstwistkeys(t.count, t.maxframe, t.moved))
            std::printf("twisttool: %s holds twist keys; the driver mixes them back first\n", t.label);

    const char* namela = twistname(LeftArmTwistName, "左腕捩"_sj);
    const char* namera = twistname(RightArmTwistName, "右腕捩"_sj);
    const char* namelh = twistname(LeftHandTwistName, "左手捩"_sj);
    const char* namerh = twistname(RightHandTwistName, "右手捩"_sj);

    if (Keyframe.autoinsert != 0) insertarms();
    vmdseparatetwistStd(LeftArm, maxleftarmblock, LeftArmFlag, &twistaxisLA, namela, kLA, LeftArmTwist,
                        &maxleftarmtwistblock, LeftArmTwistFlag);
    std::printf("twisttool: LeftArm %d keys -> LeftArmTwist %d keys\n", static_cast<int>(maxleftarmblock),
                static_cast<int>(maxleftarmtwistblock));
    vmdseparatetwistStd(RightArm, maxrightarmblock, RightArmFlag, &twistaxisRA, namera, kRA, RightArmTwist,
                        &maxrightarmtwistblock, RightArmTwistFlag);
    std::printf("twisttool: RightArm %d keys -> RightArmTwist %d keys\n", static_cast<int>(maxrightarmblock),
                static_cast<int>(maxrightarmtwistblock));

    std::int32_t leftlast = 0, rightlast = 0;
    vmdbakeparentrots(LeftArm, maxleftarmblock, leftarmframerot, framerotslots, &leftlast);
    vmdbakeparentrots(RightArm, maxrightarmblock, rightarmframerot, framerotslots, &rightlast);
    std::printf("twisttool: parent tables left last=%d right last=%d\n", static_cast<int>(leftlast),
                static_cast<int>(rightlast));

    if (Keyframe.autoinsert != 0) insertelbows();
    vmdseparatetwistStd(LeftElbow, maxleftelbowblock, LeftElbowFlag, &twistaxisLH, namelh, kLH, LeftHandTwist,
                        &maxlefthandtwistblock, LeftHandTwistFlag);
    std::printf("twisttool: LeftElbow %d keys -> LeftHandTwist %d keys\n", static_cast<int>(maxleftelbowblock),
                static_cast<int>(maxlefthandtwistblock));
    vmdseparatetwistStd(RightElbow, maxrightelbowblock, RightElbowFlag, &twistaxisRH, namerh, kRH, RightHandTwist,
                        &maxrighthandtwistblock, RightHandTwistFlag);
    std::printf("twisttool: RightElbow %d keys -> RightHandTwist %d keys\n", static_cast<int>(maxrightelbowblock),
                static_cast<int>(maxrighthandtwistblock));

    if (Keyframe.autoinsert != 0) printmaxima();
    return plat_exitstatus(writemotion(a));
}

int runins(const cmdargs& a)
{
    setup(a);
    Keyframe.autoinsert = 255;
    int rc = loadmotion(a);
    if (rc != 0) return plat_exitstatus(rc);
    insertarms();
    insertelbows();
    printmaxima();
    return plat_exitstatus(writemotion(a));
}

// ---- check -----------------------------------------------------------------------

// The built-in twist axes of the standard model (x, y, z), the check's own copy.
void checkbuiltinaxes()
{
    twistaxisLA = quat{0.22654f, -0.158278f, -0.0f, 0.961055f};
    twistaxisLH = quat{0.288649f, -0.247435f, -0.000899802f, 0.924909f};
    twistaxisRA = quat{0.311656f, 0.217746f, -0.0f, 0.924908f};
    twistaxisRH = quat{0.154554f, 0.132486f, 0.000481796f, 0.97906f};
}

struct qd {
    double x, y, z, w;
};

struct key {
    std::int32_t frame;
    float pos[3];
    float rot[4];
    std::uint8_t interp[64];
};

// Bone records of one name, and the whole file's other records as comparable texts.
struct vmdfile {
    std::string header;  // signature and model name, 50 bytes
    std::map<std::string, std::vector<key>> bones;  // by name, in file order
    std::vector<std::string> otherbones, morphs, cameras, lights, shadows, showiks;
};

struct reader {
    const std::string& d;
    std::size_t pos = 0;
    bool bad = false;
    bool has(std::size_t n) const { return d.size() - pos >= n; }
    std::uint32_t u32()
    {
        if (!has(4)) {
            bad = true;
            return 0;
        }
        std::uint32_t v = 0;
        for (int k = 3; k >= 0; k--) v = v << 8 | static_cast<unsigned char>(d[pos + static_cast<std::size_t>(k)]);
        pos += 4;
        return v;
    }
    float f32()
    {
        std::uint32_t v = u32();
        float f;
        std::memcpy(&f, &v, sizeof f);
        return f;
    }
    std::uint8_t u8()
    {
        if (!has(1)) {
            bad = true;
            return 0;
        }
        return static_cast<std::uint8_t>(d[pos++]);
    }
    std::string bytes(std::size_t n)
    {
        if (!has(n)) {
            bad = true;
            return {};
        }
        std::string s = d.substr(pos, n);
        pos += n;
        return s;
    }
};

std::string cutname(const std::string& s)
{
    return s.substr(0, s.find('\0'));
}

// A float as a number: -0 and 0 read the same, and the text tells every float apart.
std::string num(float f)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g ", f == 0.0f ? 0.0 : static_cast<double>(f));
    return buf;
}

std::string whole(long v)
{
    return std::to_string(v) + " ";
}

// The count of a section; a file may end after any whole section.
bool sectioncount(reader& r, std::uint32_t* n)
{
    *n = 0;
    if (r.pos == r.d.size()) return true;
    *n = r.u32();
    return !r.bad;
}

bool parsevmd(const std::string& path, vmdfile* v, std::string* err)
{
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    if (fp == nullptr) {
        *err = "cannot open " + path;
        return false;
    }
    std::string d;
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, fp)) > 0;) d.append(buf, n);
    std::fclose(fp);

    reader r{d};
    v->header = r.bytes(50);
    std::uint32_t n = r.u32();
    if (r.bad || n > d.size() / 111) {
        *err = path + ": bad header";
        return false;
    }
    for (std::uint32_t i = 0; i < n; i++) {
        std::string name = cutname(r.bytes(15));
        key k;
        k.frame = static_cast<std::int32_t>(r.u32());
        for (float& p : k.pos) p = r.f32();
        for (float& q : k.rot) q = r.f32();
        std::string ip = r.bytes(64);
        if (r.bad) break;
        std::memcpy(k.interp, ip.data(), 64);
        v->bones[name].push_back(k);
    }
    if (sectioncount(r, &n))
        for (std::uint32_t i = 0; i < n && !r.bad; i++) {
            std::string s = cutname(r.bytes(15)) + " ";
            s += whole(static_cast<std::int32_t>(r.u32()));
            s += num(r.f32());
            v->morphs.push_back(s);
        }
    if (!r.bad && sectioncount(r, &n))
        for (std::uint32_t i = 0; i < n && !r.bad; i++) {
            std::string s = whole(static_cast<std::int32_t>(r.u32()));
            for (int k = 0; k < 7; k++) s += num(r.f32());
            for (int k = 0; k < 24; k++) s += whole(r.u8());
            s += whole(static_cast<long>(r.u32()));
            s += whole(r.u8());
            v->cameras.push_back(s);
        }
    if (!r.bad && sectioncount(r, &n))
        for (std::uint32_t i = 0; i < n && !r.bad; i++) {
            std::string s = whole(static_cast<std::int32_t>(r.u32()));
            for (int k = 0; k < 6; k++) s += num(r.f32());
            v->lights.push_back(s);
        }
    if (!r.bad && sectioncount(r, &n))
        for (std::uint32_t i = 0; i < n && !r.bad; i++) {
            std::string s = whole(static_cast<std::int32_t>(r.u32()));
            s += whole(r.u8());
            s += num(r.f32());
            v->shadows.push_back(s);
        }
    if (!r.bad && sectioncount(r, &n))
        for (std::uint32_t i = 0; i < n && !r.bad; i++) {
            std::string s = whole(static_cast<std::int32_t>(r.u32()));
            s += whole(r.u8());
            std::uint32_t entries = r.u32();
            s += whole(static_cast<long>(entries));
            for (std::uint32_t e = 0; e < entries && !r.bad && r.has(21); e++) {
                s += cutname(r.bytes(20)) + " ";
                s += whole(r.u8());
            }
            v->showiks.push_back(s);
        }
    if (r.bad) {
        *err = path + ": a record is cut short";
        return false;
    }
    return true;
}

// The rest of the bones, every record as a text, for the multiset comparison.
void collectotherbones(vmdfile* v, const std::vector<std::string>& skip)
{
    for (const auto& [name, keys] : v->bones) {
        if (std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
        for (const key& k : keys) {
            std::string s = name + " " + whole(k.frame);
            for (float p : k.pos) s += num(p);
            for (float q : k.rot) s += num(q);
            for (std::uint8_t b : k.interp) s += whole(b);
            v->otherbones.push_back(s);
        }
    }
}

// A track in frame order (stable; of keys at one frame the last one read stays).
std::vector<key> trackof(const vmdfile& v, const std::string& name)
{
    auto it = v.bones.find(name);
    if (it == v.bones.end()) return {};
    std::vector<key> t = it->second;
    std::stable_sort(t.begin(), t.end(), [](const key& a, const key& b) { return a.frame < b.frame; });
    std::vector<key> out;
    for (const key& k : t) {
        if (!out.empty() && out.back().frame == k.frame)
            out.back() = k;
        else
            out.push_back(k);
    }
    return out;
}

qd rotof(const key& k)
{
    qd q{k.rot[0], k.rot[1], k.rot[2], k.rot[3]};
    if (q.w < 0.0) q = qd{-q.x, -q.y, -q.z, -q.w};
    return q;
}

qd mul(const qd& p, const qd& q)
{
    return qd{p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y + p.y * q.w + p.z * q.x - p.x * q.z,
              p.w * q.z + p.z * q.w + p.x * q.y - p.y * q.x, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
}

// Degrees between two rotations: 2 acos(|p.q|), of both made unit length first (the
// keys of a file are unit only to a few float steps, which near |p.q| = 1 would read
// as tenths of a degree).
double angle(const qd& p, const qd& q)
{
    double lp = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z + p.w * p.w);
    double lq = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (lp == 0.0 || lq == 0.0) return 180.0;
    double d = std::fabs(p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w) / (lp * lq);
    return 2.0 * std::acos(std::min(1.0, d)) * 180.0 / 3.141592653589793;
}

double bez(double t, double p1, double p2)
{
    double s = 1.0 - t;
    return 3.0 * s * s * t * p1 + 3.0 * s * t * t * p2 + t * t * t * 127.0;
}

// Curve values of a channel (x1, y1, x2, y2) in the interpolation block.
constexpr int curvebytes[4][4] = {{33, 7, 11, 15}, {0, 4, 8, 12}, {1, 5, 9, 13}, {32, 6, 10, 14}};

// The progress (0..1) of channel ch (0 R, 1 X, 2 Y, 3 Z) of key k, the span
// ending at it, at the time x (0..127).
double curveat(const key& k, double x, int ch = 0)
{
    const int* b = curvebytes[ch];
    double x1 = k.interp[b[0]], y1 = k.interp[b[1]], x2 = k.interp[b[2]], y2 = k.interp[b[3]];
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 60; i++) {
        double m = (lo + hi) / 2.0;
        if (bez(m, x1, x2) < x)
            lo = m;
        else
            hi = m;
    }
    return bez((lo + hi) / 2.0, y1, y2) / 127.0;
}

qd slerp(qd a, qd b, double s)
{
    double d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (d < 0.0) {
        b = qd{-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    double wa, wb;
    if (d > 0.9999999) {
        wa = 1.0 - s;
        wb = s;
    } else {
        double th = std::acos(d);
        wa = std::sin((1.0 - s) * th) / std::sin(th);
        wb = std::sin(s * th) / std::sin(th);
    }
    return qd{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

// The track at frame f as a player shows it. With from, the search for f's span
// starts at *from and leaves the span there (for rising frames).
qd sample(const std::vector<key>& t, double f, std::size_t* from = nullptr)
{
    if (t.empty()) return qd{0.0, 0.0, 0.0, 1.0};
    if (f <= t.front().frame) return rotof(t.front());
    if (f >= t.back().frame) return rotof(t.back());
    std::size_t i = from != nullptr ? *from : 0;
    while (i + 1 < t.size() && t[i + 1].frame <= f) i++;
    if (from != nullptr) *from = i;
    if (std::memcmp(t[i].rot, t[i + 1].rot, sizeof t[i].rot) == 0) return rotof(t[i]);  // a still span
    double n = static_cast<double>(t[i + 1].frame) - t[i].frame;
    double x = 127.0 * (f - t[i].frame) / n;
    return slerp(rotof(t[i]), rotof(t[i + 1]), curveat(t[i + 1], x));
}

bool samepos(const key& a, const key& b)
{
    return a.pos[0] == b.pos[0] && a.pos[1] == b.pos[1] && a.pos[2] == b.pos[2];
}

bool sameposcurves(const key& a, const key& b)
{
    if (!samepos(a, b)) return false;
    for (int ch = 1; ch < 4; ch++)
        for (int v = 0; v < 4; v++)
            if (a.interp[curvebytes[ch][v]] != b.interp[curvebytes[ch][v]]) return false;
    return true;
}

bool curvesinrange(const key& k)
{
    for (const auto& ch : curvebytes)
        for (int b : ch)
            if (k.interp[b] > 127) return false;
    return true;
}

bool bytesinrange(const key& k)
{
    for (std::uint8_t b : k.interp)
        if (b > 127) return false;
    return true;
}

bool islinear(const key& k)
{
    return k.interp[33] == 20 && k.interp[7] == 20 && k.interp[11] == 107 && k.interp[15] == 107;
}

struct checkedpair {
    const char* label;
    const char* bone;
    const char* twist;
    const quat* axis;
};

// Checks one bone and its twist bone; the first failure goes to *fail.
void checkpair(const checkedpair& p, const vmdfile& in, const vmdfile& out, std::string* fail)
{
    auto failed = [&](const std::string& what, long frame) {
        if (fail->empty()) *fail = std::string(p.label) + " " + what + " at " + std::to_string(frame);
    };
    const std::vector<key> ib = trackof(in, p.bone);
    const std::vector<key> ob = trackof(out, p.bone);
    const std::vector<key> ot = trackof(out, p.twist);
    double ax = p.axis->x, ay = p.axis->y, az = p.axis->z;
    double alen = std::sqrt(ax * ax + ay * ay + az * az);
    ax /= alen;
    ay /= alen;
    az /= alen;

    // Frames: the twist track has the bone's frames, and the bone every frame of IN.
    auto itb = out.bones.find(p.bone);
    auto itt = out.bones.find(p.twist);
    std::size_t rawbone = itb == out.bones.end() ? 0 : itb->second.size();
    std::size_t rawtwist = itt == out.bones.end() ? 0 : itt->second.size();
    if (rawbone != ob.size()) failed("duplicate bone frame", 0);
    if (rawtwist != ot.size() || ot.size() != ob.size()) failed("twist key count", static_cast<long>(ot.size()));
    for (std::size_t i = 0; i < ob.size() && i < ot.size(); i++)
        if (ob[i].frame != ot[i].frame) failed("twist frame", ot[i].frame);
    std::map<std::int32_t, const key*> inat;
    for (const key& k : ib) inat[k.frame] = &k;
    std::map<std::int32_t, std::size_t> outat;
    for (std::size_t i = 0; i < ob.size(); i++) outat[ob[i].frame] = i;
    for (const key& k : ib)
        if (outat.find(k.frame) == outat.end()) failed("missing IN frame", k.frame);
    int added = static_cast<int>(ob.size()) - static_cast<int>(ib.size());

    bool inbytes = true;
    for (const key& k : ib) inbytes = inbytes && bytesinrange(k);

    double keyerr = 0.0, axiserr = 0.0, rollerr = 0.0;
    for (std::size_t i = 0; i < ob.size(); i++) {
        const key& b = ob[i];
        const key* t = i < ot.size() ? &ot[i] : nullptr;
        qd comp = t != nullptr ? mul(rotof(b), rotof(*t)) : rotof(b);
        auto known = inat.find(b.frame);
        double err = angle(comp, known != inat.end() ? rotof(*known->second) : sample(ib, b.frame));
        bool held = known != inat.end();
        if (!held) {
            // An added key inside a span with a curved rotation is not held to the bound.
            auto nextin = std::upper_bound(ib.begin(), ib.end(), b.frame,
                                           [](std::int32_t f, const key& k) { return f < k.frame; });
            held = nextin == ib.begin() || nextin == ib.end() || islinear(*nextin);
        }
        if (held) {
            keyerr = std::max(keyerr, err);
            if (err > 0.05) failed("composition", b.frame);
        } else if (err > 0.05) {
            std::printf("far %s %d angle=%.4f\n", p.label, static_cast<int>(b.frame), err);
        }

        double bx = b.rot[0], by = b.rot[1], bz = b.rot[2];
        double roll = std::fabs(bx * ax + by * ay + bz * az);
        rollerr = std::max(rollerr, roll);
        if (roll > 2e-5) failed("roll left on the bone", b.frame);

        // A key inserted into the span that ends at an IN key cut that key's position
        // curves and refitted them; its position stays.
        if (known != inat.end()) {
            bool cut = i > 0 && inat.find(ob[i - 1].frame) == inat.end();
            if (cut ? !samepos(b, *known->second) : !sameposcurves(b, *known->second))
                failed("bone position or curve", b.frame);
        }
        if (!curvesinrange(b) || (inbytes && !bytesinrange(b))) failed("bone curve value", b.frame);
        if (t != nullptr) {
            double tx = t->rot[0], ty = t->rot[1], tz = t->rot[2];
            double cx = ty * az - tz * ay, cy = tz * ax - tx * az, cz = tx * ay - ty * ax;
            double off = std::sqrt(cx * cx + cy * cy + cz * cz);
            axiserr = std::max(axiserr, off);
            if (off > 1e-5 || t->rot[3] < 0.0f) failed("twist off its axis", t->frame);
            if (!sameposcurves(*t, b)) failed("twist position or curve", t->frame);
            if (!curvesinrange(*t) || (inbytes && !bytesinrange(*t))) failed("twist curve value", t->frame);
        }
    }

    // Every frame over the range of both bone tracks.
    double maxerr = 0.0, sum = 0.0;
    long maxat = 0, frames = 0;
    if (!ib.empty() || !ob.empty()) {
        long lo = std::min(ib.empty() ? ob.front().frame : ib.front().frame,
                           ob.empty() ? ib.front().frame : ob.front().frame);
        long hi = std::max(ib.empty() ? ob.back().frame : ib.back().frame,
                           ob.empty() ? ib.back().frame : ob.back().frame);
        maxat = lo;
        for (long f = lo; f <= hi; f++) {
            double f0 = static_cast<double>(f);
            double err = angle(mul(sample(ob, f0), sample(ot, f0)), sample(ib, f0));
            if (err > maxerr) {
                maxerr = err;
                maxat = f;
            }
            sum += err;
            frames++;
        }
    }
    std::printf("check %s: keys=%d added=%d keyerr=%.4f axis=%.1e roll=%.1e maxerr=%.3f at %d meanerr=%.4f\n",
                p.label, static_cast<int>(ob.size()), added, keyerr, axiserr, rollerr, maxerr,
                static_cast<int>(maxat), frames > 0 ? sum / static_cast<double>(frames) : 0.0);
}

// The header and every record outside the skipped bones, compared as multisets:
// empty when equal, else what differs first.
std::string compareothers(vmdfile* in, vmdfile* out, const std::vector<std::string>& skip)
{
    collectotherbones(in, skip);
    collectotherbones(out, skip);
    const struct {
        const char* what;
        std::vector<std::string>* a;
        std::vector<std::string>* b;
    } sections[6] = {{"other bones", &in->otherbones, &out->otherbones}, {"morphs", &in->morphs, &out->morphs},
                     {"cameras", &in->cameras, &out->cameras},          {"lights", &in->lights, &out->lights},
                     {"self-shadows", &in->shadows, &out->shadows},     {"show/IK", &in->showiks, &out->showiks}};
    std::string others;
    if (in->header != out->header) others = "header";
    for (const auto& s : sections) {
        std::sort(s.a->begin(), s.a->end());
        std::sort(s.b->begin(), s.b->end());
        if (others.empty() && *s.a != *s.b) others = s.what;
    }
    return others;
}

int runcheck(const cmdargs& a)
{
    loadaxes(a.axes, checkbuiltinaxes);
    vmdfile in, out;
    std::string err;
    if (!parsevmd(a.in, &in, &err) || !parsevmd(a.out, &out, &err)) {
        std::printf("check: FAIL %s\n", err.c_str());
        return 1;
    }
    const checkedpair pairs[4] = {
        {"LA", "左腕"_sj, "左腕捩"_sj, &twistaxisLA},
        {"RA", "右腕"_sj, "右腕捩"_sj, &twistaxisRA},
        {"LH", "左ひじ"_sj, "左手捩"_sj, &twistaxisLH},
        {"RH", "右ひじ"_sj, "右手捩"_sj, &twistaxisRH},
    };
    std::string fail;
    for (const checkedpair& p : pairs) checkpair(p, in, out, &fail);

    std::vector<std::string> skip;
    for (const checkedpair& p : pairs) {
        skip.push_back(p.bone);
        skip.push_back(p.twist);
    }
    std::string others = compareothers(&in, &out, skip);
    if (others.empty())
        std::printf("check others: equal\n");
    else if (fail.empty())
        fail = "others " + others + " differ";

    if (!fail.empty()) {
        std::printf("check: FAIL %s\n", fail.c_str());
        return 1;
    }
    std::printf("check: OK\n");
    return 0;
}

// ---- checkchain ------------------------------------------------------------------

struct chainside {
    const char* label;
    std::array<const char*, 5> bones;  // arm, arm twist, elbow, hand twist, wrist
    const quat* armaxis;
    const quat* handaxis;
};

// |t.xyz x a| of a twist key about the unit direction of axis.
double offaxis(const key& t, const quat* axis)
{
    double ax = axis->x, ay = axis->y, az = axis->z;
    double len = std::sqrt(ax * ax + ay * ay + az * az);
    if (len > 0.0) {
        ax /= len;
        ay /= len;
        az /= len;
    }
    double tx = t.rot[0], ty = t.rot[1], tz = t.rot[2];
    double cx = ty * az - tz * ay, cy = tz * ax - tx * az, cz = tx * ay - ty * ax;
    return std::sqrt(cx * cx + cy * cy + cz * cz);
}

void checkchainside(const chainside& c, const vmdfile& in, const vmdfile& out, std::string* fail)
{
    auto failed = [&](const std::string& what, long frame) {
        if (fail->empty()) *fail = std::string(c.label) + " " + what + " at " + std::to_string(frame);
    };
    std::array<std::vector<key>, 5> it, ot;
    for (std::size_t b = 0; b < 5; b++) {
        it[b] = trackof(in, c.bones[b]);
        ot[b] = trackof(out, c.bones[b]);
    }
    auto chainat = [](const std::array<std::vector<key>, 5>& t, double f) {
        qd q = sample(t[0], f);
        for (std::size_t b = 1; b < 5; b++) q = mul(q, sample(t[b], f));
        return q;
    };

    // Frames keyed in IN by each of arm, elbow and wrist that holds keys.
    std::map<std::int32_t, int> keyed;
    int needed = 0;
    for (std::size_t b : {std::size_t{0}, std::size_t{2}, std::size_t{4}}) {
        if (it[b].empty()) continue;
        needed++;
        for (const key& k : it[b]) keyed[k.frame]++;
    }
    double keyerr = 0.0;
    int frames = 0;
    for (const auto& [f, n] : keyed) {
        if (n != needed) continue;
        frames++;
        double err = angle(chainat(ot, f), chainat(it, f));
        keyerr = std::max(keyerr, err);
        if (err > 0.05) failed("chain", f);
    }

    double axiserr = 0.0;
    const std::pair<std::size_t, const quat*> twists[2] = {{1, c.armaxis}, {3, c.handaxis}};
    for (const auto& [b, axis] : twists)
        for (const key& k : ot[b]) {
            double off = offaxis(k, axis);
            axiserr = std::max(axiserr, off);
            if (off > 1e-5) failed(std::string("twist off its axis (") + (b == 1 ? "arm" : "hand") + ")", k.frame);
        }

    // Every frame over the range of the side's keys in both files, for information.
    long lo = 0, hi = -1;
    bool any = false;
    for (const auto* set : {&it, &ot})
        for (const auto& t : *set)
            if (!t.empty()) {
                lo = any ? std::min<long>(lo, t.front().frame) : t.front().frame;
                hi = any ? std::max<long>(hi, t.back().frame) : t.back().frame;
                any = true;
            }
    double maxerr = 0.0, sum = 0.0;
    long maxat = lo, count = 0;
    for (long f = lo; any && f <= hi; f++) {
        double err = angle(chainat(ot, static_cast<double>(f)), chainat(it, static_cast<double>(f)));
        if (err > maxerr) {
            maxerr = err;
            maxat = f;
        }
        sum += err;
        count++;
    }
    std::printf("checkchain %s: frames=%d keyerr=%.4f axis=%.1e maxerr=%.3f at %d meanerr=%.4f\n", c.label, frames,
                keyerr, axiserr, maxerr, static_cast<int>(maxat), count > 0 ? sum / static_cast<double>(count) : 0.0);
}

int runcheckchain(const cmdargs& a)
{
    loadaxes(a.axes, checkbuiltinaxes);
    vmdfile in, out;
    std::string err;
    if (!parsevmd(a.in, &in, &err) || !parsevmd(a.out, &out, &err)) {
        std::printf("checkchain: FAIL %s\n", err.c_str());
        return 1;
    }
    const chainside sides[2] = {
        {"left", {"左腕"_sj, "左腕捩"_sj, "左ひじ"_sj, "左手捩"_sj, "左手首"_sj}, &twistaxisLA, &twistaxisLH},
        {"right", {"右腕"_sj, "右腕捩"_sj, "右ひじ"_sj, "右手捩"_sj, "右手首"_sj}, &twistaxisRA, &twistaxisRH},
    };
    std::string fail;
    std::vector<std::string> skip;
    for (const chainside& c : sides) {
        checkchainside(c, in, out, &fail);
        skip.insert(skip.end(), c.bones.begin(), c.bones.end());
    }
    std::string others = compareothers(&in, &out, skip);
    if (others.empty())
        std::printf("checkchain others: equal\n");
    else if (fail.empty())
        fail = "others " + others + " differ";
    if (!fail.empty()) {
        std::printf("checkchain: FAIL %s\n", fail.c_str());
        return 1;
    }
    std::printf("checkchain: OK\n");
    return 0;
}

// ---- checkmix --------------------------------------------------------------------

struct mixpair {
    const char* label;
    const char* bone;
    const char* twist;
};

// Checks one bone of a mixer's output against IN's bone and twist; the first failure
// goes to *fail.
void checkmixpair(const mixpair& p, const cmdargs& a, const vmdfile& in, const vmdfile& out, std::string* fail)
{
    auto failed = [&](const std::string& what, long frame) {
        if (fail->empty()) *fail = std::string(p.label) + " " + what + " at " + std::to_string(frame);
    };
    const std::vector<key> ib = trackof(in, p.bone), it = trackof(in, p.twist);
    const std::vector<key> ob = trackof(out, p.bone), ot = trackof(out, p.twist);
    // The mixer's measure: half the angle between the two rotations, in degrees.
    auto errat = [&](double f) { return angle(sample(ob, f), mul(sample(ib, f), sample(it, f))) / 2.0; };

    double keyerr = 0.0;
    for (const key& k : ib) {
        double e2 = 2.0 * errat(k.frame);
        keyerr = std::max(keyerr, e2);
        if (e2 > 0.05) failed("key", k.frame);
    }
    for (const key& k : ot)
        if (angle(rotof(k), qd{0.0, 0.0, 0.0, 1.0}) > 0.05) failed("twist key turns", k.frame);

    long lo = 0, hi = -1;
    bool any = false;
    for (const auto* t : {&ib, &it, &ob})
        if (!t->empty()) {
            lo = any ? std::min<long>(lo, t->front().frame) : t->front().frame;
            hi = any ? std::max<long>(hi, t->back().frame) : t->back().frame;
            any = true;
        }
    double maxerr = 0.0, sum = 0.0;
    long maxat = lo, count = 0;
    int far = 0;
    std::size_t span = 0;
    for (long f = lo; !a.keysonly && any && f <= hi; f++) {
        const double e = errat(static_cast<double>(f));
        if (e > maxerr) {
            maxerr = e;
            maxat = f;
        }
        sum += e;
        count++;
        if (e <= static_cast<double>(a.ea) + 0.05) continue;
        // The OUT span holding f, and whether both its keys stand in IN too.
        while (span + 1 < ob.size() && ob[span + 1].frame <= f) span++;
        long from = ob.empty() ? lo : ob[span].frame;
        long to = span + 1 < ob.size() ? ob[span + 1].frame : from;
        auto inkeyed = [&](long frame) {
            return std::any_of(ib.begin(), ib.end(), [&](const key& k) { return k.frame == frame; });
        };
        if (!ob.empty() && (!inkeyed(from) || !inkeyed(to))) {
            far++;
            std::printf("far %s %d e=%.3f span %d-%d\n", p.label, static_cast<int>(f), e, static_cast<int>(from),
                        static_cast<int>(to));
        } else {
            failed("frame", f);
        }
    }
    std::printf("checkmix %s: keys=%d keyerr=%.4f maxerr=%.3f at %d meanerr=%.4f far=%d\n", p.label,
                static_cast<int>(ib.size()), keyerr, maxerr, static_cast<int>(maxat),
                count > 0 ? sum / static_cast<double>(count) : 0.0, far);
}

int runcheckmix(const cmdargs& a)
{
    vmdfile in, out;
    std::string err;
    if (!parsevmd(a.in, &in, &err) || !parsevmd(a.out, &out, &err)) {
        std::printf("checkmix: FAIL %s\n", err.c_str());
        return 1;
    }
    const mixpair pairs[4] = {
        {"LA", "左腕"_sj, "左腕捩"_sj},
        {"LH", "左ひじ"_sj, "左手捩"_sj},
        {"RA", "右腕"_sj, "右腕捩"_sj},
        {"RH", "右ひじ"_sj, "右手捩"_sj},
    };
    std::string fail;
    std::vector<std::string> skip;
    for (const mixpair& p : pairs) {
        checkmixpair(p, a, in, out, &fail);
        skip.push_back(p.bone);
        skip.push_back(p.twist);
    }
    std::string others = compareothers(&in, &out, skip);
    if (others.empty())
        std::printf("checkmix others: equal\n");
    else if (fail.empty())
        fail = "others " + others + " differ";
    if (!fail.empty()) {
        std::printf("checkmix: FAIL %s\n", fail.c_str());
        return 1;
    }
    std::printf("checkmix: OK\n");
    return 0;
}

// ---- checkins --------------------------------------------------------------------

// Coordinate c (0 x, 1 y, 2 z) of the track's position at frame f as a player shows
// it: the later key's curve of that coordinate between the two keys' values.
double samplecoord(const std::vector<key>& t, double f, int c, std::size_t* from = nullptr)
{
    if (t.empty()) return 0.0;
    if (f <= t.front().frame) return t.front().pos[c];
    if (f >= t.back().frame) return t.back().pos[c];
    std::size_t i = from != nullptr ? *from : 0;
    while (i + 1 < t.size() && t[i + 1].frame <= f) i++;
    if (from != nullptr) *from = i;
    if (t[i].pos[c] == t[i + 1].pos[c]) return t[i].pos[c];  // a still span
    double n = static_cast<double>(t[i + 1].frame) - t[i].frame;
    double r = curveat(t[i + 1], 127.0 * (f - t[i].frame) / n, c + 1);
    return static_cast<double>(t[i].pos[c]) * (1.0 - r) + static_cast<double>(t[i + 1].pos[c]) * r;
}

bool linearcurve(const key& k, int ch)
{
    const int* b = curvebytes[ch];
    return k.interp[b[0]] == 20 && k.interp[b[1]] == 20 && k.interp[b[2]] == 107 && k.interp[b[3]] == 107;
}

// The identity key with position 0 and four linear curves.
bool isframezerokey(const key& k)
{
    bool curves = linearcurve(k, 0) && linearcurve(k, 1) && linearcurve(k, 2) && linearcurve(k, 3);
    return k.frame == 0 && k.pos[0] == 0.0f && k.pos[1] == 0.0f && k.pos[2] == 0.0f && k.rot[0] == 0.0f &&
           k.rot[1] == 0.0f && k.rot[2] == 0.0f && k.rot[3] == 1.0f && curves;
}

struct insbone {
    const char* label;
    const char* bone;
};

// Checks one bone track of the output of ins; the first failure goes to *fail.
void checkinsbone(const insbone& b, const vmdfile& in, const vmdfile& out, std::string* fail)
{
    auto failed = [&](const std::string& what, long frame) {
        if (fail->empty()) *fail = std::string(b.label) + " " + what + " at " + std::to_string(frame);
    };
    const std::vector<key> ib = trackof(in, b.bone);
    std::vector<key> ob;
    if (auto it = out.bones.find(b.bone); it != out.bones.end()) ob = it->second;
    std::stable_sort(ob.begin(), ob.end(), [](const key& x, const key& y) { return x.frame < y.frame; });
    for (std::size_t i = 1; i < ob.size(); i++)
        if (ob[i].frame <= ob[i - 1].frame) failed("frames do not rise", ob[i].frame);

    std::map<std::int32_t, const key*> outat;
    for (const key& k : ob) outat[k.frame] = &k;
    std::map<std::int32_t, const key*> inat;
    for (const key& k : ib) {
        inat[k.frame] = &k;
        auto o = outat.find(k.frame);
        if (o == outat.end()) {
            failed("IN key missing", k.frame);
            continue;
        }
        const key& q = *o->second;
        for (int c = 0; c < 4; c++)
            if (q.rot[c] != k.rot[c]) failed("IN key rotation changed", k.frame);
        for (int c = 0; c < 3; c++)
            if (q.pos[c] != k.pos[c]) failed("IN key position changed", k.frame);
    }

    bool inbytes = true;
    for (const key& k : ib) inbytes = inbytes && bytesinrange(k);
    double maxdist = 0.0;
    long maxat = -1;
    for (const key& k : ob) {
        if (!curvesinrange(k) || (inbytes && !bytesinrange(k))) failed("curve value", k.frame);
        if (inat.find(k.frame) != inat.end()) continue;
        if (ib.empty() || k.frame > ib.back().frame) {
            failed("key added outside the IN keys", k.frame);
            continue;
        }
        if (k.frame < ib.front().frame) {
            if (!isframezerokey(k)) failed("key added before the first IN key", k.frame);
            continue;
        }
        // Distances to IN at the key's frame: the rotation as a 4-vector to the nearer
        // sign, the position relative to 1 + its length.
        const double f = k.frame;
        qd want = sample(ib, f);
        qd got{k.rot[0], k.rot[1], k.rot[2], k.rot[3]};
        double dp = 0.0, dn = 0.0;
        const double w[4] = {want.x, want.y, want.z, want.w};
        const double g[4] = {got.x, got.y, got.z, got.w};
        for (int c = 0; c < 4; c++) {
            dp += (g[c] - w[c]) * (g[c] - w[c]);
            dn += (g[c] + w[c]) * (g[c] + w[c]);
        }
        double rotdist = std::sqrt(std::min(dp, dn));
        double plen = 0.0, pd = 0.0;
        for (int c = 0; c < 3; c++) {
            double p = samplecoord(ib, f, c);
            plen += p * p;
            pd += (k.pos[c] - p) * (k.pos[c] - p);
        }
        double posdist = std::sqrt(pd) / (1.0 + std::sqrt(plen));
        double dist = std::max(rotdist, posdist);
        if (dist > maxdist) {
            maxdist = dist;
            maxat = k.frame;
        }
        if (dist <= 1e-4) continue;
        // Only a key inside an IN span whose curves of the far quantity are linear must
        // lie on the motion; a refitted half of a curved span follows it approximately.
        auto nextin = std::upper_bound(ib.begin(), ib.end(), k.frame,
                                       [](std::int32_t fr, const key& x) { return fr < x.frame; });
        const key& end = *nextin;
        const key& start = *(nextin - 1);
        std::printf("far %s %d dist=%.1e span %d-%d curve %d %d %d %d\n", b.label, static_cast<int>(k.frame), dist,
                    static_cast<int>(start.frame), static_cast<int>(end.frame), end.interp[33], end.interp[7],
                    end.interp[11], end.interp[15]);
        bool rotheld = rotdist > 1e-4 && linearcurve(end, 0);
        bool posheld = posdist > 1e-4 && linearcurve(end, 1) && linearcurve(end, 2) && linearcurve(end, 3);
        if (rotheld || posheld) failed("added key off the motion", k.frame);
    }
    std::printf("checkins %s: inkeys=%d outkeys=%d added=%d maxdist=%.1e at %d\n", b.label,
                static_cast<int>(ib.size()), static_cast<int>(ob.size()),
                static_cast<int>(ob.size()) - static_cast<int>(ib.size()), maxdist, static_cast<int>(maxat));
}

int runcheckins(const cmdargs& a)
{
    vmdfile in, out;
    std::string err;
    if (!parsevmd(a.in, &in, &err) || !parsevmd(a.out, &out, &err)) {
        std::printf("checkins: FAIL %s\n", err.c_str());
        return 1;
    }
    const insbone bones[4] = {
        {"LeftArm", "左腕"_sj},
        {"RightArm", "右腕"_sj},
        {"LeftElbow", "左ひじ"_sj},
        {"RightElbow", "右ひじ"_sj},
    };
    std::string fail;
    for (const insbone& b : bones) checkinsbone(b, in, out, &fail);
    std::vector<std::string> skip;
    for (const insbone& b : bones) skip.push_back(b.bone);
    std::string others = compareothers(&in, &out, skip);
    if (!others.empty() && fail.empty()) fail = "others " + others + " differ";
    if (!fail.empty()) {
        std::printf("checkins: FAIL %s\n", fail.c_str());
        return 1;
    }
    std::printf("checkins: OK\n");
    return 0;
}

// ---- align -----------------------------------------------------------------------

int runalign(const cmdargs& a)
{
    setup(a);
    int rc = loadmotion(a);
    if (rc != 0) return plat_exitstatus(rc);
    constexpr trackid chain[] = {tkLeftShoulder,  tkLeftArm,  tkLeftArmTwist,  tkLeftElbow,  tkLeftHandTwist,
                                 tkLeftWrist,     tkRightShoulder, tkRightArm, tkRightArmTwist, tkRightElbow,
                                 tkRightHandTwist, tkRightWrist};
    std::vector<std::int32_t> frames;
    for (trackid t : chain) {
        bonetrack& b = bonetracks[t];
        vmdcleandupkeyframe(b.keys, &b.count, b.flags);
        for (int i = 0; i < b.count; i++) frames.push_back(b.keys[i].frame);
    }
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    // The reference track: only its frames are read.
    std::vector<bonekey> ref(frames.size());
    for (std::size_t i = 0; i < frames.size(); i++) ref[i].frame = frames[i];
    for (trackid t : chain) {
        bonetrack& b = bonetracks[t];
        if (b.count == 0) continue;
        std::int32_t before = b.count;
        vmdinsertvacantkeys(b.keys, &b.count, b.flags, ref.data(), static_cast<int>(ref.size()));
        std::printf("twisttool: %s %d keys, added %d\n", tracklabels[static_cast<std::size_t>(t)],
                    static_cast<int>(b.count), static_cast<int>(b.count - before));
    }
    return plat_exitstatus(writemotion(a));
}

// ---- same ------------------------------------------------------------------------

// A bone name from the command line: Shift-JIS as given, or from UTF-8.
std::vector<std::string> bonenamesof(const char* arg)
{
    std::vector<std::string> names{arg};
    std::vector<char> sjis(std::strlen(arg) + 2);
    utf82sjis(sjis.data(), arg);
    if (names.front() != sjis.data()) names.emplace_back(sjis.data());
    return names;
}

// A Shift-JIS name as UTF-8, for the report.
std::string printname(const std::string& sjis)
{
    std::vector<char16_t> wide(sjis.size() + 2);
    std::vector<char> utf8(3 * wide.size() + 2);
    sjis2uni(wide.data(), sjis.c_str());
    uni2utf8(utf8.data(), wide.data());
    return utf8.data();
}

// Distance between two tracks' positions at frame f; ia, ib as sample's from.
double posdistance(const std::vector<key>& a, const std::vector<key>& b, double f, std::size_t* ia,
                   std::size_t* ib)
{
    double sum = 0.0;
    for (int c = 0; c < 3; c++) {
        double d = samplecoord(a, f, c, ia) - samplecoord(b, f, c, ib);
        sum += d * d;
    }
    return std::sqrt(sum);
}

int runsame(int argc, char** argv)
{
    double tol = 0.35;
    std::vector<std::vector<std::string>> wanted;
    int i = 2;
    for (; i < argc && argv[i][0] == '-'; i++) {
        if (std::strcmp(argv[i], "--tol") == 0 && i + 1 < argc) {
            char* end = nullptr;
            tol = std::strtod(argv[++i], &end);
            if (end == argv[i] || *end != '\0' || !(tol >= 0.0)) return usage();
        } else if (std::strcmp(argv[i], "--bone") == 0 && i + 1 < argc) {
            wanted.push_back(bonenamesof(argv[++i]));
        } else {
            return usage();
        }
    }
    if (argc - i != 2) return usage();
    vmdfile in, out;
    std::string err;
    if (!parsevmd(argv[i], &in, &err) || !parsevmd(argv[i + 1], &out, &err)) {
        std::printf("same: FAIL %s\n", err.c_str());
        return 1;
    }
    std::string fail;
    std::vector<std::string> bones;
    for (const auto& names : wanted) {
        auto held = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
            return in.bones.count(n) != 0 && out.bones.count(n) != 0;
        });
        if (held != names.end())
            bones.push_back(*held);
        else if (fail.empty())
            fail = names.front() + " not in both files";
    }
    if (wanted.empty())
        for (const auto& entry : in.bones)
            if (out.bones.count(entry.first) != 0) bones.push_back(entry.first);

    for (const std::string& name : bones) {
        const std::vector<key> a = trackof(in, name);
        const std::vector<key> b = trackof(out, name);
        long last = std::max(a.back().frame, b.back().frame);
        std::vector<double> angles;
        double maxang = 0.0, maxpos = 0.0;
        long maxat = 0, posat = 0;
        std::size_t ia = 0, ib = 0;
        for (long f = 0; f <= last; f++) {
            const double fd = static_cast<double>(f);
            double ang = angle(sample(a, fd, &ia), sample(b, fd, &ib));
            double pos = posdistance(a, b, fd, &ia, &ib);
            angles.push_back(ang);
            if (ang > maxang) {
                maxang = ang;
                maxat = f;
            }
            if (pos > maxpos) {
                maxpos = pos;
                posat = f;
            }
        }
        std::vector<double> sorted = angles;
        std::sort(sorted.begin(), sorted.end());
        // The 99th percentile: the angle that 99% of the frames do not exceed.
        std::size_t rank = sorted.empty() ? 0 : (sorted.size() * 99 + 99) / 100 - 1;
        double p99 = sorted.empty() ? 0.0 : sorted[rank];
        const std::string shown = printname(name);
        std::printf("same %s: frames=%d maxang=%.4f at %d p99=%.6f maxpos=%.5f\n", shown.c_str(),
                    static_cast<int>(angles.size()), maxang, static_cast<int>(maxat), p99, maxpos);
        char what[160];
        if (maxang > tol && fail.empty()) {
            std::snprintf(what, sizeof what, " angle %.4f at %ld", maxang, maxat);
            fail = shown + what;
        }
        if (maxpos > 0.01 && fail.empty()) {
            std::snprintf(what, sizeof what, " position %.5f at %ld", maxpos, posat);
            fail = shown + what;
        }
    }
    if (!fail.empty()) {
        std::printf("same: FAIL %s\n", fail.c_str());
        return 1;
    }
    std::printf("same: OK\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return usage();
    cmdargs a;
    if (std::strcmp(argv[1], "sep") == 0) {
        if (!parseargs(argc, argv, optaxes | optlevel | optai | optea, &a)) return usage();
        return runsep(a);
    }
    if (std::strcmp(argv[1], "ins") == 0) {
        if (!parseargs(argc, argv, optaxes | optlevel | optea, &a)) return usage();
        return runins(a);
    }
    if (std::strcmp(argv[1], "check") == 0) {
        if (!parseargs(argc, argv, optaxes, &a)) return usage();
        return runcheck(a);
    }
    if (std::strcmp(argv[1], "checkchain") == 0) {
        if (!parseargs(argc, argv, optaxes, &a)) return usage();
        return runcheckchain(a);
    }
    if (std::strcmp(argv[1], "checkmix") == 0) {
        if (!parseargs(argc, argv, optea | optkeys, &a)) return usage();
        return runcheckmix(a);
    }
    if (std::strcmp(argv[1], "checkins") == 0) {
        if (!parseargs(argc, argv, 0, &a)) return usage();
        return runcheckins(a);
    }
    if (std::strcmp(argv[1], "align") == 0) {
        if (!parseargs(argc, argv, 0, &a)) return usage();
        return runalign(a);
    }
    if (std::strcmp(argv[1], "same") == 0) return runsame(argc, argv);
    return usage();
}
