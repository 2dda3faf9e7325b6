/*
 * Tests the console file-open prompt. The fixture builds a scratch folder and feeds it scripted
 * answer lines through plat_setpromptlines. It captures what the prompt prints to stderr and
 * checks the returned code and path. ask ends each answer list with a null entry, and TearDown
 * clears the hook, so each prompt call sees only its own lines.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "tests/testfiles.h"

namespace {

// A folder holding m.vmd, noext, sub/x.pmx and the folder dir.vmd.
class Prompt : public testing::Test {
protected:
    void SetUp() override
    {
        dir = makescratchdir();
        writefile(dir + "/m.vmd", "x");
        writefile(dir + "/noext", "x");
        ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
        writefile(dir + "/sub/x.pmx", "x");
        ASSERT_EQ(mkdir((dir + "/dir.vmd").c_str(), 0700), 0);
    }
    void TearDown() override
    {
        plat_setpromptlines(nullptr);
        removescratchdir(dir);
    }
    // The prompt on the given answers; its result and the path.
    std::pair<int, std::string> ask(std::vector<const char*> answers, const std::string& folder,
                                    std::size_t cap = 4096)
    {
        // A null entry ends the answers; a row with none gives the prompt only this and expects
        // -1.
        answers.push_back(nullptr);
        plat_setpromptlines(answers.data());
        // The filter is a NUL-separated list closed by a double NUL. "vmd" is the default
        // extension, which is why the answer "m" resolves to m.vmd.
        plat_fileprompt p{"Open", "All Files  (*.*)\0*.*\0\0", 0, folder.c_str(), "vmd"};
        char path[4096] = "";
        testing::internal::CaptureStderr();
        // cap, not sizeof path, is what the prompt may fill, so the length test can shrink it
        // without a smaller array.
        int rc = plat_promptopenfile(&p, path, cap);
        shown = testing::internal::GetCapturedStderr();
        // On failure the path is returned empty, whatever the buffer holds.
        return {rc, rc == 0 ? path : ""};
    }
    std::string dir;
    std::string shown;
};

}  // namespace

TEST_F(Prompt, ResolvesNamesInTheInitialFolder)
{
    struct Row {
        std::vector<const char*> answers;
        int rc;
        std::string path;  // below the folder
    };
    const std::string abs = dir + "/sub/x.pmx";
    const Row rows[] = {
        {{"m.vmd"}, 0, "/m.vmd"},
        {{"m"}, 0, "/m.vmd"},               // the default extension
        {{"noext"}, 0, "/noext"},           // exists as it is
        {{"m.vmd\r"}, 0, "/m.vmd"},         // a carriage return ends the line too
        {{"sub/x.pmx"}, 0, "/sub/x.pmx"},
        {{abs.c_str()}, 0, "/sub/x.pmx"},
        {{"sub/x"}, -1, ""},                // a default extension other than the file's
        {{"dir"}, -1, ""},                  // dir.vmd is a folder, not a file
        {{"x.pmx", "m.vmd"}, 0, "/m.vmd"},  // asked again
        {{""}, -1, ""},
        {{}, -1, ""},
    };
    for (const Row& r : rows) {
        auto [rc, path] = ask(r.answers, dir);
        // The answer count is streamed only to tell failing rows apart.
        EXPECT_EQ(rc, r.rc) << r.answers.size();
        if (r.rc == 0) {
            EXPECT_EQ(path, dir + r.path);
        }
    }
}

TEST_F(Prompt, NoFolderMeansTheCurrentDirectory)
{
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    auto [rc, path] = ask({"m"}, "");
    // The old directory is restored before any further check, so a failure cannot leave later
    // tests inside the scratch folder.
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(rc, 0);
    char real[PATH_MAX];
    // The expected path is the resolved form of dir, as getcwd reports it, which differs from dir
    // when dir passes through a symbolic link.
    ASSERT_NE(realpath(dir.c_str(), real), nullptr);
    EXPECT_EQ(path, std::string(real) + "/m.vmd");
    EXPECT_NE(shown.find("Folder: " + std::string(real) + "\n"), std::string::npos) << shown;
}

TEST_F(Prompt, PathLongerThanTheBufferIsReported)
{
    // dir + "/m.vmd" is dir.size() + 6 characters, so a cap of that size leaves no room for the
    // terminating NUL and gives -2; one more byte fits.
    auto [rc, path] = ask({"m.vmd"}, dir, dir.size() + 6);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(ask({"m.vmd"}, dir, dir.size() + 7).first, 0);
}
