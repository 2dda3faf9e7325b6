#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kwtest.h"
#include "options/options.h"
#include "support/support.h"

// Only '-' begins an option: every other argument counts as a file, also one that
// begins with '/' or does not open.
TEST(optionfirstpass, RecordsFirstAndLastFileArgument)
{
    struct Row {
        std::vector<const char*> args;
        int first, last;
    };
    const Row rows[] = {
        {{"prog"}, -1, -1},
        {{"prog", "-ND"}, -1, -1},
        {{"prog", "a.vmd"}, 1, 1},
        {{"prog", "a.vmd", "-ND", "b.vmd", "-D1"}, 1, 3},
        {{"prog", "-ND", "/abs/none.vmd"}, 2, 2},
    };
    for (const Row& r : rows) {
        kwtest::resetsettings();
        fillargtables(static_cast<int>(r.args.size()), r.args.data());
        testing::internal::CaptureStdout();
        optionfirstpass();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(firstfileindex, r.first) << r.args.size();
        EXPECT_EQ(lastfileindex, r.last) << r.args.size();
    }
    kwtest::resetsettings();
}
