// Keywords of run control and output: display level, dialogs, forced answers, the
// check mode, listing and sorting runs, the fixed output name and the frame range.
// The fallbacks of the shared nodes C and F are here: the keywords -C and -F.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "options.h"
#include "optparse.h"
#include "support/support.h"

namespace {

int signedbyte(std::uint8_t b) { return static_cast<std::int8_t>(b); }

// Whole numbers: the command line keeps strtol's value clamped to 32 bits, a setup
// file at most 5 digits. A byte setting keeps the low 8 bits as a signed byte.
struct numberkw {
    std::int8_t* byte;   // null: word
    std::int32_t* word;
    const char* echo;    // the stored value as a long
    const char* failmsg; // setup file: the number cannot be read, the file ends
};

constexpr numberkw kwD{&Info.displayLevel, nullptr, "Info.displayLevel = %ld. \n",
                       "-D: first parameter (integer) retriving error. \n"};
constexpr numberkw kwT{nullptr, &convToFrame, "  conv to   Frame = %ld. \n",
                       "-T: first parameter (long integer) retriving error. \n"};
constexpr numberkw kwF{nullptr, &convFromFrame, "  conv from Frame = %ld. \n",
                       "-F: first parameter (long integer) retriving error. \n"};

void storenumber(const numberkw& k, std::int32_t v)
{
    long shown;
    if (k.byte != nullptr) {
        *k.byte = static_cast<std::int8_t>(static_cast<std::uint8_t>(v & 0xFF));
        shown = static_cast<long>(*k.byte);
    } else {
        *k.word = v;
        shown = static_cast<long>(*k.word);
    }
    std::printf(k.echo, shown);
}

template <const numberkw& K>
void cmdnumber(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    std::int32_t v = optreadint(ctx);
    if (ctx.apply != 0) storenumber(K, v);
}

template <const numberkw& K>
void filenumber(optctx& ctx, const char*, const char*)
{
    optfileskipeq(ctx);
    std::int32_t v = 0;
    if (optfileint(ctx, &v) != 0) {
        std::printf("%s", K.failmsg);
        ctx.stop = true;
        return;
    }
    storenumber(K, v);
}

// -S reads a number and stores nothing; a setup file names its first character.
void cmdS(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    optreadint(ctx);
}

void fileS(optctx& ctx, const char*, const char*)
{
    optfileskipeq(ctx);
    optunrecognized(ctx, "S", nullptr);
    std::int32_t v = 0;
    if (optfileint(ctx, &v) != 0) {
        std::printf("-S: first parameter (long integer) retriving error. \n");
        ctx.stop = true;
    }
}

// -ND: the dialog level, 255 (no dialogs) without a digit; the digit follows at once.
void storedialogue(int level)
{
    Displaying.dialogue = static_cast<std::uint8_t>(level);
    if (level == 255)
        std::printf("Displaying.dialogue = OFF. \n");
    else if (level == 0)
        std::printf("Displaying.dialogue = ON (Level %d). \n", signedbyte(Displaying.dialogue));
    else
        std::printf("Displaying.dialogue = partially OFF (Level %d). \n", signedbyte(Displaying.dialogue));
}

void keywordND(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    int level = optreaddigit(ctx, 255, ctx.reader == optreader::cmdline);
    if (ctx.apply != 0) storedialogue(level);
}

void keywordY(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    if (ctx.apply == 0) return;
    ForceSelectingYES = 255;
    std::printf("Force selecting YES in a dialogue and continue. \n");
}

// -C: the check mode, 1 from the command line and 255 from a setup file.
void storecheckmode(std::uint8_t v)
{
    Checkmode = v;
    std::printf("VMDfile.checkmode = ON. \n");
}

void cmdC(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    if (ctx.apply != 0) storecheckmode(1);
}

void fileC(optctx&, const char*, const char*)
{
    storecheckmode(255);
}

// -CHK: a digit at once, 1 without one.
void keywordCHK(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    int v = optreaddigit(ctx, 1, false);
    if (ctx.apply == 0) return;
    Checkmode = static_cast<std::uint8_t>(v);
    std::printf("Checkmode = %d \n", signedbyte(Checkmode));
}

// -LIST: a digit, 1 without one.
void storelistmode(int v)
{
    ListOutputMode = static_cast<std::uint8_t>(v);
}

void cmdLIST(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    int v = optreaddigit(ctx, 1, false);
    if (ctx.apply == 0) return;
    storelistmode(v);
    std::printf("List output mode = %d \n", signedbyte(ListOutputMode));
}

void fileLIST(optctx& ctx, const char*, const char*)
{
    optfileskipeq(ctx);
    int digit = optreaddigit(ctx, -1, false);
    storelistmode(digit < 0 ? 1 : digit);
    std::printf(digit < 0 ? "List output mode = ON (%d) \n" : "List output mode = %d \n", signedbyte(ListOutputMode));
}

// -SORT: the command line reads no digit and stores 255; a setup file reads a digit, 255 without one.
void storesortmode(int v)
{
    SortMode = static_cast<std::uint8_t>(v);
}

void cmdSORT(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    if (ctx.apply == 0) return;
    storesortmode(255);
    std::printf("Sort = ON (%d) \n", signedbyte(SortMode));
}

void fileSORT(optctx& ctx, const char*, const char*)
{
    optfileskipeq(ctx);
    int v = optreaddigit(ctx, 255, false);
    storesortmode(v);
    std::printf(v != 255 ? "Sort mode = %d \n" : "Sort mode = ON (%d) \n", signedbyte(SortMode));
}

// -FNFIX: the fixed output name, 32 bytes at most. The command line stores and echoes
// it in the skip pass only, so that it takes effect in the per-file pass. The name is
// echoed in the console's codeset, from a setup file in the file's encoding.
void storefixedname(const char* name, bool fromfile)
{
    std::memcpy(FixedOutputFileName, name, std::strlen(name) + 1);
    if (fromfile)
        setupprintf(setupreadutf8, " FixedOutputFileName = \"%s.vmd\" \n", FixedOutputFileName);
    else
        userprintf(" FixedOutputFileName = \"%s.vmd\" \n", FixedOutputFileName);
}

void cmdFNFIX(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    char name[fixednamesize];
    optreadname(ctx, name, fixednamesize);
    if (ctx.apply == 0) storefixedname(name, false);
}

void fileFNFIX(optctx& ctx, const char*, const char*)
{
    optfileskipeq(ctx);
    char name[fixednamesize];
    optfilename(ctx, name, fixednamesize);
    storefixedname(name, true);
}

constexpr optaction none{nullptr, nullptr};
constexpr optaction unrecognized{optunrecognized, nullptr};

constexpr optaction message(const char* text)
{
    return {optmessage, text};
}

constexpr auto nodes = std::to_array<optnode>({
    {"D", optbothreaders, {cmdnumber<kwD>, nullptr}, {filenumber<kwD>, nullptr}},
    {"ND", optbothreaders, {keywordND, nullptr}, {keywordND, nullptr}},
    {"Y", optcmdlineonly, {keywordY, nullptr}, none},
    // Under C: the keyword -C is what no child continues.
    {"C", optbothreaders, {cmdC, nullptr}, {fileC, nullptr}},
    {"CH", optbothreaders, message("-CH: syntax error. \n"), none},
    {"CHK", optbothreaders, {keywordCHK, nullptr}, {keywordCHK, nullptr}},
    {"LIST", optbothreaders, {cmdLIST, nullptr}, {fileLIST, nullptr}},
    {"SORT", optbothreaders, {cmdSORT, nullptr}, {fileSORT, nullptr}},
    // Under F: the keyword -F is what no child continues.
    {"F", optbothreaders, {cmdnumber<kwF>, nullptr}, {filenumber<kwF>, nullptr}},
    {"FN", optbothreaders, message("-FN: syntax error. \n"), unrecognized},
    {"FNF", optbothreaders, message("-FNF: syntax error. \n"), unrecognized},
    {"FNFI", optbothreaders, message("-FNFI: syntax error. \n"), unrecognized},
    {"FNFIX", optbothreaders, {cmdFNFIX, nullptr}, {fileFNFIX, nullptr}},
    {"T", optbothreaders, {cmdnumber<kwT>, nullptr}, {filenumber<kwT>, nullptr}},
    {"S", optbothreaders, {cmdS, nullptr}, {fileS, nullptr}},
});

}  // namespace

std::span<const optnode> kwrunnodes()
{
    return nodes;
}
