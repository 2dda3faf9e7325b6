// boxtool [--wide] KIND TEXT: shows one message box titled "VMD motion converter"
// through the narrow entry point (the UTF-16 one with --wide, TEXT taken as UTF-8)
// and prints "answer=<answer>" on stdout. KIND: OK, WARN, OKCANCEL, YESNO, YESNOCANCEL.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "support/support.h"

namespace {

struct kindname {
    const char* name;
    int kind;
};
constexpr kindname kindnames[] = {
    {"OK", plat_boxinfo},         {"WARN", plat_boxwarning}, {"OKCANCEL", plat_boxokcancel},
    {"YESNO", plat_boxyesno},     {"YESNOCANCEL", plat_boxyesnocancel},
};

int usage()
{
    std::fprintf(stderr, "usage: boxtool [--wide] OK|WARN|OKCANCEL|YESNO|YESNOCANCEL TEXT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int a = 1;
    bool wide = a < argc && std::strcmp(argv[a], "--wide") == 0;
    if (wide) a++;
    if (argc - a != 2) return usage();
    int kind = -1;
    for (const kindname& k : kindnames)
        if (std::strcmp(argv[a], k.name) == 0) kind = k.kind;
    if (kind < 0) return usage();
    const char* text = argv[a + 1];

    int answer;
    if (wide) {
        std::vector<char16_t> textW(std::strlen(text) + 1);
        if (plat_utf8toutf16(text, textW.data(), textW.size()) < 0) return usage();
        answer = msgboxW(textW.data(), u"VMD motion converter", kind);
    } else {
        answer = msgbox(text, "VMD motion converter", kind);
    }
    std::printf("answer=%s\n", plat_answername(answer));
    return 0;
}
