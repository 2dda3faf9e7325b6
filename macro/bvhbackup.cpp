// The back-up of a macro.ini that a BVH read-in left in the program's folder: the
// script is moved to macro-bak.ini, the older back-up to macro-bak2.ini.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "macro.h"
#include "options/options.h"
#include "platform/platform.h"
#include "support/support.h"

namespace {

constexpr int backupdialoguelevel = 2;  // below this dialog level the script stays where it is
constexpr int headlinesize = 1024;      // a line of the head; a longer one would shift the lines after it

// One of the three files in the program's folder, in the path form that found macro.ini.
struct folderfile {
    std::string path;
    std::u16string pathW;
};

folderfile infolder(const char* name)
{
    folderfile f{std::string(exedir) + name, exedirW};
    for (const char* p = name; *p != '\0'; p++) f.pathW += static_cast<char16_t>(*p);
    return f;
}

bool exists(const folderfile& f, bool wide)
{
    return (wide ? chkifexistW(f.pathW.c_str()) : chkifexist(f.path.c_str())) == 0;
}

bool endswith(const char* line, const char* tail)
{
    const std::size_t n = std::strlen(line), k = std::strlen(tail);
    return n >= k && chkifkeyword(line + n - k, tail) == 0;
}

// Reads the script's first four lines and prints a verdict for each; true when they
// are the head that a BVH read-in writes.
bool bvhhead(const folderfile& script, bool wide)
{
    if ((wide ? rsfopenW(script.pathW.c_str()) : rsfopen(script.path.c_str())) != 0) return false;
    std::array<std::array<char, headlinesize>, 4> lines{};
    for (auto& line : lines) rsfgetline(line.data(), headlinesize);
    rsfclose();
    const std::array<bool, 4> ok = {
        lines[0][0] == '\0',
        chkifkeyword(lines[1].data(), "// macro for \"") == 0 && endswith(lines[1].data(), "\" BVH read-in "),
        chkifkeyword(lines[2].data(), "// FPS =") == 0,
        chkifkeyword(lines[3].data(), "// Total height =") == 0,
    };
    bool all = true;
    for (std::size_t i = 0; i < ok.size(); i++) {
        std::printf(" macro.ini line %d: \"%s\" => %s \n", static_cast<int>(i + 1), lines[i].data(),
                    ok[i] ? "BVH head." : "not a BVH head.");
        all = all && ok[i];
    }
    return all;
}

// Copies src over dst byte for byte through RD and WR. dst is replaced only after a
// complete write (WR writes under a temporary name), so a failed copy leaves it as it was.
bool copyfile(const folderfile& src, const folderfile& dst, bool wide)
{
    std::printf(" File back-up ... \n");
    bool done = (wide ? rfopenW(src.pathW.c_str()) : rfopen(src.path.c_str())) == 0;
    if (done) {
        done = (wide ? wfopenW(dst.pathW.c_str()) : wfopen(dst.path.c_str())) == 0;
        for (int c = done ? rfgetbyte() : -1; done && c >= 0; c = rfgetbyte()) done = wfputbyte(c) == 0;
        rfclose();  // the end of the data has closed RD already
        if (done) done = wfclose() == 0;
    }
    std::printf(done ? " File copied. \n" : " Failed copying file. \n");
    return done;
}

}  // namespace

int macrobackup()
{
    const folderfile script = infolder("macro.ini");
    bool wide = false;
    if (!exists(script, false)) {
        if (!exists(script, true)) return 0;
        wide = true;
    }
    if (!bvhhead(script, wide)) return 0;
    if (Displaying.dialogue < backupdialoguelevel) return 0;

    const folderfile backup = infolder("macro-bak.ini");
    if (exists(backup, wide) && !copyfile(backup, infolder("macro-bak2.ini"), wide)) return -1;
    if (!copyfile(script, backup, wide)) return -1;
    const int rc = wide ? plat_removefile16(script.pathW.c_str()) : plat_removefile(script.path.c_str());
    if (rc != 0) {
        std::printf(" Cannot remove macro.ini (code=%d). \n", rc);
        return -1;
    }
    return 0;
}
