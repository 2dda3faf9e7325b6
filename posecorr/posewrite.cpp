// The learned-axis pose writer: the twist axes recorded from the loaded motion,
// written as a pose description file. No program calls it.
#include <cstdio>
#include <cstring>

#include "options/options.h"
#include "posecorr.h"

namespace {

constexpr int linefeedbyte = 0x0A;    // shown with a failed write

struct learned {
    const char* key;
    const quat* rot;
    bool right;  // right-side axes are written pointing toward -x, as the right arm does
};

const learned axes[4] = {
    {"LAT", &leftarmtwistrefrot, false},
    {"LWT", &lefthandtwistrefrot, false},
    {"RAT", &rightarmtwistrefrot, true},
    {"RWT", &righthandtwistrefrot, true},
};

}  // namespace

int vmdposeinfowrite(const char* path, const char16_t* pathW, std::uint8_t usewide)
{
    if (vmdsetupcheckrecorded() != 0) return 3;

    char name[modelnamesize + 1] = {};
    std::memcpy(name, motionmodelname, sizeof motionmodelname);
    char model[3 * sizeof name] = {};
    if (name[0] != '\0') sjis2utf8(model, name);
    char version[versionstringsize + 1] = {};
    std::memcpy(version, versionstring, sizeof versionstring);

    userprintf("Writing to  : %s \n", usewide != 0 ? "" : path);
    if ((usewide != 0 ? wfopenW(pathW) : wfopen(path)) != 0) return -1;
    char line[256];
    if (model[0] != '\0') {
        std::snprintf(line, sizeof line, "Model=\"%s\"\r\n", model);
        wfputstr(line);
    }
    wfputstr("Type=\"VMD-ext\"\r\n");
    if (version[0] != '\0') {
        std::snprintf(line, sizeof line, "Ver= %s \r\n", version);
        wfputstr(line);
    }
    for (const learned& a : axes) {
        float x = a.rot->x, y = a.rot->y, z = a.rot->z;
        if (x < 0.0f) {
            x = -x;
            y = -y;
            z = -z;
        }
        const float len = recordedlength(*a.rot);
        x = x / len;
        y = y / len;
        z = z / len;
        if (a.right) {
            x = -x;
            y = -y;
            z = -z;
        }
        std::snprintf(line, sizeof line, "  %s= %g %g %g \r\n", a.key, static_cast<double>(x), static_cast<double>(y),
                      static_cast<double>(z));
        wfputstr(line);
    }
    // The lines reach the file only at the close: a failure there is a failed write.
    if (wfisclosed() != 0 || wfclose() != 0) {
        std::printf("Cannot write to file at %06X=(%02X) \n", static_cast<unsigned>(wfgetpos()), linefeedbyte);
        return 4;
    }
    std::printf("OK. \n");
    return 0;
}

int vmdposeinfowritepath(const char* path)
{
    return vmdposeinfowrite(path, u"", 0);
}

int vmdposeinfowritepathW(const char16_t* path)
{
    return vmdposeinfowrite("", path, 0xFF);
}
