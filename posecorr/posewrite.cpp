// The learned-axis pose writer: the twist axes recorded from the loaded motion,
// written as a pose description file. No program calls it.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "posecorr.h"

namespace {

constexpr double recordedmin = 0.01;  // a recorded rotation needs a vector part this long
constexpr int linefeedbyte = 0x0A;    // shown with a failed write

struct learned {
    const char* key;
    const quat* rot;
    const char* message;
    bool right;  // right-side axes are written pointing toward -x, as the right arm does
};

const learned axes[4] = {
    {"LAT", &leftarmtwistrefrot, "Recorded 左腕捩 bone data not appropreate for learning. \n"_sj, false},
    {"LWT", &lefthandtwistrefrot, "Recorded 左手捩 bone data not appropreate for learning. \n"_sj, false},
    {"RAT", &rightarmtwistrefrot, "Recorded 右腕捩 bone data not appropreate for learning. \n"_sj, true},
    {"RWT", &righthandtwistrefrot, "Recorded 右手捩 bone data not appropreate for learning. \n"_sj, true},
};

float length3(const quat& q)
{
    float sum = q.x * q.x + q.y * q.y + q.z * q.z;
    return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

}  // namespace

int vmdposeinfowrite(const char* path, const char16_t* pathW, std::uint8_t usewide)
{
    std::printf("Checking ... \n");
    for (const learned& a : axes) {
        if (!(static_cast<double>(length3(*a.rot)) >= recordedmin)) {
            std::printf("%s", a.message);
            return 3;
        }
    }
    std::printf("OK. \n");

    char name[modelnamesize + 1] = {};
    std::memcpy(name, motionmodelname, sizeof motionmodelname);
    char model[3 * sizeof name] = {};
    if (name[0] != '\0') sjis2utf8(model, name);
    char version[versionstringsize + 1] = {};
    std::memcpy(version, versionstring, sizeof versionstring);

    std::printf("Writing to  : %s \n", usewide != 0 ? "" : path);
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
        const float len = length3(*a.rot);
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
