// Text for the console: Shift-JIS names in the console's encoding, or as English words.
#include <cstdarg>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "support.h"
#include "textwalk.h"

constexpr std::array<boneword, bonewordcount> bonewords = {{
    {"左"_sj, "Left"},
    {"右"_sj, "Right"},
    {"両"_sj, "Both"},
    {"前"_sj, "Front"},
    {"後"_sj, "Back"},
    {"手捩"_sj, "Wrist Twist"},  // before 手首 and 手, so 左手捩 is not "Left Hand Twist"
    {"足首"_sj, "Ankle"},
    {"足"_sj, "Leg"},
    {"手首"_sj, "Wrist"},
    {"手"_sj, "Hand"},
    {"首"_sj, "Neck"},
    {"捩"_sj, "Twist"},
    {"軸"_sj, "Axis"},
    {"帽子"_sj, "Hat"},
    {"頭"_sj, "Head"},
    {"アホ"_sj, "Aho"},
    {"毛"_sj, "Hair"},
    {"ポニテ"_sj, "Ponytail"},
    {"ツインテ"_sj, "Twintail"},
    {"髪"_sj, "Hair"},
    {"顔"_sj, "Face"},
    {"目"_sj, "Eye"},
    {"瞳"_sj, "Pupil"},
    {"光"_sj, "Light"},
    {"舌"_sj, "Tongue"},
    {"あご"_sj, "Chin"},
    {"顎"_sj, "Chin"},
    {"肩"_sj, "Shoulder"},
    {"鎖骨"_sj, "Collar"},
    {"腕"_sj, "Arm"},
    {"親指"_sj, "Thumb"},
    {"人指"_sj, "Fore"},
    {"中指"_sj, "Middle"},
    {"薬指"_sj, "Ring"},
    {"小指"_sj, "Little"},
    {"指"_sj, "Finger"},
    {"上半身"_sj, "Upper Body"},
    {"下半身"_sj, "Lower Body"},
    {"袖"_sj, "Sleeve"},
    {"裾"_sj, "Hem"},
    {"もも"_sj, "Thigh"},
    {"肘"_sj, "Elbow"},
    {"ひじ"_sj, "Elbow"},
    {"ひざ"_sj, "Knee"},
    {"飾り"_sj, "Accessory"},
    {"胸"_sj, "Chest"},
    {"乳"_sj, "Brest"},
    {"腰"_sj, "Waist"},
    {"羽"_sj, "Wing"},
    {"翼"_sj, "Wing"},
    {"服"_sj, "Clothes"},
    {"セーラー"_sj, "Sailor"},
    {"スカート"_sj, "Skirt"},
    {"ｽｶｰﾄ"_sj, "Skirt"},
    {"ﾈｸﾀｲ"_sj, "Necktie"},
    {"ﾏﾌﾗｰ"_sj, "Muffler"},
    {"材質"_sj, "Material"},
    {"つま先"_sj, "Toe"},
    {"先"_sj, "Top"},
    {"補助"_sj, "Aux"},
    {"ダミー"_sj, "Dummy"},
    {"リボン"_sj, "Ribbon"},
    {"マイク"_sj, "Microphone"},
    {"コート"_sj, "Coat"},
    {"メガネ"_sj, "Glasses"},
    {"眼鏡"_sj, "Glasses"},
    {"花"_sj, "Flower"},
    {"ＩＫ"_sj, "IK"},
    {"表情"_sj, "Expression"},
    {"操作中心"_sj, "View Center"},
    {"センター"_sj, "Center"},
    {"グルーブ"_sj, "Groove"},
    {"全ての親"_sj, "Mother bone"},
    {"親"_sj, "Parent"},
}};

namespace {

// No rule writes more than 4.5 bytes per byte it takes (肩, two bytes, as "Shoulder "),
// which is what callers size the destination by.
constexpr bool withinexpansion()
{
    for (const boneword& w : bonewords) {
        std::string_view sjis = w.sjis, english = w.english;
        if (sjis.empty() || 2 * (english.size() + 1) > 9 * sjis.size()) return false;
    }
    return true;
}
static_assert(withinexpansion());

// Shift-JIS to UTF-8 for the console. Unlike sjis2utf8 it prints no trace and leaves
// nothing undecodable behind: a lone or cut lead byte, a pair without a character and
// the bytes 0x80, 0xA0 and 0xFD-0xFF each give '?'; a trail byte below 0x40 is no
// trail, so it is taken again as a character of its own.
std::string sjistoutf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 3 / 2 + 1);
    char buf[4];
    auto put = [&](int cp) {  // 0: no character
        if (cp == 0) {
            out += '?';
            return;
        }
        char* d = buf;
        textwalk::pututf8(d, static_cast<std::uint32_t>(cp));
        out.append(buf, static_cast<std::size_t>(d - buf));
    };
    for (std::size_t i = 0; i < text.size(); i++) {
        const int c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        if (c >= 0xA1 && c <= 0xDF) {
            put(sjisch2unich(c));
            continue;
        }
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        const int t = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (!lead || t < 0x40 || t == 0x7F || t > 0xFC) {
            out += '?';
            continue;
        }
        const int code = c << 8 | t;
        const int cp = cp932fixupcodepoint(code);
        put(cp != 0 ? cp : sjisch2unich(code));
        i++;
    }
    return out;
}

bool fullwidthdigit(const unsigned char* s)
{
    return s[0] == 0x82 && s[1] >= 0x4F && s[1] <= 0x58;
}

// The length of the well-formed UTF-8 sequence at text[i], or 0 when none begins there.
std::size_t utf8sequence(std::string_view text, std::size_t i)
{
    auto at = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
    auto follow = [](unsigned c) { return c >= 0x80 && c <= 0xBF; };
    const unsigned c = at(i);
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return follow(at(i + 1)) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;  // no overlong form, no surrogate
        return at(i + 1) >= lo && at(i + 1) <= hi && follow(at(i + 2)) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;  // up to U+10FFFF
        return at(i + 1) >= lo && at(i + 1) <= hi && follow(at(i + 2)) && follow(at(i + 3)) ? 4 : 0;
    }
    return 0;
}

// UTF-8 text with every byte that begins no well-formed sequence as '?'.
std::string utf8forconsole(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8sequence(text, i);
        if (n == 0) {
            out += '?';
            i++;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

bool wellformed(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8sequence(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

bool consoleisutf8()
{
    return consoleoutcp != plat_cpsjis && consoleoutcp != 0;
}

std::string vformat(const char* format, va_list ap)
{
    va_list again;
    va_copy(again, ap);
    const int n = std::vsnprintf(nullptr, 0, format, ap);
    std::string text(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

int putconsole(const std::string& text)
{
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? static_cast<int>(text.size()) : -1;
}

}  // namespace

char* sjis2outcat(char* out, const char* src)
{
    if (japaneseuser != 0 && sjisconsole != 0)
        std::strcat(out, src);
    else
        sjis2utf8cat(out, src);
    return out;
}

int sjisprintf(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    va_list again;
    va_copy(again, ap);
    const int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    if (n < 0) {
        va_end(again);
        return -1;
    }
    std::string text(static_cast<std::size_t>(n), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    if (consoleoutcp != plat_cpsjis && consoleoutcp != 0) text = sjistoutf8(text);
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? static_cast<int>(text.size()) : -1;
}

int setupprintf(std::uint8_t utf8, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    if (consoleisutf8()) text = utf8 != 0 ? utf8forconsole(text) : sjistoutf8(text);
    return putconsole(text);
}

int setupbyteprintf(std::uint8_t utf8, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    if (consoleisutf8()) {
        std::string out;
        for (char c : text) {
            // A byte of the file alone: only a half-width katakana is a character by itself.
            const std::string_view one(&c, 1);
            out += static_cast<unsigned char>(c) < 0x80 ? std::string(one) : utf8 != 0 ? "?" : sjistoutf8(one);
        }
        text = out;
    }
    return putconsole(text);
}

int isutf8text(const char* text)
{
    return wellformed(text) ? 1 : 0;
}

int userprintf(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    if (consoleisutf8() && !wellformed(text)) text = sjistoutf8(text);
    return putconsole(text);
}

int consolecharlen(const char* s, std::uint8_t utf8)
{
    const auto c = static_cast<unsigned char>(s[0]);
    if (c == 0) return 0;
    if (c < 0x80 || !consoleisutf8()) return 1;
    if (utf8 != 0) {
        std::size_t len = 1;
        while (len < 4 && s[len] != '\0') len++;  // a sequence is at most 4 bytes
        const std::size_t n = utf8sequence(std::string_view(s, len), 0);
        return n == 0 ? 1 : static_cast<int>(n);
    }
    // A trail byte below 0x80 is a character of its own to the caller, so it stays out.
    const auto t = static_cast<unsigned char>(s[1]);
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    return lead && t >= 0x80 && t <= 0xFC ? 2 : 1;
}

char* sjis2outcpy(char* out, const char* src)
{
    out[0] = '\0';
    return sjis2outcat(out, src);
}

char* bonename2eng(char* dst, const char* name)
{
    const auto* s = reinterpret_cast<const unsigned char*>(name);
    char* d = dst;
    while (*s != 0) {
        bool matched = false;
        for (const boneword& w : bonewords) {
            std::size_t len = std::strlen(w.sjis);
            if (std::strncmp(reinterpret_cast<const char*>(s), w.sjis, len) != 0) continue;
            std::size_t elen = std::strlen(w.english);
            std::memcpy(d, w.english, elen);
            d += elen;
            *d++ = ' ';
            s += len;
            matched = true;
            break;
        }
        if (matched) continue;
        if (fullwidthdigit(s)) {
            *d++ = static_cast<char>(s[1] - 0x1F);
            *d++ = ' ';
            s += 2;
        } else {
            *d++ = static_cast<char>(*s++);
        }
    }
    if (d > dst && d[-1] == ' ') d--;
    *d++ = '\0';
    *d++ = '\0';
    return d;
}
