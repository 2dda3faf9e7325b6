// twistnn: evaluates the twist-direction networks or the swing-twist decomposition.
//   twistnn TANG D1 D2 D3 ANGFOLD B1 B2
//       prints "foutP %.9g foutM %.9g", then the same two values in %a form
//   twistnn --swingtwist QX QY QZ QW [AX AY AZ ORDER]
//       prints the twist and the swing of q; without an axis about +Y with order 255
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

int usage()
{
    std::printf("usage: twistnn TANG D1 D2 D3 ANGFOLD B1 B2\n"
                "       twistnn --swingtwist QX QY QZ QW [AX AY AZ ORDER(0..255)]\n");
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

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--swingtwist") == 0) return runswingtwist(argc - 2, argv + 2);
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
