#include "fuzzcommon.h"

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
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/mmdfuzz.XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        fuzzcheck(mkdtemp(buf.data()) != nullptr, "cannot make the scratch folder");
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

// AddressSanitizer's defaults for the targets: its shadow memory may use huge
// pages. A fresh load at the programs' sizing (one input in 64) allocates block
// memory for at least 640,000 keys, and marking the shadow of that block page by
// page on every allocation and free costs more than all else an input does.
extern "C" const char* __asan_default_options()
{
    return "no_huge_pages_for_shadow=0";
}

void fuzzsizing(const std::uint8_t* data, std::size_t size)
{
    constexpr std::int32_t programroom = 640000;
    constexpr std::int32_t smallroom = 16;
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (std::size_t k = 0; k < size; k++) h = (h ^ data[k]) * 16777619u;
    vmdfreshroom = h % 64 == 0 ? programroom : smallroom;
}

void fuzzcheck(bool ok, const char* what)
{
    if (ok) return;
    std::fflush(stdout);
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
