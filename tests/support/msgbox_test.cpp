// The drivers' message boxes: the text in the console's encoding, and boxtool.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/support.h"
#include "tests/testfiles.h"

namespace {

// The box's body as shown on stderr (title line dropped); nothing may reach stdout.
std::string shownbody(const std::string& shown)
{
    // Drops everything up to and including the first newline. If there is no newline, find gives
    // npos, npos + 1 wraps to 0, and the whole text is returned.
    return shown.substr(shown.find('\n') + 1);
}

class MsgBox : public testing::Test {
protected:
    void SetUp() override
    {
        // Removing the answer variable and resetting the box words keeps earlier settings from
        // choosing the answer.
        unsetenv("TARNWICK_BOX_ANSWERS");
        plat_resetboxwords();
        plat_setboxinput(0, nullptr);
    }
    void TearDown() override { plat_setboxinput(-1, nullptr); }
    // Shows the text under the given locale and returns the body. An info box must answer OK and
    // print nothing on stdout.
    std::string narrow(const char* text, const char* locale)
    {
        LocaleOverride l(locale);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(msgbox(text, "VMD motion converter", plat_boxinfo), plat_answerok);
        std::string shown = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        return shownbody(shown);
    }
    std::string wide(const char16_t* text, const char* locale)
    {
        LocaleOverride l(locale);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(msgboxW(text, u"VMD motion converter", plat_boxinfo), plat_answerok);
        std::string shown = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        return shownbody(shown);
    }
};

TEST_F(MsgBox, NarrowTextIsShownInTheConsoleEncoding)
{
    const std::string sjis = "左手捩 ok"_sj;
    const std::string utf8 = "左手捩 ok";
    // Shift-JIS text is passed through as it is under a Shift-JIS locale, and shown as UTF-8 under
    // a UTF-8 or C locale. Valid UTF-8 is kept, and CR LF becomes LF.
    EXPECT_EQ(narrow(sjis.c_str(), "ja_JP.SJIS"), sjis + "\n");  // code page 932: bytes unchanged
    EXPECT_EQ(narrow(sjis.c_str(), "ja_JP.UTF-8"), utf8 + "\n"); // Shift-JIS shown in UTF-8
    EXPECT_EQ(narrow(sjis.c_str(), "C"), utf8 + "\n");
    EXPECT_EQ(narrow(utf8.c_str(), "ja_JP.UTF-8"), utf8 + "\n"); // valid UTF-8 as it is
    EXPECT_EQ(narrow("plain\r\n", "C"), "plain\n");
}

TEST_F(MsgBox, WideTextIsShownInTheConsoleEncoding)
{
    EXPECT_EQ(wide(u"左手捩 ok", "ja_JP.SJIS"), std::string("左手捩 ok"_sj) + "\n");
    EXPECT_EQ(wide(u"左手捩 ok", "C"), "左手捩 ok\n");
}

TEST(boxtool, AnswersWithoutATerminalAndFromTheAnswerWords)
{
    const std::string tool = testbinfolder() + "boxtool";
    const std::pair<std::string, std::string> rows[] = {
        {"unset TARNWICK_BOX_ANSWERS; " + tool + " OKCANCEL text", "answer=OK\n"},
        {"TARNWICK_BOX_ANSWERS=cancel " + tool + " OKCANCEL text", "answer=Cancel\n"},
        {"TARNWICK_BOX_ANSWERS=ok " + tool + " YESNO text", "answer=Yes\n"},
        {"TARNWICK_BOX_ANSWERS=no " + tool + " --wide YESNOCANCEL text", "answer=No\n"},
        {"TARNWICK_BOX_ANSWERS=cancel " + tool + " WARN text", "answer=OK\n"},
    };
    // stdin is /dev/null and stderr is discarded, so only the answer line is compared. With no
    // variable set, OK/Cancel answers OK, and a WARN box answers OK even when told to cancel.
    for (const auto& [cmd, out] : rows) EXPECT_EQ(runcapture(cmd + " </dev/null 2>/dev/null"), out) << cmd;
}

}  // namespace
