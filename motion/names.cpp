// Track names, orders and checks shared inside the motion store.
#include <array>
#include <cstdio>
#include <cstring>

#include "motionint.h"
#include "options/options.h"

namespace {

constexpr const char* refnames[16] = {"Xax", "Yax", "Zax", "Rax", "Xay", "Yay", "Zay", "Ray",
                                      "Xbx", "Ybx", "Zbx", "Rbx", "Xby", "Yby", "Zby", "Rby"};

// "  bz[%d]!=%s \n" for each byte b from 19 on that is checked: byte j of row r is
// compared with reference j + r.
constexpr int difflinebytes = 15;
constexpr std::array<std::array<char, difflinebytes>, 64> difflines = [] {
    std::array<std::array<char, difflinebytes>, 64> lines{};
    for (int b = 19; b < 64; b++) {
        const int ref = b % 16 + b / 16;
        if (ref > 15) continue;
        const char* name = refnames[ref];
        lines[static_cast<std::size_t>(b)] = {' ', ' ', 'b', 'z', '[', static_cast<char>('0' + b / 10),
                                               static_cast<char>('0' + b % 10), ']', '!', '=', name[0], name[1],
                                               name[2], ' ', '\n'};
    }
    return lines;
}();

}  // namespace

// The interpolation rows 1-3 must repeat row 0 shifted; differences are reported.
// A key of a damaged motion can differ in 40 bytes: its lines are put together and
// written at once, the usual form taken from a table instead of printf's formatting.
void checkinterp(const std::uint8_t* bz)
{
    std::uint8_t ref[16];
    for (int p = 0; p < 16; p++) ref[p] = bz[p];
    ref[2] = bz[32];
    ref[3] = bz[33];
    char out[2048];  // at most 3 lines of 30 bytes and 37 of 15
    std::size_t n = 0;
    for (int r = 1; r <= 3; r++) {
        for (int j = 0; j + r <= 15; j++) {
            const int b = 16 * r + j;
            if (bz[b] == ref[j + r]) continue;  // the usual case
            if (b <= 18) {
                int len = std::snprintf(out + n, sizeof out - n, "  bz[%d](=%02X)!=%s(=%02X) \n", b, bz[b],
                                        refnames[j + r], ref[j + r]);
                if (len > 0) n += static_cast<std::size_t>(len);
                continue;
            }
            std::memcpy(out + n, difflines[static_cast<std::size_t>(b)].data(), difflinebytes);
            n += difflinebytes;
        }
    }
    if (n > 0) std::fwrite(out, 1, n, stdout);
}

void hexdump::add(int c)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    line[n++] = digits[(c >> 4) & 15];
    line[n++] = digits[c & 15];
    line[n++] = ' ';
    if (++total % 16 == 0) {
        line[n++] = '\n';
        std::fwrite(line, 1, n, stdout);
        n = 0;
    }
}

void hexdump::finish()
{
    if (n > 0) std::fwrite(line, 1, n, stdout);
    n = 0;
}

tracknames tracknamemap(const std::vector<int>& order)
{
    tracknames map;
    auto add = [&map](const char* name, int t) {
        std::vector<int>& list = map[std::string(name, strnlen(name, iknamesize))];
        if (list.empty() || list.back() != t) list.push_back(t);
    };
    const struct {
        int track;
        const char* japanese;
        const char* english;
    } iknames[] = {
        {tkLeftArmIK, nameLAKJ, nameLAKE},    {tkRightArmIK, nameRAKJ, nameRAKE},
        {tkLeftLegIK, nameLLKJ, nameLLKE},    {tkRightLegIK, nameRLKJ, nameRLKE},
        {tkLeftLegIKp, nameLLKPJ, nameLLKPE}, {tkRightLegIKp, nameRLKPJ, nameRLKPE},
    };
    for (int t : order) {
        add(trackbonenames[static_cast<std::size_t>(t)], t);
        if (t == tkUpperBody3) add(upperbody3fullwidth, t);
        if (t == tkUpperBody2) add(upperbody2fullwidth, t);
        for (const auto& ik : iknames) {
            if (ik.track != t) continue;
            add(ik.japanese, t);
            add(ik.english, t);
        }
    }
    return map;
}

std::vector<int> loadorder()
{
    std::vector<int> order;
    for (int t = 0; t < trackcount; t++) order.push_back(t);
    return order;
}

std::vector<int> appendorder()
{
    std::vector<int> order = {tkCtrlCenter, tkMotherCenter, tkCenterBone, tkGrooveBone, tkHeadBone, tkNeckBone,
                              tkUpperBody3, tkUpperBody2, tkUpperBody, tkLowerBody, tkWaistBone, tkLeftShoulder,
                              tkLeftShoulderP, tkRightShoulder, tkRightShoulderP};
    for (int t = tkLeftThumb0; t <= tkRightLittle3; t++) order.push_back(t);  // thumbs, then fingers
    for (int t = tkLeftArm; t <= tkRightFoot; t++) order.push_back(t);        // arms, IK bones, legs
    return order;
}

bool inconvrange(std::int32_t frame)
{
    auto f = static_cast<std::uint32_t>(frame);
    return static_cast<std::uint32_t>(convFromFrame) <= f && f <= static_cast<std::uint32_t>(convToFrame);
}

int checkblockmem(const char* fn)
{
    if (vmddat == nullptr) {
        std::printf("Fail: %s(): data already lost. \n", fn);
        return -1;
    }
    if (maxalloc <= 0) {
        std::printf("Fail: %s(): maxalloc < 0. \n", fn);
        return -1;
    }
    if (numdat < 0) {
        std::printf("Fail: %s(): actual num dat < 0. \n", fn);
        return -1;
    }
    return 0;
}
