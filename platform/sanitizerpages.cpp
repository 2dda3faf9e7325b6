// Sanitizer builds only: transparent huge pages over the static data.
//
// When a process ends, AddressSanitizer's leak checker reads every word of static
// data for pointers: the tracks and tables, some 350-430 MB, almost all of it never
// written. Each untouched 4 KB page it reads costs a page fault (about 90,000 a
// process, over a second on a virtual machine), and the tests start several hundred
// processes. Asked for huge pages at start-up, the kernel maps untouched memory read
// that way 2 MB at a time, from its huge zero page, when it has transparent huge pages
// on request (madvise); without them nothing changes. Ordinary builds keep 4 KB pages,
// so a program's memory stays what its tables use.
//
// This object is linked into every executable that links the platform library (a
// static library would leave it out, as nothing calls it).
#include <cstdint>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MMD_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MMD_ADDRESS_SANITIZER 1
#endif

#if defined(MMD_ADDRESS_SANITIZER) && defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>

extern "C" char __bss_start[];  // the linker's bounds of the zero-initialised data
extern "C" char _end[];

namespace {

// Runs before the static constructors of ordinary priority, so before any table page
// is written.
__attribute__((constructor(101))) void hugepagesforstaticdata()
{
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0) return;
    const auto mask = static_cast<std::uintptr_t>(page) - 1;
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(__bss_start) + mask) & ~mask;
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(_end) & ~mask;
    if (last > first) (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace
#endif
