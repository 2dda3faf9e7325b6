// twistnn: evaluates the twist-direction networks, the swing-twist decomposition or the arm twist split.
//   twistnn TANG D1 D2 D3 ANGFOLD B1 B2
//       prints "foutP %.9g foutM %.9g", then the same two values in %a form
//   twistnn --swingtwist QX QY QZ QW [AX AY AZ ORDER]
//       prints the twist and the swing of q; without an axis about +Y with order 255
//   twistnn --split MODE SIDE RATIO QX QY QZ QW AX AY AZ
//       splits q about the axis in MODE (0, 3, 236, 239) and SIDE (0 with modes 0
//       and 3, 12 or 3 with 236 and 239): axis2 = the axis, zero state, identity
//       parent, hinge 0, frame 0, no update; prints the rest and the twist
#include <charconv>
#include <cstdio>
#include <cstring>

#include "twist/twist.h"

namespace {

bool parsefloat(const char* text, float* out)
{
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, *out);
    return ec == std::errc() && ptr == end && ptr != text;
}

bool parseorder(const char* text, std::uint8_t* out)
{
    const char* end = text + std::strlen(text);
    int v = 0;
    auto [ptr, ec] = std::from_chars(text, end, v);
    if (ec != std::errc() || ptr != end || ptr == text || v < 0 || v > 255) return false;
    *out = static_cast<std::uint8_t>(v);
    return true;
}

bool parseint(const char* text, int* out)
{
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, *out);
    return ec == std::errc() && ptr == end && ptr != text;
}

int usage()
{
    std::printf("usage: twistnn TANG D1 D2 D3 ANGFOLD B1 B2\n"
                "       twistnn --swingtwist QX QY QZ QW [AX AY AZ ORDER(0..255)]\n"
                "       twistnn --split MODE(0|3|236|239) SIDE(0|12|3) RATIO QX QY QZ QW AX AY AZ\n");
    return 1;
}

int badnumber(const char* text)
{
    std::printf("twistnn: not a number: \"%s\"\n", text);
    return 1;
}

void printquat(const char* label, const quat& q)
{
    std::printf("%s %.9g %.9g %.9g %.9g\n", label, static_cast<double>(q.x), static_cast<double>(q.y),
                static_cast<double>(q.z), static_cast<double>(q.w));
}

int runswingtwist(int n, char** args)
{
    if (n != 4 && n != 8) return usage();
    float v[7];
    for (int i = 0; i < n && i < 7; i++)
        if (!parsefloat(args[i], &v[i])) return badnumber(args[i]);
    quat q{v[0], v[1], v[2], v[3]};
    quat swing, twist;
    if (n == 4) {
        quatswingtwistY(&swing, &twist, &q);
    } else {
        std::uint8_t order = 0;
        if (!parseorder(args[7], &order)) return badnumber(args[7]);
        quat axis{v[4], v[5], v[6], 0.0f};
        quatswingtwist(&swing, &twist, &q, &axis, order);
    }
    printquat("twist", twist);
    printquat("swing", swing);
    return 0;
}

int runsplit(int n, char** args)
{
    if (n != 10) return usage();
    int mode = 0;
    int side = 0;
    if (!parseint(args[0], &mode)) return badnumber(args[0]);
    if (!parseint(args[1], &side)) return badnumber(args[1]);
    bool elbow = mode == 0xEC || mode == 0xEF;
    if (!elbow && mode != 0 && mode != 3) return usage();
    if (elbow ? (side != 12 && side != 3) : side != 0) return usage();
    float v[8];
    for (int i = 0; i < 8; i++)
        if (!parsefloat(args[i + 2], &v[i])) return badnumber(args[i + 2]);
    quat q{v[1], v[2], v[3], v[4]};
    quat axis{v[5], v[6], v[7], 0.0f};
    const quat parent{0.0f, 0.0f, 0.0f, 1.0f};
    float state[6] = {};
    quat rest, twist;
    nninit();
    armtwistsplitcore(&rest, &twist, &q, &axis, &axis, v[0], 0.0f, &parent, &state[0], &state[1], &state[2],
                      &state[3], &state[4], &state[5], 0, nullptr, nullptr, nullptr, nullptr, nullptr, mode,
                      static_cast<std::int8_t>(side), 0);
    std::printf("rest %.6f %.6f %.6f %.6f twist %.6f %.6f %.6f %.6f\n", static_cast<double>(rest.x),
                static_cast<double>(rest.y), static_cast<double>(rest.z), static_cast<double>(rest.w),
                static_cast<double>(twist.x), static_cast<double>(twist.y), static_cast<double>(twist.z),
                static_cast<double>(twist.w));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--swingtwist") == 0) return runswingtwist(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "--split") == 0) return runsplit(argc - 2, argv + 2);
    if (argc != 8) return usage();
    float v[7];
    for (int i = 0; i < 7; i++)
        if (!parsefloat(argv[i + 1], &v[i])) return badnumber(argv[i + 1]);
    nninit();
    nnsetinput(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    double p = static_cast<double>(nnfoutP());
    double m = static_cast<double>(nnfoutM());
    std::printf("foutP %.9g foutM %.9g\n", p, m);
    std::printf("foutP %a foutM %a\n", p, m);
    return 0;
}
