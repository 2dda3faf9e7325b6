// The command line as one UTF-16 text. There is no such text here, only the
// argument vector, so it is rebuilt from the vector in the form that splits back
// into the same arguments.
#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct linebuilder {
    char16_t* line;
    std::size_t cap;
    std::size_t len = 0;
    bool full = false;

    void put(char16_t u)
    {
        if (len + 1 < cap)
            line[len++] = u;
        else
            full = true;
    }

    // The UTF-16 form of arg, cut where the line ends, never inside a surrogate pair.
    void putarg(const char* arg)
    {
        std::size_t room = cap - len;  // units left, the terminator's included
        std::size_t bytes = std::strlen(arg);
        if (bytes < room) {  // a byte gives at most one unit: it fits
            int n = plat_utf8toutf16(arg, line + len, room);
            if (n > 0) len += static_cast<std::size_t>(n);
            return;
        }
        std::vector<char16_t> units(bytes + 1);
        int n = plat_utf8toutf16(arg, units.data(), units.size());
        if (n < 0) n = 0;
        std::size_t take = static_cast<std::size_t>(n);
        if (take >= room) {
            full = true;
            take = room - 1;
            if (take > 0 && units[take - 1] >= 0xD800 && units[take - 1] <= 0xDBFF) take--;
        }
        std::copy(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(take), line + len);
        len += take;
    }
};

}  // namespace

int plat_joinargs(int argc, const char* const* argv, char16_t* line, std::size_t cap)
{
    if (cap == 0) return 0;
    linebuilder b{line, cap};
    for (int i = 0; i < argc && !b.full; i++) {
        const char* arg = argv[i];
        if (arg == nullptr || arg[0] == '\0') continue;
        if (b.len > 0) b.put(u' ');
        bool quote = std::strpbrk(arg, " \t") != nullptr;
        if (quote) b.put(u'"');
        b.putarg(arg);
        if (quote) b.put(u'"');
    }
    line[b.len] = 0;
    return static_cast<int>(b.len);
}

int plat_commandline16(char16_t* line, std::size_t cap)
{
    if (cap == 0) return 0;
    line[0] = 0;
    int fd;
    do {
        fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return 0;
    std::string text;
    char chunk[8192];
    for (int n; (n = plat_read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
    plat_close(fd);

    // Each argument ends in a NUL.
    std::vector<const char*> argv;
    for (std::size_t i = 0; i < text.size(); i += std::strlen(text.c_str() + i) + 1) argv.push_back(text.c_str() + i);
    return plat_joinargs(static_cast<int>(argv.size()), argv.data(), line, cap);
}

int plat_commandline8(char* line, std::size_t cap)
{
    if (cap == 0) return 0;
    constexpr std::size_t linecap = 65536;
    static char16_t wide[linecap];
    static char bytes[linecap * 3];
    plat_commandline16(wide, linecap);
    int n = plat_utf16toutf8(wide, bytes, sizeof bytes);
    std::size_t len = n < 0 ? 0 : static_cast<std::size_t>(n);
    if (len >= cap) {
        len = cap - 1;
        while (len > 0 && (static_cast<unsigned char>(bytes[len]) & 0xC0) == 0x80) len--;  // not inside a character
    }
    std::memcpy(line, bytes, len);
    line[len] = '\0';
    return static_cast<int>(len);
}
