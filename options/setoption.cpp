// The keyword trees both option readers walk, and the command-line option parser:
// the frame that finds the keywords in an option string and the keywords that set nothing.
#include <array>
#include <cstdio>

#include "options.h"
#include "optparse.h"
#include "support/support.h"

namespace {

// The letters that begin keywords; a setup file knows no -Y.
constexpr std::array<char, 19> firstletters = {'A', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'K', 'L',
                                              'M', 'N', 'P', 'R', 'S', 'T', 'U', 'W', 'Y'};

std::span<const optnode> testnodes;

int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// A keyword character: letters in either case, anything else exactly.
bool samechar(char keyword, int c)
{
    return c > 0 && upper(static_cast<unsigned char>(keyword)) == upper(c);
}

bool knows(const optnode& node, const optctx& ctx)
{
    if (ctx.reduced && !optreducedkeyword(node.path)) return false;
    return (node.readers & (ctx.reader == optreader::cmdline ? optcmdlineonly : optsetupfileonly)) != 0;
}

// Node tables of all keyword families.
constexpr std::array<std::span<const optnode> (*)(), 7> families = {
    framenodes, kwtwistnodes, kwrunnodes, kwarmnodes, kwnamesnodes, kwmixnodes, kwposenodes};

template <typename Visit>
bool anynode(const optctx& ctx, Visit visit)
{
    for (auto family : families)
        for (const optnode& node : family())
            if (knows(node, ctx) && visit(node)) return true;
    for (const optnode& node : testnodes)
        if (knows(node, ctx) && visit(node)) return true;
    return false;
}

// True when node's path begins with the len characters of path.
bool hasprefix(const optnode& node, const char* path, int len)
{
    for (int i = 0; i < len; i++)
        if (node.path[i] == '\0' || !samechar(node.path[i], static_cast<unsigned char>(path[i]))) return false;
    return true;
}

// -EC: one "=", then a digit or else (command line only) a second "="; nothing is stored.
void keywordEC(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    optreaddigit(ctx, 0, ctx.reader == optreader::cmdline);
}

// -N followed by no letter of a longer keyword: one "=", then a number that is dropped.
void keywordN(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    optreadint(ctx);
}

// -U followed by no letter of a longer keyword: one "=".
void keywordU(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
}

constexpr std::array<optnode, 3> framenodelist = {{
    {"EC", optbothreaders, {keywordEC, nullptr}, {keywordEC, nullptr}},
    {"N", optbothreaders, {keywordN, nullptr}, {optunrecognized, nullptr}},
    {"U", optcmdlineonly, {keywordU, nullptr}, {nullptr, nullptr}},
}};

}  // namespace

std::span<const optnode> framenodes()
{
    return framenodelist;
}

void optsettestnodes(std::span<const optnode> nodes)
{
    testnodes = nodes;
}

int optpeek(const optctx& ctx)
{
    if (ctx.reader == optreader::cmdline) return static_cast<unsigned char>(*ctx.cur);
    return rsfpeekc();
}

void optnext(optctx& ctx)
{
    if (ctx.reader == optreader::setupfile) {
        rsfgetc();
    } else if (*ctx.cur != '\0') {
        ctx.cur++;
    }
}

bool optfirstletter(optreader reader, int c)
{
    if (!testnodes.empty() && upper(c) == 'Z') return true;
    if (reader == optreader::setupfile && upper(c) == 'Y') return false;
    for (char letter : firstletters)
        if (upper(c) == letter) return true;
    return false;
}

const optnode* optmatch(optctx& ctx, char* path)
{
    int len = 0;
    path[len++] = static_cast<char>(upper(optpeek(ctx)));
    optnext(ctx);
    while (len < optpathsize - 1) {
        int c = optpeek(ctx);
        bool more = anynode(ctx, [&](const optnode& node) {
            return hasprefix(node, path, len) && samechar(node.path[len], c);
        });
        if (!more) break;
        path[len++] = static_cast<char>(c);
        optnext(ctx);
    }
    path[len] = '\0';
    // Spell the path as the first node that has it does, and find the node itself.
    const optnode* found = nullptr;
    anynode(ctx, [&](const optnode& node) {
        if (!hasprefix(node, path, len)) return false;
        for (int i = 0; i < len; i++) path[i] = node.path[i];
        return true;
    });
    anynode(ctx, [&](const optnode& node) {
        if (!hasprefix(node, path, len) || node.path[len] != '\0') return false;
        found = &node;
        return true;
    });
    return found;
}

bool optreducedkeyword(const char* path)
{
    static constexpr const char* keywords[] = {
        "A",   "AEH", "AEHA", "AI", "AK", "ATE", "C",  "CA", "D",  "EA", "EC", "EHA", "F",  "FL", "kLA", "kLH",
        "kLW", "kRA", "kRH",  "kRW", "KI", "LA", "LH", "LW", "M", "ND", "NS", "R",   "RA", "RH", "RW",  "SA",
        "SORT", "SR", "T",    "TA", "TR", "WTE", "E", "K", "L", "N", "S"};
    auto same = [](const char* a, const char* b) {
        for (; *a != '\0' && *b != '\0'; a++, b++)
            if (upper(static_cast<unsigned char>(*a)) != upper(static_cast<unsigned char>(*b))) return false;
        return *a == *b;
    };
    if (upper(static_cast<unsigned char>(path[0])) == 'U' && upper(static_cast<unsigned char>(path[1])) == 'L') return true;
    for (const char* k : keywords)
        if (same(k, path)) return true;
    return false;
}

// The encoding of the text a message shows a byte of, in the console's codeset.
std::uint8_t textutf8(const optctx& ctx)
{
    return ctx.reader == optreader::setupfile ? setupreadutf8 : ctx.utf8;
}

void optmessage(optctx& ctx, const char*, const char* text)
{
    setupbyteprintf(textutf8(ctx), text, static_cast<std::int8_t>(optpeek(ctx)));
}

void optunrecognized(optctx& ctx, const char* path, const char*)
{
    setupbyteprintf(textutf8(ctx), "  Option -%s[%c]: could not be recognized. \n", path,
                    static_cast<std::int8_t>(optpeek(ctx)));
}

int setoption(const char** cursor, std::uint8_t apply)
{
    optctx ctx{*cursor, optreader::cmdline, apply};
    ctx.utf8 = isutf8text(*cursor) != 0 ? 0xFF : 0;
    while (*ctx.cur != '\0') {
        char c = *ctx.cur;
        if (c == ' ' || c == '\t' || c == '-' || c == '/') {
            ctx.cur++;
        } else if (optfirstletter(optreader::cmdline, static_cast<unsigned char>(c))) {
            char path[optpathsize];
            const optnode* node = optmatch(ctx, path);
            if (node != nullptr && node->cmdline.fn != nullptr) node->cmdline.fn(ctx, path, node->cmdline.text);
        } else {
            // A stray character with its first byte as a signed byte: 0x81 prints FFFFFF81. A
            // Shift-JIS console gets a line a byte, any other one a line a character.
            const int n = consolecharlen(ctx.cur, ctx.utf8);
            const int b = static_cast<std::int8_t>(c);
            setupprintf(ctx.utf8, "\nOption error: <%.*s> %02X", n, ctx.cur, static_cast<unsigned>(b));
            ctx.cur += n;
        }
    }
    *cursor = ctx.cur;
    return 0;
}
