/*
 * Tests the UTF-8, UTF-16 and Shift_JIS (code page 932) converters against fixed tables and
 * against iconv(3). Each table-driven test fills an output buffer with a marker, runs one
 * converter, then uses written() to take the output up to the converter's own terminator and
 * compares it and the return code with the row. iconvert, fromle, tole and utf8of build reference
 * data, turning iconv's UTF-16LE bytes into char16_t units and encoding BMP code points as UTF-8.
 * The fix-up tests check cp932fixups and cp932wavedash in both directions, and the last test
 * checks utf82uni against iconv on random text.
 */
#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <iconv.h>

#include "support/support.h"

namespace {

// Because the marker is not zero, written() can only find a terminator that the converter wrote.
constexpr char fill = '\xDE';             // marks bytes the converter never wrote
// This is the same marker for char16_t buffers.
constexpr char16_t fillunit = 0xDEDE;

// Converts with iconv(3); false when iconv refuses the input.
bool iconvert(const char* to, const char* from, const std::string& in, std::string* out)
{
    // iconv_open gives (iconv_t)-1 for an encoding pair it cannot open; out is then left
    // untouched.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // iconv takes a non-const char** and moves it forward, so it works on a copy.
    std::string src = in;
    // The buffer holds four bytes per input byte plus 16; for a two-byte CP932 code that is 24
    // bytes, where UTF-16LE needs 2.
    std::vector<char> buf(in.size() * 4 + 16);
    char* inp = src.data();
    std::size_t inleft = src.size();
    char* outp = buf.data();
    std::size_t outleft = buf.size();
    // Any error (E2BIG, EILSEQ, EINVAL) returns -1, and input left unread also counts as failure.
    bool ok = iconv(cd, &inp, &inleft, &outp, &outleft) != static_cast<std::size_t>(-1) && inleft == 0;
    iconv_close(cd);
    // out gets whatever was converted even on failure, measured by how far outp moved.
    out->assign(buf.data(), static_cast<std::size_t>(outp - buf.data()));
    return ok;
}

// Pairs bytes low byte first, so 0x42 0x30 gives 0x3042; an odd last byte is dropped because the
// loop needs i + 1 < size.
std::u16string fromle(const std::string& bytes)
{
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       static_cast<unsigned char>(bytes[i + 1]) << 8);
    return units;
}

// This is the inverse of fromle, giving the byte order iconv expects for "UTF-16LE".
std::string tole(const std::u16string& units)
{
    std::string bytes;
    for (char16_t u : units) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

// Encodes code points below 0x10000 in one to three bytes; for 0xE9, 0xC0|0x3 and 0x80|0x29 give
// C3 A9. Surrogate values are encoded like any other value.
std::string utf8of(char32_t cp)
{
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | cp >> 6);
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | cp >> 12);
        s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// The text a byte converter wrote: everything before its NUL, which must be there.
std::string written(const std::vector<char>& buf)
{
    // If the converter wrote no zero, n reaches buf.size(), EXPECT_LT reports it, and the whole
    // buffer is returned.
    std::size_t n = 0;
    while (n < buf.size() && buf[n] != '\0') n++;
    EXPECT_LT(n, buf.size()) << "no terminator";
    return std::string(buf.data(), n < buf.size() ? n : buf.size());
}

// This works as the byte version does, for zero units in char16_t buffers.
std::u16string written(const std::vector<char16_t>& buf)
{
    std::size_t n = 0;
    while (n < buf.size() && buf[n] != 0) n++;
    EXPECT_LT(n, buf.size()) << "no terminator";
    return std::u16string(buf.data(), n < buf.size() ? n : buf.size());
}

// Each row has byte input and output and the expected return. printed is the expected standard
// output, which is empty unless a row sets it.
struct bytescase {
    const char* what;
    std::string in;
    std::string out;
    int rc;
    const char* printed = "";
};

// A row for converters that read UTF-16 units and write bytes.
struct unitscase {
    const char* what;
    std::u16string in;
    std::string out;
    int rc;
};

}  // namespace

// Runs from -1 to 0x100 so that one value beyond each end of the byte range is checked; 0xE3, for
// example, expects 2 following bytes.
TEST(Utf8FollowBytes, ClassifiesFirstBytes)
{
    for (int c = -1; c <= 0x100; c++) {
        int want = c < 0 || c > 0xFF ? -1
                   : c < 0x80            ? 0
                   : c < 0xC0            ? -1
                   : c < 0xE0            ? 1
                   : c < 0xF0            ? 2
                   : c < 0xF8            ? 3
                                         : -1;
        EXPECT_EQ(utf8followbytes(c), want) << c;
    }
}

// In every row the expected return is twice the number of units read. A surrogate pair followed by
// 'a' is three units, so it returns 6.
TEST(Utf16ToSjisCp932, ConvertsUnitsAndCountsBytes)
{
    const unitscase cases[] = {
        {"ASCII", u"Ab", "Ab", 4},
        {"e acute takes its table code", u"\u00E9", "\x85\x7E", 2},
        {"yen sign is one byte", u"\u00A5", "\x5C", 2},
        {"horizontal bar by code page 932", u"\u2015", "\x81\x5C", 2},
        {"wave dash", u"\u301C", "\x81\x60", 2},
        {"kana", u"\u3042", "\x82\xA0", 2},
        {"surrogate pair is one '?'", u"\xD83D\xDE00" "a", "?a", 6},
        {"high surrogate takes any partner", u"\xD83D" "ab", "?b", 6},
        {"high surrogate at the end", u"a\xD83D", "a?", 4},
        {"lone low surrogate", u"\xDC00", "?", 2},
        {"unmapped", u"\u0E01", "?", 2},
        {"empty", u"", "", 0},
    };
    for (const unitscase& row : cases) {
        // Two bytes per unit cover each double-byte code, and 4 spare bytes hold the terminator.
        std::vector<char> buf(row.in.size() * 2 + 4, fill);
        EXPECT_EQ(utf162sjis(buf.data(), row.in.c_str()), row.rc) << row.what;
        EXPECT_EQ(written(buf), row.out) << row.what;
    }
}

// A high surrogate with no low partner becomes '?' and swallows the next unit, so "AB" keeps only
// B. A lone low surrogate is encoded as a three-byte value.
TEST(Utf16ToUtf8, ConvertsUnitsAndPairs)
{
    const unitscase cases[] = {
        {"ASCII and two-byte", u"A\u00E9", "A\xC3\xA9", 4},
        {"three-byte", u"\u3042", "\xE3\x81\x82", 2},
        {"surrogate pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80", 4},
        {"broken pair drops the partner", u"\xD83D" "AB", "?B", 6},
        {"high surrogate at the end", u"x\xD83D", "x?", 4},
        {"lone low surrogate", u"\xDC00", "\xED\xB0\x80", 2},
        {"last unit", u"\xFFFF", "\xEF\xBF\xBF", 2},
    };
    for (const unitscase& row : cases) {
        // One unit gives at most three bytes here; a pair of two units gives four.
        std::vector<char> buf(row.in.size() * 3 + 4, fill);
        EXPECT_EQ(uni2utf8(buf.data(), row.in.c_str()), row.rc) << row.what;
        EXPECT_EQ(written(buf), row.out) << row.what;
    }
}

// In these rows the return is 7 only when the input had no fault; any fault, even one that
// decoding continues past, gives 0. Code points beyond the BMP come out as the seven-unit text 'x'
// plus six hex digits.
TEST(Utf8ToUtf16, DecodesPermissivelyAndStopsAtTheSecondFault)
{
    const struct {
        const char* what;
        std::string in;
        std::u16string out;
        int rc;
    } cases[] = {
        {"beyond the BMP as text", "\xF0\x9F\x98\x80", u"x01F600", 7},
        {"largest four-byte value", "\xF7\xBF\xBF\xBF", u"x1FFFFF", 7},
        {"two faults end it", "A\xFF" "B\xFF" "C", u"AB", 0},
        {"one fault goes on", "\x80" "abc", u"abc", 0},
        {"bad continuation is taken with the sequence", "\xE3\x41" "B", u"B", 0},
        {"cut by the end", "a\xE3\x81", u"a", 0},
        {"overlong form is used", "\xC1\x81", u"A", 7},
        {"encoded surrogate is used", "\xED\xA0\x80", u"\xD800", 7},
        {"BMP text", "\xE3\x81\xB2\xE3\x81\x98", u"\u3072\u3058", 7},
        {"empty", "", u"", 7},
    };
    for (const auto& row : cases) {
        // Seven units per input byte covers that seven-unit text from a four-byte sequence, and 4
        // more hold the two zero units.
        std::vector<char16_t> buf(row.in.size() * 7 + 4, fillunit);
        EXPECT_EQ(utf82uni(buf.data(), row.in.c_str()), row.rc) << row.what;
        std::u16string got = written(buf);
        EXPECT_EQ(got, row.out) << row.what;
        // Checks that the converter writes a second zero unit right after the first.
        EXPECT_EQ(buf[got.size() + 1], 0) << row.what << ": the second zero unit";
    }
}

// The return is 7 for clean input and 0 once the input has a fault or is cut by the end.
TEST(Utf8ToSjisCp932, ConvertsSequences)
{
    const bytescase cases[] = {
        {"half-width katakana", "\xEF\xBD\xB1", "\xB1", 7},
        {"four-byte sequence", "a\xF0\x9F\x98\x80" "b", "a?b", 7},
        {"yen sign", "\xC2\xA5", "\x5C", 7},
        {"two-byte without code", "\xC2\x80", "?", 7},
        {"horizontal bar", "\xE2\x80\x95", "\x81\x5C", 7},
        {"fullwidth tilde", "\xEF\xBD\x9E", "\x81\x60", 7},
        {"wave dash", "\xE3\x80\x9C", "\x81\x60", 7},
        {"kanji", "\xE8\x85\x95", "\x98\x72", 7},
        {"encoded surrogate", "\xED\xA0\x80", "?", 7},
        {"two faults end it", "A\xFF" "B\xFF" "C", "AB", 0},
        {"cut by the end", "x\xE8\x85", "x", 0},
    };
    for (const bytescase& row : cases) {
        // No row writes more bytes than it reads, so the input size plus room for the terminator
        // is enough.
        std::vector<char> buf(row.in.size() + 4, fill);
        EXPECT_EQ(utf82sjis(buf.data(), row.in.c_str()), row.rc) << row.what;
        EXPECT_EQ(written(buf), row.out) << row.what;
    }
}

// The expected status follows the rows: clean text gives 7 and a lead cut by the end gives 3. A
// bad trail gives 1 even with lead 0xE0, and a bad trail before an 0xE0 lead gives 9 rather than
// 15.
TEST(SjisToUtf8Cp932, ConvertsAndBuildsTheStatus)
{
    const bytescase cases[] = {
        {"half-width katakana", "\xB1", "\xEF\xBD\xB1", 7},
        {"ASCII as it is", "\\~", "\\~", 7},
        {"0xA0 is its own code point", "\xA0", "\xC2\xA0", 7},
        {"horizontal bar by code page 932", "\x81\x5C", "\xE2\x80\x95", 7},
        {"fullwidth reverse solidus", "\x81\x5F", "\xEF\xBC\xBC", 7},
        {"kana", "\x82\xA0", "\xE3\x81\x82", 7},
        {"unmapped pair is dropped with a trace", "\x82\xF5", "", 7, "<<<uni000000:sjis0082F5>>>"},
        {"lead cut by the end", "\x82", "", 3},
        {"lead cut after text", "a\x9F", "a", 3},
        {"lead 0xE0-0xFC", "\xE0\x40", "\xE6\xBC\xBE", 15},
        {"plane 2 kanji", "\x87\xA0", "\xF0\xA0\x80\x8B", 7},
        {"0xFD-0xFF skipped", "a\xFD\xFE\xFF" "b", "ab", 15},
        {"bad trail", "\x81\x20", "", 1, "<<<uni000000:sjis008120>>>[81 20(x)](2nd byte==0x00-3F) "},
        {"bad trail clears bit 3", "\xE0\x20", "", 1, "<<<uni000000:sjis00E020>>>[E0 20(x)](2nd byte==0x00-3F) "},
        {"lead 0x80", "\x80\x41" "z", "z", 2, "<<<uni000000:sjis008041>>>"},
        {"fault then lead 0xE0-0xFC", "\x81\x20\xE0\x40", "\xE6\xBC\xBE", 9,
         "<<<uni000000:sjis008120>>>[81 20(x)](2nd byte==0x00-3F) "},
    };
    for (const bytescase& row : cases) {
        // One input byte can become three UTF-8 bytes (0xB1 becomes EF BD B1); a two-byte code
        // becomes at most four.
        std::vector<char> buf(row.in.size() * 3 + 4, fill);
        // Capture starts before each call and GetCapturedStdout ends it, so one row's trace never
        // reaches the next row.
        testing::internal::CaptureStdout();
        int rc = sjis2utf8(buf.data(), row.in.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.printed) << row.what;
        EXPECT_EQ(rc, row.rc) << row.what;
        EXPECT_EQ(written(buf), row.out) << row.what;
    }
}

// Unlike sjis2utf8, this keeps an unmapped pair as one unit holding its two-byte code. A plane 2
// kanji becomes a surrogate pair.
TEST(SjisToUtf16Cp932, UnmappedPairsKeepTheirCode)
{
    const struct {
        const char* what;
        std::string in;
        std::u16string out;
        int rc;
    } cases[] = {
        {"unmapped pair", "\x82\xF5", u"\x82F5", 7},
        {"lead 0x80", "\x80\x41", u"\x8041", 2},
        {"plane 2 kanji", "\x87\xA0", u"\xD840\xDC0B", 7},
        {"fix-up", "\x81\x5F", u"\xFF3C", 7},
        {"single bytes", "A\xA0\xB1", u"A\u00A0\uFF71", 7},
        {"lead cut by the end", "\xE0", u"", 3},
        {"0xFD-0xFF skipped", "\xFDx", u"x", 15},
    };
    for (const auto& row : cases) {
        // Every row yields at most one unit per input byte.
        std::vector<char16_t> buf(row.in.size() + 4, fillunit);
        EXPECT_EQ(sjis2utf16(buf.data(), row.in.c_str()), row.rc) << row.what;
        EXPECT_EQ(written(buf), row.out) << row.what;
    }
}

// Appending works when the existing terminator is at index 519. At index 520 the call returns -1
// and changes nothing.
TEST(SjisToUtf8Cat, AppendsOnlyWhenTheEndIsWithin520Bytes)
{
    // Filling with 'a' makes the zero set next the only terminator.
    std::vector<char> buf(600, 'a');
    buf[519] = '\0';
    EXPECT_EQ(sjis2utf8cat(buf.data(), "\x82\xA0"), 7);
    // The three UTF-8 bytes replace the old zero at 519, and a new zero follows them.
    EXPECT_EQ(std::string(buf.data() + 519, 4), "\xE3\x81\x82" + std::string(1, '\0'));

    std::vector<char> full(600, 'a');
    full[520] = '\0';
    std::vector<char> before = full;
    EXPECT_EQ(sjis2utf8cat(full.data(), "b"), -1);
    // Comparing the whole vector shows that no byte was written anywhere, including past the
    // terminator.
    EXPECT_EQ(full, before);

    char text[16] = "ab";
    // This gives the same status 15 that sjis2utf8 returns for an 0xE0 lead.
    EXPECT_EQ(sjis2utf8cat(text, "\xE0\x40"), 15);
    EXPECT_STREQ(text, "ab\xE6\xBC\xBE");
}

// The 18 fix-up codes decode as iconv's CP932 does; the tables alone (sjis2uni)
// keep their own meaning.
TEST(Cp932Fixups, DecodeLikeIconv)
{
    // For each fix-up, iconv's decoding is the reference and must be exactly the single unit
    // f.codepoint.
    for (const cp932fixup& f : cp932fixups) {
        // The code is written high byte first, as it appears in Shift_JIS text.
        std::string code = {static_cast<char>(f.code >> 8), static_cast<char>(f.code & 0xFF)};
        std::string le;
        ASSERT_TRUE(iconvert("UTF-16LE", "CP932", code, &le)) << std::hex << f.code;
        std::u16string want = fromle(le);
        ASSERT_EQ(want, std::u16string(1, static_cast<char16_t>(f.codepoint))) << std::hex << f.code;

        // One fix-up yields one unit plus its terminator, so 4 units are enough.
        char16_t units[4];
        EXPECT_EQ(sjis2utf16(units, code.c_str()), 7);
        EXPECT_EQ(std::u16string(units), want) << std::hex << f.code;
        char bytes[8];
        EXPECT_EQ(sjis2utf8(bytes, code.c_str()), 7);
        EXPECT_EQ(std::string(bytes), utf8of(f.codepoint)) << std::hex << f.code;

        // sjis2uni uses only the tables, so it must give the table value, or '?' where
        // sjisch2unich returns 0.
        int table = sjisch2unich(f.code);
        sjis2uni(units, code.c_str());
        EXPECT_EQ(units[0], table != 0 ? table : u'?') << std::hex << f.code;
    }
}

// All 19 code points encode to their fix-up codes. iconv's CP932 encoder sends nine
// of them to 0x81xx codes instead; it agrees on the other ten.
TEST(Cp932Fixups, EncodeToTheirCodes)
{
    // These are the nine code points whose iconv encoding differs, so they skip the iconv
    // comparison.
    const char16_t iconvdiffers[] = {0x2252, 0x2261, 0x222B, 0x221A, 0x22A5, 0x2220, 0x2235, 0x2229, 0x222A};
    std::vector<cp932fixup> all(cp932fixups.begin(), cp932fixups.end());
    // Adding the wave dash to the 18 fix-ups makes 19 entries.
    all.push_back(cp932wavedash);
    int agreed = 0;
    for (const cp932fixup& f : all) {
        std::string code = {static_cast<char>(f.code >> 8), static_cast<char>(f.code & 0xFF)};
        std::u16string unit(1, static_cast<char16_t>(f.codepoint));
        char bytes[8];
        utf162sjis(bytes, unit.c_str());
        EXPECT_EQ(std::string(bytes), code) << std::hex << f.codepoint;
        EXPECT_EQ(utf82sjis(bytes, utf8of(f.codepoint).c_str()), 7);
        EXPECT_EQ(std::string(bytes), code) << std::hex << f.codepoint;

        bool differs = false;
        for (char16_t u : iconvdiffers) differs = differs || u == f.codepoint;
        if (differs) continue;
        std::string viaiconv;
        ASSERT_TRUE(iconvert("CP932", "UTF-16LE", tole(unit), &viaiconv)) << std::hex << f.codepoint;
        EXPECT_EQ(viaiconv, code) << std::hex << f.codepoint;
        agreed++;
    }
    // Ten is 19 entries minus the nine skipped.
    EXPECT_EQ(agreed, 10);

    // The table converter stays with the table.
    char bytes[8];
    // uni2sjis uses the tables only and gives 0x81E0 for U+2252.
    uni2sjis(bytes, u"\u2252");
    EXPECT_EQ(std::string(bytes), "\x81\xE0");
}

TEST(Utf8ToUtf16, AgreesWithIconvOnRandomBmpText)
{
    // A fixed seed repeats the same text on every run, and n in the messages names the failing
    // round.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> length(1, 40);
    // Draws 0 and 1 pick the one- and two-byte ranges, while 2 and 3 pick the three-byte range, so
    // about half the characters take three bytes.
    std::uniform_int_distribution<int> plane(0, 3);
    for (int n = 0; n < 3000; n++) {
        std::string text;
        int len = length(rng);
        for (int i = 0; i < len; i++) {
            // Mix the one-, two- and three-byte ranges; no NUL, no surrogates.
            char32_t cp;
            // Surrogate values are drawn again because iconv refuses them as UTF-8.
            do {
                int kind = plane(rng);
                // The one-byte range starts at 1 because the converter reads c_str() only up to
                // the first NUL.
                cp = static_cast<char32_t>(kind == 0   ? std::uniform_int_distribution<int>(1, 0x7F)(rng)
                                           : kind == 1 ? std::uniform_int_distribution<int>(0x80, 0x7FF)(rng)
                                                       : std::uniform_int_distribution<int>(0x800, 0xFFFF)(rng));
            } while (cp >= 0xD800 && cp <= 0xDFFF);
            text += utf8of(cp);
        }
        std::string le;
        ASSERT_TRUE(iconvert("UTF-16LE", "UTF-8", text, &le));
        // BMP text gives at most one unit per UTF-8 byte, plus two units for the zeros.
        std::vector<char16_t> buf(text.size() + 2, fillunit);
        // ASSERT ends the test at the first mismatch instead of reporting every round.
        ASSERT_EQ(utf82uni(buf.data(), text.c_str()), 7) << n;
        ASSERT_EQ(written(buf), fromle(le)) << n;
    }
}
