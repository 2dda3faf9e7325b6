// The keywords of bone mixing and trunk: position offsets and scales, pivot heights
// and offsets of the merges, leg width, the IK force-zero switches and the merge
// weights and switches. Each keyword's settings, ranges and texts stand in one record
// that both readers use; the texts differ per reader far more often than they agree.
#include <array>
#include <cstdint>
#include <cstdio>

#include "optparse.h"
#include "settings.h"

namespace {

// Where a setup file skips blanks before a value: always, or (the MX keywords and
// -REVLBTC) only after an "=". The command line skips none.
enum class fileblanks : std::uint8_t { always, aftereq };

// How a float keyword reads its value.
enum class floatkind : std::uint8_t {
    // storefloat skips the range test for this kind, so the command line's out-of-range branch
    // never prints for it.
    plain,     // no start test, no range; the command line stores 0.0 for a text that is no number
    required,  // the value must begin with a digit, "." or "-"
    optional,  // no value start stores 1.0
    threshold, // a byte 0/1: no value start stores 1, a value in range gives 1 from 0.5 up
};

// Each float keyword holds one bounds per reader. The IK switches, for example, take [-20, 199] on
// the command line and [0, 1] in a file.
struct bounds {
    double lo, hi;  // inclusive
};

// One float keyword: what it writes and what each reader prints.
struct floatkw {
    // The keyword's full name, used as the node path for both readers.
    const char* path;
    floatkind kind;
    fileblanks blanks;
    // echofloat reads targets[0] back, so every kind but threshold needs a non-null first entry.
    std::array<float*, 3> targets;  // every setting written with the value; unused entries null
    // Set only by storefloat's non-threshold branch, and only after the range test passed.
    std::uint8_t* given;            // the keyword's Given flag (255 once it stored), or null
    // Must be non-null for threshold records, since storefloat and echofloat dereference it.
    std::uint8_t* onoff;            // threshold: the byte switch written instead of targets
    // Unused for plain records. plainkw leaves both as {0, 0}.
    bounds cmdrange, filerange;
    const char* echo;               // "%g" of the first setting read back ("%d" of the switch)
    // Used only by required records, and only when the value does not start.
    const char* cmdstart;           // command line: the value does not start; null prints nothing
    const char* filestart;          // setup file: the same ("%c" gets the character)
    // A plain record prints it itself. The other kinds pass it to optfileranged.
    const char* readerror;          // setup file: no number could be read; the file ends
    // Only the LBCTRDH and LBCTRDZ records set this; it is printed with the value.
    const char* cmdbeforerange;     // command line: a line printed before cmdoutofrange, or null
    const char* cmdoutofrange;
    const char* fileoutofrange;
};

// The store-and-range step both readers share: false (nothing stored) when v lies
// outside the reader's range; a NaN is outside every range.
bool storefloat(const floatkw& k, optreader reader, double v)
{
    // The reader picks the bounds, so the same value can be accepted on the command line and
    // refused in a file.
    if (k.kind != floatkind::plain) {
        bounds r = reader == optreader::cmdline ? k.cmdrange : k.filerange;
        if (!optinrange(v, r.lo, r.hi)) return false;
    }
    if (k.kind == floatkind::threshold) {
        *k.onoff = v >= 0.5 ? 1 : 0;
    } else {
        for (float* target : k.targets)
            if (target != nullptr) *target = static_cast<float>(v);
        if (k.given != nullptr) *k.given = 255;
    }
    return true;
}

void echofloat(const floatkw& k)
{
    // Reading the stored float back means a float echo shows the value after rounding to float.
    if (k.kind == floatkind::threshold)
        std::printf(k.echo, static_cast<int>(*k.onoff));
    else
        std::printf(k.echo, static_cast<double>(*k.targets[0]));
}

void skipbeforevalue(optctx& ctx, fileblanks blanks)
{
    // The command line ignores blanks. A setup file follows the record's fileblanks.
    if (ctx.reader == optreader::cmdline)
        optskipeq(ctx);
    else if (blanks == fileblanks::aftereq)
        optfileeqblanks(ctx);
    else
        optfileskipeq(ctx);
}

// Reads a float keyword from the command line. Values outside the range are only reported, and
// nothing is stored while ctx.apply is 0.
template <const floatkw& K>
void floatcmdline(optctx& ctx, const char* path, const char*)
{
    optskipeq(ctx);
    if constexpr (K.kind != floatkind::plain) {
        // With no value start, a required record reports cmdstart and stores nothing. An optional
        // or threshold record stores 1.0, which every command-line range allows; a threshold gives
        // 1.
        if (!optvaluestarts(ctx, true)) {
            if constexpr (K.kind == floatkind::required) {
                if constexpr (K.cmdstart != nullptr) optmessage(ctx, path, K.cmdstart);
            } else if (ctx.apply != 0) {
                storefloat(K, optreader::cmdline, 1.0);
                echofloat(K);
            }
            return;
        }
    }
    // The value is read before the apply test, so the parse position moves past it in either pass.
    double v = optreadfloat(ctx);
    if (ctx.apply == 0) return;
    // Out of range stores nothing. For example, -HEELH=250 prints "-HEELH: illegal value 250." and
    // leaves HeelHeight as it was.
    if (!storefloat(K, optreader::cmdline, v)) {
        if constexpr (K.kind != floatkind::plain) {
            if constexpr (K.cmdbeforerange != nullptr) std::printf(K.cmdbeforerange, v);
            std::printf(K.cmdoutofrange, v);
        }
        return;
    }
    echofloat(K);
}

// Reads a float keyword from a setup file. Unlike the command line, it stores with no apply test.
template <const floatkw& K>
void floatsetupfile(optctx& ctx, const char* path, const char*)
{
    skipbeforevalue(ctx, K.blanks);
    float v = 0.0f;
    if constexpr (K.kind == floatkind::plain) {
        // A plain value that cannot be read prints readerror and sets ctx.stop, which ends the
        // file.
        if (optfilefloat(ctx, &v) != 0) {
            std::printf("%s", K.readerror);
            ctx.stop = true;
            return;
        }
    } else {
        // The IK switches take no "-" as a value start in a file.
        bool allowminus = K.kind != floatkind::threshold;
        // A required record skips this test and leaves the start check, with its filestart text,
        // to optfileranged. The other kinds store 1.0.
        if (K.kind != floatkind::required && !optvaluestarts(ctx, allowminus)) {
            storefloat(K, optreader::setupfile, 1.0);
            echofloat(K);
            return;
        }
        // The range test inside compares the float as read, widened, with the bounds.
        if (optfileranged(ctx, allowminus, K.filerange.lo, K.filerange.hi, path, K.filestart, K.readerror,
                          K.fileoutofrange, &v) != 0)
            return;
    }
    // The range test runs again on the widened value. Values that optfileranged passed remain in
    // range.
    storefloat(K, optreader::setupfile, static_cast<double>(v));
    echofloat(K);
}

template <const floatkw& K>
constexpr optnode floatnode()
{
    // One record and one template serve both readers, so a keyword's texts and ranges are kept in
    // one place.
    return {K.path, optbothreaders, {floatcmdline<K>, nullptr}, {floatsetupfile<K>, nullptr}};
}

// Position offsets and scales.
constexpr floatkw plainkw(const char* path, float* x, float* y, float* z, const char* echo, const char* readerror)
{
    // Plain records have no range, start text or Given flag; only the echo and the file's
    // read-error text.
    return {path, floatkind::plain, fileblanks::always, {x, y, z}, nullptr, nullptr, {}, {}, echo,
            nullptr, nullptr, readerror, nullptr, nullptr, nullptr};
}

constexpr floatkw addcx = plainkw("ADDCX", &AddCenterX, nullptr, nullptr, "AddCenterX = %g \n",
                                  "-ADDCX: first parameter (floating point) retriving error. \n");
constexpr floatkw addcy = plainkw("ADDCY", &AddCenterY, nullptr, nullptr, "AddCenterY = %g \n",
                                  "-ADDCY: first parameter (floating point) retriving error. \n");
constexpr floatkw addcz = plainkw("ADDCZ", &AddCenterZ, nullptr, nullptr, "AddCenterZ = %g \n",
                                  "-ADDCZ: first parameter (floating point) retriving error. \n");
// One value goes to all three axes. The echo reads back AllKX only.
constexpr floatkw allk = plainkw("ALLK", &AllKX, &AllKY, &AllKZ, "AllK = %g \n",
                                 "-ALLK: first parameter (floating point) retriving error. \n");
constexpr floatkw allkx = plainkw("ALLKX", &AllKX, nullptr, nullptr, "AllKX = %g \n",
                                  "-ALLKX: first parameter (floating point) retriving error. \n");
constexpr floatkw allky = plainkw("ALLKY", &AllKY, nullptr, nullptr, "AllKY = %g \n",
                                  "-ALLKY: first parameter (floating point) retriving error. \n");
constexpr floatkw allkz = plainkw("ALLKZ", &AllKZ, nullptr, nullptr, "AllKZ = %g \n",
                                  "-ALLKZ: first parameter (floating point) retriving error. \n");

// Pivot heights and offsets, and the leg width.
constexpr floatkw heelh = {
    .path = "HEELH", .kind = floatkind::required, .blanks = fileblanks::always, .targets = {&HeelHeight},
    .given = nullptr, .onoff = nullptr, .cmdrange = {-20, 199}, .filerange = {-20, 199},
    .echo = "HeelHeight = %g \n", .cmdstart = "-HEELH: illegal value. \n", .filestart = "-HEELH: syntax error. \n",
    .readerror = "-HEELH: parameter retriving error. \n", .cmdbeforerange = nullptr,
    .cmdoutofrange = "-HEELH: illegal value %g. \n", .fileoutofrange = "-HEELH: illegal value %g. \n"};
// The same bounds as HEELH in both readers. Its command-line start text reads "syntax error", not
// "illegal value".
constexpr floatkw centerh = {
    .path = "CENTERH", .kind = floatkind::required, .blanks = fileblanks::always, .targets = {&CenterHeight},
    .given = nullptr, .onoff = nullptr, .cmdrange = {-20, 199}, .filerange = {-20, 199},
    .echo = "CenterHeight = %g \n", .cmdstart = "-CENTERH: syntax error. \n",
    .filestart = "-CENTERH: syntax error. \n", .readerror = "-CENTERH: parameter retriving error. \n",
    .cmdbeforerange = nullptr, .cmdoutofrange = "-CENTERH: illegal value %g. \n",
    .fileoutofrange = "-CENTERH: illegal value %g. \n"};
// The bounds differ per reader. 150 is accepted on the command line but refused in a setup file,
// whose range is [-100, 100].
constexpr floatkw grvdh = {
    .path = "GRVDH", .kind = floatkind::required, .blanks = fileblanks::always, .targets = {&GrooveCenterDH},
    .given = nullptr, .onoff = nullptr, .cmdrange = {-20, 199}, .filerange = {-100, 100},
    .echo = "GrooveCenterDH = %g \n", .cmdstart = "-GRVDH: illegal value. \n", .filestart = "-GRVDH: syntax error. \n",
    .readerror = "-GRVDH: parameter retriving error. \n", .cmdbeforerange = nullptr,
    .cmdoutofrange = "-GRVDH: illegal value %g. \n", .fileoutofrange = "-GRVDH: illegal value %g. \n"};
// Same bounds in both readers, [-20, 199].
constexpr floatkw neckdh = {
    .path = "NECKDH", .kind = floatkind::required, .blanks = fileblanks::always, .targets = {&HeadNeckDH},
    .given = nullptr, .onoff = nullptr, .cmdrange = {-20, 199}, .filerange = {-20, 199},
    .echo = "HeadNeckDH = %g \n", .cmdstart = "-NECKDH: illegal value. \n", .filestart = "-NECKDH: syntax error. \n",
    .readerror = "-NECKDH: parameter retriving error. \n", .cmdbeforerange = nullptr,
    .cmdoutofrange = "-NECKDH: illegal value %g. \n", .fileoutofrange = "-NECKDH: illegal value %g. \n"};
// Both readers take [-100, 100], narrower than the other pivot offsets on the command line.
constexpr floatkw ubdh = {
    .path = "UBDH", .kind = floatkind::required, .blanks = fileblanks::always, .targets = {&UpperBodyDH},
    .given = nullptr, .onoff = nullptr, .cmdrange = {-100, 100}, .filerange = {-100, 100},
    .echo = "UpperBodyDH = %g \n", .cmdstart = "-UBDH: illegal value. \n", .filestart = "-UBDH: syntax error. \n",
    .readerror = "-UBDH: parameter retriving error. \n", .cmdbeforerange = nullptr,
    .cmdoutofrange = "-UBDH: illegal value %g. \n", .fileoutofrange = "-UBDH: illegal value %g. \n"};
// A null cmdstart means a missing value on the command line prints nothing and stores nothing.
constexpr floatkw waistdh = {
    .path = "WAISTDH", .kind = floatkind::required, .blanks = fileblanks::always, .targets = {&WaistCenterDH},
    .given = nullptr, .onoff = nullptr, .cmdrange = {-199, 199}, .filerange = {-199, 199},
    .echo = "WaistCenterDH = %g \n", .cmdstart = nullptr, .filestart = "-WAISTDH: syntax error. \n",
    .readerror = "-WAISTDH: parameter retriving error. \n", .cmdbeforerange = nullptr,
    .cmdoutofrange = "-WAISTDH: illegal value %g. \n", .fileoutofrange = "-WAISTDH: illegal value %g. \n"};
// Like WAISTDH: silent on the command line when the value does not start.
constexpr floatkw waistdz = {
    .path = "WAISTDZ", .kind = floatkind::required, .blanks = fileblanks::always, .targets = {&WaistCenterDZ},
    .given = nullptr, .onoff = nullptr, .cmdrange = {-199, 199}, .filerange = {-199, 199},
    .echo = "WaistCenterDZ = %g \n", .cmdstart = nullptr, .filestart = "-WAISTDZ: syntax error. \n",
    .readerror = "-WAISTDZ: parameter retriving error. \n", .cmdbeforerange = nullptr,
    .cmdoutofrange = "-WAISTDZ: illegal value %g. \n", .fileoutofrange = "-WAISTDZ: illegal value %g. \n"};
// A command-line value outside ±99.9, such as 99.95, prints the "Err:" line and then the
// illegal-value line. The setup file prints only the second line.
constexpr floatkw lbctrdh = {
    .path = "LBCTRDH", .kind = floatkind::required, .blanks = fileblanks::always, .targets = {&lowerbodycenterdh},
    .given = nullptr, .onoff = nullptr, .cmdrange = {-99.9, 99.9}, .filerange = {-99.9, 99.9},
    .echo = "lowerbodycenterdh = %g \n", .cmdstart = "-LBCTRDH%c: syntax error. \n",
    .filestart = "-LBCTRDH%c: syntax error. \n", .readerror = "-LBCTRDH: parameter retriving error. \n",
    .cmdbeforerange = "Err: lowerbodycenterdh out of range %g (-99-+99). \n",
    .cmdoutofrange = "-LBCTRDH: illegal value %g. \n", .fileoutofrange = "-LBCTRDH: illegal value %g. \n"};
// Same ranges and two-line command-line report as LBCTRDH.
constexpr floatkw lbctrdz = {
    .path = "LBCTRDZ", .kind = floatkind::required, .blanks = fileblanks::always, .targets = {&lowerbodycenterdz},
    .given = nullptr, .onoff = nullptr, .cmdrange = {-99.9, 99.9}, .filerange = {-99.9, 99.9},
    .echo = "lowerbodycenterdz = %g \n", .cmdstart = "-LBCTRDZ%c: syntax error. \n",
    .filestart = "-LBCTRDZ%c: syntax error. \n", .readerror = "-LBCTRDZ: parameter retriving error. \n",
    .cmdbeforerange = "Err: lowerbodycenterdz out of range %g (-99-+99). \n",
    .cmdoutofrange = "-LBCTRDZ: illegal value %g. \n", .fileoutofrange = "-LBCTRDZ: illegal value %g. \n"};
// A stored value also sets LegWidthIncreaseGiven to 255; an out-of-range value leaves it as it
// was.
constexpr floatkw legdw = {
    .path = "LEGDW", .kind = floatkind::required, .blanks = fileblanks::always, .targets = {&LegWidthIncrease},
    .given = &LegWidthIncreaseGiven, .onoff = nullptr, .cmdrange = {-9999.9, 9999.9},
    .filerange = {-9999.9, 9999.9}, .echo = "LegWidthIncrease = %g \n", .cmdstart = "-LEGDW%c: syntax error. \n",
    .filestart = "-LEGDW%c: syntax error. \n", .readerror = "-LEGDW: parameter retriving error. \n",
    .cmdbeforerange = nullptr, .cmdoutofrange = "-LEGDW: illegal value %g. \n",
    .fileoutofrange = "-LEGDW: illegal value %g. \n"};
// Sets LegWidthIncreaseRotGiven on each stored value, like LEGDW.
constexpr floatkw legdwr = {
    .path = "LEGDWR", .kind = floatkind::required, .blanks = fileblanks::always, .targets = {&LegWidthIncreaseRot},
    .given = &LegWidthIncreaseRotGiven, .onoff = nullptr, .cmdrange = {-9999.9, 9999.9},
    .filerange = {-9999.9, 9999.9}, .echo = "LegWidthIncreaseRot = %g \n", .cmdstart = "-LEGDWR%c: syntax error. \n",
    .filestart = "-LEGDWR%c: syntax error. \n", .readerror = "-LEGDWR: parameter retriving error. \n",
    .cmdbeforerange = nullptr, .cmdoutofrange = "-LEGDWR: illegal value %g. \n",
    .fileoutofrange = "-LEGDWR: illegal value %g. \n"};

// IK force-zero switches: [-20, 199] on the command line, [0, 1] in a file.
constexpr floatkw ikswitch(const char* path, std::uint8_t* onoff, const char* echo, const char* readerror,
                           const char* outofrange)
{
    // No targets and no Given flag: the value only picks 0 or 1 for onoff. The same out-of-range
    // text serves both readers.
    return {path, floatkind::threshold, fileblanks::always, {}, nullptr, onoff, {-20, 199}, {0, 1}, echo,
            nullptr, nullptr, readerror, nullptr, outofrange, outofrange};
}

// Threshold: a file value of 0.7 stores 1, and a missing value start stores 1.
constexpr floatkw ikfzl = ikswitch("IKFZL", &IKForceZeroLeg, "IKForceZeroLeg = %d \n",
                                   "-IKFZL: parameter retriving error. \n", "-IKFZL: illegal value %g. \n");
constexpr floatkw ikfzlp = ikswitch("IKFZLP", &IKForceZeroLegParent, "IKForceZeroLegParent = %d \n",
                                    "-IKFZLP: parameter retriving error. \n", "-IKFZLP: illegal value %g. \n");
constexpr floatkw ikfzt = ikswitch("IKFZT", &IKForceZeroToe, "IKForceZeroToe = %d \n",
                                   "-IKFZT: parameter retriving error. \n", "-IKFZT: illegal value %g. \n");

// Merge weights and switches, [-10, 10] in both readers. A single-axis groove
// keyword needs its value; the others store 1.0 without one.
constexpr floatkw mixkw(const char* path, floatkind kind, float* x, float* y, float* z, std::uint8_t* given,
                        const char* echo, const char* cmdstart, const char* filestart, const char* readerror,
                        const char* cmdoutofrange, const char* fileoutofrange)
{
    // Every mix record skips file blanks only after an "=" and takes [-10, 10] in both readers.
    return {path, kind, fileblanks::aftereq, {x, y, z}, given, nullptr, {-10, 10}, {-10, 10}, echo,
            cmdstart, filestart, readerror, nullptr, cmdoutofrange, fileoutofrange};
}

// With no value, 1.0 goes to all three axes. The Given flag is shared with MXGTCX/Y/Z, so any of
// the four sets it.
constexpr floatkw mxgtc = mixkw("MXGTC", floatkind::optional, &MixGrooveToCenterX, &MixGrooveToCenterY,
                                &MixGrooveToCenterZ, &MixGrooveToCenterGiven, "MixGrooveToCenter = %g \n", nullptr,
                                nullptr, "-MXGTC: parameter retriving error. \n", "-MXGTC: illegal value %g. \n",
                                "-MXGTC: illegal value %g. \n");
// Required: without a value, the command line prints "-MXGTCX: illegal value." and nothing
// changes.
constexpr floatkw mxgtcx = mixkw("MXGTCX", floatkind::required, &MixGrooveToCenterX, nullptr, nullptr,
                                 &MixGrooveToCenterGiven, "MixGrooveToCenterX = %g \n", "-MXGTCX: illegal value. \n",
                                 "-MXGTCX: syntax error. \n", "-MXGTCX: parameter retriving error. \n",
                                 "-MXGTCX: illegal value %g. \n", "-MXGTCX: illegal value %g. \n");
constexpr floatkw mxgtcy = mixkw("MXGTCY", floatkind::required, &MixGrooveToCenterY, nullptr, nullptr,
                                 &MixGrooveToCenterGiven, "MixGrooveToCenterY = %g \n", "-MXGTCY: illegal value. \n",
                                 "-MXGTCY: syntax error. \n", "-MXGTCY: parameter retriving error. \n",
                                 "-MXGTCY: illegal value %g. \n", "-MXGTCY: illegal value %g. \n");
constexpr floatkw mxgtcz = mixkw("MXGTCZ", floatkind::required, &MixGrooveToCenterZ, nullptr, nullptr,
                                 &MixGrooveToCenterGiven, "MixGrooveToCenterZ = %g \n", "-MXGTCZ: illegal value. \n",
                                 "-MXGTCZ: syntax error. \n", "-MXGTCZ: parameter retriving error. \n",
                                 "-MXGTCZ: illegal value %g. \n", "-MXGTCZ: illegal value %g. \n");
// Like MXGTC: three axes and a Given flag shared with the single-axis keywords.
constexpr floatkw mxgtm = mixkw("MXGTM", floatkind::optional, &MixGrooveToMotherX, &MixGrooveToMotherY,
                                &MixGrooveToMotherZ, &MixGrooveToMotherGiven, "MixGrooveToMother = %g \n", nullptr,
                                nullptr, "-MXGTM: parameter retriving error. \n", "-MXGTM: illegal value %g. \n",
                                "-MXGTM: illegal value %g. \n");
constexpr floatkw mxgtmx = mixkw("MXGTMX", floatkind::required, &MixGrooveToMotherX, nullptr, nullptr,
                                 &MixGrooveToMotherGiven, "MixGrooveToMotherX = %g \n", "-MXGTMX: illegal value. \n",
                                 "-MXGTMX: syntax error. \n", "-MXGTMX: parameter retriving error. \n",
                                 "-MXGTMX: illegal value %g. \n", "-MXGTMX: illegal value %g. \n");
constexpr floatkw mxgtmy = mixkw("MXGTMY", floatkind::required, &MixGrooveToMotherY, nullptr, nullptr,
                                 &MixGrooveToMotherGiven, "MixGrooveToMotherY = %g \n", "-MXGTMY: illegal value. \n",
                                 "-MXGTMY: syntax error. \n", "-MXGTMY: parameter retriving error. \n",
                                 "-MXGTMY: illegal value %g. \n", "-MXGTMY: illegal value %g. \n");
constexpr floatkw mxgtmz = mixkw("MXGTMZ", floatkind::required, &MixGrooveToMotherZ, nullptr, nullptr,
                                 &MixGrooveToMotherGiven, "MixGrooveToMotherZ = %g \n", "-MXGTMZ: illegal value. \n",
                                 "-MXGTMZ: syntax error. \n", "-MXGTMZ: parameter retriving error. \n",
                                 "-MXGTMZ: illegal value %g. \n", "-MXGTMZ: illegal value %g. \n");
// A single setting, with its own Given flag.
constexpr floatkw mxmtc = mixkw("MXMTC", floatkind::optional, &MixMotherToCenter, nullptr, nullptr,
                                &MixMotherToCenterGiven, "MixMotherToCenter = %g \n", nullptr, nullptr,
                                "-MXMTC: parameter retriving error. \n", "-MXMTC: illegal value %g. \n",
                                "-MXMTC: illegal value %g. \n");
// A null Given pointer means storefloat sets no flag for this keyword.
constexpr floatkw mxlikp = mixkw("MXLIKP", floatkind::optional, &MixLegIKParentToLegIK, nullptr, nullptr, nullptr,
                                 "MixLegIKParentToLegIK = %g \n", nullptr, nullptr,
                                 "-MXLIKP: parameter retriving error. \n", "-MXLIKP: illegal value %g. \n",
                                 "-MXLIKP: illegal value %g. \n");
// Optional with no Given flag; the same pattern applies to MXPLBTC, MXWSTC, MXSP, MXTZ and REVLBTC
// below.
constexpr floatkw mxlbtc = mixkw("MXLBTC", floatkind::optional, &MixLowerBodyToCenter, nullptr, nullptr, nullptr,
                                 "MixLowerBodyToCenter = %g \n", nullptr, nullptr,
                                 "-MXLBTC: parameter retriving error. \n", "-MXLBTC: illegal value %g. \n",
                                 "-MXLBTC: illegal value %g. \n");
constexpr floatkw mxplbtc = mixkw("MXPLBTC", floatkind::optional, &MixPartialLowerBodyToCenter, nullptr, nullptr,
                                  nullptr, "MixPartialLowerBodyToCenter = %g \n", nullptr, nullptr,
                                  "-MXPLBTC: parameter retriving error. \n", "-MXPLBTC: illegal value %g. \n",
                                  "-MXPLBTC: illegal value %g. \n");
constexpr floatkw mxwstc = mixkw("MXWSTC", floatkind::optional, &MixWaistToCenter, nullptr, nullptr, nullptr,
                                 "MixWaistToCenter = %g \n", nullptr, nullptr,
                                 "-MXWSTC: parameter retriving error. \n", "-MXWSTC: illegal value %g. \n",
                                 "-MXWSTC: illegal value %g. \n");
constexpr floatkw mxsp = mixkw("MXSP", floatkind::optional, &MixShoulderP, nullptr, nullptr, nullptr,
                               "MixShoulderP = %g \n", nullptr, nullptr, "-MXSP: parameter retriving error. \n",
                               "-MXSP: illegal value %g. \n", "-MXSP: illegal value %g. \n");
constexpr floatkw mxtz = mixkw("MXTZ", floatkind::optional, &MixThumbZero, nullptr, nullptr, nullptr,
                               "MixThumbZero = %g \n", nullptr, nullptr, "-MXTZ: parameter retriving error. \n",
                               "-MXTZ: illegal value %g. \n", "-MXTZ: ilegal value %g. \n");
// Built with mixkw, so it takes the MX rules: blanks after "=" only, range [-10, 10].
constexpr floatkw revlbtc = mixkw("REVLBTC", floatkind::optional, &RevLowerBodyToCenter, nullptr, nullptr, nullptr,
                                  "RevLowerBodyToCenter = %g \n", nullptr, nullptr,
                                  "-REVLBTC: parameter retriving error. \n", "-REVLBTC: illegal value %g. \n",
                                  "-REVLBTC: illegal value %g. \n");

// A digit switch: the digit after the keyword, else 1. Blanks in a file only after an "=".
struct digitkw {
    // The keyword's full name, used as the node path.
    const char* path;
    // The byte switch set to the digit read.
    std::uint8_t* target;
    // Printed with the stored byte read back as a signed number.
    const char* echo;
};

// The store step of a digit switch, shared by both readers.
void storedigit(const digitkw& k, int d)
{
    *k.target = static_cast<std::uint8_t>(d);
}

// One function serves both readers; skipbeforevalue branches on ctx.reader. A missing digit gives
// 1.
template <const digitkw& K>
void digitkeyword(optctx& ctx, const char*, const char*)
{
    skipbeforevalue(ctx, fileblanks::aftereq);
    int d = optreaddigit(ctx, 1, false);
    if (ctx.apply == 0) return;
    storedigit(K, d);
    // The byte is printed as signed; a digit 0-9 or the default 1 prints as itself.
    std::printf(K.echo, static_cast<int>(static_cast<std::int8_t>(*K.target)));
}

template <const digitkw& K>
constexpr optnode digitnode()
{
    return {K.path, optbothreaders, {digitkeyword<K>, nullptr}, {digitkeyword<K>, nullptr}};
}

constexpr digitkw mxnek = {"MXNEK", &MixNeckToHead, "MixNeckToHead = %d \n"};
// MXUB2 and MXUBT set the same switch and print the same echo.
constexpr digitkw mxub2 = {"MXUB2", &MixUpperBody2ToUpperBody, "MixUpperBody2ToUpperBody = %d \n"};
constexpr digitkw mxubt = {"MXUBT", &MixUpperBody2ToUpperBody, "MixUpperBody2ToUpperBody = %d \n"};
constexpr digitkw mxub3 = {"MXUB3", &MixUpperBody3ToUpperBody, "MixUpperBody3ToUpperBody = %d \n"};

// -CLIKLW: "-" and a digit give the negative digit, a digit itself, anything else 1;
// a "-" without a digit after it is taken all the same.
int readsigneddigit(optctx& ctx)
{
    // "-5" gives -5 and "7" gives 7. "-x" consumes the "-" and gives 1, while "x" consumes nothing
    // and gives 1.
    bool minus = optpeek(ctx) == '-';
    if (minus) optnext(ctx);
    int c = optpeek(ctx);
    if (c < '0' || c > '9') return 1;
    optnext(ctx);
    return minus ? -(c - '0') : c - '0';
}

void storecliklw(int v)
{
    // Stored as a signed byte, so values from -9 to 9 keep their sign.
    LegIKLegWidthCorrection = static_cast<std::int8_t>(v);
}

void cliklw(optctx& ctx, const char*, const char*)
{
    // Both readers use this. In a file, blanks are skipped even without an "=".
    skipbeforevalue(ctx, fileblanks::always);
    int v = readsigneddigit(ctx);
    if (ctx.apply == 0) return;
    storecliklw(v);
    std::printf("LegIKLegWidthCorrection = %d \n", static_cast<int>(LegIKLegWidthCorrection));
}

// A keyword broken off: a message on both readers ("%c" gets the unmatched character).
constexpr optnode bothsay(const char* path, const char* text)
{
    return {path, optbothreaders, {optmessage, text}, {optmessage, text}};
}

// A keyword broken off: the command line's message, the setup file's "could not be recognized".
constexpr optnode cmdsay(const char* path, const char* cmdtext)
{
    return {path, optbothreaders, {optmessage, cmdtext}, {optunrecognized, nullptr}};
}

// A keyword broken off: silent on the command line, the setup file's message.
constexpr optnode filesay(const char* path, const char* filetext)
{
    return {path, optbothreaders, {nullptr, nullptr}, {optmessage, filetext}};
}

// A keyword broken off with one message per reader.
constexpr optnode eachsays(const char* path, const char* cmdtext, const char* filetext)
{
    return {path, optbothreaders, {optmessage, cmdtext}, {optmessage, filetext}};
}

// Each keyword is preceded by nodes for its prefixes. These carry the messages of a keyword broken
// off at that letter, and their texts differ per reader as the helpers above set.
constexpr auto nodes = std::to_array<optnode>({
    // -ADDCX -ADDCY -ADDCZ -ALLK -ALLKX -ALLKY -ALLKZ
    cmdsay("AD", "-AD: syntax error. \n"),
    cmdsay("ADD", "-ADD: syntax error. \n"),
    cmdsay("ADDC", "-ADDC: syntax error. \n"),
    floatnode<addcx>(),
    floatnode<addcy>(),
    floatnode<addcz>(),
    cmdsay("AL", "-AL: syntax error. \n"),
    cmdsay("ALL", "-ALL: syntax error. \n"),
    floatnode<allk>(),
    floatnode<allkx>(),
    floatnode<allky>(),
    floatnode<allkz>(),
    // -CENTERH -CLIKLW
    bothsay("CE", "-CE: syntax error. \n"),
    bothsay("CEN", "-CEN: syntax error. \n"),
    bothsay("CENT", "-CENT: syntax error. \n"),
    bothsay("CENTE", "-CENTE: syntax error. \n"),
    bothsay("CENTER", "-CENTER: syntax error. \n"),
    floatnode<centerh>(),
    cmdsay("CL", "-CL: syntax error. \n"),
    cmdsay("CLI", "-CLI: syntax error. \n"),
    cmdsay("CLIK", "-CLIK: syntax error. \n"),
    cmdsay("CLIKL", "-CLIKL: syntax error. \n"),
    {"CLIKLW", optbothreaders, {cliklw, nullptr}, {cliklw, nullptr}},
    // -GRVDH -HEELH
    cmdsay("G", "-G: syntax error. \n"),
    bothsay("GR", "-GR: syntax error. \n"),
    bothsay("GRV", "-GRV: syntax error. \n"),
    bothsay("GRVD", "-GRVD: syntax error. \n"),
    floatnode<grvdh>(),
    cmdsay("H", "-H: syntax error. \n"),
    bothsay("HE", "-HE: syntax error. \n"),
    bothsay("HEE", "-HEE: syntax error. \n"),
    bothsay("HEEL", "-HEEL: syntax error. \n"),
    floatnode<heelh>(),
    // -IKFZL -IKFZLP -IKFZT
    cmdsay("I", "-I: syntax error. \n"),
    eachsays("IK", "-IK: syntax error. \n", "-IK[%c]: syntax error. \n"),
    eachsays("IKF", "-IKF: syntax error. \n", "-IKF[%c]: syntax error. \n"),
    eachsays("IKFZ", "-IKFZ: syntax error. \n", "-IKFZ[%c]: syntax error. \n"),
    floatnode<ikfzl>(),
    floatnode<ikfzlp>(),
    floatnode<ikfzt>(),
    // -LBCTRDH -LBCTRDZ -LEGDW -LEGDWR
    bothsay("LB", "-LB%c: syntax error. \n"),
    bothsay("LBC", "-LBC%c: syntax error. \n"),
    bothsay("LBCT", "-LBCT%c: syntax error. \n"),
    bothsay("LBCTR", "-LBCTR%c: syntax error. \n"),
    bothsay("LBCTRD", "-LBCTRD%c: syntax error. \n"),
    floatnode<lbctrdh>(),
    floatnode<lbctrdz>(),
    filesay("LE", "-LE%c: syntax error. \n"),
    filesay("LEG", "-LEG%c: syntax error. \n"),
    filesay("LEGD", "-LEGD%c: syntax error. \n"),
    floatnode<legdw>(),
    floatnode<legdwr>(),
    // The -MX keywords
    cmdsay("MX", "-MX: syntax error. \n"),
    cmdsay("MXG", "-MXG: syntax error. \n"),
    cmdsay("MXGT", "-MXGT: syntax error. \n"),
    floatnode<mxgtc>(),
    floatnode<mxgtcx>(),
    floatnode<mxgtcy>(),
    floatnode<mxgtcz>(),
    floatnode<mxgtm>(),
    floatnode<mxgtmx>(),
    floatnode<mxgtmy>(),
    floatnode<mxgtmz>(),
    cmdsay("MXL", "-MXL: syntax error. \n"),
    cmdsay("MXLB", "-MXLB: syntax error. \n"),
    cmdsay("MXLBT", "-MXLBT: syntax error. \n"),
    floatnode<mxlbtc>(),
    cmdsay("MXLI", "-MXLI: syntax error. \n"),
    cmdsay("MXLIK", "-MXLIK: syntax error. \n"),
    floatnode<mxlikp>(),
    cmdsay("MXM", "-MXM: syntax error. \n"),
    cmdsay("MXMT", "-MXMT: syntax error. \n"),
    floatnode<mxmtc>(),
    cmdsay("MXN", "-MXN: syntax error. \n"),
    cmdsay("MXNE", "-MXNE: syntax error. \n"),
    digitnode<mxnek>(),
    cmdsay("MXP", "-MXP: syntax error. \n"),
    cmdsay("MXPL", "-MXPL: syntax error. \n"),
    cmdsay("MXPLB", "-MXPLB: syntax error. \n"),
    cmdsay("MXPLBT", "-MXPLBT: syntax error. \n"),
    floatnode<mxplbtc>(),
    cmdsay("MXS", "-MXS: syntax error. \n"),
    floatnode<mxsp>(),
    cmdsay("MXT", "-MXT: syntax error. \n"),
    floatnode<mxtz>(),
    cmdsay("MXU", "-MXU: syntax error. \n"),
    cmdsay("MXUB", "-MXUB: syntax error. \n"),
    digitnode<mxub2>(),
    digitnode<mxubt>(),
    digitnode<mxub3>(),
    cmdsay("MXW", "-MXW: syntax error. \n"),
    cmdsay("MXWS", "-MXWS: syntax error. \n"),
    cmdsay("MXWST", "-MXWST: syntax error. \n"),
    floatnode<mxwstc>(),
    // -NECKDH: a setup file names one letter more than was read
    bothsay("NE", "-NE: syntax error. \n"),
    eachsays("NEC", "-NEC: syntax error. \n", "-NECK: syntax error. \n"),
    eachsays("NECK", "-NECK: syntax error. \n", "-NECKD: syntax error. \n"),
    eachsays("NECKD", "-NECKD: syntax error. \n", "-NECKDH: syntax error. \n"),
    floatnode<neckdh>(),
    // -REVLBTC
    {"REV", optbothreaders, {optmessage, "Illegal option -REV%c. \n"}, {optunrecognized, nullptr}},
    {"REVL", optbothreaders, {optmessage, "Illegal option -REVL%c. \n"}, {optunrecognized, nullptr}},
    {"REVLB", optbothreaders, {optmessage, "Illegal option -REVLB%c. \n"}, {optunrecognized, nullptr}},
    {"REVLBT", optbothreaders, {optmessage, "Illegal option -REVLBT%c. \n"}, {optunrecognized, nullptr}},
    floatnode<revlbtc>(),
    // -UBDH
    bothsay("UB", "-UB: syntax error. \n"),
    bothsay("UBD", "-UBD: syntax error. \n"),
    floatnode<ubdh>(),
    // -WAISTDH -WAISTDZ: silent on the command line
    filesay("WA", "-WA: syntax error. \n"),
    filesay("WAI", "-WAI: syntax error. \n"),
    filesay("WAIS", "-WAIS: syntax error. \n"),
    filesay("WAIST", "-WAIST: syntax error. \n"),
    filesay("WAISTD", "-WAISTD: syntax error. \n"),
    floatnode<waistdh>(),
    floatnode<waistdz>(),
});

}  // namespace

// The table is a namespace-scope constant, so the returned span stays valid for the whole program.
std::span<const optnode> kwmixnodes()
{
    return nodes;
}
