// The script reader: encoding, line reading and cleaning, the line prefixes, the
// dispatch over the command rows and the final check.
#include <cstdio>
#include <cstring>

#include "macro.h"
#include "macrodispatch.h"
#include "macrosyntax.h"
#include "motion/motion.h"
#include "options/options.h"
#include "support/support.h"

namespace {

constexpr int rawlinesize = 255;  // rsfgetline stores at most 253 bytes and two NULs

// Before the commands, at display level 1 or more: the morph keys as loaded.
void dumpmorphs()
{
    std::printf("=== Original morph data: (%ld) === \n", static_cast<long>(nummorphdat));
    for (std::int32_t i = 0; i < nummorphdat; i++) {
        char name[16];
        // The field is copied as 15 bytes and ended at byte 15, so a name that fills all 15 bytes
        // still prints with a terminator.
        std::memcpy(name, morphdat[i].name, 15);
        name[15] = '\0';
        std::printf("   frame time = %ld ", static_cast<long>(morphdat[i].frame));
        sjisprintf("  morph name = %s ", name);
        for (std::size_t k = std::strlen(name); k < 8; k++) std::putchar(' ');
        std::printf("  value = %g ", static_cast<double>(morphdat[i].weight));
        std::printf("\n");
    }
    std::printf("=== Original morph data (end) (total %ld) === \n", static_cast<long>(nummorphdat));
}

// One script line: cleaned, its prefixes and condition taken, then dispatched.
void runline(char* line)
{
    // Trailing spaces, CR and LF are cut, but the first byte is always left: "ab \r\n" becomes
    // "ab", while a line holding one space keeps it.
    std::size_t len = std::strlen(line);
    while (len >= 2 && (line[len - 1] == ' ' || line[len - 1] == '\r' || line[len - 1] == '\n')) line[--len] = '\0';

    // Order matters: full-width blanks are skipped only before the "@@" pairs, and ASCII blanks
    // are skipped again after them. A "//" found after these prefixes drops the whole line.
    int pos = macroskipblanks(line, 0);
    while (line[pos] == '\x81' && line[pos + 1] == '\x40') pos += 2;  // full-width blanks
    while (line[pos] == '@' && line[pos + 1] == '@') pos += 2;
    pos = macroskipblanks(line, pos);
    if (line[pos] == '/' && line[pos + 1] == '/') return;

    // Both flags are 0 or 0xFF. "if " is tested first, so a line reading "if ifnot ..." sets both
    // before the condition is parsed.
    std::uint8_t ifflag = 0;
    std::uint8_t ifnotflag = 0;
    if (chkifkeyword(line + pos, "if ") == 0) {
        pos += 3;
        ifflag = 0xFF;
    }
    if (chkifkeyword(line + pos, "ifnot ") == 0) {
        pos += 6;
        ifnotflag = 0xFF;
    }
    if (ifflag != 0 || ifnotflag != 0) {
        pos = macrocondition(line, pos, ifflag, ifnotflag);
        if (pos == macrolinedone) return;
    }
    macrodispatch(line, pos, macrodispatchrows());
}

}  // namespace

// The rows are tried in their given order, each at most once. A row whose keyword matches at pos
// runs its handler. The line ends when the handler returns macrolinedone or the row's handon is 0;
// otherwise later rows are tried at the returned position. Only a line that no handler ended
// reaches the final check.
void macrodispatch(const char* line, int pos, std::span<const macrorow> rows)
{
    for (const macrorow& row : rows) {
        if (chkifkeyword(line + pos, row.keyword) != 0) continue;
        const int stop = row.handler(line, pos);
        if (stop == macrolinedone || row.handon == 0) return;
        pos = stop;
    }
    macrofinalcheck(line, pos);
}

void macrofinalcheck(const char* line, int pos)
{
    const char c = line[pos];
    // Only the byte at pos is tested. Anything but end of text, CR, LF, blank, tab or 0x1E prints
    // that byte in hex and as a character, then the rest of the line.
    if (c == '\0' || c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '\x1E') return;
    sjisprintf("%02X(%c) ", static_cast<unsigned>(static_cast<unsigned char>(c)), c);
    macrosyntaxmsg("Syntax: %s \n", line + pos);
}

int execmacro(const char* path, const char16_t* pathW, std::uint8_t usewide)
{
    userprintf("Checking : %s \n", path);
    bool sjis = false;
    // Shift-JIS is chosen only when the UTF-8 check returns 0 and the Shift-JIS score, read as a
    // signed byte, is 3 or more. Every other file is converted from UTF-8.
    if ((usewide != 0 ? chkfileutf8W(pathW) : chkfileutf8(path)) == 0) {
        const int score = usewide != 0 ? chkfilesjisW(pathW) : chkfilesjis(path);
        sjis = static_cast<std::int8_t>(score) >= 3;
    }
    userprintf(sjis ? "Reading (SJIS) : %s \n" : "Reading (UTF-8): %s \n", path);
    if ((usewide != 0 ? rsfopenW(pathW) : rsfopen(path)) != 0) return rcopenfailed;
    if (Info.displayLevel >= 1) dumpmorphs();
    std::printf("Commands: \n");

    // The static buffers are shared by every call. line is zeroed before each non-empty line, so
    // no bytes of an earlier line follow the new one.
    static char raw[rawlinesize];
    static char line[macrolinebytes];
    bool first = true;
    while (rsfeof() == 0) {
        const int n = rsfgetline(raw, rawlinesize);
        // An empty read leaves first set, so the byte-order mark test still applies to the first
        // line that has bytes.
        if (n == 0) continue;
        std::memset(line, 0, sizeof line);
        if (sjis) {
            std::memcpy(line, raw, static_cast<std::size_t>(n));
        } else {
            // The byte-order mark has no Shift-JIS code: dropped here, it cannot
            // become a '?' in front of the first command.
            const char* text = raw;
            if (first && std::strncmp(text, "\xEF\xBB\xBF", 3) == 0) text += 3;
            utf82sjis(line, text);
        }
        first = false;
        runline(line);
    }
    rsfclose();
    return rcsuccess;
}

int execmacropath(const char* path)
{
    return execmacro(path, u"", 0);
}

int execmacropathW(const char16_t* path)
{
    return execmacro("", path, 0xFF);
}
