// extract, ren, copy and del as scripts on the sample motions, with what they print
// and what the written motion holds.
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "keystore.h"
#include "support/sjisliteral.h"

namespace {

using macrotest::dance;

// Sample motions from the test data tree: one holding camera keys, one holding a show-and-IK key.
const std::string camerafile = std::string(TESTDATA) + "/wavefile/wavefile_camera.vmd";
const std::string showikfile = std::string(TESTDATA) + "/babylon-mmd-tests/physics_toggle_test_yyb10th.vmd";

class KeyEdits : public macrotest::MacroTest {
protected:
    // Runs a UTF-8 script on the motion at path; what its lines printed.
    std::string edit(const std::string& path, const std::string& text)
    {
        // The motion is read again on every call, so each script starts from the file and not from
        // the last edit. DeletesInTheOtherSections depends on this when it counts the dance's
        // morphs before its extract.
        load(path, "motion");
        return commands(run(script(text)));
    }
    // Writes the edited motion and reads it back fresh.
    void roundtrip(const std::string& source)
    {
        const std::string out = dir + "/out.vmd";
        // printed captures what the write and read print. A failing ASSERT inside the lambda
        // returns only from the lambda, so the caller goes on with whatever the store then holds.
        macrotest::printed([&] {
            // After the read, the checks that follow test what the written file kept rather than
            // the edited memory.
            ASSERT_EQ(vmdwritepath(out.c_str(), source.c_str()), 0);
            ASSERT_EQ(vmdreadpath(out.c_str(), 0), 0);
        });
    }
};

TEST_F(KeyEdits, ScriptOnTheDance)
{
    // The script runs line by line. The bad extractor line prints its Syntax message and the lines
    // after it still run. del light reports that no light key exists instead of stopping the
    // script.
    const std::string out = edit(dance,
                                 "del b\"左目\"\n"
                                 "copy b\"センター\" b\"センター2\"\n"
                                 "ren m\"あ\" m\"a\"\n"
                                 "extract b\"センター\".y m\"cy\"\n"
                                 "extractor b\"センター\" m\"x\"\n"
                                 "del ALLM from 100 to 199\n"
                                 "del light\n");
    const std::string center = "センター"_sj;
    EXPECT_EQ(out, " del b\"" + std::string("左目"_sj) +
                       "\" \n"
                       "    => 2 bone keys deleted. (=> 14158) \n"
                       " copy b\"" + center + "\" b\"" + center + "2\" \n" +
                       "    => 393 bone keys copied and inserted. (=> 14551) \n"
                       " ren m\"" + "あ"_sj + "\" m\"a\" \n" +
                       "    => 428 morphs \"" + "あ"_sj + "\" renamed to \"a\". (=> 1279) \n" +
                       " extract b\"" + center + "\".y m\"cy\" \n" +
                       "    => 393 morph keys inserted/rewrited. (=> 1672) \n"
                       "Syntax: extract or b\"" + center + "\" m\"x\" \n" +
                       " del ALLM from 100 to 199 \n"
                       "    => 39 morphs deleted. (=> 1633) \n"
                       " del light \n"
                       "*** No light key found in del. \n");

    // Every cy key weighs the center's y at its frame; every copy equals its source
    // but for the name.
    std::map<std::int32_t, float> centery;
    // Several center keys may share a frame, so each copy is matched against every source key at
    // its frame.
    std::multimap<std::int32_t, const bonekey*> centers;
    for (std::int32_t i = 0; i < numdat; i++) {
        if (keystore::nameof(vmddat[i].name) != center) continue;
        centery[vmddat[i].frame] = vmddat[i].pos.y;
        centers.emplace(vmddat[i].frame, &vmddat[i]);
    }
    int cy = 0;
    for (std::int32_t i = 0; i < nummorphdat; i++) {
        if (keystore::nameof(morphdat[i].name) != "cy") continue;
        cy++;
        ASSERT_EQ(centery.count(morphdat[i].frame), 1u);
        // Each cy frame must be a center frame, and its weight must be exactly that key's y.
        EXPECT_EQ(morphdat[i].weight, centery[morphdat[i].frame]);
    }
    EXPECT_GT(cy, 300);
    int copies = 0;
    for (std::int32_t i = 0; i < numdat; i++) {
        if (keystore::nameof(vmddat[i].name) != center + "2") continue;
        copies++;
        bool same = false;
        for (auto [it, end] = centers.equal_range(vmddat[i].frame); it != end; ++it)
            same = same || std::memcmp(&it->second->frame, &vmddat[i].frame, sizeof(bonekey) - namebytes) == 0;
        EXPECT_TRUE(same) << vmddat[i].frame;
    }
    EXPECT_EQ(copies, 393);

    // Written and read back, the counts still match the last ones the script printed: 14551 bone
    // keys and 1633 morphs.
    roundtrip(dance);
    EXPECT_EQ(numdat, 14551);
    EXPECT_EQ(nummorphdat, 1633);
}

TEST_F(KeyEdits, DeletesInTheOtherSections)
{
    // Deletes every bone key except the center's and every morph except まばたき within frames 0..999:
    // 14030 bone keys go and 130 stay. The echo spells AllBut.
    EXPECT_EQ(edit(dance, "del allbut b\"センター\" m\"まばたき\" from 0 to 999"),
              " del AllBut b\"" + std::string("センター"_sj) + "\" m\"" + "まばたき"_sj +
                  "\" from 0 to 999 \n"
                  "    => 14030 bone keys deleted. (=> 130) \n"
                  "    => 1230 morphs deleted. (=> 49) \n");

    EXPECT_EQ(edit(camerafile, "del cam from 0 to 100"),
              " del cam from 0 to 100 \n    => 1 camera keys deleted. (=> 69) \n");

    EXPECT_EQ(edit(showikfile, "del showik"), " del showik \n    => 1 show-and-IK keys deleted. (=> 0) \n");
    // Written and read back to show the emptied show-and-IK section stays empty in the file.
    roundtrip(showikfile);
    EXPECT_EQ(numshowikdat, 0);

    // The morph count of the unedited dance, so the indices of the appended keys are known.
    const std::int32_t morphs = [&] {
        load(dance, "motion");
        return nummorphdat;
    }();
    // 左目 has two bone keys, the same two the script test deletes. With no suffix, both new morph
    // keys weigh 0 and go at the end.
    EXPECT_EQ(edit(dance, "extract b\"左目\" m\"e0\""),
              " extract b\"" + std::string("左目"_sj) + "\" m\"e0\" \n    => 2 morph keys inserted/rewrited. (=> " +
                  std::to_string(morphs + 2) + ") \n");
    EXPECT_EQ(morphdat[morphs].weight, 0.0f);
    EXPECT_EQ(morphdat[morphs + 1].weight, 0.0f);
}

}  // namespace

namespace {

using keystore::nameof;

// What each line of a script printed, its lines counted by what they begin with.
int countlines(const std::string& out, const std::string& start)
{
    int n = 0;
    // Walks the text one line at a time and counts a line when it begins with start. A last line
    // with no newline is still checked, and an empty start counts every line.
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = out.find('\n', at);
        if (out.compare(at, start.size(), start) == 0) n++;
        at = end == std::string::npos ? out.size() : end + 1;
    }
    return n;
}

TEST_F(KeyEdits, TimeEditsOnTheSampleMotions)
{
    std::string out = edit(dance, "timeshift +30 from 100 to 200");
    // Each deleted key prints one line: 141 for bones plus 11 for morphs.
    EXPECT_EQ(countlines(out, "      deleted frame= "), 141 + 11);
    // These lines are checked by presence only, not by order.
    for (const char* line : {" TimeShift +30 from 100 to 200 \n", "    => 141 bone keys deleted in the range. (=> 14019) \n",
                             "    => 225 bone keys time-shifted. (=> 14019) \n",
                             "    => 11 morph keys deleted in the range. (=> 1268) \n",
                             "    => 35 morph keys time-shifted. (=> 1268) \n"})
        EXPECT_NE(out.find(line), std::string::npos) << line;
    // Exactly four summary lines, so no other section prints one for this shift.
    EXPECT_EQ(countlines(out, "    => "), 4);

    out = edit(dance, "timestretch x2 from 100 to 200");
    // Stretching frames 100..200 by 2 ends the range at 300, so keys after 200 move 100 frames
    // later.
    EXPECT_EQ(out, " TimeStretch x2 from 100 to 200 \n    => info: equivalent to  fitto 300 \n"
                   "    => 14020 bone keys time-shifted. (=> 14160) \n    => 1248 morph keys time-shifted. (=> 1279) \n"
                   "    => No camera key time-shifted. \n    => No light key time-shifted. \n"
                   "    => No self-shadow key time-shifted. \n    => No show-IK key time-shifted. \n");
    // The last bone key moves from 2809 to 2909.
    EXPECT_EQ(vmddat[numdat - 1].frame, 2909);

    // displayLevel 1 makes the stretch print a line for each moved key. It is set back to 0 once
    // the script has run.
    Info.displayLevel = 1;
    load(dance, "motion");
    out = commands(run(script("timestretch from 0 to 2809 fitto 1405")));
    const std::string toe = "右つま先ＩＫ"_sj;
    EXPECT_EQ(countlines(out, "    => frame= "), 8);
    // The ratio is 1405 / 2809 ≈ 0.500178. One toe IK key is moved forward to 243, and the check
    // below finds toe keys at both 242 and 243.
    for (const std::string& line : {std::string("    => Stretch ratio = 0.500178 time(s). \n"),
                                   "    => frame= 243 key moved forward  b\"" + toe + "\" (dup) \n",
                                   std::string("    => 14160 bone keys time-shifted. (=> 14160) \n"),
                                   std::string("    => 16 morph keys needed to be deleted in the range. (=> 1263) \n"),
                                   std::string("    => 16 morph keys deleted. (=> 1263) \n"),
                                   std::string("    => 1263 morph keys time-shifted. (=> 1263) \n")})
        EXPECT_NE(out.find(line), std::string::npos) << line;
    Info.displayLevel = 0;
    std::map<std::string, std::set<std::int32_t>> seen;
    // After the stretch, no bone name has two keys on the same frame.
    for (std::int32_t i = 0; i < numdat; i++)
        EXPECT_TRUE(seen[nameof(vmddat[i].name)].insert(vmddat[i].frame).second) << vmddat[i].frame;
    EXPECT_EQ(vmddat[numdat - 1].frame, 1405);
    EXPECT_TRUE(seen[toe].count(242) == 1 && seen[toe].count(243) == 1);

    out = edit(camerafile, "timestretch x0.5");
    std::string moved;
    // After halving, these eight camera keys are each moved forward, and all 70 still end up on
    // distinct frames, the last at 1408.
    for (int f : {121, 151, 471, 550, 1031, 1071, 1178, 1408})
        moved += "    => frame= " + std::to_string(f) + " key moved forward  cam (dup) \n";
    EXPECT_EQ(out, " TimeStretch x0.5 \n    => info: equivalent to  fitto 500000 \n    => No bone key time-shifted. \n"
                   "    => No morph key time-shifted. \n" + moved + "    => 70 camera keys time-shifted. (=> 70) \n"
                   "    => No light key time-shifted. \n    => No self-shadow key time-shifted. \n"
                   "    => No show-IK key time-shifted. \n");
    std::set<std::int32_t> cameraframes;
    for (std::int32_t i = 0; i < numcameradat; i++) cameraframes.insert(cameradat[i].frame);
    EXPECT_EQ(cameraframes.size(), 70u);
    EXPECT_EQ(*cameraframes.rbegin(), 1408);

    EXPECT_EQ(edit(showikfile, "timeshift +10"),
              " TimeShift +10 \n    => 454 bone keys time-shifted. (=> 454) \n"
              "    => 100 morph keys time-shifted. (=> 100) \n    => 1 show-and-IK keys time-shifted. (=> 1) \n");
    roundtrip(showikfile);
    ASSERT_EQ(numshowikdat, 1);
    // After the +10 shift the key sits at frame 10, and its count of 4 survives the file round
    // trip.
    EXPECT_EQ(showikdat[0].frame, 10);
    EXPECT_EQ(showikdat[0].count, 4);

    EXPECT_EQ(edit(dance, "timeshift -30"),
              " TimeShift -30 \n    => Error: time-shifted frames out of range (from=0  to=999999  shift=-30) \n"
              "       Ignored. \n");
    EXPECT_EQ(numdat, 14160);
}

}  // namespace
