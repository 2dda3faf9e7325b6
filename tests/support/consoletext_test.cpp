#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/support.h"

namespace {

// "8D B6" -> the bytes.
std::string hexbytes(const char* hex)
{
    std::string bytes;
    for (const char* p = hex; *p != '\0';) {
        if (*p == ' ') {
            p++;
            continue;
        }
        bytes += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
        p += 2;
    }
    return bytes;
}

// Translates name into a buffer marked with 0xDE and returns the text written
// before its two NULs; checks the result position and that nothing follows.
std::string translate(const std::string& name)
{
    char buf[256];
    std::memset(buf, 0xDE, sizeof buf);
    char* end = bonename2eng(buf, name.c_str());
    std::string text(buf);
    EXPECT_EQ(end, buf + text.size() + 2) << name;
    EXPECT_EQ(buf[text.size() + 1], '\0') << name;
    EXPECT_EQ(static_cast<unsigned char>(*end), 0xDE) << name;
    return text;
}

// Sets the two console flags for one test and clears them afterwards.
struct ConsoleFlags {
    ConsoleFlags(bool japanese, bool sjis)
    {
        japaneseuser = japanese ? 0xFF : 0;
        sjisconsole = sjis ? 0xFF : 0;
    }
    ~ConsoleFlags()
    {
        japaneseuser = 0;
        sjisconsole = 0;
    }
};

// Prints one line under each console code page (0: not yet set) and checks what stdout
// got and the count returned: asis under a Shift-JIS console and before the code page
// is set, shown under any other.
template <typename Print>
void expectundereachcodepage(const char* what, Print print, const std::string& asis, const std::string& shown)
{
    for (int codepage : {0, 932, 437, 65001}) {
        SCOPED_TRACE(std::string(what) + " under " + std::to_string(codepage));
        consoleoutcp = codepage;
        testing::internal::CaptureStdout();
        const int n = print();
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string& want = codepage == 0 || codepage == 932 ? asis : shown;
        EXPECT_EQ(out, want);
        EXPECT_EQ(n, static_cast<int>(want.size()));
    }
    consoleoutcp = 0;
}

}  // namespace

TEST(BoneWords, EveryRuleHasItsShiftJisBytesAndWordInOrder)
{
    struct Row {
        const char* hex;
        const char* english;
    };
    const Row rows[bonewordcount] = {
        {"8D B6", "Left"}, {"89 45", "Right"}, {"97 BC", "Both"}, {"91 4F", "Front"}, {"8C E3", "Back"},
        {"8E E8 9D 80", "Wrist Twist"}, {"91 AB 8E F1", "Ankle"}, {"91 AB", "Leg"}, {"8E E8 8E F1", "Wrist"},
        {"8E E8", "Hand"}, {"8E F1", "Neck"}, {"9D 80", "Twist"}, {"8E B2", "Axis"}, {"96 58 8E 71", "Hat"},
        {"93 AA", "Head"}, {"83 41 83 7A", "Aho"}, {"96 D1", "Hair"}, {"83 7C 83 6A 83 65", "Ponytail"},
        {"83 63 83 43 83 93 83 65", "Twintail"}, {"94 AF", "Hair"}, {"8A E7", "Face"}, {"96 DA", "Eye"},
        {"93 B5", "Pupil"}, {"8C F5", "Light"}, {"90 E3", "Tongue"}, {"82 A0 82 B2", "Chin"}, {"8A 7B", "Chin"},
        {"8C A8", "Shoulder"}, {"8D BD 8D 9C", "Collar"}, {"98 72", "Arm"}, {"90 65 8E 77", "Thumb"},
        {"90 6C 8E 77", "Fore"}, {"92 86 8E 77", "Middle"}, {"96 F2 8E 77", "Ring"}, {"8F AC 8E 77", "Little"},
        {"8E 77", "Finger"}, {"8F E3 94 BC 90 67", "Upper Body"}, {"89 BA 94 BC 90 67", "Lower Body"},
        {"91 B3", "Sleeve"}, {"90 9E", "Hem"}, {"82 E0 82 E0", "Thigh"}, {"95 49", "Elbow"},
        {"82 D0 82 B6", "Elbow"}, {"82 D0 82 B4", "Knee"}, {"8F FC 82 E8", "Accessory"}, {"8B B9", "Chest"},
        {"93 FB", "Brest"}, {"8D 98", "Waist"}, {"89 48", "Wing"}, {"97 83", "Wing"}, {"95 9E", "Clothes"},
        {"83 5A 81 5B 83 89 81 5B", "Sailor"}, {"83 58 83 4A 81 5B 83 67", "Skirt"}, {"BD B6 B0 C4", "Skirt"},
        {"C8 B8 C0 B2", "Necktie"}, {"CF CC D7 B0", "Muffler"}, {"8D DE 8E BF", "Material"},
        {"82 C2 82 DC 90 E6", "Toe"}, {"90 E6", "Top"}, {"95 E2 8F 95", "Aux"}, {"83 5F 83 7E 81 5B", "Dummy"},
        {"83 8A 83 7B 83 93", "Ribbon"}, {"83 7D 83 43 83 4E", "Microphone"}, {"83 52 81 5B 83 67", "Coat"},
        {"83 81 83 4B 83 6C", "Glasses"}, {"8A E1 8B BE", "Glasses"}, {"89 D4", "Flower"}, {"82 68 82 6A", "IK"},
        {"95 5C 8F EE", "Expression"}, {"91 80 8D EC 92 86 90 53", "View Center"},
        {"83 5A 83 93 83 5E 81 5B", "Center"}, {"83 4F 83 8B 81 5B 83 75", "Groove"},
        {"91 53 82 C4 82 CC 90 65", "Mother bone"}, {"90 65", "Parent"},
    };
    for (int i = 0; i < bonewordcount; i++) {
        EXPECT_EQ(bonewords[static_cast<std::size_t>(i)].sjis, hexbytes(rows[i].hex)) << "rule " << i;
        EXPECT_STREQ(bonewords[static_cast<std::size_t>(i)].english, rows[i].english) << "rule " << i;
    }
}

TEST(BoneName2Eng, TranslatesNames)
{
    struct Row {
        std::string name;
        std::string english;
    };
    const Row rows[] = {
        {"左腕捩"_sj, "Left Arm Twist"},
        {"右ひじ"_sj, "Right Elbow"},
        {"左足ＩＫ"_sj, "Left Leg IK"},
        {"左足首"_sj, "Left Ankle"},
        {"全ての親"_sj, "Mother bone"},
        {"左親指０"_sj, "Left Thumb 0"},
        {"上半身２"_sj, "Upper Body 2"},
        {"上半身2"_sj, "Upper Body 2"},
        {"左手捩"_sj, "Left Wrist Twist"},
        {"手首"_sj, "Wrist"},
        {"右手"_sj, "Right Hand"},
        {"肩"_sj, "Shoulder"},
        {"ｽｶｰﾄ"_sj, "Skirt"},
        {"arm IK_L", "arm IK_L"},
        {"", ""},
        {"左木"_sj, "Left \x96\xD8"},
        {"arm IK ", "arm IK"},
        {"左 "_sj, "Left "},  // the word's blank stays, the name's own one goes
        {"９９"_sj, "9 9"},
    };
    for (const Row& r : rows) EXPECT_EQ(translate(r.name), r.english);
}

TEST(BoneName2Eng, EmptyNameGivesTwoNuls)
{
    char buf[4];
    std::memset(buf, 0xDE, sizeof buf);
    EXPECT_EQ(bonename2eng(buf, ""), buf + 2);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], '\0');
    EXPECT_EQ(static_cast<unsigned char>(buf[2]), 0xDE);
}

TEST(Sjis2OutCat, AppendsShiftJisOnlyForShiftJisConsole)
{
    const std::string name = "左腕"_sj;
    const std::string utf8 = "\xE5\xB7\xA6\xE8\x85\x95";
    struct Row {
        bool japanese, sjis;
        std::string appended;
    };
    const Row rows[] = {
        {true, true, name},
        {true, false, utf8},
        {false, false, utf8},
        {false, true, utf8},
    };
    for (const Row& r : rows) {
        ConsoleFlags flags(r.japanese, r.sjis);
        char out[64] = "name: ";
        EXPECT_EQ(sjis2outcat(out, name.c_str()), out);
        EXPECT_EQ(std::string(out), "name: " + r.appended) << r.japanese << r.sjis;
    }
}

TEST(Sjis2OutCat, TextOf520BytesGetsNothingAppended)
{
    ConsoleFlags flags(false, false);
    char out[600];
    std::memset(out, 'a', 520);
    out[520] = '\0';
    sjis2outcat(out, "左"_sj);
    EXPECT_EQ(std::strlen(out), 520u);

    out[519] = '\0';
    sjis2outcat(out, "左"_sj);
    EXPECT_EQ(std::string(out + 519), "\xE5\xB7\xA6");
}

TEST(Sjis2OutCpy, CopiesInTheConsolesForm)
{
    for (bool sjis : {true, false}) {
        ConsoleFlags flags(true, sjis);
        char out[64] = "old text";
        EXPECT_EQ(sjis2outcpy(out, "左"_sj), out);
        EXPECT_EQ(std::string(out), sjis ? "左"_sj : "\xE5\xB7\xA6");
    }
}

// The formatted text as the console gets it: the bytes under a Shift-JIS console and
// before the code page is set, else UTF-8 in which nothing undecodable is left.
TEST(SjisPrintf, WritesTheConsolesCodeset)
{
    const struct {
        const char* what;
        std::string name;  // formatted into "(%s)"
        std::string utf8;  // what a UTF-8 (or any other non-Shift-JIS) console gets
    } rows[] = {
        {"ASCII", "arm_L", "(arm_L)"},
        {"kanji and kana", "左腕捩センター"_sj, "(左腕捩センター)"},
        {"half-width katakana", "\xBD\xB6\xB0\xC4", "(ｽｶｰﾄ)"},
        {"code-page fix-up", "\x81\x60", "(～)"},
        {"lone lead byte at the end", "左"_sj + std::string("\x8D"), "(左?)"},
        {"lead byte before a byte that is no trail", "\x8D" "1", "(?1)"},
        {"pair without a character", "\x82\xF5", "(?)"},
        {"bytes that begin nothing", "\x80\xA0\xFD\xFE\xFF", "(?????" ")"},
    };
    for (const auto& r : rows) {
        expectundereachcodepage(
            r.what, [&] { return sjisprintf("(%s)", r.name.c_str()); }, "(" + r.name + ")", r.utf8);
    }
}

// Text of a setup file as the console gets it: the bytes under a Shift-JIS console and
// before the code page is set; elsewhere UTF-8, whether the file was Shift-JIS or
// UTF-8 with a character cut, and a single byte of an error line never half a character.
TEST(SetupPrintf, WritesTheConsolesCodesetForEitherEncoding)
{
    const struct {
        const char* what;
        bool bytes;          // setupbyteprintf("[%c]"), else setupprintf("(%s)")
        std::uint8_t utf8;   // the file's encoding
        std::string text;    // the name, or the byte
        std::string shown;   // what a UTF-8 (or any other non-Shift-JIS) console gets
    } rows[] = {
        {"Shift-JIS name", false, 0, "左腕"_sj, "(左腕)"},
        {"UTF-8 name", false, 0xFF, "左腕", "(左腕)"},
        {"UTF-8 name cut inside a character", false, 0xFF, "左\xE8\x85", "(左??" ")"},
        {"overlong form and surrogate", false, 0xFF, "\xC0\xAF\xED\xA0\x80", "(?????" ")"},
        {"lead byte of a Shift-JIS file", true, 0, "\x82", "[?]"},
        {"half-width katakana of a Shift-JIS file", true, 0, "\xB1", "[ｱ]"},
        {"a byte of a UTF-8 file", true, 0xFF, "\xE3", "[?]"},
        {"the end of the file", true, 0, "\xFF", "[?]"},
        {"ASCII", true, 0xFF, "x", "[x]"},
    };
    for (const auto& r : rows) {
        const auto print = [&] {
            return r.bytes ? setupbyteprintf(r.utf8, "[%c]", static_cast<int>(static_cast<std::int8_t>(r.text[0])))
                           : setupprintf(r.utf8, "(%s)", r.text.c_str());
        };
        expectundereachcodepage(r.what, print, r.bytes ? "[" + r.text + "]" : "(" + r.text + ")", r.shown);
    }
}

TEST(IsUtf8Text, TakesOnlyWellFormedUtf8)
{
    const struct {
        std::string text;
        int result;
    } rows[] = {
        {"", 1}, {"arm_L", 1}, {"左腕\xF0\x9F\x98\x80", 1}, {"\xE8\x85", 0}, {"\xC0\xAF", 0},
        {"\xED\xA0\x80", 0}, {"\xF4\x90\x80\x80", 0}, {"左腕"_sj, 0}, {"\xFF", 0},
    };
    for (const auto& r : rows) EXPECT_EQ(isutf8text(r.text.c_str()), r.result) << r.text;
}

// A line with text the user gave (a path, an option's value): the bytes under a
// Shift-JIS console and before the code page is set; elsewhere UTF-8 text as it is and
// anything else read as Shift-JIS, a byte that is no character there as '?'.
TEST(UserPrintf, WritesTheConsolesCodesetForEitherEncoding)
{
    const struct {
        const char* what;
        std::string text;   // formatted into "[%s]"
        std::string shown;  // what a UTF-8 (or any other non-Shift-JIS) console gets
    } rows[] = {
        {"ASCII path", "in/take.vmd", "[in/take.vmd]"},
        {"UTF-8 path", "踊り/左腕.vmd", "[踊り/左腕.vmd]"},
        {"Shift-JIS path", "踊り/左腕.vmd"_sj, "[踊り/左腕.vmd]"},
        {"half-width katakana", "\xBD\xB6\xB0\xC4", "[ｽｶｰﾄ]"},
        {"bytes of neither", "d\xFF/x\x80.vmd", "[d?/x?.vmd]"},
    };
    for (const auto& r : rows) {
        expectundereachcodepage(
            r.what, [&] { return userprintf("[%s]", r.text.c_str()); }, "[" + r.text + "]", r.shown);
    }
}

// The bytes a console line takes as one character: one byte at a time under a
// Shift-JIS console (and before the code page is set), else a whole UTF-8 sequence or
// Shift-JIS pair, and never an ASCII byte as part of one.
TEST(ConsoleCharLen, TakesWholeCharactersOffAShiftJisConsole)
{
    const struct {
        std::string text;
        std::uint8_t utf8;  // the text's encoding
        int len;            // on a console that is not Shift-JIS
    } rows[] = {
        {"", 0xFF, 0},
        {"A5", 0xFF, 1},
        {"あい", 0xFF, 3},
        {"\xF0\x9F\x98\x80", 0xFF, 4},
        {"\xE3\x81", 0xFF, 1},              // cut at the end of the text
        {"\xC0\xAF", 0xFF, 1},              // overlong form
        {"\xED\xA0\x80", 0xFF, 1},          // surrogate
        {"あ"_sj, 0, 2},
        {"\xB1\xB2", 0, 1},                 // half-width katakana
        {"\x95\x5C", 0, 1},                 // a trail byte below 0x80 stays a character of its own
        {"\x82", 0, 1},                     // lone lead byte
        {"\xFF\x82\xA0", 0, 1},
    };
    for (const auto& r : rows) {
        for (int codepage : {0, 932, 437, 65001}) {
            SCOPED_TRACE(r.text + " under " + std::to_string(codepage));
            consoleoutcp = codepage;
            const int want = r.text.empty() ? 0 : codepage == 0 || codepage == 932 ? 1 : r.len;
            EXPECT_EQ(consolecharlen(r.text.c_str(), r.utf8), want);
        }
    }
    consoleoutcp = 0;
}
