// Keywords of the bone names: the Japanese (Shift-JIS) and English names of the arm
// IK, leg IK and leg-IK parent bones, model-name replacement, the name of upper
// body 2, and the obsolete bone-name keywords that setup files still carry.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "options.h"
#include "optparse.h"
#include "support/support.h"

namespace {

int signedbyte(std::uint8_t b) { return static_cast<std::int8_t>(b); }

// A setup file keeps 16 bytes of a name.
constexpr int filenamesize = 17;
constexpr int utf8valid = 7;  // the converter's result for well-formed UTF-8

enum class namekind : std::uint8_t {
    pair,      // the bare keyword: the English name as given, the Japanese one converted
    japanese,
    english,
};
struct namekw {
    const char* name;  // as echoed
    char* japanese;
    char* english;
    namekind kind;
    bool filevalidonly;  // setup file: converted when the value is valid UTF-8, in either encoding
};

constexpr namekw kwLAK{"nameLAK", nameLAKJ, nameLAKE, namekind::pair, false};
constexpr namekw kwLAKE{"nameLAKE", nameLAKJ, nameLAKE, namekind::english, false};
constexpr namekw kwLAKJ{"nameLAKJ", nameLAKJ, nameLAKE, namekind::japanese, true};
constexpr namekw kwRAK{"nameRAK", nameRAKJ, nameRAKE, namekind::pair, false};
constexpr namekw kwRAKE{"nameRAKE", nameRAKJ, nameRAKE, namekind::english, false};
constexpr namekw kwRAKJ{"nameRAKJ", nameRAKJ, nameRAKE, namekind::japanese, false};
constexpr namekw kwLLK{"nameLLK", nameLLKJ, nameLLKE, namekind::pair, false};
constexpr namekw kwLLKE{"nameLLKE", nameLLKJ, nameLLKE, namekind::english, false};
constexpr namekw kwLLKJ{"nameLLKJ", nameLLKJ, nameLLKE, namekind::japanese, false};
constexpr namekw kwRLK{"nameRLK", nameRLKJ, nameRLKE, namekind::pair, false};
constexpr namekw kwRLKE{"nameRLKE", nameRLKJ, nameRLKE, namekind::english, false};
constexpr namekw kwRLKJ{"nameRLKJ", nameRLKJ, nameRLKE, namekind::japanese, false};
constexpr namekw kwLLKP{"nameLLKP", nameLLKPJ, nameLLKPE, namekind::pair, false};
constexpr namekw kwLLKPE{"nameLLKPE", nameLLKPJ, nameLLKPE, namekind::english, false};
constexpr namekw kwLLKPJ{"nameLLKPJ", nameLLKPJ, nameLLKPE, namekind::japanese, false};
constexpr namekw kwRLKP{"nameRLKP", nameRLKPJ, nameRLKPE, namekind::pair, false};
constexpr namekw kwRLKPE{"nameRLKPE", nameRLKPJ, nameRLKPE, namekind::english, false};
constexpr namekw kwRLKPJ{"nameRLKPJ", nameRLKPJ, nameRLKPE, namekind::japanese, false};

// Stores the longest prefix of value that fits the setting without splitting a character.
void storename(char* setting, const char* value)
{
    int n = optnamefit(value, static_cast<int>(std::strlen(value)), iknamesize);
    std::memcpy(setting, value, static_cast<std::size_t>(n));
    setting[n] = '\0';
}

// The command line: one "=", then the whole value (quoted or up to a blank). A bare
// keyword gives the Japanese name the value's Shift-JIS form when the value is valid
// UTF-8, which a plain ASCII name is too. The echo shows the value as typed, in the
// console's codeset.
template <const namekw& K>
void cmdbonename(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    if (K.kind != namekind::pair) {
        char value[iknamesize];
        optreadname(ctx, value, iknamesize);
        if (ctx.apply == 0) return;
        char* setting = K.kind == namekind::japanese ? K.japanese : K.english;
        storename(setting, value);
        userprintf("%s=\"%s\" \n", K.name, setting);
        return;
    }
    // The whole value, converted as a whole; utf82sjis writes no more bytes than it reads.
    std::vector<char> value(std::strlen(ctx.cur) + 1);
    int n = optreadname(ctx, value.data(), static_cast<int>(value.size()));
    if (ctx.apply == 0) return;
    std::vector<char> converted(static_cast<std::size_t>(n) + 1);
    bool valid = utf82sjis(converted.data(), value.data()) == utf8valid;
    storename(K.english, value.data());
    storename(K.japanese, valid ? converted.data() : value.data());
    userprintf("%s=\"%s\" \n", K.name, K.english);
}

// A setup file: "=" directly after the keyword, then the name reader. In a UTF-8 file
// the Japanese name is the conversion's result, valid or not; -nameLAKJ alone converts
// only a valid value, in either encoding.
template <const namekw& K>
void filebonename(optctx& ctx, const char* path, const char*)
{
    if (!optfilerequireeq(ctx)) {
        optunrecognized(ctx, path, nullptr);
        return;
    }
    char value[filenamesize];
    optfilename(ctx, value, filenamesize);
    char converted[filenamesize];  // no longer than the value
    bool valid = utf82sjis(converted, value) == utf8valid;
    bool convert = K.filevalidonly ? valid : setupreadutf8 != 0;
    const char* japanese = convert ? converted : value;
    switch (K.kind) {
    case namekind::pair:
        storename(K.english, value);
        storename(K.japanese, japanese);
        setupprintf(setupreadutf8, "%s=\"%s\" \n", K.name,
                    japaneseuser != 0 && sjisconsole != 0 ? K.japanese : K.english);
        break;
    case namekind::japanese:
        storename(K.japanese, japanese);
        sjisprintf("%s=\"%s\" \n", K.name, K.japanese);
        break;
    case namekind::english:
        storename(K.english, value);
        setupprintf(setupreadutf8, "%s=\"%s\" \n", K.name, K.english);
        break;
    }
}

// Obsolete bone-name keywords of setup files: the value is read and dropped. text is
// the keyword as echoed.
void fileobsolete(optctx& ctx, const char* path, const char* text)
{
    if (!optfilerequireeq(ctx)) {
        optunrecognized(ctx, path, nullptr);
        return;
    }
    char value[filenamesize];
    optfilename(ctx, value, filenamesize);
    setupprintf(setupreadutf8, "obsolete oprion: %s=\"%s\" ignored. \n", text, value);
}

// -MNREP and -RENUB2: a digit, 1 without one.
struct digitkw {
    std::uint8_t* setting;
    const char* echo;
};

constexpr digitkw kwMNREP{&ModelNameReplace, "ModelNameReplace = %d \n"};
constexpr digitkw kwRENUB2{&RenameUpperBody2, "RenameUpperBody2 = %d \n"};

void storedigit(const digitkw& k, int v)
{
    *k.setting = static_cast<std::uint8_t>(v);
    std::printf(k.echo, signedbyte(*k.setting));
}

template <const digitkw& K>
void cmddigit(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    int v = optreaddigit(ctx, 1, false);
    if (ctx.apply != 0) storedigit(K, v);
}

template <const digitkw& K>
void filedigit(optctx& ctx, const char*, const char*)
{
    optfileskipeq(ctx);
    storedigit(K, optreaddigit(ctx, 1, false));
}

constexpr optaction none{nullptr, nullptr};
constexpr optaction unrecognized{optunrecognized, nullptr};

constexpr optaction message(const char* text)
{
    return {optmessage, text};
}

template <const namekw& K>
constexpr optnode namenode()
{
    return {K.name, optbothreaders, {cmdbonename<K>, nullptr}, {filebonename<K>, nullptr}};
}

constexpr optnode obsoletenode(const char* path)
{
    return {path, optsetupfileonly, none, {fileobsolete, path}};
}

// A prefix that only setup files continue.
constexpr optnode fileprefix(const char* path)
{
    return {path, optsetupfileonly, none, unrecognized};
}

constexpr auto nodes = std::to_array<optnode>({
    {"na", optbothreaders, message("-na: syntax error. \n"), unrecognized},
    {"nam", optbothreaders, message("-na: syntax error. \n"), unrecognized},
    {"name", optbothreaders, message("-name%c: syntax error. \n"), unrecognized},
    {"nameL", optbothreaders, message("-nameL: syntax error. \n"), unrecognized},
    {"nameR", optbothreaders, message("-nameR%c: syntax error. \n"), unrecognized},
    {"nameLA", optbothreaders, message("-nameLA%c: syntax error. \n"), {fileobsolete, "nameLA"}},
    {"nameRA", optbothreaders, message("-nameRA%c: syntax error. \n"), {fileobsolete, "nameRA"}},
    {"nameLL", optbothreaders, message("-nameLL%c: syntax error. \n"), unrecognized},
    {"nameRL", optbothreaders, message("-nameRL%c: syntax error. \n"), unrecognized},
    namenode<kwLAK>(),
    namenode<kwLAKE>(),
    namenode<kwLAKJ>(),
    namenode<kwRAK>(),
    namenode<kwRAKE>(),
    namenode<kwRAKJ>(),
    namenode<kwLLK>(),
    namenode<kwLLKE>(),
    namenode<kwLLKJ>(),
    namenode<kwRLK>(),
    namenode<kwRLKE>(),
    namenode<kwRLKJ>(),
    namenode<kwLLKP>(),
    namenode<kwLLKPE>(),
    namenode<kwLLKPJ>(),
    namenode<kwRLKP>(),
    namenode<kwRLKPE>(),
    namenode<kwRLKPJ>(),

    // Setup files only: the obsolete keywords and the prefixes that lead to them.
    obsoletenode("nameC"),
    obsoletenode("nameCC"),
    fileprefix("nameG"),
    obsoletenode("nameGV"),
    fileprefix("nameM"),
    obsoletenode("nameMT"),
    obsoletenode("nameLB"),
    obsoletenode("nameLS"),
    obsoletenode("nameLSP"),
    obsoletenode("nameLAT"),
    obsoletenode("nameLE"),
    fileprefix("nameLH"),
    obsoletenode("nameLHT"),
    obsoletenode("nameLW"),
    obsoletenode("nameLWT"),
    fileprefix("nameLT"),
    obsoletenode("nameLT0"),
    obsoletenode("nameLT1"),
    obsoletenode("nameLT2"),
    fileprefix("nameLU"),
    obsoletenode("nameLUL"),
    obsoletenode("nameLLL"),
    obsoletenode("nameLF"),
    obsoletenode("nameRS"),
    obsoletenode("nameRSP"),
    obsoletenode("nameRAT"),
    obsoletenode("nameRE"),
    fileprefix("nameRH"),
    obsoletenode("nameRHT"),
    obsoletenode("nameRW"),
    obsoletenode("nameRWT"),
    fileprefix("nameRT"),
    obsoletenode("nameRT0"),
    obsoletenode("nameRT1"),
    obsoletenode("nameRT2"),
    fileprefix("nameRU"),
    obsoletenode("nameRUL"),
    obsoletenode("nameRLL"),
    obsoletenode("nameRF"),

    {"MN", optbothreaders, message("-MN: syntax error. \n"), unrecognized},
    {"MNR", optbothreaders, message("-MNR: syntax error. \n"), unrecognized},
    {"MNRE", optbothreaders, message("-MNRE: syntax error. \n"), unrecognized},
    {"MNREP", optbothreaders, {cmddigit<kwMNREP>, nullptr}, {filedigit<kwMNREP>, nullptr}},
    {"REN", optbothreaders, message("Illegal option -REN%c. \n"), unrecognized},
    {"RENU", optbothreaders, message("Illegal option -RENU%c. \n"), unrecognized},
    {"RENUB", optbothreaders, message("Illegal option -RENUB%c. \n"), unrecognized},
    {"RENUB2", optbothreaders, {cmddigit<kwRENUB2>, nullptr}, {filedigit<kwRENUB2>, nullptr}},
});

}  // namespace

std::span<const optnode> kwnamesnodes()
{
    return nodes;
}
