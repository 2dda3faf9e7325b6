// sepfixtures DIR
// Writes the small motions of the separator's tests into DIR (made when missing):
// model "testmodel", linear curves, all five section counts, position (0, 0, 0) and
// rotation (0, 0, 0, 1) unless a fixture says otherwise.
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/sjisliteral.h"
#include "tests/motion/vmdbuilder.h"

namespace {

using vmdbuild::bone;
using quatv = std::array<float, 4>;
using posv = std::array<float, 3>;

// Unit quaternions with only x and w set satisfy x² + w² = 1: 0.173648² + 0.984808² ≈ 0.03015 +
// 0.96985 = 1; X20 and Z20 turn about +X and +Z, with w = cos 10° for a 20-degree turn.
constexpr quatv X20{0.173648f, 0.0f, 0.0f, 0.984808f};
constexpr quatv Z20{0.0f, 0.0f, 0.173648f, 0.984808f};
// LA60 and LA30 share the axis (0.819742, -0.572734, 0) used by the jump fixture: 0.409871 / sin
// 30° = 0.819742, and w = cos 30° and cos 15° give 60 and 30 degrees.
constexpr quatv LA60{0.409871f, -0.286367f, 0.0f, 0.866025f};
constexpr quatv LA30{0.212165f, -0.148234f, 0.0f, 0.965926f};
constexpr quatv rest{0.0f, 0.0f, 0.0f, 1.0f};
constexpr posv zero{0.0f, 0.0f, 0.0f};

// Keys default to the rest rotation and the zero position, so most fixtures only name the bone and
// the frame.
bone key(const char* name, int frame, quatv rot = rest, posv pos = zero)
{
    bone b;
    b.name = name;
    b.frame = frame;
    b.pos = pos;
    b.rot = rot;
    return b;
}

struct fixture {
    const char* file;
    vmdbuild::file motion;
};

// Every fixture gets the model name "testmodel"; only the bone keys and, for ik20, the IK shows
// differ.
vmdbuild::file motion(std::vector<bone> bones)
{
    vmdbuild::file f;
    f.model = "testmodel";
    f.bones = std::move(bones);
    return f;
}

std::vector<fixture> fixtures()
{
    // The two upper-body names differ only in a half-width versus a full-width final digit, so
    // ub2a and ub2b hold two distinct tracks.
    const char* ub2 = "上半身2"_sj;
    const char* ub2ext = "上半身２"_sj;
    const char* center = "センター"_sj;
    std::vector<fixture> all;
    // The two tracks interleave: ub2 at 0, 10, 20, 30, 40 and ub2ext at 5, 15, 25, all inside the
    // ub2 range.
    all.push_back({"ub2a.vmd", motion({key(ub2, 0), key(ub2, 10), key(ub2, 20), key(ub2, 30), key(ub2, 40),
                                       key(ub2ext, 5, X20), key(ub2ext, 15, X20), key(ub2ext, 25, X20)})});
    // Here ub2 stops at frame 10 while ub2ext goes on to 45, past the last ub2 key.
    all.push_back({"ub2b.vmd", motion({key(ub2, 0), key(ub2, 10, X20), key(ub2ext, 5, X20), key(ub2ext, 15, X20),
                                       key(ub2ext, 25, X20), key(ub2ext, 35, X20), key(ub2ext, 45, X20)})});
    // Two center keys share frame 5 with y positions 1 and 3, which gives a duplicate-frame case.
    all.push_back({"dup.vmd", motion({key(center, 0), key(center, 5, rest, {0.0f, 1.0f, 0.0f}),
                                      key(center, 5, rest, {0.0f, 3.0f, 0.0f}), key(center, 9)})});
    all.push_back({"center.vmd", motion({key(center, 0, rest, {0.0f, 1.0f, 0.0f}),
                                         key(center, 10, rest, {0.0f, 2.0f, 0.0f})})});
    const char* larm = "左腕"_sj;
    const char* larmtwist = "左腕捩"_sj;
    all.push_back({"twist.vmd", motion({key(larm, 0), key(larm, 30, LA60), key(larm, 60), key(larmtwist, 0),
                                        key(larmtwist, 30, LA30), key(larmtwist, 60)})});
    const char* lhandtwist = "左手捩"_sj;
    // The three keys hold the same Z20 rotation, so the track is constant.
    all.push_back({"handtwist.vmd", motion({key(lhandtwist, 0, Z20), key(lhandtwist, 5, Z20),
                                            key(lhandtwist, 10, Z20)})});
    const char* mother = "全ての親"_sj;
    const char* groove = "グルーブ"_sj;
    all.push_back({"mg.vmd", motion({key(mother, 0), key(center, 0), key(groove, 0),
                                     key(mother, 10, rest, {0.0f, 0.0f, 1.0f}),
                                     key(center, 10, rest, {0.0f, 1.0f, 0.0f}),
                                     key(groove, 10, rest, {0.0f, 0.5f, 0.0f})})});
    // A motion with one center key plus one IK show at frame 0, with show set to 1 and a single
    // entry whose name is 20 characters long, as the file name ik20 says.
    vmdbuild::file ik = motion({key(center, 0)});
    vmdbuild::showik s;
    s.frame = 0;
    s.show = 1;
    s.entries.push_back({"ABCDEFGHIJKLMNOPQRST", 1});
    ik.showiks.push_back(s);
    all.push_back({"ik20.vmd", ik});
    {
        // The elbow's roll about the left-arm axis jumps across the half turn: the
        // abnormal pose of the elbow separation, the arm at rest.
        constexpr double deg[7] = {0.0, 100.0, 150.0, 179.0, -170.0, -100.0, -40.0};
        // Each key is a roll about the unit axis (ax, ay, 0): 0.819742² + 0.572734² ≈ 1.
        constexpr double ax = 0.819742, ay = -0.572734, pi = 3.14159265358979323846;
        std::vector<bone> keys;
        for (int i = 0; i < 7; i++) {
            // h is half the angle in radians: 100 degrees gives h = 100·π/360 ≈ 0.8727, so x ≈
            // 0.766·0.819742 ≈ 0.628, y ≈ -0.439, w ≈ 0.643.
            const double h = deg[i] * pi / 360.0;
            // From 179 to -170 degrees, h goes from about 89.5 to -85 degrees, so sin h flips sign
            // and x and y swap sign between frames 30 and 40.
            const quatv roll{static_cast<float>(std::sin(h) * ax), static_cast<float>(std::sin(h) * ay), 0.0f,
                             static_cast<float>(std::cos(h))};
            keys.push_back(key("左ひじ"_sj, i * 10, roll));
        }
        all.push_back({"jump.vmd", motion(keys)});
    }

    // Mixing sequences: neck, upper bodies, groove, leg IKs, parent of all, shoulder P,
    // wrist, and positions on rotation-only bones.
    {
        constexpr quatv Z40{0.0f, 0.0f, 0.342020f, 0.939693f};
        constexpr quatv X90{0.707107f, 0.0f, 0.0f, 0.707107f};
        constexpr quatv LH30{0.196502f, -0.168445f, -0.000613f, 0.965926f};
        const char* neck = "首"_sj;
        const char* head = "頭"_sj;
        all.push_back({"neckhead.vmd", motion({key(neck, 0), key(neck, 30, Z40), key(head, 0), key(head, 15, X20),
                                               key(head, 30)})});
        const char* ub = "上半身"_sj;
        const char* ub3 = "上半身3"_sj;
        all.push_back({"upperbody.vmd", motion({key(ub, 0), key(ub, 20, X20), key(ub2, 0), key(ub2, 10, Z40),
                                                key(ub2, 20), key(ub3, 0), key(ub3, 20, X20)})});
        all.push_back({"groove.vmd", motion({key(center, 0), key(center, 30, rest, {2.0f, 0.0f, 0.0f}),
                                             key(center, 60), key(groove, 0),
                                             key(groove, 20, rest, {0.0f, 1.0f, 0.0f}), key(groove, 40)})});
        const char* lik = "左足ＩＫ"_sj;
        const char* rik = "右足ＩＫ"_sj;
        // Both leg IK tracks move the same way in y and z but mirror each other in x.
        all.push_back({"legik.vmd", motion({key(lik, 0, rest, {1.0f, 0.0f, 0.0f}),
                                            key(lik, 30, rest, {1.0f, 0.5f, 2.0f}),
                                            key(rik, 0, rest, {-1.0f, 0.0f, 0.0f}),
                                            key(rik, 30, rest, {-1.0f, 0.5f, 2.0f})})});
        all.push_back({"mother.vmd", motion({key(mother, 0), key(mother, 30, X90, {0.0f, 0.0f, 5.0f}),
                                             key(center, 0), key(center, 30, rest, {0.0f, 1.0f, 0.0f}),
                                             key(lik, 0), key(lik, 30, rest, {1.0f, 0.0f, 0.0f})})});
        const char* lshp = "左肩P"_sj;
        const char* lsh = "左肩"_sj;
        all.push_back({"shoulderp.vmd", motion({key(lshp, 0), key(lshp, 30, Z20), key(lsh, 0), key(lsh, 30),
                                                key(larm, 0), key(larm, 30)})});
        const char* lelbow = "左ひじ"_sj;
        const char* lwrist = "左手首"_sj;
        all.push_back({"wrist.vmd", motion({key(lelbow, 0), key(lelbow, 30, Z40), key(lelbow, 60), key(lwrist, 0),
                                            key(lwrist, 30, LH30), key(lwrist, 60)})});
        // Tiny positions, around 0.0001, on the arm, which the section comment lists as a
        // rotation-only bone.
        all.push_back({"poskeys.vmd", motion({key(larm, 0, rest, {0.0001f, 0.0f, 0.0f}),
                                              key(larm, 10, rest, {0.00011f, 0.0f, 0.0f}),
                                              key(larm, 20, rest, {0.0f, -0.0002f, 0.0f})})});
    }
    return all;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sepfixtures DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // mkdir makes only DIR itself, not missing parents; its result is not checked, so an existing
    // DIR is fine and any other failure surfaces as the write error below.
    mkdir(dir.c_str(), 0777);
    for (const fixture& f : fixtures()) {
        const std::string path = dir + "/" + f.file;
        // Each fixture is encoded in full before the file is opened, and writing stops at the
        // first failing file with status 1.
        const std::string data = vmdbuild::bytes(f.motion);
        std::FILE* out = std::fopen(path.c_str(), "wb");
        // A failed open, a short write or a failed close all count as a write failure, so a file
        // that was cut short is reported.
        if (out == nullptr || std::fwrite(data.data(), 1, data.size(), out) != data.size() || std::fclose(out) != 0) {
            std::fprintf(stderr, "sepfixtures: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
