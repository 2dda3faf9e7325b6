// The dispatch: the order of the command rows, the hand-on path and the final check.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "macro/macrodispatch.h"
#include "macrotest.h"

namespace {

using macrotest::printed;
using macrotest::scriptline;

// The command keywords in the order they must be tried. A command issue that adds
// its rows marks them built here.
struct plannedrow {
    const char* keyword;
    bool handon;
    bool built;
};
constexpr plannedrow plannedrows[] = {
    {"extract", false, true},
    {"reaxis", false, true},
    {"option", false, true},
    {"setmodelname", false, true},
    {"timestretch", false, true},
    {"timeshift", false, true},
    {"mirrorx", false, true},
    {"type", false, true},
    {"copy", false, true},
    {"del", false, true},
    {"inskey", false, true},
    {"ren", false, true},
    {"ALLB", true, true},
    {"ALLM", true, true},
    {"light", true, true},
    {"cam", true, true},
    {"b", true, true},
    {"m", true, true},
};

TEST(macrodispatch, TableHoldsTheBuiltRowsInOrderWithTheirHandOnFlags)
{
    std::vector<plannedrow> expected;
    for (const plannedrow& r : plannedrows)
        if (r.built) expected.push_back(r);
    const auto rows = macrodispatchrows();
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); i++) {
        EXPECT_STREQ(rows[i].keyword, expected[i].keyword) << i;
        EXPECT_EQ(rows[i].handon, expected[i].handon ? macrohandon : 0) << rows[i].keyword;
        EXPECT_NE(rows[i].handler, nullptr) << rows[i].keyword;
    }
}

// Stub handlers: each notes its keyword and the position it got.
std::string calls;

int note(const char* name, int pos)
{
    calls += std::string(name) + "@" + std::to_string(pos) + " ";
    return pos;
}
int rejectsfour(const char*, int pos) { return note("reject", pos) + 4; }  // hands on after its keyword
int runs(const char*, int pos)
{
    note("run", pos);
    return macrolinedone;
}
int other(const char*, int pos) { return note("other", pos) + 1; }

TEST(macrodispatch, HandOnRowPassesTheLineToTheRowsBelowAtItsStop)
{
    const macrorow rows[] = {
        {"m", runs, 0},  // above the rejecting row: never tried again
        {"ALLB", rejectsfour, macrohandon},
        {"ALLM", rejectsfour, macrohandon},
        {"x", runs, 0},
        {"y", other, 0},  // returns a position, but without hand-on the line is done
        {"z", runs, 0},
    };
    const struct {
        std::string text;
        std::string calls;
        std::string out;
    } cases[] = {
        {"ALLBx 1", "reject@0 run@4 ", ""},
        {"ALLBALLMx", "reject@0 reject@4 run@8 ", ""},
        {"ALLBm", "reject@0 ", "6D(m) Syntax: m \n"},
        {"ALLB? 1", "reject@0 ", "3F(?) Syntax: ? 1 \n"},
        {"ALLB", "reject@0 ", ""},
        {"yz", "other@0 ", ""},
        {"X", "run@0 ", ""},  // keywords are caseless prefixes
        {"q", "", "71(q) Syntax: q \n"},
    };
    for (const auto& c : cases) {
        calls.clear();
        const scriptline line(c.text);
        EXPECT_EQ(printed([&] { macrodispatch(line.c_str(), 0, rows); }), c.out) << c.text;
        EXPECT_EQ(calls, c.calls) << c.text;
    }
}

TEST(macrofinalcheck, IgnoresLineEndsAndBlanksAndReportsAnythingElse)
{
    for (const char* quiet : {"", "\r", "\n", " x", "\tx", "\x1E" "x"}) {
        const scriptline line(quiet);
        EXPECT_EQ(printed([&] { macrofinalcheck(line.c_str(), 0); }), "") << quiet;
    }
    const scriptline at("@ setmodelname x");
    EXPECT_EQ(printed([&] { macrofinalcheck(at.c_str(), 0); }), "40(@) Syntax: @ setmodelname x \n");
    const scriptline lead("\x82\xA0");
    EXPECT_EQ(printed([&] { macrofinalcheck(lead.c_str(), 0); }), "82(\x82) Syntax: \x82\xA0 \n");
}

}  // namespace
