// Names and questions of an input file, shared by the drivers that read VMD files.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support.h"

namespace {

// Japanese text is printed only when both flags are set, so a Japanese user on a UTF-8 console
// gets the English lines.
bool japanesemode() { return japaneseuser != 0 && sjisconsole != 0; }

std::u16string sjistoutf16(const std::string& s)
{
    // One UTF-16 unit per input byte plus a terminator; the returned string ends at the first zero
    // unit written.
    std::vector<char16_t> out(s.size() + 1);
    sjis2uni(out.data(), s.c_str());
    return out.data();
}

// Two passes of snprintf: the first measures the result and the second writes it into a string of
// exactly that size. The extra byte given to the second call is the terminator slot std::string
// keeps. A negative count (an encoding error) gives an empty string.
std::string format(const char* form, const char* arg)
{
    int n = std::snprintf(nullptr, 0, form, arg);
    std::string s(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(s.data(), s.size() + 1, form, arg);
    return s;
}

// Whether anything stands at a candidate name, in either form.
bool nametaken(const std::string& name, const std::u16string& nameW)
{
    // Each successful trial open is closed at once, so no file is left open by the check. The open
    // tests come before the path tests.
    if (rftryopen(name.c_str()) == 0) {
        rfclose();
        return true;
    }
    if (rftryopenW(nameW.c_str()) == 0) {
        rfclose();
        return true;
    }
    return plat_pathtaken(name.c_str()) != 0 || plat_pathtaken16(nameW.c_str()) != 0;
}

// The numbered output name last chosen, until its writer has claimed it.
// The pair it was chosen into is named anew when the name gives way to the next one;
// its owner ends the claim before the pair goes.
struct outputclaim {
    std::string* name = nullptr;
    std::u16string* nameW = nullptr;
    std::string chosen;  // the name now claimed, in both forms
    std::u16string chosenW;
    std::string base;
    std::u16string baseW;
    std::string suffix;
    int number = -1;  // -1: no claim
};
// There is only one claim at a time; each freeoutputname call replaces it.
outputclaim claim;

// Candidate n of the numbered names (no number part for 0 and 100).
void candidate(int n, std::string& name, std::u16string& nameW, const std::string& base, const std::u16string& baseW,
               const std::string& suffix)
{
    // The suffix is widened byte by byte, so only ASCII suffixes come out right in UTF-16.
    const std::u16string suffixW(suffix.begin(), suffix.end());  // ASCII
    std::string number;
    // Example: base "walk", suffix "_out", n = 3 gives "walk_out(3).vmd"; n = 0 or 100 gives
    // "walk_out.vmd".
    if (n > 0 && n < 100) number = "(" + std::to_string(n) + ")";
    const std::u16string numberW(number.begin(), number.end());
    name = base + suffix + number + ".vmd";
    nameW = baseW + suffixW + numberW + u".vmd";
}

// From candidate first on, the first free one into the claimed pair: its number, or
// 100 (the plain name) when all are taken.
int claimfrom(int first)
{
    // Candidate 100 is written into the pair but never tested, so when the loop runs out the pair
    // holds the plain name.
    for (int n = first; n <= 100; n++) {
        candidate(n, *claim.name, *claim.nameW, claim.base, claim.baseW, claim.suffix);
        if (n < 100 && !nametaken(*claim.name, *claim.nameW)) return n;
    }
    return 100;
}

}  // namespace

std::string cutnameext(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    // Only '/' counts as a separator: "a.b/c" comes back whole, and "a/b.c.vmd" becomes "a/b.c".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

std::u16string cutnameextW(const std::u16string& path)
{
    std::size_t slash = path.rfind(u'/');
    std::size_t dot = path.rfind(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

int freeoutputname(std::string& name, std::u16string& nameW, const std::string& base,
                   const std::u16string& baseW, const char* suffix)
{
    // The claim is cleared first, so a name chosen by an earlier call can no longer match
    // outputclaimed.
    claim = outputclaim{};
    claim.name = &name;
    claim.nameW = &nameW;
    claim.base = base;
    claim.baseW = baseW;
    claim.suffix = suffix;
    const int n = claimfrom(0);
    // 100 means every candidate from 0 to 99 was taken.
    if (n == 100) {
        // Every number taken: the plain name is replaced.
        candidate(0, name, nameW, base, baseW, suffix);
        claim = outputclaim{};
        return -1;
    }
    // A number of 0 or more marks the claim as live. The chosen copies keep the name as it was
    // picked, even if the caller later changes the pair.
    claim.number = n;
    claim.chosen = name;
    claim.chosenW = nameW;
    return 0;
}

bool outputclaimed(const char* path)
{
    return claim.number >= 0 && claim.chosen == path;
}

bool outputclaimedW(const char16_t* path)
{
    return claim.number >= 0 && claim.chosenW == path;
}

int nextoutputclaim(std::string& path)
{
    if (claim.number < 0) return -1;
    // The search resumes after the current number, so lower numbers are not tested again.
    const int n = claimfrom(claim.number + 1);
    if (n == 100) {
        // All later numbers are taken: the plain name goes into the pair and the claim ends. The
        // return of 0 tells the caller it may replace that file.
        candidate(0, *claim.name, *claim.nameW, claim.base, claim.baseW, claim.suffix);
        path = *claim.name;
        claim = outputclaim{};
        return 0;
    }
    claim.number = n;
    claim.chosen = *claim.name;
    claim.chosenW = *claim.nameW;
    path = *claim.name;
    return 1;
}

void endoutputclaim()
{
    claim = outputclaim{};
}

int chkoutputnotrunput(const std::string& path, const std::u16string& pathW)
{
    // Either form naming an input of the run is enough to refuse the output.
    if (plat_isinput(path.c_str()) == 0 && plat_isinput16(pathW.c_str()) == 0) return 0;
    userprintf("Output would replace the input file: %s \n", path.c_str());
    return -1;
}

void cutfixedoutputname(char* name)
{
    constexpr int maxchars = 32;
    int i = 0;
    // A terminator is never a letter, digit, '_' or '-', so the loop stops at the end of a short
    // name. After 32 valid characters the terminator is written at index 32, so the buffer needs
    // room for 33 bytes.
    for (; i < maxchars; i++) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        // "-x" leaves nothing, and "a-b.c" becomes "a-b".
        if (!letter && !digit && c != '_' && !(c == '-' && i > 0)) break;
    }
    name[i] = '\0';
}

void fixedoutputname(std::string& name, std::u16string& nameW, char* fixed)
{
    endoutputclaim();
    cutfixedoutputname(fixed);
    const std::string file = std::string(fixed[0] != '\0' ? fixed : "tmp") + ".vmd";
    name = std::string(exedir) + file;
    // Byte-by-byte widening is exact here because the cut leaves only ASCII.
    nameW = std::u16string(exedirW) + std::u16string(file.begin(), file.end());  // ASCII only
}

int extquestion(const char* found, const char16_t* foundW, bool showbox)
{
    const std::size_t n = std::strlen(found);
    std::size_t nW = 0;
    while (foundW[nW] != 0) nW++;
    // Each buffer is as long as the whole name, since an extension is never longer than the name
    // it comes from.
    std::vector<char> ext(n + 1);
    std::vector<char16_t> extW(nW + 1);
    getfileext(ext.data(), found);
    getfileextW(extW.data(), foundW);
    // With no extension in either form, nothing is printed and nothing is asked.
    if (ext[0] == '\0' && extW[0] == 0) return 0;  // no extension: no question

    const bool jp = japanesemode();
    userprintf(jp ? "拡張子: %s \n"_sj : "ext: %s \n", ext.data());
    // A match in either form counts, so a ".vmd" extension in only one form ends the question.
    if (chkifprefix(ext.data(), ".vmd") == 0 || chkifprefixW(extW.data(), u".vmd") == 0) return 0;

    if (jp) {
        std::fputs("(VMD 以外の拡張子が指定されてます) \n"_sj, stdout);
        std::fputs("VMD 以外の拡張子のファイルが指定されています. \n"_sj, stdout);
        std::printf("  拡張子: %s \n"_sj, ext.data());
        std::fputs("強行しますか？ (OK/Cancel) \n"_sj, stdout);
    } else {
        std::printf("(assigned ext. is not VMD) \n");
        std::printf("The extension of the assigned file is not VMD. \n");
        userprintf("  ext: %s \n", ext.data());
        std::printf("Do you like to continue? (OK/Cancel) \n");
    }

    // Without a box the warning lines are printed and the answer stays OK.
    int answer = plat_answerok;
    if (showbox) {
        const char* head = jp ? "VMD 以外の拡張子のファイルが指定されています. \r\n"_sj
                              : "The extension of the assigned file is not VMD. \r\n";
        const char* extline = jp ? "  拡張子: %s \n"_sj : "  ext: %s \n";
        const char* ask = jp ? "強行しますか？ "_sj : "Do you like to continue? ";
        // The UTF-16 text is built only when the narrow path failed and the wide one did not.
        if (ansipathfailed != 0 && widepathfailed == 0) {
            // The UTF-16 text shows the UTF-16 extension: the narrow one is what failed.
            std::u16string text = sjistoutf16(head);
            // The line is formatted with an empty argument and the UTF-16 extension is spliced in
            // after ": ". Example: "  ext:  \n" has ": " at index 5, so at = 7, and the text
            // becomes "  ext: " + extW + " \n".
            const std::string line = format(extline, "");
            const std::u16string lineW = sjistoutf16(line);
            const std::size_t at = lineW.find(u": ") + 2;
            text += lineW.substr(0, at) + extW.data() + lineW.substr(at);
            text += sjistoutf16(ask);
            answer = msgboxW(text.c_str(), motionboxtitleW, plat_boxokcancel);
        } else {
            const std::string text = std::string(head) + format(extline, ext.data()) + ask;
            answer = msgbox(text.c_str(), motionboxtitle, plat_boxokcancel);
        }
    }
    // Only Cancel stops the run; any other answer counts as OK.
    if (answer == plat_answercancel) {
        std::printf(" => Cancel \n");
        std::printf("\n");
        return 1;
    }
    std::printf(" => OK \n");
    return 0;
}

void vmdunreadablereport(const std::string& filename)
{
    const bool jp = japanesemode();
    const char* name = filename.c_str();
    // The console lines and the box text are built side by side; only the box text uses "\r\n".
    std::string text;
    if (jp) {
        std::fputs("VMD ファイルが開けませんでした: \n"_sj, stdout);
        userprintf("  %s \n", name);
        std::fputs("ファイルが存在している場合、OS の自動文字変換による文字化けの可能性があります. \n"_sj, stdout);
        std::fputs("「?」が含まれる場合は、「?」となる文字を削除するか、 \n"_sj, stdout);
        std::fputs("ファイル名／フォルダ名の文字を A-Z 英文字のみに改名してみてください. \n"_sj, stdout);
        text = "VMD ファイルが開けませんでした: \r\n"_sj;
    } else {
        std::printf("Could not open VMD file: \n");
        userprintf("  %s \n", name);
        std::printf("If the file actually exists, the error may be due to character code \n");
        std::printf("conversion in the OS. \n");
        std::printf("If you find '?' in the above file name, delete the letter(s) \n");
        std::printf("that is(are) replaced to '?' in the file name or folder name(s),  \n");
        std::printf("or rename the VMD file/folder(s) with A-Z letters only. \n");
        text = "Could not open VMD file: \r\n";
    }
    text += format("  %s \r\n", name);
    text += " \r\n";
    if (jp) {
        text += "ファイルが存在している場合、OS の自動文字変換による文字化けの可能性があります. \r\n"_sj;
        text += "「?」が含まれる場合は、「?」となる文字を削除するか、 \r\n"_sj;
        text += "ファイル名／フォルダ名の文字を A-Z 英文字のみに改名してみてください.  \r\n"_sj;
    } else {
        text += "If the file actually exists, the error may be due to character code \r\n";
        text += "conversion in the OS. \r\n";
        text += "If you find '?' in the above file name, delete the letter(s) \r\n";
        text += "that is(are) replaced to '?' in the file name or folder name(s), \r\n";
        text += "or rename the VMD file/folder(s) with A-Z letters only. \r\n";
    }
    msgbox(text.c_str(), motionboxtitle, plat_boxwarning);
}

void modelnameline()
{
    if (japanesemode()) {
        std::printf("モデル名: %s \n"_sj, lastmotionmodelname);
        std::printf("\n");
    } else if (japaneseuser != 0 && utf8console != 0) {
        // Sized for three UTF-8 bytes per byte of a modelnamesize-byte name, enough for a one- or
        // two-byte Shift-JIS character.
        char utf8[3 * modelnamesize + 1] = {};
        sjis2utf8(utf8, lastmotionmodelname);
        std::printf("Model Name: %s \n", utf8);
        std::printf("\n");
    }
}

std::string cutwholechars(const std::string& text, std::size_t n)
{
    if (text.size() <= n) return text;
    const auto* s = reinterpret_cast<const unsigned char*>(text.c_str());
    std::size_t end = n;
    if (plat_ansicp() == plat_cpsjis) {
        std::size_t i = 0;
        while (i < n) i += issjislead(s[i]) != 0 && s[i + 1] != 0 ? 2 : 1;
        if (i > n) end = n - 1;
    } else {
        while (end > 0 && (s[end] & 0xC0) == 0x80) end--;
    }
    return text.substr(0, end);
}

std::u16string cutwholecharsW(const std::u16string& text, std::size_t n)
{
    if (text.size() <= n) return text;
    std::size_t end = n;
    // A high surrogate kept just before a dropped low one is dropped as well. Example: n = 1 on a
    // single pair gives an empty string.
    if (end > 0 && text[end] >= 0xDC00 && text[end] <= 0xDFFF && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF)
        end--;
    return text.substr(0, end);
}
