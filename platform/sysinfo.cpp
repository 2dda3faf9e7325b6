// The running system's name, kernel release and machine, for the banner.
#include "platform.h"

#include <cstring>

#include <sys/utsname.h>

namespace {

// Copies at most cap - 1 bytes and terminates; cap 0 leaves dst untouched, and "x86_64" with cap 4
// gives "x86".
void copycut(char* dst, std::size_t cap, const char* src)
{
    if (cap == 0) return;
    std::size_t n = std::strlen(src);
    if (n > cap - 1) n = cap - 1;
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

}  // namespace

int plat_sysinfo(char* sysname, std::size_t scap, char* release, std::size_t rcap, char* machine, std::size_t mcap)
{
    utsname u;
    // On failure all three buffers are emptied and -1 is returned.
    if (uname(&u) != 0) {
        copycut(sysname, scap, "");
        copycut(release, rcap, "");
        copycut(machine, mcap, "");
        return -1;
    }
    copycut(sysname, scap, u.sysname);
    copycut(release, rcap, u.release);
    copycut(machine, mcap, u.machine);
    return 0;
}
