// Keywords of the arm conversion modes: the conversion mode word, the limb modes,
// the sleeve mode, the arm-to-elbow and wrist-to-elbow corrections, the unlimited
// variants and the remix switches. The fallbacks of the shared nodes L and M are
// here: "-L: syntax error. \n" and the keyword -M.
#include <array>
#include <cstdint>
#include <cstdio>

#include "options.h"
#include "optparse.h"
#include "support/support.h"

namespace {

int signedbyte(std::uint8_t b) { return static_cast<std::int8_t>(b); }

// -M: the conversion mode word, a signed byte of the number's low 8 bits. Stored and
// echoed; the conversion rebuilds it from the limb modes.
void storeconvmode(std::int32_t v)
{
    Conv.mode = static_cast<std::int8_t>(static_cast<std::uint8_t>(v & 0xFF));
    std::printf("Conv.mode = %ld. \n", static_cast<long>(Conv.mode));
}

void cmdM(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    std::int32_t v = optreadint(ctx);
    if (ctx.apply != 0) storeconvmode(v);
}

void fileM(optctx& ctx, const char*, const char*)
{
    optfileskipeq(ctx);
    std::int32_t v = 0;
    if (optfileint(ctx, &v) != 0) {
        std::printf("-M: first parameter (integer) retriving error. \n");
        ctx.stop = true;
        return;
    }
    storeconvmode(v);
}

// Digit keywords: one byte each, the keyword's value without a digit.
struct modekw {
    std::uint8_t* setting;
    int absent;
    const char* echo;    // the stored byte as a signed number
    const char* onecho;  // no digit; null: echo
};

constexpr modekw kwLA{&LeftArmMode, 3, "LeftArm mode = %d \n", nullptr};
constexpr modekw kwLH{&LeftHandMode, 3, "LeftHand mode = %d \n", nullptr};
constexpr modekw kwLW{&LeftWristMode, 3, "LeftWrist mode = %d \n", nullptr};
constexpr modekw kwRA{&RightArmMode, 3, "RightArm mode = %d \n", nullptr};
constexpr modekw kwRH{&RightHandMode, 3, "RightHand mode = %d \n", nullptr};
constexpr modekw kwRW{&RightWristMode, 3, "RightWrist mode = %d \n", nullptr};
constexpr modekw kwSLV{&SleeveMode, 2, "Sleeve mode = %d \n", nullptr};
constexpr modekw kwATE{&ArmToElbow.autocorrect, 255, "ArmToElbow.autocorrect = %d \n",
                       "ArmToElbow.autocorrect = ON \n"};
constexpr modekw kwWTE{&WristToElbow.autocorrect, 255, "WristToElbow.autocorrect = %d \n",
                       "WristToElbow.autocorrect = ON \n"};

// digit is -1 when none followed.
void storemode(const modekw& k, int digit)
{
    *k.setting = static_cast<std::uint8_t>(digit < 0 ? k.absent : digit);
    if (digit < 0 && k.onecho != nullptr)
        std::printf("%s", k.onecho);
    else
        std::printf(k.echo, signedbyte(*k.setting));
}

template <const modekw& K>
void cmdmode(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    int digit = optreaddigit(ctx, -1, false);
    if (ctx.apply != 0) storemode(K, digit);
}

// A setup file allows "=" and blanks before the digit.
template <const modekw& K>
void filemode(optctx& ctx, const char*, const char*)
{
    optfileskipeq(ctx);
    storemode(K, optreaddigit(ctx, -1, false));
}

// Switches set by one keyword, with their echo names.
struct limbswitch {
    std::uint8_t* setting;
    const char* echo;
};
constexpr limbswitch remixLA{&RemixLeftArm, "RemixLeftArm = %d \n"};
constexpr limbswitch remixLH{&RemixLeftHand, "RemixLeftHand = %d \n"};
constexpr limbswitch remixRA{&RemixRightArm, "RemixRightArm = %d \n"};
constexpr limbswitch remixRH{&RemixRightHand, "RemixRightHand = %d \n"};

// Remix switches: a digit, 255 without one, stored in each and echoed once per switch.
struct remixkw {
    std::array<limbswitch, 4> switches;
    int count;
};

constexpr remixkw kwRMX{{remixLA, remixLH, remixRA, remixRH}, 4};
constexpr remixkw kwRMXL{{remixLA, remixLH}, 2};
constexpr remixkw kwRMXR{{remixRA, remixRH}, 2};
constexpr remixkw kwRMXA{{remixLA, remixRA}, 2};
constexpr remixkw kwRMXH{{remixLH, remixRH}, 2};
constexpr remixkw kwRMXLA{{remixLA}, 1};
constexpr remixkw kwRMXLH{{remixLH}, 1};
constexpr remixkw kwRMXRA{{remixRA}, 1};
constexpr remixkw kwRMXRH{{remixRH}, 1};

void storeremix(const remixkw& k, int v)
{
    for (int i = 0; i < k.count; i++) {
        *k.switches[i].setting = static_cast<std::uint8_t>(v);
        std::printf(k.switches[i].echo, signedbyte(*k.switches[i].setting));
    }
}

template <const remixkw& K>
void cmdremix(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    int v = optreaddigit(ctx, 255, false);
    if (ctx.apply != 0) storeremix(K, v);
}

template <const remixkw& K>
void fileremix(optctx& ctx, const char*, const char*)
{
    optfileskipeq(ctx);
    storeremix(K, optreaddigit(ctx, 255, false));
}

// Unlimit switches: no value; each keyword switches some of the four on. The two
// readers spell the echo differently.
struct unlimitkw {
    std::array<std::uint8_t*, 4> switches;
    int count;
    const char* echo;
    const char* fileecho;
};

constexpr unlimitkw kwUL{{&UnlimitLeftArm, &UnlimitRightArm, &UnlimitLeftHand, &UnlimitRightHand}, 4,
                         "UnLimit (All) = ON \n", "Unlimit (all) = ON \n"};
constexpr unlimitkw kwULA{{&UnlimitLeftArm, &UnlimitRightArm}, 2, "UnLimitArm (Left and Right) = ON \n",
                          "UnlimitArm (Left and Right) = ON \n"};
constexpr unlimitkw kwULH{{&UnlimitLeftHand, &UnlimitRightHand}, 2, "UnLimitHand (Left and Right) = ON \n",
                          "UnlimitHand (Left and Right) = ON \n"};
constexpr unlimitkw kwULL{{&UnlimitLeftArm, &UnlimitLeftHand}, 2, "UnLimitLeft (Arm and Hand) = ON \n",
                          "UnlimitLeft (Arm and Hand) = ON \n"};
constexpr unlimitkw kwULLA{{&UnlimitLeftArm}, 1, "UnLimitLeftArm = ON \n", "UnlimitLeftArm = ON \n"};
constexpr unlimitkw kwULLH{{&UnlimitLeftHand}, 1, "UnLimitLeftHand = ON \n", "UnlimitLeftHand = ON \n"};
constexpr unlimitkw kwULR{{&UnlimitRightArm, &UnlimitRightHand}, 2, "UnLimitRight (Arm and Hand) = ON \n",
                          "UnlimitRight (Arm and Hand) = ON \n"};
constexpr unlimitkw kwULRA{{&UnlimitRightArm}, 1, "UnLimitRightArm = ON \n", "UnlimitRightArm = ON \n"};
constexpr unlimitkw kwULRH{{&UnlimitRightHand}, 1, "UnLimitRightHand = ON \n", "UnlimitRightHand = ON \n"};

void storeunlimit(const unlimitkw& k)
{
    for (int i = 0; i < k.count; i++) *k.switches[i] = 255;
}

template <const unlimitkw& K>
void cmdunlimit(optctx& ctx, const char*, const char*)
{
    optskipeq(ctx);
    if (ctx.apply == 0) return;
    storeunlimit(K);
    std::printf("%s", K.echo);
}

template <const unlimitkw& K>
void fileunlimit(optctx& ctx, const char*, const char*)
{
    optfileskipeq(ctx);
    storeunlimit(K);
    std::printf("%s", K.fileecho);
}

constexpr optaction unrecognized{optunrecognized, nullptr};

constexpr optaction message(const char* text)
{
    return {optmessage, text};
}

template <const modekw& K>
constexpr optnode modenode(const char* path)
{
    return {path, optbothreaders, {cmdmode<K>, nullptr}, {filemode<K>, nullptr}};
}

template <const remixkw& K>
constexpr optnode remixnode(const char* path, std::uint8_t readers)
{
    return {path, readers, {cmdremix<K>, nullptr}, {fileremix<K>, nullptr}};
}

template <const unlimitkw& K>
constexpr optnode unlimitnode(const char* path)
{
    return {path, optbothreaders, {cmdunlimit<K>, nullptr}, {fileunlimit<K>, nullptr}};
}

constexpr auto nodes = std::to_array<optnode>({
    // Under M: the keyword -M is what no child continues.
    {"M", optbothreaders, {cmdM, nullptr}, {fileM, nullptr}},
    // Under L: no child continued.
    {"L", optbothreaders, message("-L: syntax error. \n"), unrecognized},
    modenode<kwLA>("LA"),
    modenode<kwLH>("LH"),
    modenode<kwLW>("LW"),
    modenode<kwRA>("RA"),
    modenode<kwRH>("RH"),
    modenode<kwRW>("RW"),
    {"SL", optbothreaders, {nullptr, nullptr}, unrecognized},
    modenode<kwSLV>("SLV"),
    modenode<kwATE>("ATE"),
    modenode<kwWTE>("WTE"),
    unlimitnode<kwUL>("UL"),
    unlimitnode<kwULA>("ULA"),
    unlimitnode<kwULH>("ULH"),
    unlimitnode<kwULL>("ULL"),
    unlimitnode<kwULLA>("ULLA"),
    unlimitnode<kwULLH>("ULLH"),
    unlimitnode<kwULR>("ULR"),
    unlimitnode<kwULRA>("ULRA"),
    unlimitnode<kwULRH>("ULRH"),
    {"RM", optbothreaders, message("Illegal option -RM. \n"), message("Illegal option -RM. \n")},
    remixnode<kwRMX>("RMX", optbothreaders),
    remixnode<kwRMXL>("RMXL", optbothreaders),
    remixnode<kwRMXR>("RMXR", optbothreaders),
    // On the command line -RMXA and -RMXH read as -RMX and a keyword of their own.
    remixnode<kwRMXA>("RMXA", optsetupfileonly),
    remixnode<kwRMXH>("RMXH", optsetupfileonly),
    remixnode<kwRMXLA>("RMXLA", optbothreaders),
    remixnode<kwRMXLH>("RMXLH", optbothreaders),
    remixnode<kwRMXRA>("RMXRA", optbothreaders),
    remixnode<kwRMXRH>("RMXRH", optbothreaders),
});

}  // namespace

std::span<const optnode> kwarmnodes()
{
    return nodes;
}
