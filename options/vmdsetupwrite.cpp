// Writing vmdsetup.ini from the recorded twist rotations of a motion or a model.
#include <cmath>
#include <cstdio>

#include "options.h"
#include "support/support.h"

namespace {

constexpr double recordedmin = 0.01;  // a recorded rotation needs a vector part this long
constexpr int linefeedbyte = 0x0A;     // shown with a failed write

struct recorded {
    const char* key;
    const quat* rot;
    const char* message;
};

const recorded rotations[4] = {
    {"LA", &leftarmtwistrefrot, "Recorded 左腕捩 bone data not appropreate for learning. \n"_sj},
    {"LH", &lefthandtwistrefrot, "Recorded 左手捩 bone data not appropreate for learning. \n"_sj},
    {"RA", &rightarmtwistrefrot, "Recorded 右腕捩 bone data not appropreate for learning. \n"_sj},
    {"RH", &righthandtwistrefrot, "Recorded 右手捩 bone data not appropreate for learning. \n"_sj},
};

void putline(const char* text)
{
    for (const char* p = text; *p != '\0'; p++) wfputbyte(static_cast<unsigned char>(*p));
}

}  // namespace

float recordedlength(const quat& q)
{
    float sum = q.x * q.x + q.y * q.y + q.z * q.z;
    return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

int vmdsetupcheckrecorded()
{
    std::printf("Checking ... \n");
    for (const recorded& r : rotations) {
        // An infinite component, or one whose square overflows the float sum, would
        // pass the length test and write "nan" or "0 0 0" for the axis.
        const quat& q = *r.rot;
        bool finite = std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
                      std::isfinite(recordedlength(q));
        if (!finite || !(static_cast<double>(recordedlength(q)) >= recordedmin)) {
            sjisprintf("%s", r.message);
            return 3;
        }
    }
    std::printf("OK. \n");
    return 0;
}

int vmdsetupwrite(const char* path, const char16_t* pathW, std::uint8_t usewide)
{
    if (vmdsetupcheckrecorded() != 0) return 3;
    userprintf("Writing to  : %s \n", usewide != 0 ? "" : path);
    if ((usewide != 0 ? wfopenW(pathW) : wfopen(path)) != 0) return -1;

    char line[128];
    std::snprintf(line, sizeof line, "Model=\"%.20s\"\r\n", motionmodelname);
    putline(line);
    for (const recorded& r : rotations) {
        float x = r.rot->x, y = r.rot->y, z = r.rot->z;
        if (x < 0.0f) {
            x = -x;
            y = -y;
            z = -z;
        }
        float len = recordedlength(*r.rot);
        std::snprintf(line, sizeof line, "  %s= %g %g %g \r\n", r.key, static_cast<double>(x / len),
                      static_cast<double>(y / len), static_cast<double>(z / len));
        putline(line);
    }
    // The lines reach the file only at the close: a failure there is a failed write,
    // a refusal there (wfclose has said it) no write failure.
    const int closed = wfisclosed() != 0 ? -1 : wfclose();
    if (closed == wfrefused) return wfrefused;
    if (closed != 0) {
        std::printf("Cannot write to file at %06X=(%02X) \n", static_cast<unsigned>(wfgetpos()), linefeedbyte);
        return 4;
    }
    std::printf("OK. \n");
    return 0;
}

int vmdsetupwritepath(const char* path)
{
    return vmdsetupwrite(path, u"", 0);
}

int vmdsetupwritepathW(const char16_t* path)
{
    return vmdsetupwrite("", path, 0xFF);
}
