// Removing a file by narrow and by UTF-16 path.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/testfiles.h"

namespace {

TEST(RemoveFile, NarrowAndWidePaths)
{
    const std::string dir = makescratchdir();
    for (bool w : {false, true}) {
        const std::string path = dir + "/f.txt";
        writefile(path, "x");
        // One lambda picks the narrow or UTF-16 entry point so both run the same steps.
        auto remove = [&] { return w ? plat_removefile16(wide(path).c_str()) : plat_removefile(path.c_str()); };
        EXPECT_EQ(remove(), 0);
        EXPECT_EQ(plat_pathtaken(path.c_str()), 0);
        EXPECT_EQ(remove(), plat_errfilenotfound);
        // A folder now stands at the removed file's path.
        std::filesystem::create_directory(path);
        EXPECT_EQ(remove(), plat_erraccessdenied);  // a folder is never removed
        // The folder is cleared so the next pass can write the file again.
        std::filesystem::remove(path);
    }
    removescratchdir(dir);
}

}  // namespace
