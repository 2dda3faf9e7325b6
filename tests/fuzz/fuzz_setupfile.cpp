// Fuzz target of the two setup-file readers. The input is written as a file and
// read as an option-setup file by narrow and by UTF-16 path, each time from the
// state at start-up (static values, then the default block), and then as
// vmdsetup.ini by both paths from the static values. Both paths must leave the same
// settings and give the same result; every text setting must stay NUL-terminated.
#include <cstring>
#include <string>
#include <vector>

#include "fuzzcommon.h"
#include "options/options.h"
#include "options/testreset.h"
#include "support/support.h"

namespace {

void startup()
{
    opttestreset();
    setoptiondefaults();
}

bool terminated(const char* text, std::size_t size)
{
    return std::memchr(text, '\0', size) != nullptr;
}

void checktexts()
{
    const char* names[] = {nameLAKJ, nameLAKE, nameRAKJ, nameRAKE, nameLLKJ, nameLLKE,
                           nameRLKJ, nameRLKE, nameLLKPJ, nameLLKPE, nameRLKPJ, nameRLKPE};
    for (const char* name : names) fuzzcheck(terminated(name, iknamesize), "an IK bone name lost its NUL");
    fuzzcheck(terminated(FixedOutputFileName, fixednamesize), "the fixed output name lost its NUL");
    fuzzcheck(numPoseEstimationResetL >= 0 && numPoseEstimationResetL < poseresetsize &&
                  numPoseEstimationResetR >= 0 && numPoseEstimationResetR < poseresetsize,
              "a pose-estimation reset list holds more than 63 frames");
    fuzzcheck(terminated(vmdsetupmodelname, vmdsetupnamesize), "the vmdsetup.ini model name lost its NUL");
    bool wideend = false;
    for (char16_t unit : vmdsetupmodelnameW) wideend = wideend || unit == 0;
    fuzzcheck(wideend, "the UTF-16 vmdsetup.ini model name lost its zero unit");
}

// Aborts naming the first setting in which the two reads differ.
void checksame(const std::vector<std::uint8_t>& narrow, const std::vector<std::uint8_t>& wide, const char* reader)
{
    const char* differs = opttestdiff(narrow, wide);
    if (differs == nullptr) return;
    std::string what = std::string(reader) + ": the narrow and the UTF-16 read differ in " + differs;
    fuzzcheck(false, what.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzquiet();
    const std::string path = fuzzpath("setup.ini");
    const std::u16string pathW = fuzzpathW("setup.ini");
    fuzzwritefile(path, data, size);

    startup();
    fuzzcheck(setupreadpath(path.c_str()) == 0, "the option-setup reader refused an existing file");
    checktexts();
    const std::vector<std::uint8_t> narrow = opttestsave();
    startup();
    fuzzcheck(setupreadpathW(pathW.c_str()) == 0, "the option-setup reader refused an existing file by UTF-16 path");
    checksame(narrow, opttestsave(), "option-setup reader");

    opttestreset();
    const int rc = vmdsetupreadpath(path.c_str());
    fuzzcheck(rc == 0 || rc == 3, "the vmdsetup.ini reader gave a result other than 0 or 3");
    checktexts();
    const std::vector<std::uint8_t> axes = opttestsave();
    opttestreset();
    fuzzcheck(vmdsetupreadpathW(pathW.c_str()) == rc, "the vmdsetup.ini reader's result depends on the path");
    checksame(axes, opttestsave(), "vmdsetup.ini reader");
    return 0;
}
