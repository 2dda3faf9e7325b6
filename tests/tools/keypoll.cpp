// keypoll SECONDS: polls the abort keys every 20 ms for the given time and prints
// each key fetched; when standard input is not a terminal it then reads it to its
// end and tells how many bytes the polls left unread.
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "support/support.h"

namespace {

constexpr unsigned pollms = 20;

}  // namespace

int main(int argc, char** argv)
{
    double seconds = 0.0;
    const char* arg = argc == 2 ? argv[1] : "";
    const char* end = arg + std::strlen(arg);
    auto [ptr, ec] = std::from_chars(arg, end, seconds);
    if (argc != 2 || ec != std::errc() || ptr != end || !(seconds >= 0.0) || seconds > 3600.0) {
        std::printf("usage: keypoll SECONDS (0 to 3600)\n");
        return 1;
    }

    long polls = static_cast<long>(seconds * 1000.0 / pollms + 0.5);
    int keys = 0;
    for (long i = 0; i < polls; i++) {
        if (chkkeyhit() != 0) {
            std::printf("keypoll: key %d\n", getkeyhit());
            std::fflush(stdout);
            keys++;
        }
        plat_sleep(pollms);
    }
    std::printf("keypoll: %d keys\n", keys);

    if (!plat_stdinisterminal()) {
        long unread = 0;
        char buf[4096];
        int got;
        while ((got = plat_read(0, buf, sizeof buf)) > 0) unread += got;
        std::printf("keypoll: %ld bytes still unread\n", unread);
    }
    return 0;
}
