/*
 * Tests the rsf text scanner, which holds one file at a time with a one-character lookahead.
 * TextScanner writes a file and opens it with rsfopen or rsfopenW as chosen by the test parameter,
 * so each TEST_P runs under both opens. The tests read through rsfpeekc and rsfgetc or through the
 * number, token, line and parameter readers, then check the return code, stored value, printed
 * text and the lookahead left behind. TearDown closes the scanner and compares the open descriptor
 * count with the one taken in SetUp, so a leaked file fails the test.
 */
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/support.h"
#include "tests/testfiles.h"

namespace {

// Which open function scan uses; openname turns it into the suffix of each parameterised test's
// name.
enum class Open { narrow, utf16 };

std::string openname(const testing::TestParamInfo<Open>& info)
{
    return info.param == Open::narrow ? "NarrowPath" : "Utf16Path";
}

// Each test gets its own folder; the scanner is closed afterwards, whatever happened.
class TextScanner : public testing::TestWithParam<Open> {
protected:
    // Counts open descriptors before any scanner use, so TearDown can tell whether a file stayed
    // open.
    void SetUp() override
    {
        dir = makescratchdir();
        fds = openfds();
    }
    void TearDown() override
    {
        // rsfclose runs before the count is compared, so the check reflects whether the scanner
        // released its file.
        rsfclose();
        EXPECT_EQ(openfds(), fds);
        removescratchdir(dir);
    }
    std::string file(const std::string& name) const { return dir + "/" + name; }
    // Writes text to a file and opens it in the scanner by the parameter's path form.
    void scan(const std::string& text)
    {
        std::string path = file("text");
        writefile(path, text);
        int rc = GetParam() == Open::narrow ? rsfopen(path.c_str()) : rsfopenW(wide(path).c_str());
        ASSERT_EQ(rc, 0);
    }
    std::string dir;
    int fds = 0;
};

// Runs every TextScanner TEST_P twice, once per open form.
INSTANTIATE_TEST_SUITE_P(BothOpens, TextScanner, testing::Values(Open::narrow, Open::utf16), openname);

}  // namespace

TEST_P(TextScanner, DeliversEveryByteAcrossReadBlocks)
{
    std::string text;
    int lfs = 0;
    // Because 7 and 256 share no factor, i * 7 % 256 covers every byte value, NUL and 0x1A
    // included, over 20000 bytes; lfs counts the LFs for the line check.
    for (int i = 0; i < 20000; i++) {
        text += static_cast<char>(i * 7 % 256);
        if (text.back() == '\n') lfs++;
    }
    scan(text);
    EXPECT_EQ(rsfeof(), 0);
    for (std::size_t i = 0; i < text.size(); i++) {
        ASSERT_EQ(rsfpeekc(), static_cast<unsigned char>(text[i])) << i;
        ASSERT_EQ(rsfgetc(), static_cast<unsigned char>(text[i])) << i;
    }
    // The line number starts at 1 and counts each LF delivered, giving lfs + 1.
    EXPECT_EQ(rsflineno(), lfs + 1);
    EXPECT_EQ(rsfpeekc(), -1);
    EXPECT_EQ(rsfeof(), 0);  // the end shows in the lookahead first
    // Only the get that consumes the end sets the end flag; further gets keep returning -1.
    EXPECT_EQ(rsfgetc(), -1);
    EXPECT_EQ(rsfeof(), -1);
    EXPECT_EQ(rsfgetc(), -1);
}

TEST_P(TextScanner, EmptyFileIsAtTheEndAtOnce)
{
    scan("");
    // An empty file primes the lookahead with -1 at open, yet rsfeof stays 0 until rsfgetc takes
    // that end.
    EXPECT_EQ(rsfpeekc(), -1);
    EXPECT_EQ(rsfeof(), 0);
    EXPECT_EQ(rsflineno(), 1);
    EXPECT_EQ(rsfgetc(), -1);
    EXPECT_EQ(rsfeof(), -1);
}

TEST(TextScannerClasses, MembersOfEachClass)
{
    // Blanks are tab, LF, CR, 0x1A and space; token ends add '"' and ';', separators add ',', ':',
    // ';' and '='. Each class test returns -1 for a member and 0 otherwise, and 0 for the end
    // marker -1.
    const std::string blanks = "\t\n\r\x1A ";
    const std::string tokenends = blanks + "\";";
    const std::string seps = blanks + ",:;=";
    EXPECT_EQ(rsfisblank(-1), 0);
    EXPECT_EQ(rsfistokenend(-1), 0);
    EXPECT_EQ(rsfissep(-1), 0);
    for (int c = 0; c < 256; c++) {
        auto member = [c](const std::string& set) {
            return set.find(static_cast<char>(c)) != std::string::npos ? -1 : 0;
        };
        EXPECT_EQ(rsfisblank(c), member(blanks)) << c;
        EXPECT_EQ(rsfistokenend(c), member(tokenends)) << c;
        EXPECT_EQ(rsfissep(c), member(seps)) << c;
    }
}

TEST_P(TextScanner, SkipsBlanksAndSeparators)
{
    // The blank skip stops at ',', the separator skip crosses ',', ':', ';', '=' and blanks
    // including 0x1A, and two LFs bring the line number to 3.
    scan("\t\r\n\x1A ,x ,:;=\x1A\ny");
    EXPECT_EQ(rsfskipblank(), 0);
    EXPECT_EQ(rsfgetc(), ',');  // a comma is no blank
    EXPECT_EQ(rsfskipsep(), 0);
    EXPECT_EQ(rsfgetc(), 'x');
    EXPECT_EQ(rsfskipsep(), 0);
    EXPECT_EQ(rsfgetc(), 'y');
    EXPECT_EQ(rsflineno(), 3);
    EXPECT_EQ(rsfskipsep(), 0);  // at the end: nothing to skip, nothing consumed past it
    EXPECT_EQ(rsfeof(), 0);
}

namespace {

enum class Reader { getint, getlong, getfloat };

// One number case: text, expected return code, stored value, lookahead afterwards and expected
// stdout.
struct numbercase {
    const char* what;
    Reader reader;
    std::string text;
    int rc;
    double value;       // what is stored; the untouched marker when nothing is
    int next;           // the lookahead afterwards
    const char* printed;
};

// Prefilled into the output so a reader that must not store is caught; 777 is exact in both int32
// and float.
constexpr double untouched = 777;

}  // namespace

TEST_P(TextScanner, ReadsNumbers)
{
    const std::string zeros(130, '0');
    // rsfgetint takes at most five digits and gives -2 with a message at six; no digit stores 0
    // with 0; '+' may be followed by '-', but "-+5" stores 0 and stops at '+'; a number or sign
    // ending the file gives -1 and stores nothing. rsfgetlong keeps 32-bit wrap-around, so
    // 4294967295 stores -1, and eleven digits give -2.
    const numbercase cases[] = {
        {"five digits", Reader::getint, "12345;", 0, 12345, ';', ""},
        {"six digits", Reader::getint, "123456 ", -2, untouched, ' ', "Integer too Large.\n"},
        {"no digit", Reader::getint, "x", 0, 0, 'x', ""},
        {"minus then plus", Reader::getint, "-+5 ", 0, 0, '+', ""},
        {"plus then minus", Reader::getint, "+-5 ", 0, -5, ' ', ""},
        {"number ending the file", Reader::getint, "42", -1, untouched, -1, ""},
        {"sign ending the file", Reader::getint, "-", -1, untouched, -1, ""},
        {"empty file", Reader::getint, "", -1, untouched, -1, ""},
        {"int stops before a point", Reader::getint, "7.5 ", 0, 7, '.', ""},
        {"long wraps", Reader::getlong, "4294967295 ", 0, -1, ' ', ""},
        {"long wraps on negation", Reader::getlong, "-2147483648 ", 0, -2147483648.0, ' ', ""},
        {"long beyond int32", Reader::getlong, "2147483648 ", 0, -2147483648.0, ' ', ""},
        {"eleven digits", Reader::getlong, "12345678901 ", -2, untouched, ' ', "Integer(long) too Large.\n"},
        {"point first", Reader::getfloat, ".5;", 0, 0.5, ';', ""},
        {"point last", Reader::getfloat, "5. ", 0, 5.0, ' ', ""},
        {"exponent", Reader::getfloat, "1.5e-3 ", 0, 0.0015, ' ', ""},
        {"signed upper-case exponent", Reader::getfloat, "-2.5E+2,", 0, -250, ',', ""},
        {"exponent without digits", Reader::getfloat, "1e ", 0, 1.0, ' ', ""},
        {"exponent alone", Reader::getfloat, "e5 ", -1, untouched, 'e', ""},
        {"sign alone", Reader::getfloat, "-x", -1, untouched, 'x', ""},
        {"point alone", Reader::getfloat, ". ", -1, untouched, ' ', ""},
        {"float ending the file", Reader::getfloat, "2.5", 0, 2.5, -1, ""},
        {"digits beyond the text limit stay", Reader::getfloat, zeros, 0, 0, '0', ""},
    };
    for (const numbercase& row : cases) {
        SCOPED_TRACE(row.what);
        // Each row writes and opens its own text, starting from a fresh lookahead.
        scan(row.text);
        testing::internal::CaptureStdout();
        int rc = 0;
        double stored = untouched;
        // rsfgetfloat accepts a leading or trailing point but needs a digit, returning -1 for a
        // bare sign, point or exponent; an 'e' without digits is consumed and ignored; a float
        // ending the file still succeeds, unlike the integer readers.
        if (row.reader == Reader::getfloat) {
            float v = static_cast<float>(untouched);
            rc = rsfgetfloat(&v);
            stored = v;
            // Compared as floats because values such as 0.0015 have no exact binary form.
            EXPECT_FLOAT_EQ(static_cast<float>(stored), static_cast<float>(row.value));
        } else {
            std::int32_t v = static_cast<std::int32_t>(untouched);
            rc = row.reader == Reader::getint ? rsfgetint(&v) : rsfgetlong(&v);
            // The expectation is cast to int32 so -2147483648.0 and 777 compare in the reader's
            // own type.
            EXPECT_EQ(v, static_cast<std::int32_t>(row.value));
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.printed);
        EXPECT_EQ(rc, row.rc);
        EXPECT_EQ(rsfpeekc(), row.next);
    }
}

TEST_P(TextScanner, FloatTextStopsTakingDigitsAt120Characters)
{
    // The reader stops taking characters at 120, so the final "1e1" never joins the number and the
    // value stays 1.0; 130 - 118 leaves 12 zeros in the file.
    std::string text = "1." + std::string(130, '0') + "1e1 ";
    scan(text);
    float v = 0;
    EXPECT_EQ(rsfgetfloat(&v), 0);
    EXPECT_FLOAT_EQ(v, 1.0f);
    int rest = 0;
    while (rsfpeekc() == '0') {
        rsfgetc();
        rest++;
    }
    EXPECT_EQ(rest, 12);  // '1', '.' and 118 zeros were taken
}

namespace {

enum class Token { plain, quoted };

// size is the buffer size handed to the reader, the NUL included.
struct tokencase {
    const char* what;
    Token reader;
    std::string text;
    int size;
    bool utf8;          // the reader set the UTF-8 text mode after the open
    bool sjislocale;    // the system code page is Shift-JIS
    std::vector<std::pair<int, std::string>> tokens;  // results of consecutive calls
};

}  // namespace

TEST_P(TextScanner, ReadsTokens)
{
    const std::string hiji = "\xE3\x81\xB2\xE3\x81\x98";  // "ひじ" in UTF-8; its last byte is 0x98
    // A reader returns the stored length plus one (3 for "'a", 1 for an empty or absent token), or
    // -1 when the token did not fit: the buffer then holds size - 1 characters and the next
    // character is lost, so "abcdef" in 4 bytes gives "abc" and then "ef". Quotes are dropped, and
    // rsfgettokenq also accepts single quotes.
    const tokencase cases[] = {
        {"separators then quoted", Token::plain, " , \"a b\";x", 259, false, false, {{4, "a b"}, {2, "x"}, {1, ""}}},
        {"single quotes hold a double quote", Token::quoted, "'a\"b'", 259, false, false, {{4, "a\"b"}}},
        {"double quote tried first", Token::quoted, "\"it's\" z", 259, false, false, {{5, "it's"}, {2, "z"}}},
        {"single quotes are plain characters", Token::plain, "'a b'", 259, false, false, {{3, "'a"}, {3, "b'"}}},
        {"full buffer loses one character", Token::plain, "abcdef ", 4, false, false, {{-1, "abc"}, {3, "ef"}}},
        {"exact fit", Token::plain, "abc;", 4, false, false, {{4, "abc"}}},
        {"equals sign inside a token", Token::plain, "a=b c", 259, false, false, {{4, "a=b"}, {2, "c"}}},
        {"semicolon and 0x1A end a token", Token::plain, "x;y\x1Az", 259, false, false, {{2, "x"}, {2, "y"}, {2, "z"}}},
        {"empty quoted token", Token::plain, "\"\"x", 259, false, false, {{1, ""}, {2, "x"}}},
        {"missing closing quote", Token::plain, "\"a b;c", 259, false, false, {{6, "a b;c"}}},
        {"empty file", Token::quoted, "", 259, false, false, {{1, ""}}},
        {"size one holds only the NUL", Token::plain, "ab ", 1, false, false, {{-1, ""}, {-1, ""}}},
        // Shift-JIS pairs: the byte after a lead byte is never a quote or an end.
        {"lead byte takes the quote", Token::quoted, "\"\x81\"x\" y", 259, false, false, {{4, "\x81\"x"}, {2, "y"}}},
        {"0x80 is a lead for the quoted reader", Token::quoted, "\"\x80\"x", 259, false, false, {{4, "\x80\"x"}}},
        {"0x80 is no lead of the code page", Token::plain, "\"\x80\"x", 259, false, true, {{2, "\x80"}, {2, "x"}}},
        {"code page lead takes the quote", Token::plain, "\"\x81\"x\" y", 259, false, true, {{4, "\x81\"x"}, {2, "y"}}},
        {"no leads under a UTF-8 code page", Token::plain, "\"\x81\"x\" y", 259, false, false,
         {{2, "\x81"}, {2, "x"}, {2, "y"}}},
        // UTF-8 text: in Shift-JIS mode the last byte 0x98 swallows the closing quote.
        {"UTF-8 name in Shift-JIS mode", Token::quoted, "\"" + hiji + "\" next", 259, false, false,
         {{13, hiji + "\" next"}}},
        {"UTF-8 name in UTF-8 mode", Token::quoted, "\"" + hiji + "\" next", 259, true, false,
         {{7, hiji}, {5, "next"}}},
        {"UTF-8 name, code page Shift-JIS", Token::plain, "\"" + hiji + "\" next", 259, false, true,
         {{13, hiji + "\" next"}}},
        {"UTF-8 name in UTF-8 mode, code page Shift-JIS", Token::plain, "\"" + hiji + "\" next", 259, true, true,
         {{7, hiji}, {5, "next"}}},
    };
    for (const tokencase& row : cases) {
        SCOPED_TRACE(row.what);
        // Per the rows, rsfgettokenq takes 0x80 and 0x81 as lead bytes under any locale, while
        // rsfgettoken follows the code page unless rsfsetutf8 has switched the scanner to UTF-8.
        LocaleOverride locale(row.sjislocale ? "ja_JP.SJIS" : "C.UTF-8");
        scan(row.text);
        // Set after scan because every open returns to Shift-JIS mode.
        if (row.utf8) rsfsetutf8(1);
        for (const auto& [rc, text] : row.tokens) {
            // size plus 8 bytes of 0x7F, so any write at index size shows up.
            std::vector<char> buf(static_cast<std::size_t>(row.size) + 8, '\x7F');
            int got = row.reader == Token::plain ? rsfgettoken(buf.data(), row.size)
                                                 : rsfgettokenq(buf.data(), row.size);
            EXPECT_EQ(got, rc);
            EXPECT_EQ(std::string(buf.data()), text);
            EXPECT_EQ(buf[static_cast<std::size_t>(row.size)], '\x7F');  // nothing written past size
        }
    }
}

TEST_P(TextScanner, EveryOpenStartsInShiftJisMode)
{
    // After rsfsetutf8(1) the second open falls back to Shift-JIS mode: 0x81 takes the next quote,
    // giving a three-byte token and code 4.
    scan("\"\x81\"x\"");
    rsfsetutf8(1);
    scan("\"\x81\"x\"");
    char buf[16];
    EXPECT_EQ(rsfgettokenq(buf, sizeof buf), 4);
}

namespace {

struct linecase {
    const char* what;
    std::string text;
    int size;
    std::vector<std::pair<int, std::string>> lines;
    int lineno;  // rsflineno after the calls
    int eof;     // rsfeof after the calls
};

}  // namespace

TEST_P(TextScanner, ReadsLines)
{
    // rsfgetline returns the stored length, skipping empty lines (CR, LF and 0x1A each end a line)
    // and returning an over-long line in parts of size - 2 characters; at the end it returns 0.
    // rsfeof stays 0 when the last line had a terminator, though the lookahead is already -1.
    const linecase cases[] = {
        {"empty lines are skipped", "abc\r\n\r\n\ndef", 259, {{3, "abc"}, {3, "def"}}, 4, -1},
        {"long line comes back in parts", "abcdef\n", 5, {{3, "abc"}, {3, "def"}}, 2, 0},
        {"0x1A ends a line", "ab\x1A" "cd\x1A", 259, {{2, "ab"}, {2, "cd"}}, 1, 0},
        {"last line with LF leaves the end flag clear", "x\ny\n", 259, {{1, "x"}, {1, "y"}}, 3, 0},
        {"at the end", "", 259, {{0, ""}}, 1, -1},
    };
    for (const linecase& row : cases) {
        SCOPED_TRACE(row.what);
        scan(row.text);
        for (const auto& [rc, text] : row.lines) {
            std::vector<char> buf(static_cast<std::size_t>(row.size) + 8, '\x7F');
            int got = rsfgetline(buf.data(), row.size);
            ASSERT_EQ(got, rc);
            EXPECT_EQ(std::string(buf.data(), static_cast<std::size_t>(got)), text);
            // Each result is followed by two NUL bytes, which is why a part holds at most size - 2
            // characters.
            EXPECT_EQ(buf[static_cast<std::size_t>(got)], '\0');
            EXPECT_EQ(buf[static_cast<std::size_t>(got) + 1], '\0');
            EXPECT_EQ(buf[static_cast<std::size_t>(row.size)], '\x7F');
        }
        EXPECT_EQ(rsflineno(), row.lineno);
        EXPECT_EQ(rsfeof(), row.eof);
        // When the end was not consumed the lookahead must still show it.
        if (row.eof == 0) {
            EXPECT_EQ(rsfpeekc(), -1);
        }
    }
}

TEST_P(TextScanner, TinyLineBufferIsLeftAlone)
{
    scan("abc\n");
    char buf[2] = {'\x7F', '\x7F'};
    // With size 2 the call returns 0, writes nothing and leaves 'a' in the lookahead.
    EXPECT_EQ(rsfgetline(buf, 2), 0);
    EXPECT_EQ(buf[0], '\x7F');
    EXPECT_EQ(rsfpeekc(), 'a');
}

TEST(TextScannerKeyword, ComparesThePrefixWithoutCase)
{
    const struct {
        const char* line;
        const char* keyword;
        int rc;
    } cases[] = {
        {"modelName=x", "MODEL", 0},
        {"MOD", "MODEL", -1},
        {"ModelName", "modelname", 0},
        {"model", "model", 0},
        {"modex", "model", -1},
        {"", "a", -1},
        {"anything", "", 0},
        {"\x82\xA0", "\x82\xA0", 0},
        {"@", "`", -1},  // only letters fold
    };
    // chkifkeyword returns 0 when the line begins with the keyword and -1 otherwise; an empty
    // keyword matches any line, and '@' and '`', which differ only in the case bit, stay distinct
    // because only letters fold.
    for (const auto& row : cases)
        EXPECT_EQ(chkifkeyword(row.line, row.keyword), row.rc) << row.line << " " << row.keyword;
}

namespace {

// The same descriptor check as TextScanner, without a parameter, for tests that call the open and
// existence functions themselves.
class TextScannerOpen : public testing::Test {
protected:
    void SetUp() override
    {
        dir = makescratchdir();
        fds = openfds();
    }
    void TearDown() override
    {
        rsfclose();
        EXPECT_EQ(openfds(), fds);
        removescratchdir(dir);
    }
    std::string dir;
    int fds = 0;
};

}  // namespace

TEST_F(TextScannerOpen, ExistenceTestsRefuseFoldersAndMissingFiles)
{
    std::string present = dir + "/angsetup.ini";
    std::string folder = dir + "/sub";
    std::string missing = dir + "/missing.ini";
    writefile(present, "x");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // stdout is captured across all the calls to show that a refused folder or missing file prints
    // nothing.
    testing::internal::CaptureStdout();
    EXPECT_EQ(chkifexist(present.c_str()), 0);
    EXPECT_EQ(chkifexistW(wide(present).c_str()), 0);
    EXPECT_EQ(chkifexist(folder.c_str()), -1);
    EXPECT_EQ(chkifexistW(wide(folder).c_str()), -1);
    EXPECT_EQ(chkifexist(missing.c_str()), -1);
    EXPECT_EQ(chkifexistW(wide(missing).c_str()), -1);
    // Folders are refused like missing files, and the count afterwards shows nothing was left
    // open.
    EXPECT_EQ(rsfopen(folder.c_str()), -1);
    EXPECT_EQ(rsfopenW(wide(folder).c_str()), -1);
    EXPECT_EQ(rsfopen(missing.c_str()), -1);
    EXPECT_EQ(rsfopenW(wide(missing).c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(openfds(), fds);
}

TEST_F(TextScannerOpen, OpensAndExistenceTestsCloseTheHeldFile)
{
    std::string a = dir + "/a";
    std::string b = dir + "/b";
    writefile(a, "A");
    writefile(b, "B");
    // Each open replaces the held file, keeping one descriptor in use; chkifexist and chkifexistW
    // close whatever the scanner held, and a later rsfclose with nothing open still returns 0.
    ASSERT_EQ(rsfopen(a.c_str()), 0);
    EXPECT_EQ(openfds(), fds + 1);
    ASSERT_EQ(rsfopenW(wide(b).c_str()), 0);
    EXPECT_EQ(openfds(), fds + 1);
    EXPECT_EQ(rsfgetc(), 'B');
    EXPECT_EQ(chkifexist(a.c_str()), 0);
    EXPECT_EQ(openfds(), fds);
    ASSERT_EQ(rsfopen(a.c_str()), 0);
    EXPECT_EQ(chkifexistW(wide(b).c_str()), 0);
    EXPECT_EQ(openfds(), fds);
    EXPECT_EQ(rsfclose(), 0);  // nothing open
}

TEST_F(TextScannerOpen, ReadsNothingFromAClosedFile)
{
    std::string a = dir + "/a";
    writefile(a, "AB");
    ASSERT_EQ(rsfopen(a.c_str()), 0);
    EXPECT_EQ(rsfclose(), 0);
    EXPECT_EQ(rsfpeekc(), 'A');  // the lookahead stays as it was
    EXPECT_EQ(rsfgetc(), 'A');
    // Only the primed 'A' survives the close; the 'B' in the file is never delivered.
    EXPECT_EQ(rsfgetc(), -1);
    EXPECT_EQ(rsfeof(), -1);
}

TEST_P(TextScanner, FurtherReadersAndSkips)
{
    struct Row {
        const char* what;
        std::string text;
        int (*read)(std::int32_t*);  // nullptr: the skip below
        int (*skip)();
        int rc;
        std::int32_t value;  // stored by the reader; 777 when nothing is
        int next;
        const char* printed;
    };
    // rsfgethex takes at most five hex digits in either case, giving -2 with a message at six, and
    // follows rsfgetint's sign rules. rsfskipline consumes through the first CR, LF or 0x1A only,
    // so after CR LF the LF remains. rsfskiplower stops at the first byte that is not lowercase,
    // and rsfskipsepq passes blanks, separators and double quotes.
    const Row rows[] = {
        {"hex, both cases", "1aF;", rsfgethex, nullptr, 0, 0x1AF, ';', ""},
        {"hex with signs", "+-ff ", rsfgethex, nullptr, 0, -255, ' ', ""},
        {"hex stops at g", "7g", rsfgethex, nullptr, 0, 7, 'g', ""},
        {"hex of six digits", "123456 ", rsfgethex, nullptr, -2, 777, ' ', "Hex value too Large.\n"},
        {"hex wraps", "-80000 ", rsfgethex, nullptr, 0, -0x80000, ' ', ""},
        {"hex ending the file", "ab", rsfgethex, nullptr, -1, 777, -1, ""},
        {"skip line through LF", "ab\nc", nullptr, rsfskipline, 0, 777, 'c', ""},
        {"skip line stops after one line end", "a\r\nb", nullptr, rsfskipline, 0, 777, '\n', ""},
        {"skip line at 0x1A", "a\x1A" "b", nullptr, rsfskipline, 0, 777, 'b', ""},
        {"skip line to the end", "abc", nullptr, rsfskipline, -1, 777, -1, ""},
        {"skip lowercase", "abcXd", nullptr, rsfskiplower, 0, 777, 'X', ""},
        {"skip separators and quotes", " ,\"=:\";x", nullptr, rsfskipsepq, 0, 777, 'x', ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        scan(row.text);
        std::int32_t v = 777;
        testing::internal::CaptureStdout();
        int rc = row.read != nullptr ? row.read(&v) : row.skip();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.printed);
        EXPECT_EQ(rc, row.rc);
        EXPECT_EQ(v, row.value);
        EXPECT_EQ(rsfpeekc(), row.next);
    }
}

TEST(TextScannerClasses, HexDigitsAndSeparatorsWithQuotes)
{
    // Starts at -1 so the end marker is checked too and must belong to no class.
    for (int c = -1; c < 256; c++) {
        bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        EXPECT_EQ(rsfishex(c), hex ? -1 : 0) << c;
        // rsfissepq equals rsfissep widened by the double quote.
        EXPECT_EQ(rsfissepq(c), rsfissep(c) != 0 || c == '"' ? -1 : 0) << c;
    }
    EXPECT_EQ(rsfhexval('7'), 7);
    EXPECT_EQ(rsfhexval('b'), 11);
    EXPECT_EQ(rsfhexval('F'), 15);
    // A character that is not hex converts to 0.
    EXPECT_EQ(rsfhexval('g'), 0);
}

TEST_P(TextScanner, CountsCharactersThatReachedTheLookahead)
{
    scan("abc");
    EXPECT_EQ(rsfgetcount(), 1);  // the primed lookahead
    rsfgetc();
    rsfgetc();
    EXPECT_EQ(rsfgetcount(), 3);
    rsfgetc();
    rsfgetc();
    EXPECT_EQ(rsfgetcount(), 3);  // the end is no character
    scan("");
    // An empty file leaves the count at 0, since its primed lookahead is the end.
    EXPECT_EQ(rsfgetcount(), 0);
}

TEST_P(TextScanner, ResynchronisingPutsTheFilePositionAtTheLookahead)
{
    std::string text(10000, 'a');
    text[5000] = 'X';
    text[5001] = 'Y';
    scan(text);
    // After 5000 gets the lookahead holds 'X'; rsfresync moves the file position to it, so reading
    // goes on with 'X', 'Y' and exactly 10000 - 5002 = 4998 more bytes, none skipped or repeated.
    for (int i = 0; i < 5000; i++) rsfgetc();
    EXPECT_EQ(rsfresync(), 0);
    EXPECT_EQ(rsfgetc(), 'X');
    EXPECT_EQ(rsfgetc(), 'Y');
    int rest = 0;
    while (rsfgetc() != -1) rest++;
    EXPECT_EQ(rest, 10000 - 5002);
}

TEST_P(TextScanner, ParameterReaders)
{
    enum class Form { p, plain, q, twopd, two, twop, fourpd, fourpdq };
    struct Row {
        const char* what;
        std::string text;
        Form form;
        int rc;
        std::vector<float> values;  // what is stored, in order; 777 untouched
        int next;
        const char* printed;
    };
    // The p forms scale a number followed right away by '%' by 1/100 and pass parentheses; the d
    // forms divide by 4 except for percentages, so "(10, 50%)" gives 2.5 and 0.5; a missing
    // parameter prints a message with the line number unless the q form is used. In twop an absent
    // or zero second value copies the first; the four-value forms return how many were given and
    // zero the rest.
    const Row rows[] = {
        {"percent", "(50%)x", Form::p, 0, {0.5f}, 'x', ""},
        {"percent only right behind", "\"50\" %", Form::p, 0, {50.0f}, '%', ""},
        {"no percent in the plain form", "50%", Form::plain, 0, {50.0f}, '%', ""},
        {"quotes and separators before", " ,\"2.5\"", Form::plain, 0, {2.5f}, -1, ""},
        {"missing", "\nx", Form::plain, -1, {777.0f}, 'x', "\nNo parameter found. <line 2>\n"},
        {"missing, quiet", "x", Form::q, -1, {777.0f}, 'x', ""},
        {"two with divisor and percent", "(10, 50%) ;", Form::twopd, 0, {2.5f, 0.5f}, ' ', ""},
        {"second missing", "1 ;x", Form::two, -1, {1.0f, 777.0f}, 'x', "\n2nd parameter not found. <line 1>\n"},
        {"first missing", "x", Form::two, -1, {777.0f, 777.0f}, 'x', "\nNo parameter found. <line 1>\n"},
        {"optional second absent", "(3) x", Form::twop, 0, {3.0f, 3.0f}, ' ', ""},
        {"optional second zero", "3 0 x", Form::twop, 0, {3.0f, 3.0f}, 'x', ""},
        {"optional second given", "3 25% x", Form::twop, 0, {3.0f, 0.25f}, 'x', ""},
        {"four, three given", "8 4% 2 x", Form::fourpd, 3, {2.0f, 0.04f, 0.5f, 0.0f}, 'x', ""},
        {"four, no parentheses taken", "(1)", Form::fourpd, 0, {0.0f, 0.0f, 0.0f, 0.0f}, '(',
         "\nNo parameter found. <line 1>\n"},
        {"four, none, quiet", "x", Form::fourpdq, 0, {0.0f, 0.0f, 0.0f, 0.0f}, 'x', ""},
        {"four of four", "1,2,3,4,5", Form::fourpdq, 4, {0.25f, 0.5f, 0.75f, 1.0f}, ',', ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        scan(row.text);
        // Every slot starts at 777, so a slot the reader must leave untouched can be checked.
        float v[4] = {777.0f, 777.0f, 777.0f, 777.0f};
        testing::internal::CaptureStdout();
        int rc = 0;
        switch (row.form) {
        case Form::p: rc = rsfgetparamp(&v[0]); break;
        case Form::plain: rc = rsfgetparam(&v[0]); break;
        case Form::q: rc = rsfgetparamq(&v[0]); break;
        case Form::twopd: rc = rsfgetparam2pd(&v[0], &v[1], 4.0f); break;
        case Form::two: rc = rsfgetparam2(&v[0], &v[1]); break;
        case Form::twop: rc = rsfgetparam2p(&v[0], &v[1]); break;
        case Form::fourpd: rc = rsfgetparam4pd(v, 4.0f); break;
        case Form::fourpdq: rc = rsfgetparam4pdq(v, 4.0f); break;
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.printed);
        EXPECT_EQ(rc, row.rc);
        // Only as many slots as the row lists are compared.
        for (std::size_t i = 0; i < row.values.size(); i++) EXPECT_FLOAT_EQ(v[i], row.values[i]) << i;
        EXPECT_EQ(rsfpeekc(), row.next);
    }
}
