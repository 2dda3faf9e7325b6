// Keywords of the twist separation: admitted errors and angle limits, the twist
// ratios of the limbs, the network level, automatic key insertion, the fitting
// level, the 360-degree retry, the pose-estimation reset frames and learning mode.
// The fallbacks of the shared nodes A, R and RE are here: the keywords -A and -R,
// and "Illegal option -RE%c. \n".
#include <array>
#include <cstdint>
#include <cstdio>

#include "options.h"
#include "optparse.h"
#include "support/support.h"

namespace {

// Reinterprets a stored byte as signed for the echoes: 255 prints as -1, and 0 to 127 print as
// themselves.
int signedbyte(std::uint8_t b) { return static_cast<std::int8_t>(b); }

// Unranged floats: both readers store what they read.
struct floatkw {
    // Several records share a setting: -A and -EA both write ErrorAdmittance, and -AEH(A) and -EHA
    // both write ElbowHingeAngle, so the last one read wins.
    float* setting;
    const char* echo;      // command line
    const char* fileecho;
    const char* failmsg;   // setup file: no number, the file ends
    bool fileeq;           // setup file: an "=" before the number is consumed
};

// -A differs from -EA only in its texts; its file echo adds "(deg)".
constexpr floatkw kwA{&ErrorAdmittance, "Accuracy = %g \n", "Accuracy = %g (deg) \n",
                      "-A: first parameter (floating point) retriving error. \n", true};
constexpr floatkw kwEA{&ErrorAdmittance, "ErrorAdmittance = %g \n", "ErrorAdmittance = %g \n",
                       "-EA: first parameter (floating point) retriving error. \n", true};
constexpr floatkw kwEAP{&ErrorAdmittancePosition, "ErrorAdmittancePosition = %g \n",
                        "ErrorAdmittancePosition = %g \n",
                        "-EAP: first parameter (floating point) retriving error. \n", true};
// This is the only record with fileeq false: before the number, a setup file calls rsfskipblank
// instead of optfileskipeq.
constexpr floatkw kwAEH{&ElbowHingeAngle, "ElbowHingeAngle = %g \n", "ElbowHingeAngle = %g \n",
                        "-AEH(A): first parameter (floating point) retriving error. \n", false};
constexpr floatkw kwEHA{&ElbowHingeAngle, "ElbowHingeAngle = %g \n", "ElbowHingeAngle = %g \n",
                        "-EHA: first parameter (floating point) retriving error. \n", true};
constexpr floatkw kwTA{&TwistAngleStepAdmittance, "TwistAngleStepAdmittance = %g \n",
                       "TwistAngleStepAdmittance = %g \n",
                       "-TA: first parameter (floating point) retriving error. \n", true};
constexpr floatkw kwTR{&TwistAngleRatioAdmittance, "TwistAngleRatioAdmittance = %g \n",
                       "TwistAngleRatioAdmittance = %g \n",
                       "-TR: first parameter (floating point) retriving error. \n", true};
constexpr floatkw kwSA{&SumAngleStepAdmittance, "SumAngleStepAdmittance = %g \n",
                       "SumAngleStepAdmittance = %g \n",
                       "-SA: first parameter (floating point) retriving error. \n", true};
constexpr floatkw kwSR{&SumAngleRatioAdmittance, "SumAngleRatioAdmittance = %g \n",
                       "SumAngleRatioAdmittance = %g \n",
                       "-SR: first parameter (floating point) retriving error. \n", true};

// No range test: the value is only narrowed to float, so the echo that follows shows the float as
// stored.
void storefloat(const floatkw& k, double v)
{
    *k.setting = static_cast<float>(v);
}

// Command-line reader: the number is read before the apply test, so a non-applying pass consumes
// it without storing or echoing.
template <const floatkw& K>
void cmdfloat(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    double v = optreadfloat(ctx);
    if (ctx.apply == 0) return;
    storefloat(K, v);
    std::printf(K.echo, static_cast<double>(*K.setting));
}

// Setup-file reader: it has no apply test, stores every number it reads, and on a failed read
// prints failmsg and sets ctx.stop.
template <const floatkw& K>
void filefloat(optctx& ctx, const char*, const char*)
{
    if (K.fileeq)
        optfileskipeq(ctx);
    else
        rsfskipblank();
    float v = 0.0f;
    if (optfilefloat(ctx, &v) != 0) {
        std::printf("%s", K.failmsg);
        ctx.stop = true;
        return;
    }
    storefloat(K, static_cast<double>(v));
    std::printf(K.fileecho, static_cast<double>(*K.setting));
}

// Twist ratios, 0 to 1. A stored 0 lowers the limb's conversion mode to 1.
struct ratiokw {
    // The keyword without its dash, printed in the echo and in every message.
    const char* name;
    // The ratio itself, a float kept within [0, 1] by storeratio.
    float* setting;
    std::uint8_t* mode;  // null: no mode is lowered
};

// The arm, hand and wrist ratios lower the matching side's mode; kSLV lowers none.
constexpr ratiokw kwkLA{"kLA", &kLA, &LeftArmMode};
constexpr ratiokw kwkLH{"kLH", &kLH, &LeftHandMode};
constexpr ratiokw kwkLW{"kLW", &kLW, &LeftWristMode};
constexpr ratiokw kwkRA{"kRA", &kRA, &RightArmMode};
constexpr ratiokw kwkRH{"kRH", &kRH, &RightHandMode};
constexpr ratiokw kwkRW{"kRW", &kRW, &RightWristMode};
constexpr ratiokw kwkSLV{"kSLV", &kSLV, nullptr};

// False when v is out of range; nothing is stored then.
bool storeratio(const ratiokw& k, double v)
{
    // The bounds are inclusive: 0 and 1 are stored, while 1.5 or -0.1 are refused and leave the
    // setting as it was.
    if (!optinrange(v, 0.0, 1.0)) return false;
    *k.setting = static_cast<float>(v);
    // The test is made on the stored float, and a mode below 2 is left alone: kLA=0 turns
    // LeftArmMode 3 into 1 but keeps LeftArmMode 0 at 0.
    if (k.mode != nullptr && *k.setting == 0.0f && *k.mode >= 2) *k.mode = 1;
    return true;
}

// Command-line reader: a value that does not start is refused at once in both passes; otherwise
// the number is read, and only an applying pass stores or reports it.
template <const ratiokw& K>
void cmdratio(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    if (!optvaluestarts(ctx, false)) {
        std::printf("-%s: illegal value. \n", K.name);
        return;
    }
    double v = optreadfloat(ctx);
    if (ctx.apply == 0) return;
    // A refused value prints the double as read, for example "-kRA: illegal value 1.5.".
    if (storeratio(K, v))
        std::printf("%s = %g \n", K.name, static_cast<double>(*K.setting));
    else
        std::printf("-%s: illegal value %g. \n", K.name, v);
}

// Setup-file reader: a value that does not start prints a syntax error and lets the file go on,
// while a number that cannot be read sets ctx.stop.
template <const ratiokw& K>
void fileratio(optctx& ctx, const char*, const char*)
{
    optfileskipeq(ctx);
    if (!optvaluestarts(ctx, false)) {
        std::printf("-%s: syntax error. \n", K.name);
        return;
    }
    float v = 0.0f;
    if (optfilefloat(ctx, &v) != 0) {
        std::printf("-%s: parameter retriving error. \n", K.name);
        ctx.stop = true;
        return;
    }
    // There is no apply test here; an accepted value is stored and echoed on every call.
    if (storeratio(K, static_cast<double>(v)))
        std::printf("%s = %g \n", K.name, static_cast<double>(*K.setting));
    else
        std::printf("-%s: illegal value %g. \n", K.name, static_cast<double>(v));
}

// -kMPTMP: -19.9 to 19.9; a refused value is shown narrowed to a float.
bool storemodelportion(double v)
{
    // The range is inclusive [-19.9, 19.9]: 19.9 from the command line is stored, while 20 prints
    // both error lines and stores nothing.
    if (!optinrange(v, -19.9, 19.9)) {
        // The file reader's value is already a float, so narrowing can change only a command-line
        // double.
        double shown = static_cast<double>(static_cast<float>(v));
        std::printf("Err: mixkmodelportiontmp out of range %g (-19-+19). \n", shown);
        std::printf("-kMPTMP: illegal value %g. \n", shown);
        return false;
    }
    // The echo reads back the float setting, so both readers report the same text for the same
    // number.
    mixkmodelportiontmp = static_cast<float>(v);
    std::printf("mixkmodelportiontmp = %g \n", static_cast<double>(mixkmodelportiontmp));
    return true;
}

// Command-line reader: the start test runs in both passes; the read always happens, but the store
// and its messages happen only in an applying pass.
void cmdmodelportion(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    if (!optvaluestarts(ctx, true)) {
        std::printf("-kMPTMP: syntax error. \n");
        return;
    }
    double v = optreadfloat(ctx);
    if (ctx.apply != 0) storemodelportion(v);
}

// Setup-file reader: a bad start does not end the file, but a failed read does; there is no apply
// test.
void filemodelportion(optctx& ctx, const char*, const char*)
{
    optfileskipeq(ctx);
    if (!optvaluestarts(ctx, true)) {
        std::printf("-kMPTMP: syntax error. \n");
        return;
    }
    float v = 0.0f;
    if (optfilefloat(ctx, &v) != 0) {
        std::printf("-kMPTMP: parameter retriving error. \n");
        ctx.stop = true;
        return;
    }
    // The result is ignored, because storemodelportion has already reported a refused value.
    storemodelportion(static_cast<double>(v));
}

// -NN: the network level, 1 without a digit; the digit follows at once.
void storeneuralnet(int level)
{
    // The level is a byte: 0 reads as OFF and any other value as a level, so a bare -NN gives
    // "NeuralNet = ON (Level 1).".
    NeuralNet = static_cast<std::uint8_t>(level);
    if (NeuralNet == 0)
        std::printf("NeuralNet = OFF. \n");
    else
        std::printf("NeuralNet = ON (Level %d). \n", signedbyte(NeuralNet));
}

// One handler serves both readers: absent value 1, with the second-"=" flag of optreaddigit set
// only on the command line.
void keywordNN(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    bool cmdline = ctx.reader == optreader::cmdline;
    int level = optreaddigit(ctx, 1, cmdline);
    if (ctx.apply != 0) storeneuralnet(level);
}

// Digit keywords with an absent value of 255.
struct digitkw {
    // The byte setting; a missing digit stores 255 here and also selects the ON text.
    std::uint8_t* setting;
    const char* echo;        // the stored byte as a signed number
    const char* onecho;      // command line, no digit; null: echo
    const char* fileonecho;  // setup file, no digit; null: echo
};

// For -AI, a bare keyword prints "Keyframe.autoinsert = ON" on the command line but
// "Keyframe.autoinsert = -1" in a setup file, where fileonecho is null; both store 255.
constexpr digitkw kwAI{&Keyframe.autoinsert, "Keyframe.autoinsert = %d \n", "Keyframe.autoinsert = ON \n", nullptr};
constexpr digitkw kwKA{&KeepAngle, "KeepAngle = %d \n", nullptr, nullptr};
constexpr digitkw kwRETRY360{&EnableRetry360, "EnableRetry360 = %d \n", nullptr, nullptr};
// A bare -AUTORESET prints the ON text from either reader.
constexpr digitkw kwAUTORESET{&AutoReset.armcorrect, "AutoReset.armcorrect = %d \n", "AutoReset.armcorrect = ON \n",
                              "AutoReset.armcorrect = ON \n"};
constexpr digitkw kwAS{&AutoSetup, "AutoSetup = %d \n", nullptr, nullptr};
// optreaddigit returns this when no digit follows; storedigit compares against it to choose the ON
// text.
constexpr int absentdigit = 255;

// Stores first, then chooses the text: onecho only when the digit was absent and a text is given,
// otherwise echo with the byte read back as signed.
void storedigit(const digitkw& k, int digit, const char* onecho)
{
    *k.setting = static_cast<std::uint8_t>(digit);
    if (digit == absentdigit && onecho != nullptr)
        std::printf("%s", onecho);
    else
        std::printf(k.echo, signedbyte(*k.setting));
}

// The digit is read before the apply test; neither reader takes a second "=".
template <const digitkw& K>
void cmddigit(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    int digit = optreaddigit(ctx, absentdigit, false);
    if (ctx.apply != 0) storedigit(K, digit, K.onecho);
}

// No apply test: each call stores and echoes.
template <const digitkw& K>
void filedigit(optctx& ctx, const char*, const char*)
{
    optfileskipeq(ctx);
    storedigit(K, optreaddigit(ctx, absentdigit, false), K.fileonecho);
}

// Switches without a value.
enum class fileeq : std::uint8_t {
    none,    // nothing consumed: a following "=" is a stray character
    blanks,  // blanks skipped, an "=" is not consumed
    skipeq,  // one "=" and blanks
};
// A switch that takes no value: the keyword alone stores a fixed byte.
struct switchkw {
    std::uint8_t* setting;
    // The byte stored: 255 to turn a switch on, or 0 for -NS, which turns separation off.
    std::uint8_t value;
    const char* echo;
    fileeq file;
};

// K and KI are identical records; they differ only in the node table, where K in a setup file is
// unrecognized.
constexpr switchkw kwK{&Keyframe.autoinsert, 255, "Keyframe.autoinsert = ON \n", fileeq::none};
constexpr switchkw kwKI{&Keyframe.autoinsert, 255, "Keyframe.autoinsert = ON \n", fileeq::none};
// In a setup file, -AK skips blanks but not an "=", -CA consumes one, and K, KI, NS and R consume
// nothing.
constexpr switchkw kwAK{&Keyframe.autoinsert, 255, "Keyframe.autoinsert = ON \n", fileeq::blanks};
constexpr switchkw kwNS{&Twist_motionSeparation, 0, "Twist-motionSeparation. = OFF \n", fileeq::none};
constexpr switchkw kwCA{&Check.angle, 255, "Check.angle = ON \n", fileeq::skipeq};
constexpr switchkw kwR{&VMDpose.learningmode, 255, "VMDpose.learningmode = ON. \n", fileeq::none};

void storeswitch(const switchkw& k)
{
    *k.setting = k.value;
    std::printf("%s", k.echo);
}

template <const switchkw& K>
void cmdswitch(optctx& ctx, const char*, const char*)
{
    // The command line always skips an "=", whatever the record's file setting.
    optskipeq(ctx);
    if (ctx.apply != 0) storeswitch(K);
}

template <const switchkw& K>
void fileswitch(optctx& ctx, const char*, const char*)
{
    // The setup file follows the record's setting; with fileeq::none, neither skip call is made.
    if (K.file == fileeq::skipeq)
        optfileskipeq(ctx);
    else if (K.file == fileeq::blanks)
        rsfskipblank();
    storeswitch(K);
}

// -FL: the fitting level, a signed byte of the number's low 8 bits.
void storefittinglevel(std::int32_t v)
{
    // The low 8 bits are kept as a signed byte: 44 stays 44, 200 becomes -56, and 300 becomes 44.
    Fitting.level = static_cast<std::int8_t>(static_cast<std::uint8_t>(v & 0xFF));
    std::printf("Fitting.level = %d \n", static_cast<int>(Fitting.level));
}

// Read before the apply test; only an applying pass stores and echoes.
void cmdfittinglevel(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    std::int32_t v = optreadint(ctx);
    if (ctx.apply != 0) storefittinglevel(v);
}

// A failed read ends the file through ctx.stop; otherwise the value is stored without an apply
// test.
void filefittinglevel(optctx& ctx, const char*, const char*)
{
    optfileskipeq(ctx);
    std::int32_t v = 0;
    if (optfileint(ctx, &v) != 0) {
        std::printf("-FL: first parameter (interger) retriving error. \n");
        ctx.stop = true;
        return;
    }
    storefittinglevel(v);
}

// Frame lists of the pose-estimation restarts: 63 entries at most per list. -RESET
// appends to both lists, and only while both have room.
struct listkw {
    // The keyword without its dash, used in the file reader's read-error text.
    const char* name;
    std::int32_t* list;    // null: both lists
    std::int32_t* count;
    const char* echo;
    const char* toomany;   // the count and the limit
};

// -RESET has no list of its own, and its toomany is never used, because the both-lists branch
// prints its own text.
constexpr listkw kwRESET{"RESET", nullptr, nullptr, "PoseEstimationReset(L/R) = %d \n", nullptr};
constexpr listkw kwRESETL{"RESETL", PoseEstimationResetL, &numPoseEstimationResetL, "PoseEstimationReset(L) = %d \n",
                          "Too many -RESETL frame assignments (%d>%d). \n"};
constexpr listkw kwRESETR{"RESETR", PoseEstimationResetR, &numPoseEstimationResetR, "PoseEstimationReset(R) = %d \n",
                          "Too many -RESETR frame assignments (%d>%d). \n"};
// The largest count at which appendframe still appends; each array therefore holds at most this
// many frames.
constexpr std::int32_t maxposeresets = poseresetsize - 1;

// Appends one frame and echoes it, or prints the too-many text and drops the frame.
void appendframe(const listkw& k, std::int32_t frame)
{
    if (k.list == nullptr) {
        // Both counts must be below the limit: with L at the limit and R at 10, -RESET refuses
        // while -RESETR still appends.
        if (numPoseEstimationResetL < maxposeresets && numPoseEstimationResetR < maxposeresets) {
            // Both arrays get the frame and both counts grow together, so -RESET never fills one
            // list alone.
            PoseEstimationResetL[numPoseEstimationResetL++] = frame;
            PoseEstimationResetR[numPoseEstimationResetR++] = frame;
            std::printf(k.echo, static_cast<int>(frame));
        } else {
            std::printf("Too many -RESET frame assignments (%d,%d)>%d. \n", static_cast<int>(numPoseEstimationResetL),
                        static_cast<int>(numPoseEstimationResetR), static_cast<int>(maxposeresets));
        }
        return;
    }
    // A single list checks only its own count.
    if (*k.count < maxposeresets) {
        k.list[(*k.count)++] = frame;
        std::printf(k.echo, static_cast<int>(frame));
    } else {
        std::printf(k.toomany, static_cast<int>(*k.count), static_cast<int>(maxposeresets));
    }
}

// Each item is read in every pass, but appended only in an applying one.
template <const listkw& K>
void cmdlist(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    std::int32_t frame = 0;
    while (optreadlistitem(ctx, &frame))
        if (ctx.apply != 0) appendframe(K, frame);
}

// A frame that cannot be read ends the list, not the file.
template <const listkw& K>
void filelist(optctx& ctx, const char*, const char*)
{
    optfileskipeq(ctx);
    // The loop ends on any peeked character other than a comma or a digit, a minus sign included,
    // so a negative frame is never read here.
    for (int c = optpeek(ctx); c == ',' || (c >= '0' && c <= '9'); c = optpeek(ctx)) {
        if (c == ',') {
            // A comma is stepped over, so a run of commas adds nothing.
            optnext(ctx);
            continue;
        }
        std::int32_t frame = 0;
        // The message names the record's keyword, for example "-RESETL: frameno (long integer)
        // retriving error."; frames appended before the failure stay.
        if (optfilelong(ctx, &frame) != 0) {
            std::printf("-%s: frameno (long integer) retriving error. \n", K.name);
            return;
        }
        // No apply test; frames beyond the limit are reported by appendframe and the loop goes on.
        appendframe(K, frame);
    }
}

// A reader slot with no handler.
constexpr optaction none{nullptr, nullptr};
// A setup-file slot that reports the keyword as unrecognized.
constexpr optaction unrecognized{optunrecognized, nullptr};

// An action that prints a fixed text through optmessage.
constexpr optaction message(const char* text)
{
    return {optmessage, text};
}

// Shorter spellings of keywords get message nodes, and setup files mostly get unrecognized for
// them, but the k prefixes print their syntax text in both readers. E carries the -EH text on the
// command line, and EH has no action in a setup file.
constexpr auto nodes = std::to_array<optnode>({
    // The keyword -K and the -k ratios; "K" first, so that a file spells it so.
    {"K", optbothreaders, {cmdswitch<kwK>, nullptr}, unrecognized},
    {"KA", optbothreaders, {cmddigit<kwKA>, nullptr}, {filedigit<kwKA>, nullptr}},
    {"KI", optbothreaders, {cmdswitch<kwKI>, nullptr}, {fileswitch<kwKI>, nullptr}},
    {"kL", optbothreaders, message("-kL: syntax error. \n"), message("-kL: syntax error. \n")},
    {"kLA", optbothreaders, {cmdratio<kwkLA>, nullptr}, {fileratio<kwkLA>, nullptr}},
    {"kLH", optbothreaders, {cmdratio<kwkLH>, nullptr}, {fileratio<kwkLH>, nullptr}},
    {"kLW", optbothreaders, {cmdratio<kwkLW>, nullptr}, {fileratio<kwkLW>, nullptr}},
    {"kR", optbothreaders, message("-kR: syntax error. \n"), message("-kR: syntax error. \n")},
    {"kRA", optbothreaders, {cmdratio<kwkRA>, nullptr}, {fileratio<kwkRA>, nullptr}},
    {"kRH", optbothreaders, {cmdratio<kwkRH>, nullptr}, {fileratio<kwkRH>, nullptr}},
    {"kRW", optbothreaders, {cmdratio<kwkRW>, nullptr}, {fileratio<kwkRW>, nullptr}},
    {"kS", optbothreaders, message("-kS: syntax error. \n"), message("-kS: syntax error. \n")},
    {"kSL", optbothreaders, message("-kSL: syntax error. \n"), message("-kSL: syntax error. \n")},
    {"kSLV", optbothreaders, {cmdratio<kwkSLV>, nullptr}, {fileratio<kwkSLV>, nullptr}},
    {"kM", optbothreaders, message("-kM: syntax error. \n"), message("-kM: syntax error. \n")},
    {"kMP", optbothreaders, message("-kMP: syntax error. \n"), message("-kMP: syntax error. \n")},
    {"kMPT", optbothreaders, message("-kMPT: syntax error. \n"), message("-kMPT: syntax error. \n")},
    {"kMPTM", optbothreaders, message("-kMPTM: syntax error. \n"), message("-kMPTM: syntax error. \n")},
    {"kMPTMP", optbothreaders, {cmdmodelportion, nullptr}, {filemodelportion, nullptr}},

    // Under A: the keyword -A is what no child continues.
    {"A", optbothreaders, {cmdfloat<kwA>, nullptr}, {filefloat<kwA>, nullptr}},
    {"AEH", optbothreaders, {cmdfloat<kwAEH>, nullptr}, {filefloat<kwAEH>, nullptr}},
    {"AEHA", optbothreaders, {cmdfloat<kwAEH>, nullptr}, {filefloat<kwAEH>, nullptr}},
    {"AI", optbothreaders, {cmddigit<kwAI>, nullptr}, {filedigit<kwAI>, nullptr}},
    {"AK", optbothreaders, {cmdswitch<kwAK>, nullptr}, {fileswitch<kwAK>, nullptr}},
    {"AS", optbothreaders, {cmddigit<kwAS>, nullptr}, {filedigit<kwAS>, nullptr}},
    {"AUTORESET", optbothreaders, {cmddigit<kwAUTORESET>, nullptr}, {filedigit<kwAUTORESET>, nullptr}},

    // Under E (-EC belongs to the frame). -EH without A is a keyword of the command line only.
    {"E", optbothreaders, message("-EH: syntax error. \n"), unrecognized},
    {"EA", optbothreaders, {cmdfloat<kwEA>, nullptr}, {filefloat<kwEA>, nullptr}},
    {"EAP", optbothreaders, {cmdfloat<kwEAP>, nullptr}, {filefloat<kwEAP>, nullptr}},
    {"EH", optbothreaders, {cmdfloat<kwEHA>, nullptr}, none},
    {"EHA", optbothreaders, {cmdfloat<kwEHA>, nullptr}, {filefloat<kwEHA>, nullptr}},

    {"TA", optbothreaders, {cmdfloat<kwTA>, nullptr}, {filefloat<kwTA>, nullptr}},
    {"TR", optbothreaders, {cmdfloat<kwTR>, nullptr}, {filefloat<kwTR>, nullptr}},
    {"SA", optbothreaders, {cmdfloat<kwSA>, nullptr}, {filefloat<kwSA>, nullptr}},
    {"SR", optbothreaders, {cmdfloat<kwSR>, nullptr}, {filefloat<kwSR>, nullptr}},
    {"NN", optbothreaders, {keywordNN, nullptr}, {keywordNN, nullptr}},
    {"NS", optbothreaders, {cmdswitch<kwNS>, nullptr}, {fileswitch<kwNS>, nullptr}},
    {"FL", optbothreaders, {cmdfittinglevel, nullptr}, {filefittinglevel, nullptr}},
    {"CA", optbothreaders, {cmdswitch<kwCA>, nullptr}, {fileswitch<kwCA>, nullptr}},

    // Under R: the keyword -R is what no child continues; RE is shared with other families.
    {"R", optbothreaders, {cmdswitch<kwR>, nullptr}, {fileswitch<kwR>, nullptr}},
    {"RE", optbothreaders, message("Illegal option -RE%c. \n"), unrecognized},
    {"RES", optbothreaders, message("Illegal option -RES%c. \n"), unrecognized},
    {"RESE", optbothreaders, message("Illegal option -RESE%c. \n"), unrecognized},
    {"RESET", optbothreaders, {cmdlist<kwRESET>, nullptr}, {filelist<kwRESET>, nullptr}},
    {"RESETL", optbothreaders, {cmdlist<kwRESETL>, nullptr}, {filelist<kwRESETL>, nullptr}},
    {"RESETR", optbothreaders, {cmdlist<kwRESETR>, nullptr}, {filelist<kwRESETR>, nullptr}},
    {"RET", optbothreaders, message("Illegal option -RET%c. \n"), unrecognized},
    {"RETR", optbothreaders, message("Illegal option -RETR%c. \n"), unrecognized},
    {"RETRY", optbothreaders, message("Illegal option -RETRY%c. \n"), unrecognized},
    {"RETRY3", optbothreaders, message("Illegal option -RETRY3%c. \n"), unrecognized},
    {"RETRY36", optbothreaders, message("Illegal option -RETRY36%c. \n"), unrecognized},
    {"RETRY360", optbothreaders, {cmddigit<kwRETRY360>, nullptr}, {filedigit<kwRETRY360>, nullptr}},
});

}  // namespace

// Returns a span over the namespace-scope table, which lives for the whole program.
std::span<const optnode> kwtwistnodes()
{
    return nodes;
}
