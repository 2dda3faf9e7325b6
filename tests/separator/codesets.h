// The console codesets as the tests check them, apart from the programs' own
// converters: well-formed UTF-8, well-formed CP932 (Shift-JIS), and CP932 text in
// UTF-8 by iconv(3).
#pragma once

#include <string>
#include <string_view>

#include <iconv.h>

namespace codesets {

// Well-formed UTF-8: no overlong form, no surrogate, nothing above U+10FFFF.
inline bool validutf8(std::string_view s)
{
    auto at = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    auto cont = [](unsigned c) { return c >= 0x80 && c <= 0xBF; };
    for (std::size_t i = 0; i < s.size();) {
        const unsigned c = at(i);
        std::size_t n;
        if (c < 0x80)
            n = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            n = cont(at(i + 1)) ? 2 : 0;
        else if (c >= 0xE0 && c <= 0xEF)
            n = at(i + 1) >= (c == 0xE0 ? 0xA0u : 0x80u) && at(i + 1) <= (c == 0xED ? 0x9Fu : 0xBFu) && cont(at(i + 2)) ? 3 : 0;
        else if (c >= 0xF0 && c <= 0xF4)
            n = at(i + 1) >= (c == 0xF0 ? 0x90u : 0x80u) && at(i + 1) <= (c == 0xF4 ? 0x8Fu : 0xBFu) && cont(at(i + 2)) &&
                        cont(at(i + 3))
                    ? 4
                    : 0;
        else
            n = 0;
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Well-formed CP932: ASCII, half-width katakana 0xA1-0xDF, or a lead byte 0x81-0x9F or
// 0xE0-0xFC with a trail byte 0x40-0x7E or 0x80-0xFC.
inline bool validcp932(std::string_view s)
{
    for (std::size_t i = 0; i < s.size(); i++) {
        const unsigned c = static_cast<unsigned char>(s[i]);
        if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) continue;
        if (!((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) || i + 1 >= s.size()) return false;
        const unsigned t = static_cast<unsigned char>(s[++i]);
        if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
    }
    return true;
}

// CP932 text in UTF-8; "<iconv failed>" when iconv refuses it.
inline std::string cp932toutf8(const std::string& in)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "<iconv failed>";
    std::string out(in.size() * 3 + 4, '\0');
    char* inp = const_cast<char*>(in.data());
    char* outp = out.data();
    std::size_t inleft = in.size(), outleft = out.size();
    const bool ok = iconv(cd, &inp, &inleft, &outp, &outleft) != static_cast<std::size_t>(-1) && inleft == 0;
    iconv_close(cd);
    if (!ok) return "<iconv failed>";
    out.resize(out.size() - outleft);
    return out;
}

}  // namespace codesets
