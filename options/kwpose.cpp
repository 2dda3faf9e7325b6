// The keywords of pose correction: the master switch and modes, the per-bone and
// per-finger gates, and the thumb-0 and rest-pose angles. Each keyword's settings,
// ranges and texts stand in one record that both readers use.
#include <array>
#include <cstdint>
#include <cstdio>

#include "optparse.h"
#include "settings.h"

namespace {

// A digit keyword: the digit after the keyword (and its "="), else the absent value.
struct digitkw {
    // The keyword as the node table spells it, without its dash; digitnode copies it into the
    // node's first field.
    const char* path;
    // The byte setting that the digit or the absent value is written to; the echo reads it back
    // from here.
    std::uint8_t* target;
    // Stored when no digit follows: 1 for the gates and -FPCTZ, and 255 for -FCAP, which the
    // signed-byte echo then prints as -1.
    int absent;
    // The setup-file reader never gets this behaviour: digitkeyword passes the flag to
    // optreaddigit only when the reader is the command line.
    bool secondeq;  // command line: a second "=" is taken when no digit follows
    // A printf format with one %d, given the stored byte reinterpreted as a signed byte.
    const char* echo;
};

// The store step of a digit keyword, shared by both readers.
void storedigit(const digitkw& k, int d)
{
    *k.target = static_cast<std::uint8_t>(d);
}

// One handler serves both readers. It skips the "=" in the reader's own way, then reads the digit
// before testing ctx.apply, so the input advances by the same text whether or not the pass stores
// anything; only an applying pass stores and echoes.
template <const digitkw& K>
void digitkeyword(optctx& ctx, const char*, const char*)
{
    bool cmdline = ctx.reader == optreader::cmdline;
    if (cmdline)
        optskipeq(ctx);
    else
        optfileskipeq(ctx);
    // For example, the gate -PCLSL passes true on the command line and false in a setup file,
    // while -FCAP passes false in both.
    int d = optreaddigit(ctx, K.absent, cmdline && K.secondeq);
    if (ctx.apply == 0) return;
    storedigit(K, d);
    // Through int8_t, digits 0 to 9 echo as themselves and an absent 255 echoes as -1.
    std::printf(K.echo, static_cast<int>(static_cast<std::int8_t>(*K.target)));
}

// Each record bound as the template argument yields its own handler instance, and the node puts
// that one handler in both reader slots with no extra text.
template <const digitkw& K>
constexpr optnode digitnode()
{
    return {K.path, optbothreaders, {digitkeyword<K>, nullptr}, {digitkeyword<K>, nullptr}};
}

// A gate: the digit, else 1; on the command line a second "=" when no digit follows.
constexpr digitkw gate(const char* path, std::uint8_t* target, const char* echo)
{
    // The gate defaults are absent value 1 and the second "=" taken, so a bare -PCLW stores 1,
    // just as -PCLW1 would.
    return {path, target, 1, true, echo};
}

// The master switch is itself a gate: a bare -PC stores 1 and echoes "PoseCorrection = 1".
constexpr digitkw pc = gate("PC", &PoseCorrection, "PoseCorrection = %d \n");
// Not a gate: a bare -FCAP stores 255, which echoes as -1, and on the command line no second "="
// is taken.
constexpr digitkw fcap = {"FCAP", &FullCaptureMode, 255, false, "FULLCAPTURE mode = %d \n"};
// Absent value 1 like a gate, but without the second "=" on the command line.
constexpr digitkw fpctz = {"FPCTZ", &ForceThumbZeroCnv, 1, false, "ForceThumbZeroCnv = %d \n"};

// Bone gates, eight per side, declared in the same order for left and right; each takes the gate
// defaults and writes its own setting.
constexpr digitkw pclsl = gate("PCLSL", &PoseCorrectionLeftShoulder, "PoseCorrectionLeftShoulder = %d \n");
constexpr digitkw pclua = gate("PCLUA", &PoseCorrectionLeftUpperArm, "PoseCorrectionLeftUpperArm = %d \n");
constexpr digitkw pclla = gate("PCLLA", &PoseCorrectionLeftLowerArm, "PoseCorrectionLeftLowerArm = %d \n");
constexpr digitkw pclw = gate("PCLW", &PoseCorrectionLeftWrist, "PoseCorrectionLeftWrist = %d \n");
constexpr digitkw pclul = gate("PCLUL", &PoseCorrectionLeftUpperLeg, "PoseCorrectionLeftUpperLeg = %d \n");
constexpr digitkw pclll = gate("PCLLL", &PoseCorrectionLeftLowerLeg, "PoseCorrectionLeftLowerLeg = %d \n");
constexpr digitkw pclf = gate("PCLF", &PoseCorrectionLeftFoot, "PoseCorrectionLeftFoot = %d \n");
constexpr digitkw pcltz = gate("PCLTZ", &PoseCorrectionLeftThumbZero, "PoseCorrectionLeftThumbZero = %d \n");
constexpr digitkw pcrsl = gate("PCRSL", &PoseCorrectionRightShoulder, "PoseCorrectionRightShoulder = %d \n");
constexpr digitkw pcrua = gate("PCRUA", &PoseCorrectionRightUpperArm, "PoseCorrectionRightUpperArm = %d \n");
constexpr digitkw pcrla = gate("PCRLA", &PoseCorrectionRightLowerArm, "PoseCorrectionRightLowerArm = %d \n");
constexpr digitkw pcrw = gate("PCRW", &PoseCorrectionRightWrist, "PoseCorrectionRightWrist = %d \n");
constexpr digitkw pcrul = gate("PCRUL", &PoseCorrectionRightUpperLeg, "PoseCorrectionRightUpperLeg = %d \n");
constexpr digitkw pcrll = gate("PCRLL", &PoseCorrectionRightLowerLeg, "PoseCorrectionRightLowerLeg = %d \n");
constexpr digitkw pcrf = gate("PCRF", &PoseCorrectionRightFoot, "PoseCorrectionRightFoot = %d \n");
constexpr digitkw pcrtz = gate("PCRTZ", &PoseCorrectionRightThumbZero, "PoseCorrectionRightThumbZero = %d \n");
// Finger gates, five per hand, also with the gate defaults.
constexpr digitkw pcflt = gate("PCFLT", &PoseCorrectionFingerLeftThumb, "PoseCorrectionFingerLeftThumb = %d \n");
constexpr digitkw pcfli = gate("PCFLI", &PoseCorrectionFingerLeftIndex, "PoseCorrectionFingerLeftIndex = %d \n");
constexpr digitkw pcflm = gate("PCFLM", &PoseCorrectionFingerLeftMiddle, "PoseCorrectionFingerLeftMiddle = %d \n");
constexpr digitkw pcflr = gate("PCFLR", &PoseCorrectionFingerLeftRing, "PoseCorrectionFingerLeftRing = %d \n");
constexpr digitkw pcfll = gate("PCFLL", &PoseCorrectionFingerLeftLittle, "PoseCorrectionFingerLeftLittle = %d \n");
constexpr digitkw pcfrt = gate("PCFRT", &PoseCorrectionFingerRightThumb, "PoseCorrectionFingerRightThumb = %d \n");
constexpr digitkw pcfri = gate("PCFRI", &PoseCorrectionFingerRightIndex, "PoseCorrectionFingerRightIndex = %d \n");
constexpr digitkw pcfrm =
    gate("PCFRM", &PoseCorrectionFingerRightMiddle, "PoseCorrectionFingerRightMiddle = %d \n");
constexpr digitkw pcfrr = gate("PCFRR", &PoseCorrectionFingerRightRing, "PoseCorrectionFingerRightRing = %d \n");
constexpr digitkw pcfrl =
    gate("PCFRL", &PoseCorrectionFingerRightLittle, "PoseCorrectionFingerRightLittle = %d \n");

// One reader's accepted interval for an angle keyword, tested by optinrange in storeangle.
struct bounds {
    double lo, hi;  // inclusive
};

// An angle keyword (degrees): the value must begin with a digit, "." or "-".
struct anglekw {
    // The keyword without its dash, as anglenode puts it in the node.
    const char* path;
    // storeangle fills each non-null entry, but the echo reads only targets[0], so the first entry
    // must always be set.
    std::array<float*, 4> targets;  // every setting written with the value; unused entries null
    // cmdrange is tested only by storeangle; filerange is tested by optfileranged while reading,
    // and again by storeangle.
    bounds cmdrange, filerange;
    const char* echo;               // "%g" of the first setting read back
    const char* cmdstart;           // command line: the value does not start ("%c" gets the character)
    const char* filestart;          // setup file: the same
    const char* readerror;          // setup file: no number could be read; the file ends
    // A printf format with one %g, given the rejected value as read, before any narrowing to
    // float.
    const char* cmdoutofrange;
    // Handed to optfileranged, which reports an out-of-range file value with it.
    const char* fileoutofrange;
};

// The store-and-range step both readers share: false (nothing stored) when v lies
// outside the reader's range; a NaN is outside every range.
bool storeangle(const anglekw& k, optreader reader, double v)
{
    // For example, 15 for -PCVAA is refused on the command line, whose range is [-10, 10], but
    // stored from a file, whose range is [-90, 90].
    bounds r = reader == optreader::cmdline ? k.cmdrange : k.filerange;
    if (!optinrange(v, r.lo, r.hi)) return false;
    // The same narrowed float goes to every non-null entry: four settings for -PCVAA, two each for
    // -PCVAAS and -PCVAAT, and one for the others.
    for (float* target : k.targets)
        if (target != nullptr) *target = static_cast<float>(v);
    return true;
}

// Command-line reader of an angle keyword: it checks how the value starts, reads a double, and in
// an applying pass either stores it or prints the out-of-range text.
template <const anglekw& K>
void anglecmdline(optctx& ctx, const char* path, const char*)
{
    optskipeq(ctx);
    // A value that does not start as a number sends cmdstart and the path to optmessage and
    // returns before any reading, in applying and non-applying passes alike.
    if (!optvaluestarts(ctx, true)) {
        optmessage(ctx, path, K.cmdstart);
        return;
    }
    // The number is read before the apply test, so a non-applying pass still passes over it.
    double v = optreadfloat(ctx);
    if (ctx.apply == 0) return;
    if (!storeangle(K, optreader::cmdline, v)) {
        // For example, -PCVATZY=20 lies outside [-10, 10] and prints "-PCVATZY: illegal value
        // 20."; the setting keeps its old value.
        std::printf(K.cmdoutofrange, v);
        return;
    }
    // The echo shows the float actually stored, widened back to double for %g.
    std::printf(K.echo, static_cast<double>(*K.targets[0]));
}

// Setup-file reader of an angle keyword. It has no apply test: each call that gets a value through
// optfileranged stores and echoes it.
template <const anglekw& K>
void anglesetupfile(optctx& ctx, const char* path, const char*)
{
    optfileskipeq(ctx);
    float v = 0.0f;
    // The range test inside compares the float as read, widened, with the bounds.
    if (optfileranged(ctx, true, K.filerange.lo, K.filerange.hi, path, K.filestart, K.readerror, K.fileoutofrange,
                      &v) != 0)
        return;
    // The result is not checked, because the value was already tested against the same filerange
    // bounds by optfileranged.
    storeangle(K, optreader::setupfile, static_cast<double>(v));
    std::printf(K.echo, static_cast<double>(*K.targets[0]));
}

// Unlike digitnode, the two reader slots get different handlers, both bound to the same record.
template <const anglekw& K>
constexpr optnode anglenode()
{
    return {K.path, optbothreaders, {anglecmdline<K>, nullptr}, {anglesetupfile<K>, nullptr}};
}

// Extra rotations of thumb 0, [-180, 180] in both readers.
constexpr anglekw addrot(const char* path, float* target, const char* echo, const char* syntax,
                         const char* readerror, const char* outofrange)
{
    // Both ranges are [-180, 180], and the same syntax and out-of-range texts serve both readers;
    // only readerror is used by the file reader alone.
    return {path, {target}, {-180, 180}, {-180, 180}, echo, syntax, syntax, readerror, outofrange, outofrange};
}

// A value of 200 from either reader prints "-FLTZRX: illegal value 200." and stores nothing.
constexpr anglekw fltzrx = addrot("FLTZRX", &ForceLeftThumbZeroAddRotX, "ForceLeftThumbZeroAddRotX = %g \n",
                                  "-FLTZRX: syntax error. \n", "-FLTZRX: parameter retriving error. \n",
                                  "-FLTZRX: illegal value %g. \n");
constexpr anglekw fltzry = addrot("FLTZRY", &ForceLeftThumbZeroAddRotY, "ForceLeftThumbZeroAddRotY = %g \n",
                                  "-FLTZRY: syntax error. \n", "-FLTZRY: parameter retriving error. \n",
                                  "-FLTZRY: illegal value %g. \n");
constexpr anglekw fltzrz = addrot("FLTZRZ", &ForceLeftThumbZeroAddRotZ, "ForceLeftThumbZeroAddRotZ = %g \n",
                                  "-FLTZRZ: syntax error. \n", "-FLTZRZ: parameter retriving error. \n",
                                  "-FLTZRZ: illegal value %g. \n");
constexpr anglekw frtzrx = addrot("FRTZRX", &ForceRightThumbZeroAddRotX, "ForceRightThumbZeroAddRotX = %g \n",
                                  "-FRTZRX: syntax error. \n", "-FRTZRX: parameter retriving error. \n",
                                  "-FRTZRX: illegal value %g. \n");
constexpr anglekw frtzry = addrot("FRTZRY", &ForceRightThumbZeroAddRotY, "ForceRightThumbZeroAddRotY = %g \n",
                                  "-FRTZRY: syntax error. \n", "-FRTZRY: parameter retriving error. \n",
                                  "-FRTZRY: illegal value %g. \n");
constexpr anglekw frtzrz = addrot("FRTZRZ", &ForceRightThumbZeroAddRotZ, "ForceRightThumbZeroAddRotZ = %g \n",
                                  "-FRTZRZ: syntax error. \n", "-FRTZRZ: parameter retriving error. \n",
                                  "-FRTZRZ: illegal value %g. \n");

// Rest-pose arm angles of VRM-type models: [-10, 10] on the command line, [-90, 90] in a file.
constexpr anglekw armangle(const char* path, std::array<float*, 4> targets, const char* echo, const char* cmdstart,
                           const char* filestart, const char* cmdoutofrange, const char* fileoutofrange)
{
    // Every arm-angle keyword carries the -PCVAA read-error text; the other texts come from the
    // caller.
    return {path, targets, {-10, 10}, {-90, 90}, echo, cmdstart, filestart,
            "-PCVAA: parameter retriving error. \n", cmdoutofrange, fileoutofrange};
}

// -PCVAA sets the Src and Trg angles of both sides together; a value of 5 on the command line
// writes all four settings and echoes 5.
constexpr anglekw pcvaa =
    armangle("PCVAA",
             {&PoseCorrectionVRMArmAngleSrcL, &PoseCorrectionVRMArmAngleTrgL, &PoseCorrectionVRMArmAngleSrcR,
              &PoseCorrectionVRMArmAngleTrgR},
             "PoseCorrectionVRMArmAngle = %g \n", "Illegal option -PCVAA%c. \n", "-PCVAA: syntax error. \n",
             "-PCVAA: illegal value %g. \n", "-PCVAA: value %g out of range. (-90<x<+90) \n");
// The two entries not listed are value-initialised to null, so storeangle writes only the two Src
// settings.
constexpr anglekw pcvaas =
    armangle("PCVAAS", {&PoseCorrectionVRMArmAngleSrcL, &PoseCorrectionVRMArmAngleSrcR},
             "PoseCorrectionVRMArmAngle(Src) = %g \n", "Illegal option -PCVAAS%c. \n", "-PCVAAS: syntax error. \n",
             "-PCVAAS: illegal value %g. \n", "-PCVAAS: value %g out of range. (-90<x<+90) \n");
// Likewise, only the two Trg settings are written; -PCVAAS and -PCVAAT each leave the other pair
// unchanged.
constexpr anglekw pcvaat =
    armangle("PCVAAT", {&PoseCorrectionVRMArmAngleTrgL, &PoseCorrectionVRMArmAngleTrgR},
             "PoseCorrectionVRMArmAngle(Trg) = %g \n", "Illegal option -PCVAAT%c. \n", "-PCVAAT: syntax error. \n",
             "-PCVAAT: illegal value %g. \n", "-PCVAAT: value %g out of range. (-90<x<+90) \n");

// Thumb-0 rest angles: [-10, 10] on the command line, [-90, 180] in a file.
constexpr anglekw thumbangle(const char* path, float* target, const char* echo, const char* syntax,
                             const char* readerror, const char* cmdoutofrange, const char* fileoutofrange)
{
    // A single target, the syntax text for both start messages, [-10, 10] on the command line and
    // [-90, 180] in a file.
    return {path, {target}, {-10, 10}, {-90, 180}, echo, syntax, syntax, readerror, cmdoutofrange, fileoutofrange};
}

// A value of 150 is stored from a setup file but refused on the command line, printing "-PCVATZY:
// illegal value 150.".
constexpr anglekw pcvatzy = thumbangle(
    "PCVATZY", &PoseCorrectionVRMAngleThumbZeroY, "PoseCorrectionVRMAngleThumbZeroY = %g \n",
    "-PCVATZY: syntax error. \n", "-PCVATZY: parameter retriving error. \n", "-PCVATZY: illegal value %g. \n",
    "-PCVATZY: value %g out of range. (-90<x<+180) \n");
constexpr anglekw pcvatzz = thumbangle(
    "PCVATZZ", &PoseCorrectionVRMAngleThumbZeroZ, "PoseCorrectionVRMAngleThumbZeroZ = %g \n",
    "-PCVATZZ: syntax error. \n", "-PCVATZZ: parameter retriving error. \n", "-PCVATZZ: illegal value %g. \n",
    "-PCVATZZ: value %g out of range. (-90<x<+180) \n");
constexpr anglekw pcpatzy = thumbangle(
    "PCPATZY", &PoseCorrectionPMXAngleThumbZeroY, "PoseCorrectionPMXAngleThumbZeroY = %g \n",
    "-PCPATZY: syntax error. \n", "-PCPATZY: parameter retriving error. \n", "-PCPATZY: illegal value %g. \n",
    "-PCPATZY: value %g out of range. (-90<x<+180) \n");
constexpr anglekw pcpatzz = thumbangle(
    "PCPATZZ", &PoseCorrectionPMXAngleThumbZeroZ, "PoseCorrectionPMXAngleThumbZeroZ = %g \n",
    "-PCPATZZ: syntax error. \n", "-PCPATZZ: parameter retriving error. \n", "-PCPATZZ: illegal value %g. \n",
    "-PCPATZZ: value %g out of range. (-90<x<+180) \n");

// A keyword broken off: the command line's message ("%c" gets the unmatched
// character), the setup file's "could not be recognized".
constexpr optnode brokenoff(const char* path, const char* cmdtext)
{
    // Neither slot reads a value: the command line hands cmdtext to optmessage, and the setup file
    // calls optunrecognized with no text.
    return {path, optbothreaders, {optmessage, cmdtext}, {optunrecognized, nullptr}};
}

// Every shorter spelling of a keyword has its own node here: either a brokenoff node with its own
// message or, as for PC and PCVAA, a keyword record that longer spellings extend.
constexpr auto nodes = std::to_array<optnode>({
    // -FCAP -FPCTZ and the thumb-0 add rotations; the F prefixes name no character
    brokenoff("FC", "-FC: syntax error. \n"),
    brokenoff("FCA", "-FCA: syntax error. \n"),
    digitnode<fcap>(),
    brokenoff("FP", "-FP: syntax error. \n"),
    brokenoff("FPC", "-FPC: syntax error. \n"),
    brokenoff("FPCT", "-FPCT: syntax error. \n"),
    digitnode<fpctz>(),
    brokenoff("FLT", "-FLT: syntax error. \n"),
    brokenoff("FLTZ", "-FLTZ: syntax error. \n"),
    brokenoff("FLTZR", "-FLTZR: syntax error. \n"),
    anglenode<fltzrx>(),
    anglenode<fltzry>(),
    anglenode<fltzrz>(),
    brokenoff("FR", "-FR: syntax error. \n"),
    brokenoff("FRT", "-FRT: syntax error. \n"),
    brokenoff("FRTZ", "-FRTZ: syntax error. \n"),
    brokenoff("FRTZR", "-FRTZR: syntax error. \n"),
    anglenode<frtzrx>(),
    anglenode<frtzry>(),
    anglenode<frtzrz>(),
    // -PC, itself a keyword where no longer one continues
    brokenoff("P", "Illegal option -P. \n"),
    digitnode<pc>(),
    // Finger gates
    brokenoff("PCF", "Illegal option -PCF%c. \n"),
    brokenoff("PCFL", "Illegal option -PCFL%c. \n"),
    digitnode<pcflt>(),
    digitnode<pcfli>(),
    digitnode<pcflm>(),
    digitnode<pcflr>(),
    digitnode<pcfll>(),
    brokenoff("PCFR", "Illegal option -PCFR%c. \n"),
    digitnode<pcfrt>(),
    digitnode<pcfri>(),
    digitnode<pcfrm>(),
    digitnode<pcfrr>(),
    digitnode<pcfrl>(),
    // Left gates
    brokenoff("PCL", "Illegal option -PCL%c. \n"),
    brokenoff("PCLS", "Illegal option -PCLS%c. \n"),
    digitnode<pclsl>(),
    brokenoff("PCLU", "Illegal option -PCLU%c. \n"),
    digitnode<pclua>(),
    digitnode<pclul>(),
    brokenoff("PCLL", "Illegal option -PCLL%c. \n"),
    digitnode<pclla>(),
    digitnode<pclll>(),
    digitnode<pclw>(),
    digitnode<pclf>(),
    brokenoff("PCLT", "Illegal option -PCLT%c. \n"),
    digitnode<pcltz>(),
    // Right gates
    brokenoff("PCR", "Illegal option -PCR%c. \n"),
    brokenoff("PCRS", "Illegal option -PCRS%c. \n"),
    digitnode<pcrsl>(),
    brokenoff("PCRU", "Illegal option -PCRU%c. \n"),
    digitnode<pcrua>(),
    digitnode<pcrul>(),
    brokenoff("PCRL", "Illegal option -PCRL%c. \n"),
    digitnode<pcrla>(),
    digitnode<pcrll>(),
    digitnode<pcrw>(),
    digitnode<pcrf>(),
    brokenoff("PCRT", "Illegal option -PCRT%c. \n"),
    digitnode<pcrtz>(),
    // PMX thumb-0 angles
    brokenoff("PCP", "Illegal option -PCP%c. \n"),
    brokenoff("PCPA", "Illegal option -PCPA%c. \n"),
    brokenoff("PCPAT", "Illegal option -PCPAT%c. \n"),
    brokenoff("PCPATZ", "Illegal option -PCPATZ%c. \n"),
    anglenode<pcpatzy>(),
    anglenode<pcpatzz>(),
    // VRM arm and thumb-0 angles; after PCVAA only S and T continue
    brokenoff("PCV", "Illegal option -PCV%c. \n"),
    brokenoff("PCVA", "Illegal option -PCVA%c. \n"),
    anglenode<pcvaa>(),
    anglenode<pcvaas>(),
    anglenode<pcvaat>(),
    brokenoff("PCVAT", "Illegal option -PCVAT%c. \n"),
    brokenoff("PCVATZ", "Illegal option -PCVATZ%c. \n"),
    anglenode<pcvatzy>(),
    anglenode<pcvatzz>(),
});

}  // namespace

// Returns a span over the namespace-scope table, which lives for the whole program, so callers may
// keep it.
std::span<const optnode> kwposenodes()
{
    return nodes;
}
