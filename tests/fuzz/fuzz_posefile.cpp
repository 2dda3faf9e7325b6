// Fuzz target of the pose description reader and the correction set-up. The input
// is written as a file and read into the target side by narrow path and, from the
// same start, by UTF-16 path: both must leave the same state; a second read of the
// same file on top changes nothing. Then the file goes into the source side too,
// and the set-up, the twist-axis hand-over and their lines run. With one skeleton
// on both sides every correction is the identity unless it is not finite.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fuzzcommon.h"
#include "options/options.h"
#include "options/testreset.h"
#include "posecorr/posecorr.h"
#include "posecorr/posetestreset.h"
#include "support/support.h"

namespace {

bool terminated(const char* text)
{
    return std::memchr(text, '\0', posetextsize) != nullptr;
}

bool terminated(const char16_t* text)
{
    for (int i = 0; i < posetextsize; i++)
        if (text[i] == 0) return true;
    return false;
}

void checkside(const posedesc& d)
{
    fuzzcheck(terminated(d.model) && terminated(d.modelsj) && terminated(d.type) && terminated(d.typesj),
              "a pose text lost its NUL");
    fuzzcheck(terminated(d.modelW) && terminated(d.typeW), "a UTF-16 pose text lost its zero unit");
    for (int j = 0; j < posejointcount; j++) {
        if (d.given[j] == 0) continue;
        const quat& q = d.joints[j];
        fuzzcheck(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z), "a present joint is not finite");
        fuzzcheck(q.w == 0.0f, "a present joint has w != 0");
    }
}

void checksame(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, const char* what)
{
    const char* differs = posetestdiff(a, b);
    if (differs == nullptr) return;
    const std::string message = std::string(what) + ": differs in the " + differs;
    fuzzcheck(false, message.c_str());
}

bool finite(const quat& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

void checkidentity(const quat& q, const char* what)
{
    if (!finite(q)) return;
    const bool identity = q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f;
    fuzzcheck(identity, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzquiet();
    const std::string path = fuzzpath("trgpose.ini");
    const std::u16string pathW = fuzzpathW("trgpose.ini");
    fuzzwritefile(path, data, size);

    opttestreset();
    posetestreset();
    fuzzcheck(trgposeinforeadpath(path.c_str(), 0xFF) == 0, "the reader refused an existing file");
    checkside(trgposeinfo);
    const std::vector<std::uint8_t> narrow = posetestsave();
    posetestreset();
    fuzzcheck(trgposeinforeadpathW(pathW.c_str(), 0xFF) == 0, "the reader refused an existing file by UTF-16 path");
    checksame(narrow, posetestsave(), "narrow and UTF-16 read");
    fuzzcheck(trgposeinforeadpath(path.c_str(), 0xFF) == 0, "the reader refused a second read");
    checksame(narrow, posetestsave(), "a second read of the same file");

    fuzzcheck(trgposeinforeadpath(path.c_str(), 0) == 0, "the reader refused the file for the source side");
    checkside(srcposeinfo);
    fuzzcheck(posecnvsetup(1) == 0, "the set-up gave a result other than 0");
    for (int b = 0; b < posebonecount; b++) {
        checkidentity(posesolved.corr[b], "one skeleton on both sides gave a correction that is no identity");
        checkidentity(posesolved.parent[b], "one skeleton on both sides gave a parent correction that is no identity");
    }
    for (const quat& q : posesolved.trunk) checkidentity(q, "a trunk correction is no identity");
    fuzzcheck(posetwistaxisfill() == 0 && posetwistaxislines(1) == 0,
              "the twist-axis hand-over gave a result other than 0");
    return 0;
}
