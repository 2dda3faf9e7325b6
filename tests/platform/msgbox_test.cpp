// The message box on stderr: its rendering and where a question's answer comes from.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/testfiles.h"

namespace {

// Each test starts without answer words and without a terminal; the hooks are put
// back afterwards.
class MessageBox : public testing::Test {
protected:
    // Answer words are re-read after every reset, so the variable is removed before resetting;
    // input 0 stands for "no terminal".
    void SetUp() override
    {
        unsetenv("TARNWICK_BOX_ANSWERS");
        plat_resetboxwords();
        plat_setboxinput(0, nullptr);
    }
    void TearDown() override
    {
        unsetenv("TARNWICK_BOX_ANSWERS");
        plat_resetboxwords();
        // -1 puts back the normal answer source.
        plat_setboxinput(-1, nullptr);
    }
    // The reset makes the next box take its answers from this comma-separated list.
    static void words(const char* list)
    {
        setenv("TARNWICK_BOX_ANSWERS", list, 1);
        plat_resetboxwords();
    }
    // The list ends with a null pointer and is kept in a member so its pointers stay valid while
    // the boxes read them.
    void typed(std::vector<const char*> given)
    {
        lines = std::move(given);
        lines.push_back(nullptr);
        plat_setboxinput(1, lines.data());
    }
    // One box; its answer, with stderr in shown. Nothing may reach stdout.
    int box(int kind, const char* text = "text")
    {
        // Stdout is captured as well, only to check that the box prints nothing there.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int a = plat_messagebox(text, "VMD motion converter", kind);
        shown = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        return a;
    }
    std::vector<const char*> lines;
    std::string shown;
};

TEST_F(MessageBox, WithoutTerminalEveryKindTakesItsFirstButton)
{
    // Without words or a terminal, every kind gives its first button, and an unknown kind behaves
    // as an information box.
    const std::pair<int, int> rows[] = {
        {plat_boxinfo, plat_answerok},       {plat_boxwarning, plat_answerok}, {plat_boxokcancel, plat_answerok},
        {plat_boxyesno, plat_answeryes},     {plat_boxyesnocancel, plat_answeryes},
        {99, plat_answerok},  // an unknown kind is an information box
    };
    for (auto [kind, expected] : rows) EXPECT_EQ(box(kind), expected) << kind;
    box(plat_boxwarning);
    EXPECT_EQ(shown, "[VMD motion converter] (warning)\ntext\n");
    box(plat_boxyesnocancel);
    EXPECT_EQ(shown,
              "[VMD motion converter] (information)\ntext\nButtons: Yes, No, Cancel (default Yes)\n"
              "=> Yes (default, no terminal)\n");
}

TEST_F(MessageBox, TextLineEndsBecomeLineFeeds)
{
    // CRLF, CR and LF each become one LF, and the text always ends with one.
    const std::pair<const char*, const char*> rows[] = {
        {"a\r\nb\rc\n", "a\nb\nc\n"}, {"one", "one\n"}, {"", "\n"}, {"x\r", "x\n"}, {"\r\n\r\n", "\n\n"},
    };
    for (auto [text, body] : rows) {
        box(plat_boxinfo, text);
        EXPECT_EQ(shown, std::string("[VMD motion converter] (information)\n") + body) << text;
    }
}

TEST_F(MessageBox, AnswerWordsServeOneQuestionEachInOrder)
{
    // Words are matched ignoring blanks and case; a word that is not a button of the box is still
    // used up, and the box gives its default.
    words(" Cancel ,no,YES,maybe,ok");
    EXPECT_EQ(box(plat_boxokcancel), plat_answercancel);
    EXPECT_EQ(box(plat_boxinfo), plat_answerok);  // an OK-only box takes no word
    EXPECT_EQ(box(plat_boxyesnocancel), plat_answerno);
    EXPECT_EQ(box(plat_boxyesno), plat_answeryes);
    EXPECT_EQ(box(plat_boxyesno), plat_answeryes);  // "maybe": the default, with a note
    EXPECT_NE(shown.find("\"maybe\" is not a button"), std::string::npos) << shown;
    EXPECT_EQ(box(plat_boxyesno), plat_answeryes);  // "ok" is no button of a Yes/No box
    EXPECT_NE(shown.find("\"ok\" is not a button"), std::string::npos) << shown;
    // Used up: without a terminal the default.
    EXPECT_EQ(box(plat_boxokcancel), plat_answerok);
    EXPECT_NE(shown.find("no terminal"), std::string::npos);
}

TEST_F(MessageBox, WordsUsedUpHandOverToTheTerminal)
{
    // The single word serves the first box, and the second box reads a typed line.
    words("no");
    typed({"cancel"});
    EXPECT_EQ(box(plat_boxyesnocancel), plat_answerno);
    EXPECT_EQ(box(plat_boxyesnocancel), plat_answercancel);
    EXPECT_NE(shown.find("=> Cancel (typed)"), std::string::npos) << shown;
}

TEST_F(MessageBox, TypedAnswersAskAgainUntilABoxButton)
{
    // Typed lines are read until one names a button of the box, with a note for each line that
    // does not.
    typed({"maybe", "yes", " CANCEL "});
    EXPECT_EQ(box(plat_boxokcancel), plat_answercancel);
    EXPECT_NE(shown.find("\"maybe\" is not a button of this box.\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"yes\" is not a button of this box.\n"), std::string::npos) << shown;

    typed({""});
    EXPECT_EQ(box(plat_boxyesno), plat_answeryes);  // an empty line: the default
    typed({"No"});
    EXPECT_EQ(box(plat_boxyesno), plat_answerno);
    typed({});
    EXPECT_EQ(box(plat_boxyesnocancel), plat_answeryes);  // end of input: the default
    EXPECT_NE(shown.find("end of input"), std::string::npos);
}

TEST(plat_sysinfo, GivesTheRunningKernel)
{
    char sysname[256], release[256], machine[256];
    // The three parts are joined here the way uname -s -r -m prints them.
    ASSERT_EQ(plat_sysinfo(sysname, sizeof sysname, release, sizeof release, machine, sizeof machine), 0);
    EXPECT_EQ(std::string(sysname) + " " + release + " " + machine + "\n", runcapture("uname -s -r -m"));
    char tiny[4];
    // A 4-byte buffer holds the first three characters of the name.
    ASSERT_EQ(plat_sysinfo(tiny, sizeof tiny, release, sizeof release, machine, sizeof machine), 0);
    EXPECT_EQ(std::string(tiny), std::string(sysname).substr(0, 3));
}

}  // namespace
