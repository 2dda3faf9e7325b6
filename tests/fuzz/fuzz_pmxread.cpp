// Fuzz target of the PMX model reader and its pose writer. The input is written as
// a model file and read twice, each time from a reset: at display level 0 by narrow
// path, then at level 2 by UTF-16 path under a console chosen by the input's size.
// Both reads must give the same result (0 or 2) and keep the same name, flags, axes
// and pose data; a kept name has at most 20 bytes and no dangling lead byte. The
// pose writer then writes what was kept, and a model with a name and all four twist
// axes is written to vmdsetup.ini, which must read back with the same model name.
#include <cstring>
#include <string>
#include <vector>

#include "fuzzcommon.h"
#include "learnpose/learnpose.h"
#include "options/options.h"
#include "options/testreset.h"
#include "support/support.h"

namespace {

// Everything the reader keeps, as bytes (axes by their bit patterns).
std::vector<std::uint8_t> kept()
{
    std::vector<std::uint8_t> b;
    auto add = [&b](const void* p, std::size_t n) {
        const auto* u = static_cast<const std::uint8_t*>(p);
        b.insert(b.end(), u, u + n);
    };
    add(pmdmodelname, sizeof pmdmodelname);
    add(&pmdmodelnameflag, 1);
    add(pmdtwistaxis, sizeof pmdtwistaxis);
    add(pmdtwistfound, sizeof pmdtwistfound);
    add(pmdposemodel, sizeof pmdposemodel);
    add(pmdposetype, sizeof pmdposetype);
    add(&pmdposeUB2Type, 1);
    add(&pmdposeLegTopY, sizeof pmdposeLegTopY);
    add(&pmdposeEyeLevelY, sizeof pmdposeEyeLevelY);
    add(pmdposejoint, sizeof pmdposejoint);
    add(pmdposegiven, sizeof pmdposegiven);
    return b;
}

void checkname()
{
    fuzzcheck(pmdmodelname[modelnamesize - 1] == '\0' && pmdmodelname[modelnamesize - 2] == '\0',
              "the kept name lost its NULs");
    const std::size_t n = std::strlen(pmdmodelname);
    fuzzcheck(n <= static_cast<std::size_t>(pmdnamebytes), "the kept name is longer than 20 bytes");
    fuzzcheck(pmdmodelnameflag != 0 || n == 0, "a name is kept without its flag");
    char copy[modelnamesize];
    std::memcpy(copy, pmdmodelname, sizeof copy);
    fuzzcheck(cutlastsjislead(copy) == 0, "the kept name ends in a dangling lead byte");
    fuzzcheck(std::memchr(pmdposemodel, '\0', sizeof pmdposemodel) != nullptr, "the pose model name lost its NUL");
    fuzzcheck(std::memchr(pmdposetype, '\0', sizeof pmdposetype) != nullptr, "the pose type lost its NUL");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzquiet();
    const std::string path = fuzzpath("model.pmx");
    const std::u16string pathW = fuzzpathW("model.pmx");
    fuzzwritefile(path, data, size);

    opttestreset();
    pmdinforeset();
    Info.displayLevel = 0;
    const int first = pmdinforeadpath(path.c_str());
    fuzzcheck(first == 0 || first == 2, "the reader gave a result other than 0 or 2");
    checkname();
    const std::vector<std::uint8_t> narrow = kept();

    opttestreset();
    pmdinforeset();
    Info.displayLevel = 2;
    japaneseuser = size % 3 != 0 ? 0xFF : 0;
    sjisconsole = size % 3 == 1 ? 0xFF : 0;
    utf8console = size % 3 == 2 ? 0xFF : 0;
    const int second = pmdinforeadpathW(pathW.c_str());
    fuzzcheck(second == first, "the UTF-16 read gave another result");
    checkname();
    fuzzcheck(kept() == narrow, "the UTF-16 read at level 2 kept other values");

    if (first == 0) fuzzcheck(pmdposeinfowritepath(fuzzpath("pose.ini").c_str()) == 0, "the pose writer failed");

    // A model with a name and all four axes goes on to vmdsetup.ini, as Mornaveth writes it.
    bool complete = pmdmodelnameflag != 0;
    for (std::uint8_t f : pmdtwistfound) complete = complete && f != 0;
    if (complete) {
        learnposehandover();
        const std::string setup = fuzzpath("vmdsetup.ini");
        const int written = vmdsetupwritepath(setup.c_str());
        fuzzcheck(written == 0 || written == 3, "the vmdsetup.ini writer gave a result other than 0 or 3");
        if (written == 0) {
            fuzzcheck(vmdsetupreadpath(setup.c_str()) == 0, "the written vmdsetup.ini does not read back");
            // The file has no escape for a double quote: such a name ends at it.
            if (std::strchr(pmdmodelname, '"') == nullptr)
                fuzzcheck(std::strcmp(vmdsetupmodelname, pmdmodelname) == 0, "vmdsetup.ini gave back another model name");
        }
    }
    return 0;
}
