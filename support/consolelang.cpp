// The console-language flags, the banner lines and the program folder, which every
// driver sets the same way.
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "support.h"

namespace {

#if defined(__x86_64__)
// The architecture fixed at build time; bannersysline shows it only when the system name is
// unknown.
constexpr const char* buildmachine = "x86_64";
#elif defined(__aarch64__)
constexpr const char* buildmachine = "aarch64";
#else
constexpr const char* buildmachine = "unknown";
#endif

constexpr const char* fullcaptureline = " (Full-capture motion supported) \n";
constexpr int sysfieldsize = 256;  // bytes kept of each uname field

}  // namespace

void setconsolelang()
{
    // All three flags are cleared first, so a user who is not Japanese ends with each at 0; a set
    // flag is 0xFF.
    japaneseuser = 0;
    sjisconsole = 0;
    utf8console = 0;
    consoleoutcp = plat_consoleoutcp();
    if (plat_userlang() != plat_langjapanese) return;
    japaneseuser = 0xFF;
    // 0x92 is a lead byte only under a Shift-JIS ANSI code page.
    if (plat_isdbcslead(0x92) && consoleoutcp == plat_cpsjis) {
        sjisconsole = 0xFF;
        utf8console = 0;
    } else if (consoleoutcp == plat_cputf8) {
        utf8console = 0xFF;
    }
}

const char* consolelangtext()
{
    if (japaneseuser != 0 && sjisconsole != 0) return "(日本語環境) "_sj;
    if (japaneseuser != 0 && utf8console != 0) return "(UTF-8日本語環境) ";  // the source's UTF-8 bytes
    return "(English mode) ";
}

int bannersysline(char* out, std::size_t cap, const char* sysname, const char* release, const char* machine)
{
    // With no system name, the machine argument is ignored and the line reads "Linux" with the
    // build architecture.
    bool known = sysname != nullptr && sysname[0] != '\0';
    if (!known) machine = buildmachine;
    const char* arch = std::strcmp(machine, "x86_64") == 0 ? "x64" : machine;
    int n;
    if (known)
        n = std::snprintf(out, cap, " on %s %s %s(%s) \n", sysname, release != nullptr ? release : "",
                          consolelangtext(), arch);
    else
        n = std::snprintf(out, cap, " on Linux %s(%s) \n", consolelangtext(), arch);
    // snprintf returns the length it wanted, so the count is clamped to what was stored: cap 16
    // and a 40-character line give 15; an encoding error gives 0.
    if (n < 0) n = 0;
    if (cap > 0 && static_cast<std::size_t>(n) >= cap) n = static_cast<int>(cap - 1);
    return n;
}

void printbanner(const char* programline)
{
    std::printf("%s  %s\n", programline, copyrightnotice);
    std::printf("%s", fullcaptureline);
    char sysname[sysfieldsize], release[sysfieldsize], machine[sysfieldsize];
    // When plat_sysinfo fails, only sysname is passed as null; bannersysline then uses neither
    // release nor machine.
    bool known = plat_sysinfo(sysname, sizeof sysname, release, sizeof release, machine, sizeof machine) == 0;
    char line[4 * sysfieldsize];
    bannersysline(line, sizeof line, known ? sysname : nullptr, release, machine);
    std::printf("%s", line);
}

void setexedirs(const char* argv0)
{
    // A result of 0 means both folder forms were filled.
    if (plat_programfolder(argv0, exedir, sizeof exedir, exedirW, sizeof exedirW / sizeof exedirW[0]) == 0) return;
    std::printf("(Obtaining exe dir failed.) \n");  // the UTF-16 form
    std::printf("(Obtaining exe dir failed.) \n");  // the narrow form
}
