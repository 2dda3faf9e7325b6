#include "fuzzcommon.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "motion/motion.h"

namespace {

std::string scratchdir;
std::vector<std::string> scratchfiles;

void removescratch()
{
    for (const std::string& f : scratchfiles) unlink(f.c_str());
    if (!scratchdir.empty()) rmdir(scratchdir.c_str());
}

const std::string& scratch()
{
    if (scratchdir.empty()) {
        // Every input writes and reads back a scratch file: a folder in memory
        // (/dev/shm) spares each one the disk's open, write and rename costs. TMPDIR,
        // when set, chooses; without /dev/shm the folder falls back to /tmp.
        const char* tmp = std::getenv("TMPDIR");
        std::vector<std::string> bases;
        if (tmp != nullptr && *tmp != '\0') bases.push_back(tmp);
        bases.insert(bases.end(), {"/dev/shm", "/tmp"});
        std::vector<char> buf;
        bool made = false;
        for (const std::string& base : bases) {
            const std::string tmpl = base + "/mmdfuzz.XXXXXX";
            buf.assign(tmpl.begin(), tmpl.end());
            buf.push_back('\0');
            if (mkdtemp(buf.data()) != nullptr) {
                made = true;
                break;
            }
        }
        fuzzcheck(made, "cannot make the scratch folder");
        scratchdir = buf.data();
        std::atexit(removescratch);
    }
    return scratchdir;
}

}  // namespace

std::string fuzzpath(const char* name)
{
    std::string path = scratch() + "/" + name;
    bool known = false;
    for (const std::string& f : scratchfiles) known = known || f == path;
    if (!known) scratchfiles.push_back(path);
    return path;
}

std::u16string fuzzpathW(const char* name)
{
    std::string path = fuzzpath(name);
    std::u16string wide;
    for (char c : path) {
        fuzzcheck(static_cast<unsigned char>(c) < 0x80, "the scratch path is not ASCII");
        wide += static_cast<char16_t>(c);
    }
    return wide;
}

void fuzzwritefile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    fuzzcheck(fp != nullptr, "cannot create a scratch file");
    bool ok = size == 0 || std::fwrite(data, 1, size, fp) == size;
    ok = std::fclose(fp) == 0 && ok;
    fuzzcheck(ok, "cannot write a scratch file");
}

void fuzzquiet()
{
    static bool done = false;
    if (done) return;
    done = true;
    const char* verbose = std::getenv("FUZZ_VERBOSE");
    if (verbose != nullptr && *verbose != '\0') return;
    std::fflush(stdout);
    int fd = open("/dev/null", O_WRONLY);
    fuzzcheck(fd >= 0, "cannot open /dev/null");
    dup2(fd, STDOUT_FILENO);
    close(fd);
}

// AddressSanitizer's defaults for the targets (ASAN_OPTIONS still overrides them).
// The readers print a line for every odd curve byte, to /dev/null here: checking each
// printf's arguments cost about a fifth of a run. A freed block memory is at most a
// few hundred kilobytes except at the programs' sizing, so a 16 MB quarantine still
// holds the frees of many inputs while a run keeps to about half the memory.
extern "C" const char* __asan_default_options()
{
    return "check_printf=0:quarantine_size_mb=16";
}

void fuzzsizing(const std::uint8_t* data, std::size_t size, std::int32_t room)
{
    constexpr std::int32_t programroom = 640000;
    constexpr std::int32_t programlimit = 2560000;
    // Below the allocator's large-block size under AddressSanitizer (128 KB). An input
    // of the fuzzers' longest length (64 KB) holds at most 590 bone keys; more grow it.
    constexpr std::int32_t smalllimit = 1024;
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (std::size_t k = 0; k < size; k++) h = (h ^ data[k]) * 16777619u;
    // A load at the programs' sizing maps a block of some 70 MB whose shadow memory
    // AddressSanitizer poisons on allocation and again on release, page fault by page
    // fault: the time of some fifty inputs. One input in 1,024 keeps that path fuzzed
    // for about 5% of a run (one in 256 took a fifth of it).
    const bool programsizing = h % 1024 == 0;
    vmdfreshroom = programsizing ? programroom : std::min(room, smalllimit);
    vmdfreshlimit = programsizing ? programlimit : smalllimit;
}

void fuzzcheck(bool ok, const char* what)
{
    if (ok) return;
    std::fflush(stdout);
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
