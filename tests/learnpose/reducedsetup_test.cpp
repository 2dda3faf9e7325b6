// The reduced option-setup reader: the listed keywords with their echoes, the
// messages of an unknown letter, and a character that ends the reading.
#include <string>

#include <gtest/gtest.h>

#include "options/options.h"
#include "options/testreset.h"
#include "tests/testfiles.h"

TEST(ReducedSetupReader, ListedKeywordsOnlyAndAStrayCharacterEndsTheReading)
{
    std::string dir = makescratchdir();
    std::string path = dir + "/angsetup.ini";
    // -FL and -D are listed. The X after the initial E is reported, and then, like any
    // character that begins no keyword, ends the reading: -FL9 is never read.
    writefile(path, "# fitting\n-FL5\n-D2 // level\n-EX\n-FL9\n");
    opttestreset();
    testing::internal::CaptureStdout();
    EXPECT_EQ(setupreadreducedpath(path.c_str()), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, " -- (UTF-8 setup reading ...) \n"
                   "Fitting.level = 5 \n"
                   "Info.displayLevel = 2. \n"
                   "  Option -E[X]: could not be recognized. \n"
                   "Error reading setup file at ('X') (58) at line 4. \n");
    EXPECT_EQ(Fitting.level, 5);

    // -PC is a keyword of the full reader only: its "-P" ends the reading.
    writefile(path, "-FL5\n-PC1\n-FL9\n");
    opttestreset();
    testing::internal::CaptureStdout();
    EXPECT_EQ(setupreadreducedpath(path.c_str()), 0);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, " -- (UTF-8 setup reading ...) \nFitting.level = 5 \n"
                   "Error reading setup file at ('P') (50) at line 2. \n");
    EXPECT_EQ(Fitting.level, 5);

    // The full reader takes -PC1 and goes on to -FL9.
    opttestreset();
    testing::internal::CaptureStdout();
    EXPECT_EQ(setupreadpath(path.c_str()), 0);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Fitting.level, 9);

    // The wide wrapper reads the same file; a missing file gives -1 without a word.
    opttestreset();
    testing::internal::CaptureStdout();
    EXPECT_EQ(setupreadreducedpathW(wide(path).c_str()), 0);
    EXPECT_EQ(setupreadreducedpath((dir + "/none.ini").c_str()), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Fitting.level, 5);
    opttestreset();
    removescratchdir(dir);
}
