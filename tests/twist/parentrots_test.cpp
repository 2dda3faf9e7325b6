// The parent-arm table: the track's rotation at every frame inside the table, the
// first key before it and the last stored frame after it, on small tables.
#include "tests/twist/separatetest.h"

using namespace separatetest;

// Each row gives keys, a table length and the expected last frame. Afterwards an empty track gives
// the identity everywhere. Otherwise every entry has w >= 0, entries past last repeat the entry at
// last, and entries up to last match the sampled track within 2e-6, up to sign.
TEST(vmdbakeparentrots, FillsEveryFrameOfASmallTable)
{
    const quat a = rotation(0.2, 1.0, -0.3, 50.0);
    // Stored with w < 0, so the check that every entry has w >= 0 applies to a key that needs
    // flipping.
    const quat b = negated(rotation(0.9, -0.2, 0.4, 120.0));  // stored with w < 0
    const quat c = rotation(-0.4, 0.3, 1.0, -70.0);
    struct row {
        const char* what;
        std::vector<std::pair<std::int32_t, quat>> keys;
        std::int32_t tablesize;
        std::int32_t last;
    };
    // The last frame is clamped to the table. Keys reaching 50 or the largest int32 frame in a
    // 12-entry table give 11. A track ending at -3, or an empty one, gives 0.
    const row rows[] = {
        {"keys at 3 and 7", {{3, a}, {7, b}}, 12, 7},
        {"an empty track", {}, 6, 0},
        {"a last key beyond the table", {{2, a}, {9, b}, {50, c}}, 12, 11},
        {"a last key at the last frame a VMD holds", {{2, a}, {9, b}, {2147483647, c}}, 12, 11},
        {"a negative first key", {{-5, a}, {4, b}}, 10, 4},
        {"a track ending before frame 0", {{-8, a}, {-3, b}}, 5, 0},
        {"one key", {{6, c}}, 9, 6},
    };
    // Not a unit quaternion, so an entry the call never wrote cannot pass any of the checks.
    const quat sentinel{9.0f, 9.0f, 9.0f, 9.0f};
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        testtrack t;
        for (const auto& [frame, q] : r.keys) t.add(frame, q, curve4{40, 10, 90, 120});
        // The table is exactly tablesize long: a write past it shows in the sanitizer build.
        std::vector<quat> table(static_cast<std::size_t>(r.tablesize), sentinel);
        // Starts at -99 so that a call which does not write last shows up.
        std::int32_t last = -99;
        // The return value of 0 means success. The call fills the table and writes last.
        EXPECT_EQ(vmdbakeparentrots(t.data(), t.count, table.data(), r.tablesize, &last), 0);
        EXPECT_EQ(last, r.last);
        for (std::int32_t f = 0; f < r.tablesize; f++) {
            const quat& e = table[static_cast<std::size_t>(f)];
            if (t.count == 0) {
                EXPECT_TRUE(samebits(e, quat{0.0f, 0.0f, 0.0f, 1.0f})) << f;
                continue;
            }
            EXPECT_GE(e.w, 0.0f) << f;
            // Entries past the last stored frame copy the last one bit for bit rather than being
            // sampled again.
            if (f > r.last) {
                EXPECT_TRUE(samebits(e, table[static_cast<std::size_t>(r.last)])) << f;
                continue;
            }
            qd want = sampletrack(t.data(), t.count, f);
            EXPECT_LE(distanceuptosign(e, quat{static_cast<float>(want.x), static_cast<float>(want.y),
                                               static_cast<float>(want.z), static_cast<float>(want.w)}),
                      2e-6)
                << f;
        }
    }
}

// Inside the track's range the entries are the rotations the track's baking gives.
TEST(vmdbakeparentrots, MatchesTheBakedRotationsBitForBit)
{
    testtrack t;
    t.add(3, rotation(0.2, 1.0, -0.3, 50.0), curve4{40, 10, 90, 120});
    t.add(4, rotation(0.3, 1.0, -0.3, 55.0), curve4{64, 0, 64, 127});
    t.add(20, negated(rotation(0.9, -0.2, 0.4, 120.0)), curve4{100, 20, 30, 110});
    t.add(31, rotation(-0.4, 0.3, 1.0, -70.0), linear);
    // The keys run from frame 3 to frame 31, so vmdbakerotframes returns 31 - 3 + 1 = 29 frames.
    // Its k-th frame is frame 3 + k of the table.
    std::vector<quat> table(40), baked(40);
    std::int32_t last = 0;
    vmdbakeparentrots(t.data(), t.count, table.data(), 40, &last);
    ASSERT_EQ(vmdbakerotframes(baked.data(), t.data(), t.count, 40), 29);
    for (std::size_t k = 0; k < 29; k++) EXPECT_TRUE(samebits(table[3 + k], baked[k])) << k;
    // The frames before the first key hold that key's rotation in canonical form.
    for (std::size_t f = 0; f < 3; f++) EXPECT_TRUE(samebits(table[f], canonical(t.keys[0].rot)));
}

// A length of 0 returns -1 and leaves last at its earlier value of 77.
TEST(vmdbakeparentrots, RefusesATableWithoutEntries)
{
    testtrack t;
    t.add(0, rotation(1.0, 0.0, 0.0, 30.0));
    quat one{};
    std::int32_t last = 77;
    EXPECT_EQ(vmdbakeparentrots(t.data(), t.count, &one, 0, &last), -1);
    EXPECT_EQ(last, 77);
}
