// ALLM, the morph form m and morph mixing, and the morph buffer operations, on
// motions built in memory and on the dance.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keystore.h"
#include "macro/macrocalc.h"
#include "macro/macrokeys.h"
#include "support/sjisliteral.h"

namespace {

using keystore::add;
using keystore::morph;
using keystore::morphlist;
using keystore::runline;
using strings = std::vector<std::string>;

// Clears every key section after MacroTest's reset, so each test sees only the morph keys it adds.
class MorphCalc : public macrotest::MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        keystore::clear();
    }
};

// Weights in store order, to compare against a whole expected vector.
std::vector<float> weights()
{
    std::vector<float> v;
    for (std::int32_t i = 0; i < nummorphdat; i++) v.push_back(morphdat[i].weight);
    return v;
}

// One per-key report line as the dispatch prints it. Old and new values are passed as their exact
// printed text, such as "0.025".
std::string keyline(std::int32_t frame, const std::string& name, const std::string& o, const std::string& n)
{
    return "   frame time = " + std::to_string(frame) + "   morph name = " + name + "   value = " + o + "  => " + n + " \n";
}

// Each case rebuilds M@0 0.1, M@10 0.5, N@10 0.5 and M@30 1. _= raises only weights under 0.2, and
// ~= lowers only those over 0.8. *= has no upper bound (1 * 2 = 2). Every touched key is listed,
// including M@10, which = 0.5 leaves at 0.5 yet counts among the 2 set. The trailing (=> 4) is the
// total morph key count.
TEST_F(MorphCalc, OperatorsChangeTheWeightsInScopeAndListWhatChanged)
{
    const struct {
        std::string line;
        std::string echo;
        std::vector<float> after;  // M@0, M@10, N@10, M@30
        std::string lines;
        std::string report;
    } cases[] = {
        {"m\"M\" = 0.5 to 10", " m\"M\" = 0.5 to 10 ", {0.5f, 0.5f, 0.5f, 1},
         keyline(0, "M", "0.1", "0.5") + keyline(10, "M", "0.5", "0.5"), "2 morph values set to new value (0.5) "},
        {"m\"M\" _= 0.2", " m\"M\" _= 0.2 ", {0.2f, 0.5f, 0.5f, 1}, keyline(0, "M", "0.1", "0.2"),
         "1 morph values bottom-limited to 0.2. "},
        {"m\"M\" ~= 0.8", " m\"M\" ~= 0.8 ", {0.1f, 0.5f, 0.5f, 0.8f}, keyline(30, "M", "1", "0.8"),
         "1 morph values top-limited to 0.8. "},
        {"m\"M\" *= 2 from 5", " m\"M\" *= 2 from 5 ", {0.1f, 1, 0.5f, 2},
         keyline(10, "M", "0.5", "1") + keyline(30, "M", "1", "2"), "2 morph values multiplied by 2. "},
        {"m\"M\" /= 4", " m\"M\" /= 4 ", {0.025f, 0.125f, 0.5f, 0.25f},
         keyline(0, "M", "0.1", "0.025") + keyline(10, "M", "0.5", "0.125") + keyline(30, "M", "1", "0.25"),
         "3 morph values divided by 4. "},
        {"ALLM += 0.25 from 10 to 10", " ALLM+= 0.25 from 10 to 10 ", {0.1f, 0.75f, 0.75f, 1},
         keyline(10, "M", "0.5", "0.75") + keyline(10, "N", "0.5", "0.75"), "2 morph values increased by 0.25. "},
        {"ALLM -= 0.1", " ALLM-= 0.1 ", {0, 0.4f, 0.4f, 0.9f},
         keyline(0, "M", "0.1", "0") + keyline(10, "M", "0.5", "0.4") + keyline(10, "N", "0.5", "0.4") +
             keyline(30, "M", "1", "0.9"),
         "4 morph values decreased by 0.1. "},
        // "=" is the operator by its first byte: "==" reads no number and sets 0, and
        // the range words after it are not reached.
        {"ALLM == 1 from 30", " ALLM= 0 ", {0, 0, 0, 0},
         keyline(0, "M", "0.1", "0") + keyline(10, "M", "0.5", "0") + keyline(10, "N", "0.5", "0") +
             keyline(30, "M", "1", "0"),
         "4 morph values set to new value (0) "},
    };
    for (const auto& c : cases) {
        keystore::clear();
        add(morph("M", 0, 0.1f));
        add(morph("M", 10, 0.5f));
        add(morph("N", 10, 0.5f));
        add(morph("M", 30, 1.0f));
        EXPECT_EQ(runline(c.line), c.echo + "\n" + c.lines + "    => " + c.report + "(=> 4) \n") << c.line;
        const std::vector<float> w = weights();
        for (std::size_t i = 0; i < w.size(); i++) EXPECT_NEAR(w[i], c.after[i], 1e-6) << c.line << " " << i;
    }
}

// These two zero-weight keys must survive every case. "No change", a missing name and an empty
// range each get their own message. /= refuses zero, including the 0 read when no number follows.
// A 130-byte name with no closing quote is rejected as an unterminated string.
TEST_F(MorphCalc, ReportsWhenNothingChangesOrNothingIsThere)
{
    add(morph("M", 0, 0.0f));
    add(morph("M", 10, 0.0f));
    const struct {
        std::string line;
        std::string out;
    } cases[] = {
        {"ALLM *= 0", " ALLM*= 0 \n    => no morph value changed. \n"},
        {"m\"M\" = 1 from 20", " m\"M\" = 1 from 20 \n    => no morph value changed. \n"},  // only outside the range
        {"m\"Q\" = 1", " m\"Q\" = 1 \n*** Morph name \"Q\" not found. \n"},
        {"ALLM = 1 from 20", " ALLM= 1 from 20 \n*** Morph keys in the assigned frame range not found. \n"},
        {"m\"M\" /= 0", " m\"M\" /= 0 \n*** Division by zero refused. \n"},
        {"ALLM /=", " ALLM/= 0 \n*** Division by zero refused. \n"},
        {"ALLM x 1", " ALLMSyntax: mx 1 \n78(x) Syntax: x 1 \n"},
        {"ALLM %= 1", " ALLMSyntax: m%= 1 \n25(%) Syntax: %= 1 \n"},
        {"m\"M\" ? 1", " m\"M\" Syntax: m? 1 \n3F(?) Syntax: ? 1 \n"},
        {"m\"\" = 1", "Syntax: m = 1 \n"},
        {"m\"\"= 1", "Syntax: m= 1 \n3D(=) Syntax: = 1 \n"},
        {"m" + std::string(130, 'x'), "Err: string end not detected: " + std::string(130, 'x') + " \n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runline(c.line), c.out) << c.line;
        EXPECT_EQ(weights(), (std::vector<float>{0, 0})) << c.line;
    }
    // With no morph keys at all, ALLM gives the range message, not a name message.
    nummorphdat = 0;
    EXPECT_EQ(runline("ALLM = 1"), " ALLM= 1 \n*** Morph keys in the assigned frame range not found. \n");
}

// The three global mix buffers are expected to hold a single reset key between mixes: frame 0,
// weight 0, the reset name. Tests check this before and after mixing.
void expectbuffersreset()
{
    for (const morphtrack* t : {&MorphMixA, &MorphMixB, &MorphMixOut}) {
        ASSERT_EQ(t->count, 1);
        EXPECT_EQ(keystore::nameof(t->keys[0].name), "不使用"_sj);
        EXPECT_EQ(t->keys[0].frame, 0);
        EXPECT_EQ(t->keys[0].weight, 0.0f);
    }
}

// Mixing A with B deletes A's keys and writes one key at each frame either operand uses, plus
// frame 0. That gives 2 + 3 found, 6 - 2 = 4 left, then 4 + 6 = 10. D stays as it was.
TEST_F(MorphCalc, MixingAddsTheWeightsAtTheKeyTimesOfEither)
{
    expectbuffersreset();
    add(morph("A", 10, 1.0f));
    add(morph("A", 30, 0.5f));
    add(morph("B", 5, 0.2f));   // before A's first key
    add(morph("B", 20, 0.4f));
    add(morph("B", 40, 0.0f));  // after A's last key
    add(morph("D", 0, 9.0f));
    EXPECT_EQ(runline("m\"A\" = m\"A\" + m\"B\""), " m\"A\" =  m\"A\" +  m\"B\" \n"
                                                   "    => 2 morph keys found. (=> 6) \n"
                                                   "    => 3 morph keys found. (=> 6) \n"
                                                   "    => 2 morph keys deleted in the range. (=> 4) \n"
                                                   "    => 6 morph keys written to MEM. (=> 10) \n");
    std::map<std::int32_t, float> a;
    for (std::int32_t i = 0; i < nummorphdat; i++)
        if (keystore::nameof(morphdat[i].name) == "A") a[morphdat[i].frame] = morphdat[i].weight;
    // A: 0 at 0 rising to 1 at 10, 0.5 at 30, held after; B: 0 at 0 (its own
    // frame-0 key), 0.2 at 5, 0.4 at 20, 0 at 40.
    const std::map<std::int32_t, float> want = {{0, 0.0f}, {5, 0.5f + 0.2f}, {10, 1.0f + 0.2f + 0.2f / 15 * 5},
                                                {20, 0.75f + 0.4f}, {30, 0.5f + 0.2f}, {40, 0.5f}};
    // Worked sums: at 10, B is a third of the way from 0.2 at 5 to 0.4 at 20, giving 1 + 0.2667.
    // At 20, A is halfway from 1 to 0.5, giving 0.75 + 0.4. At 30, B is halfway from 0.4 to 0,
    // giving 0.5 + 0.2.
    ASSERT_EQ(a.size(), want.size());
    for (const auto& [f, w] : want) EXPECT_NEAR(a.at(f), w, 1e-6) << f;
    expectbuffersreset();
}

TEST_F(MorphCalc, MixingWithMissingOperandsPartsAndLongNames)
{
    add(morph("D", 0, 1.0f));
    add(morph("D", 30, 1.0f));
    add(morph("A", 5, 0.5f));
    // With both operands missing, nothing is written, yet D's keys in range are still deleted:
    // D@30 goes and D@0 stays.
    EXPECT_EQ(runline("m\"D\" = m\"P\" + m\"Q\" from 1"), " m\"D\" =  m\"P\" +  m\"Q\" from 1 \n"
                                                          "*** Morph name \"P\" not found. \n"
                                                          "*** Morph name \"Q\" not found. \n"
                                                          "    => 1 morph keys deleted in the range. (=> 2) \n");
    EXPECT_EQ(morphlist(), (strings{"D@0", "A@5"}));
    // A target name over 15 bytes is cut to its first 15. A missing second operand still lets A's
    // key at 5 be written under that name.
    runline("m\"D123456789abcdefg\" = m\"A\" + m\"Z\"");
    EXPECT_EQ(morphlist(), (strings{"D@0", "A@5", "D123456789abcde@5"}));
    const struct {
        std::string line;
        std::string out;
    } cases[] = {
        {"m\"D\" = m\"A\" m\"A\"", " m\"D\" =  m\"A\" \n"},
        {"m\"D\" = m\"\" + m\"A\"", " m\"D\" = \n"},
        {"m\"D\" = m\"A\" + b\"A\"", " m\"D\" =  m\"A\" + \n"},
        {"m\"D\" = m\"A\" + m", " m\"D\" =  m\"A\" + Err: string end not detected:  \n"},
    };
    // Each malformed mixing line echoes up to where parsing stopped and leaves the keys unchanged.
    for (const auto& c : cases) {
        EXPECT_EQ(runline(c.line), c.out) << c.line;
        EXPECT_EQ(morphlist(), (strings{"D@0", "A@5", "D123456789abcde@5"})) << c.line;
    }
    expectbuffersreset();
}

// A gets one key more than morphtrackmaxkeys, which is reported as over the maximum. The whole mix
// is then refused, so D@3 survives once and the key count is unchanged.
TEST_F(MorphCalc, MixingIsRefusedWhenAnOperandDoesNotFitItsBuffer)
{
    for (std::int32_t f = 0; f <= morphtrackmaxkeys; f++) add(morph("A", f, 0.5f));
    add(morph("D", 3, 1.0f));
    EXPECT_EQ(runline("m\"D\" = m\"A\" + m\"D\""), " m\"D\" =  m\"A\" +  m\"D\" \n"
                                                   " over the maximum data length (>32768) \n"
                                                   "    => 32768 morph keys found. (=> 32769) \n"
                                                   "    => 1 morph keys found. (=> 32769) \n"
                                                   "*** Mixing refused: m\"D\" left unchanged. \n");
    EXPECT_EQ(nummorphdat, morphtrackmaxkeys + 2);
    const strings keys = morphlist();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "D@3"), 1);
    expectbuffersreset();
}

// ---- buffer operations ----

morphtrack work;

// work is one file-scope buffer shared by the buffer tests. setkeys resets its count and names
// every key A, and leaves keys beyond the count as earlier code left them.
void setkeys(const std::vector<std::pair<std::int32_t, float>>& keys)
{
    work.count = 0;
    for (const auto& [f, w] : keys) work.keys[work.count++] = morph("A", f, w);
}

// The result is the index i with keys[i] <= frame < keys[i+1], 0 for a frame before the first key,
// and -2 at or past the last. Hints -5 and 7 give 0. Hint 1 for frame 5 comes back as 1, although
// key 1 is at 10. One key or none gives 0.
TEST(morphbuffers, SearchFindsTheSpanOrTheEnd)
{
    setkeys({{0, 0}, {10, 0}, {20, 0}});
    const struct {
        int hint, frame, want;
    } cases[] = {{0, 10, 1}, {0, 15, 1}, {0, 20, -2}, {0, 99, -2}, {0, -1, 0}, {-5, 5, 0}, {7, 5, 0}, {1, 5, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(vmdsearchmorphframetimeblk(c.hint, work.keys, work.count, c.frame), c.want) << c.hint << " " << c.frame;
    EXPECT_EQ(vmdsearchmorphframetimeblk(0, work.keys, 1, 50), 0);
    EXPECT_EQ(vmdsearchmorphframetimeblk(0, work.keys, 0, 50), 0);
}

// Frame 4 lies before the first key at 10, so two keys go in: a frame-0 key of weight 0, and frame
// 4 on the line to 1 at 10 (4 / 10 = 0.4). The call returns 2 and moves pos to 1. Then 15 splits
// the span 10-20 with 1 + (0 - 1) * 5 / 10 = 0.5.
TEST(morphbuffers, InsertionKeepsTheLineOfWeightsAndRefusesWhatItCannotPlace)
{
    setkeys({{10, 1.0f}, {20, 0.0f}, {21, 0.5f}});
    int pos = 0;
    std::string out = macrotest::printed([&] { EXPECT_EQ(vmdforceinsertmorphkeyframe(&pos, work.keys, &work.count, 4), 2); });
    EXPECT_EQ(out, "");
    ASSERT_EQ(work.count, 5);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(work.keys[0].frame, 0);
    EXPECT_EQ(work.keys[0].weight, 0.0f);
    EXPECT_EQ(work.keys[1].frame, 4);
    EXPECT_FLOAT_EQ(work.keys[1].weight, 0.4f);
    pos = 2;
    EXPECT_EQ(vmdforceinsertmorphkeyframe(&pos, work.keys, &work.count, 15), 1);
    EXPECT_FLOAT_EQ(work.keys[3].weight, 0.5f);
    // Keys are now at 0, 4, 10, 15, 20 and 21. A frame equal to its span's end returns -2, and one
    // outside the span named by pos returns -3 with an assert message. The last case reads
    // keys[6], beyond the count, for its expected text.
    const struct {
        int pos, frame, rc;
        std::string out;
    } cases[] = {
        {3, 20, -2, "Cannot insert [20] frame between [15](blk3)-[20](blk4). \n"},
        {3, 21, -3, "Assert fail: Cannot insert [21] frame between [15](blk3)-[20](blk4). \n"},
        {4, 21, -2, "Cannot insert [21] frame between [20](blk4)-[21](blk5). \n"},
        {5, 21, -2, "Cannot insert [21] frame between [21](blk5)-[" + std::to_string(work.keys[6].frame) + "](blk6). \n"},
    };
    for (const auto& c : cases) {
        int p = c.pos;
        EXPECT_EQ(macrotest::printed([&] { EXPECT_EQ(vmdforceinsertmorphkeyframe(&p, work.keys, &work.count, c.frame), c.rc); }),
                  c.out)
            << c.pos << " " << c.frame;
        EXPECT_EQ(work.count, 6);
    }
    EXPECT_EQ(work.count, 6);
}

TEST(morphbuffers, OneFrameSpanAndFullBuffer)
{
    setkeys({{0, 0.0f}, {10, 1.0f}, {11, 0.0f}});
    int pos = 1;  // a search result that does not hold the frame
    // pos 1 names the span 10-11, which cannot hold 5 and has no frame between its ends, so the
    // call returns -4.
    EXPECT_EQ(macrotest::printed([&] { EXPECT_EQ(vmdforceinsertmorphkeyframe(&pos, work.keys, &work.count, 5), -4); }),
              "Assert fail: Cannot devide 1-frame span. \n");
    EXPECT_EQ(work.count, 3);

    work.count = 32760;
    // The count may not pass 32767. 32760 + 8 is refused with the count unchanged, and 32760 + 7
    // fills the buffer exactly.
    EXPECT_EQ(macrotest::printed([&] { EXPECT_EQ(vmdinsertvacantmorphblocks(work.keys, 0, 8, &work.count), -1); }),
              "  block memory over capacity. (32760+8 > 32767) \n");
    EXPECT_EQ(work.count, 32760);
    EXPECT_EQ(vmdinsertvacantmorphblocks(work.keys, 32760, 7, &work.count), 0);
    EXPECT_EQ(work.count, 32767);
    // A full buffer takes no key after its last.
    pos = work.count - 1;
    work.keys[pos].frame = 100;
    // Inserting after the last key of a full buffer returns 0 and prints the capacity message.
    EXPECT_EQ(macrotest::printed([&] { EXPECT_EQ(vmdforceinsertmorphkeyframe(&pos, work.keys, &work.count, 200), 0); }),
              "  block memory over capacity. (32767+1 > 32767) \n");
}

// Works on the global mix buffers, so it ends by resetting them for later tests. Aligning an empty
// A to B gives (none) at 0 plus frames 5 and 15. Mixing before B is aligned fails on the count
// mismatch of 3 against 2.
TEST(morphbuffers, AlignmentAndSum)
{
    morphtrack& a = MorphMixA;
    morphtrack& b = MorphMixB;
    morphtrack& m = MorphMixOut;
    a.count = 0;
    b.count = 0;
    b.keys[b.count++] = morph("B", 5, 1.0f);
    b.keys[b.count++] = morph("B", 15, 0.0f);
    vmdinsertvacantmorphkeys(a.keys, &a.count, b.keys, b.count);  // an empty A starts as "(none)" at 0
    ASSERT_EQ(a.count, 3);
    EXPECT_EQ(keystore::nameof(a.keys[0].name), "(none)");
    EXPECT_EQ(a.keys[1].frame, 5);
    EXPECT_EQ(a.keys[2].frame, 15);
    std::string out = macrotest::printed([&] { EXPECT_EQ(vmdmixmorphkeys(m.keys, &m.count, a.keys, &a.count, b.keys, &b.count), -1); });
    EXPECT_EQ(out, "Err: maxarmblock (3) != maxtwistblock (2) \n  arm morph name = (none) \n  tws morph name = B \n");
    vmdinsertvacantmorphkeys(b.keys, &b.count, a.keys, a.count);
    ASSERT_EQ(b.count, 3);
    m.count = 1;
    // Once both hold 3 keys, the mix leaves m with 3 keys, and frame 5 weighs 0 + 1 = 1.
    EXPECT_EQ(vmdmixmorphkeys(m.keys, &m.count, a.keys, &a.count, b.keys, &b.count), 2);
    EXPECT_EQ(m.count, 3);
    EXPECT_EQ(keystore::nameof(m.keys[2].name), "(none)");
    EXPECT_EQ(m.keys[1].weight, 1.0f);
    // A 19-byte name is cut to 15 bytes.
    vmdrenamemorphtrack(m.keys, m.count, "1234567890123456789");
    EXPECT_EQ(keystore::nameof(m.keys[2].name), "123456789012345");
    vmdresetmorphtrack(a.keys, &a.count, "不使用"_sj);
    vmdresetmorphtrack(b.keys, &b.count, "不使用"_sj);
    vmdresetmorphtrack(m.keys, &m.count, "不使用"_sj);
    expectbuffersreset();
}

// ---- the dance ----

class MorphsOnDance : public macrotest::MacroTest {};

TEST_F(MorphsOnDance, ScaleSetAndMix)
{
    load(macrotest::dance, "dance");
    std::string out = runline("m\"まばたき\" *= 0"_sj);
    // 71 lines: the echo, one line for each of the 69 changed keys, and the report.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 71);
    EXPECT_NE(out.find("    => 69 morph values multiplied by 0. (=> 1279) \n"), std::string::npos);
    out = runline("ALLM = 0.5 from 0 to 0");
    EXPECT_EQ(out.substr(0, 27), " ALLM= 0.5 from 0 to 0 \n   ");
    EXPECT_NE(out.find("    => 31 morph values set to new value (0.5) (=> 1279) \n"), std::string::npos);

    // Reloaded so the mix reads the file's weights rather than the ones just changed. Both source
    // morphs' weights are recorded first.
    load(macrotest::dance, "dance");
    const std::string a = "あ"_sj;
    const std::string i = "い"_sj;
    std::map<std::int32_t, float> wa;
    std::map<std::int32_t, float> wi;
    for (std::int32_t k = 0; k < nummorphdat; k++) {
        const std::string name = keystore::nameof(morphdat[k].name);
        if (name == a) wa[morphdat[k].frame] = morphdat[k].weight;
        if (name == i) wi[morphdat[k].frame] = morphdat[k].weight;
    }
    // 428 keys of the first morph and 311 of the second cover 630 distinct frames. 1279 - 428 =
    // 851, and 851 + 630 = 1481.
    EXPECT_EQ(runline("m\"" + a + "\" = m\"" + a + "\" + m\"" + i + "\""),
              " m\"" + a + "\" =  m\"" + a + "\" +  m\"" + i + "\" \n"
              "    => 428 morph keys found. (=> 1279) \n"
              "    => 311 morph keys found. (=> 1279) \n"
              "    => 428 morph keys deleted in the range. (=> 851) \n"
              "    => 630 morph keys written to MEM. (=> 1481) \n");
    std::map<std::int32_t, float> mixed;
    for (std::int32_t k = 0; k < nummorphdat; k++)
        if (keystore::nameof(morphdat[k].name) == a) mixed[morphdat[k].frame] = morphdat[k].weight;
    // The mixed morph must have one key per frame used by either source, and their sum wherever
    // both had a key. both > 0 shows that the sum check ran at least once.
    std::set<std::int32_t> frames;
    for (const auto& [f, w] : wa) frames.insert(f);
    for (const auto& [f, w] : wi) frames.insert(f);
    ASSERT_EQ(mixed.size(), frames.size());
    int both = 0;
    for (const auto& [f, w] : wa) {
        EXPECT_TRUE(mixed.count(f)) << f;
        if (wi.count(f) == 0) continue;
        both++;
        EXPECT_FLOAT_EQ(mixed.at(f), w + wi.at(f)) << f;
    }
    EXPECT_GT(both, 0);
}

}  // namespace
