// The command-line option parser: the frame that finds the keywords in an option
// string, the walk down the keyword trees, and the keywords that set nothing.
#include <array>
#include <cstdio>

#include "options.h"
#include "optparse.h"

namespace {

// The letters that begin keywords; any other byte at the start of an option is stray.
constexpr std::array<char, 19> firstletters = {'A', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'K', 'L',
                                              'M', 'N', 'P', 'R', 'S', 'T', 'U', 'W', 'Y'};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool isfirstletter(char c)
{
    for (char letter : firstletters)
        if (upper(c) == letter) return true;
    return false;
}

// A keyword character: letters in either case, anything else exactly.
bool samechar(char keyword, char c)
{
    return c != '\0' && upper(keyword) == upper(c);
}

bool knows(const optnode& node, optreader reader)
{
    return (node.readers & (reader == optreader::cmdline ? optcmdlineonly : optsetupfileonly)) != 0;
}

// Node tables of all keyword families.
const std::array<std::span<const optnode> (*)(), 1> families = {framenodes};

// True when some keyword known to the reader continues path (len characters) with c.
bool continues(optreader reader, const char* path, int len, char c)
{
    for (auto family : families) {
        for (const optnode& node : family()) {
            if (!knows(node, reader)) continue;
            int i = 0;
            while (i < len && node.path[i] != '\0' && samechar(node.path[i], path[i])) i++;
            if (i == len && samechar(node.path[len], c)) return true;
        }
    }
    return false;
}

const optnode* findnode(optreader reader, const char* path)
{
    for (auto family : families) {
        for (const optnode& node : family()) {
            if (!knows(node, reader)) continue;
            int i = 0;
            while (path[i] != '\0' && samechar(node.path[i], path[i])) i++;
            if (path[i] == '\0' && node.path[i] == '\0') return &node;
        }
    }
    return nullptr;
}

// -EC: one "=", then a digit or else a second "="; nothing is stored.
void keywordEC(optctx& ctx, const char*)
{
    optskipeq(ctx);
    optreaddigit(ctx, 0, true);
}

// -N followed by no letter of a longer keyword: one "=", then a number that is dropped.
void keywordN(optctx& ctx, const char*)
{
    optskipeq(ctx);
    optreadint(ctx);
}

// -U followed by no letter of a longer keyword: one "=".
void keywordU(optctx& ctx, const char*)
{
    optskipeq(ctx);
}

constexpr std::array<optnode, 3> framenodelist = {{
    {"EC", optcmdlineonly, {keywordEC, nullptr}, {nullptr, nullptr}},
    {"N", optcmdlineonly, {keywordN, nullptr}, {nullptr, nullptr}},
    {"U", optcmdlineonly, {keywordU, nullptr}, {nullptr, nullptr}},
}};

}  // namespace

std::span<const optnode> framenodes()
{
    return framenodelist;
}

const optnode* optmatch(optctx& ctx, char* path)
{
    int len = 0;
    path[len++] = upper(*ctx.cur++);
    while (len < optpathsize - 1 && continues(ctx.reader, path, len, *ctx.cur)) path[len++] = *ctx.cur++;
    path[len] = '\0';
    return findnode(ctx.reader, path);
}

void optmessage(optctx& ctx, const char* text)
{
    std::printf(text, static_cast<int>(static_cast<std::int8_t>(*ctx.cur)));
}

int setoption(const char** cursor, std::uint8_t apply)
{
    optctx ctx{*cursor, optreader::cmdline, apply};
    while (*ctx.cur != '\0') {
        char c = *ctx.cur;
        if (c == ' ' || c == '\t' || c == '-' || c == '/') {
            ctx.cur++;
        } else if (isfirstletter(c)) {
            char path[optpathsize];
            const optnode* node = optmatch(ctx, path);
            if (node != nullptr && node->cmdline.fn != nullptr) node->cmdline.fn(ctx, node->cmdline.text);
        } else {
            // A stray byte, shown as a signed byte: 0x81 prints itself and FFFFFF81.
            int b = static_cast<std::int8_t>(c);
            std::printf("\nOption error: <%c> %02X", b, static_cast<unsigned>(b));
            ctx.cur++;
        }
    }
    *cursor = ctx.cur;
    return 0;
}
