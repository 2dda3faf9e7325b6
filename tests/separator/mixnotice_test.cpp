// What the mixing of a file left above the accuracy, told in whole runs: one line a
// file, before the file is written, naming every bone it concerns.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "support/sjisliteral.h"
#include "tests/motion/vmdbuilder.h"
#include "tests/separator/progrun.h"

namespace {

std::array<float, 4> turn(float x, float y, float z, float degrees)
{
    const double h = degrees * 3.141592653589793 / 360.0;
    const double n = std::sqrt(static_cast<double>(x * x + y * y + z * z));
    const double s = std::sin(h) / n;
    return {static_cast<float>(x * s), static_cast<float>(y * s), static_cast<float>(z * s),
            static_cast<float>(std::cos(h))};
}

// Both arms turn over one span of three million frames while their twist bones keep
// a turn of their own: at accuracy 0 the mix of such keys, which lie far apart, is
// measured at a stride and left with the float rounding of its composite.
std::string farmotion()
{
    vmdbuild::file f;
    const int far = 3000000;
    const char* const pairs[2][2] = {{"左腕"_sj, "左腕捩"_sj}, {"右腕"_sj, "右腕捩"_sj}};
    for (const auto& p : pairs) {
        f.bones.push_back(vmdbuild::bone{p[0], 0});
        f.bones.push_back(vmdbuild::bone{p[0], far, {}, turn(1, 0, 0, 100)});
        f.bones.push_back(vmdbuild::bone{p[1], 0, {}, turn(0, 1, 0, 20)});
        f.bones.push_back(vmdbuild::bone{p[1], far, {}, turn(0, 1, 0, 20)});
    }
    return vmdbuild::bytes(f);
}

int occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) n++;
    return n;
}

}  // namespace

TEST(MixNotice, OneLineAFileBeforeItIsWritten)
{
    progscratch s("brellow");
    s.write("in/a.vmd", farmotion());
    s.write("in/b.vmd", farmotion());
    const progrun r = s.run({"-ND", "-A0", "in/a.vmd", "in/b.vmd"});
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string line = " Attn: mixing left errors above the accuracy in [左腕] [右腕]: the largest found ";
    EXPECT_EQ(occurrences(r.out, line), 2) << r.out;
    EXPECT_EQ(occurrences(r.out, "(below what float rotations tell apart, measured coarsely). \n"), 2) << r.out;
    const std::size_t first = r.out.find(line);
    const std::size_t second = r.out.find(line, first + 1);
    const std::size_t writea = r.out.find("Writing to  : in/a-mix.vmd");
    const std::size_t writeb = r.out.find("Writing to  : in/b-mix.vmd");
    ASSERT_NE(writea, std::string::npos) << r.out;
    ASSERT_NE(writeb, std::string::npos) << r.out;
    EXPECT_LT(first, writea);
    EXPECT_LT(writea, second);
    EXPECT_LT(second, writeb);
}
