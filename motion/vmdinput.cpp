// Reading an input motion by either form of its path, the sorting-only run of one
// input and the start-up clear; shared by the drivers that read VMD files.
#include <cstdio>
#include <string>

#include "motion.h"
#include "options/options.h"
#include "support/support.h"

int vmdreadretry(const char* path, const char16_t* pathW, std::uint8_t* readwide, std::uint8_t append)
{
    *readwide = 0;
    int rc = vmdreadpath(path, append);
    if (rc != -1) return rc;
    ansipathfailed = 0xFF;
    std::printf("Re-opening in UTF-16. \n");
    *readwide = 0xFF;
    rc = vmdreadpathW(pathW, append);
    if (rc == -1) {
        widepathfailed = 0xFF;
        std::printf("Failed in re-opening in UTF-16. \n");
    }
    return rc;
}

namespace {

// The sorted output's name pair may be the caller's own for this call only: its claim
// ends with the call.
struct sortclaim {
    ~sortclaim() { endoutputclaim(); }
};

}  // namespace

int vmdsortfile(const std::string& path, const std::u16string& pathW, const std::string& base,
                const std::u16string& baseW, std::string& out, std::u16string& outW)
{
    const sortclaim ends;
    freeoutputname(out, outW, base, baseW, "-sort");
    if (chkoutputnotrunput(out, outW) != 0) return -1;  // every number taken, the plain name an input

    std::uint8_t readwide = 0;
    int rc = vmdreadretry(path.c_str(), pathW.c_str(), &readwide);
    if (rc != 0) {
        userprintf("Other error in reading %s \n", path.c_str());
        return rc;
    }
    // The writer sorts every section by frame; it reads header and trailer again from
    // the input by the form of the path that was read.
    if (readwide == 0) {
        rc = vmdwritepath(out.c_str(), path.c_str());
        if (rc != 0 && rc != wfrefused) userprintf("Failed in writing VMD in ANSI: %s \n", out.c_str());
    } else {
        rc = vmdwritepathW(outW.c_str(), pathW.c_str());
        if (rc != 0 && rc != wfrefused) userprintf("Failed in writing VMD in UTF-16: %s \n", out.c_str());
    }
    if (rc == wfrefused) return rcopenfailed;  // refused when complete, as before the write
    if (rc != 0) return rc;
    std::printf("done. \n");
    sortedfilecnt++;
    return 0;
}

void startupclear()
{
    lastmotionmodelname[0] = '\0';
    outputmodelname[0] = '\0';
    FixedOutputFileName[0] = '\0';
    setdefaultiknames();
    vmdfreeblockmem();
    orgnumdat = 0;
}
