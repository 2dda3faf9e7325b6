// The built-in twist axes: their exact single-precision bits, negative zeros
// included, and the set flags left as they were.
#include <bit>
#include <cstdint>

#include <gtest/gtest.h>

#include "options/options.h"
#include "support/support.h"

TEST(twistaxessetbuiltin, WritesTheExactAxesAndLeavesTheSetFlags)
{
    quat* axes[4] = {&twistaxisLA, &twistaxisLH, &twistaxisRA, &twistaxisRH};
    std::uint8_t* flags[4] = {&twistaxisLAset, &twistaxisLHset, &twistaxisRAset, &twistaxisRHset};
    quat savedaxes[4];
    std::uint8_t savedflags[4];
    for (int i = 0; i < 4; i++) {
        savedaxes[i] = *axes[i];
        savedflags[i] = *flags[i];
        *axes[i] = quat{5.0f, 5.0f, 5.0f, 5.0f};
    }
    const std::uint8_t preset[4] = {0x00, 0xFF, 0x5A, 0x01};
    for (int i = 0; i < 4; i++) *flags[i] = preset[i];

    twistaxessetbuiltin();

    // x, y, z, w of LA, LH, RA, RH as IEEE single bit patterns.
    const std::uint32_t want[4][4] = {
        {0x3E67FA1A, 0xBE2213A1, 0x80000000, 0x3F7607B3},
        {0x3E93C9CD, 0xBE7D5F9A, 0xBA6BE0B1, 0x3F6CC6D6},
        {0x3E9F9160, 0x3E5EF8CF, 0x80000000, 0x3F6CC6C5},
        {0x3E1E4367, 0x3E07AA69, 0x39FC9991, 0x3F7AA3AD},
    };
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(axes[i]->x), want[i][0]);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(axes[i]->y), want[i][1]);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(axes[i]->z), want[i][2]);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(axes[i]->w), want[i][3]);
        EXPECT_EQ(*flags[i], preset[i]);
    }
    for (int i = 0; i < 4; i++) {
        *axes[i] = savedaxes[i];
        *flags[i] = savedflags[i];
    }
}
