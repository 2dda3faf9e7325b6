// The pose writer of the model tool: what the PMX reader kept, as a pose
// description file. No program calls it.
#include <cstdio>

#include "learnpose.h"
#include "platform/platform.h"

namespace {

constexpr int linefeedbyte = 0x0A;  // shown with a failed write

// Keys the writer adds to the pose keys: the eye bones, which no reader keeps.
constexpr const char* lefteyekey = "LEY=";
constexpr const char* righteyekey = "REY=";

const char* keyof(int joint)
{
    return posekeys[static_cast<std::size_t>(phELY - phModel + 1 + joint)].key;
}
static_assert(posekeys[phELY - phModel + 1].field == 0);

void putjoint(int slot, const char* key)
{
    if (pmdposegiven[slot] == 0) return;
    const quat& q = pmdposejoint[slot];
    char line[96];
    std::snprintf(line, sizeof line, "  %s %g %g %g \r\n", key, static_cast<double>(q.x), static_cast<double>(q.y),
                  static_cast<double>(q.z));
    wfputstr(line);
}

}  // namespace

int pmdposeinfowrite(const char* path, const char16_t* pathW, std::uint8_t usewide)
{
    if (usewide != 0) {
        static char shown[4 * exedirsize];
        if (plat_utf16toutf8(pathW, shown, sizeof shown) < 0) shown[0] = '\0';
        userprintf("Writing to  : %s \n", shown);
        if (wfopenW(pathW) != 0) return -1;
    } else {
        userprintf("Writing to  : %s \n", path);
        if (wfopen(path) != 0) return -1;
    }

    char line[pmdposemodelsize + 16];
    if (pmdposemodel[0] != '\0') {
        std::snprintf(line, sizeof line, "Model=\"%s\"\r\n", pmdposemodel);
        wfputstr(line);
    }
    if (pmdposetype[0] != '\0') {
        std::snprintf(line, sizeof line, "Type=\"%s\"\r\n", pmdposetype);
        wfputstr(line);
    }
    char version[versionstringsize + 1] = {};
    for (int k = 0; k < versionstringsize && versionstring[k] != '\0'; k++) version[k] = versionstring[k];
    if (version[0] != '\0') {
        std::snprintf(line, sizeof line, "Ver= %s \r\n", version);
        wfputstr(line);
    }
    if (pmdposeUB2Type != 0) {
        std::snprintf(line, sizeof line, "U2T= %d \r\n", pmdposeUB2Type);
        wfputstr(line);
    }
    if (pmdposeLegTopY != 0.0f) {
        std::snprintf(line, sizeof line, "LTY= %g \r\n", static_cast<double>(pmdposeLegTopY));
        wfputstr(line);
    }
    if (pmdposeEyeLevelY != 0.0f) {
        std::snprintf(line, sizeof line, "ELY= %g \r\n", static_cast<double>(pmdposeEyeLevelY));
        wfputstr(line);
    }
    // The joints in the order of the key table, but for the head group: the eye
    // centre follows MTH=, the eye bones follow HED=. LHT= and RHT= come from the
    // wrist's tail when the model gave it as an offset, else from the hand-tip bone.
    for (const posekey& k : posekeys) {
        if (k.field < 0 || k.field == pjEYC) continue;
        if (k.field == pjLHT && pmdposegiven[pjLHT] == 0)
            putjoint(pmdLHT2, k.key);
        else if (k.field == pjRHT && pmdposegiven[pjRHT] == 0)
            putjoint(pmdRHT2, k.key);
        else
            putjoint(k.field, k.key);
        if (k.field == pjMTH) putjoint(pjEYC, keyof(pjEYC));
        if (k.field == pjHED) {
            putjoint(pmdLEY, lefteyekey);
            putjoint(pmdREY, righteyekey);
        }
    }
    // The lines reach the file only at the close: a failure there is a failed write.
    if (wfisclosed() != 0 || wfclose() != 0) {
        std::printf("Cannot write to file at %06X=(%02X) \n", static_cast<unsigned>(wfgetpos()), linefeedbyte);
        return 4;
    }
    std::printf("OK. \n");
    return 0;
}

int pmdposeinfowritepath(const char* path)
{
    return pmdposeinfowrite(path, u"", 0);
}

int pmdposeinfowritepathW(const char16_t* path)
{
    return pmdposeinfowrite("", path, 0xFF);
}
