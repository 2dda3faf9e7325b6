// pmxmake DIR
// Writes the test models twist_utf16.pmx, twist_utf8.pmx, twist_english.pmx and
// no_rh.pmx into DIR (made when missing). Exit status 0, or 1 when a file cannot
// be written.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/learnpose/pmxbuilder.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pmxmake DIR\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    for (const auto& [name, model] : pmxbuild::models()) {
        const std::string path = std::string(argv[1]) + "/" + name;
        const std::string bytes = pmxbuild::bytes(model);
        std::FILE* fp = std::fopen(path.c_str(), "wb");
        if (fp == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), fp) != bytes.size() || std::fclose(fp) != 0) {
            std::fprintf(stderr, "pmxmake: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
