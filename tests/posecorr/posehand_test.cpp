// The hand part of the correction set-up: thumb 0 from keys or angles with its
// extra turn, thumbs 1 and 2, and the fingers with their length test. Both sides'
// fields are set directly.
#include <cmath>
#include <cstring>
#include <string>

#include "tests/posecorr/posetest.h"

using namespace posetest;

namespace {

constexpr float h = 0.707106769f;  // sin and cos of 45 degrees

void put(posedesc& d, int joint, float x, float y, float z)
{
    d.joints[joint] = quat{x, y, z, 0.0f};
    d.given[joint] = 0xFF;
}

// A left index finger along +x on the source side.
void straightindex(posedesc& d)
{
    put(d, pjLW, 0, 0, 0);
    put(d, pjLIP, 1, 0, 0);
    put(d, pjLII, 2, 0, 0);
    put(d, pjLID, 3, 0, 0);
    put(d, pjLIT, 4, 0, 0);
}

}  // namespace

class PoseHand : public PoseTest {};

TEST_F(PoseHand, EveryCallWritesAllHandCorrectionsAndBytes)
{
    std::memset(posesolved.corr, 0x7F, sizeof posesolved.corr);
    std::memset(posesolved.parent, 0x7F, sizeof posesolved.parent);
    std::memset(posesolved.segvalid, 0x5A, sizeof posesolved.segvalid);
    std::memset(posesolved.restS, 0x11, sizeof posesolved.restS);
    setup(0);
    for (int b = posehandfirst; b < posehandfirst + posehandcount; b++) {
        expectidentity(posesolved.corr[b]);
        expectidentity(posesolved.parent[b]);
        EXPECT_EQ(posesolved.segvalid[b - posehandfirst], 0);
    }
    EXPECT_EQ(std::memcmp(&restdirLeftIndex1S, std::string(16, '\x11').data(), 16), 0);  // formed by no step
}

TEST_F(PoseHand, FingerSegmentsByTheirPairsAndTheLengthTest)
{
    // Bent 90 degrees at the first joint: all three segments turn about z.
    straightindex(srcposeinfo);
    put(trgposeinfo, pjLW, 0, 0, 0);
    put(trgposeinfo, pjLIP, 1, 0, 0);
    put(trgposeinfo, pjLII, 1, 1, 0);
    put(trgposeinfo, pjLID, 1, 2, 0);
    put(trgposeinfo, pjLIT, 1, 3, 0);
    setup(0);
    for (const quat* q : {&posecorrLeftIndex1, &posecorrLeftIndex2, &posecorrLeftIndex3}) expectquat(*q, 0, 0, h, h);
    EXPECT_EQ(segvalidLeftIndex1 & segvalidLeftIndex2 & segvalidLeftIndex3, 0xFF);
    expectidentity(posecorrparentLeftIndex1);
    expectquat(posecorrparentLeftIndex2, 0, 0, h, h);
    expectquat(restdirLeftIndex2T, 0, 1, 0, 0);

    // A first segment of 0.1 against an average of 1.0: the finger takes the wrist's.
    put(trgposeinfo, pjLII, 1, 0.1f, 0);
    setup(0);
    for (const quat* q : {&posecorrLeftIndex1, &posecorrLeftIndex2, &posecorrLeftIndex3}) expectidentity(*q);
    EXPECT_EQ(segvalidLeftIndex1 | segvalidLeftIndex2 | segvalidLeftIndex3, 0);
    expectquat(restdirLeftIndex1T, 0, 0.1f, 0, 0);  // formed (and measured) before any Align

    // Without the tip key segment 3 copies segment 2's byte, pair and correction.
    put(trgposeinfo, pjLII, 1, 1, 0);
    trgposeinfo.given[pjLIT] = 0;
    setup(0);
    EXPECT_EQ(segvalidLeftIndex3, 0xFF);
    expectquat(posecorrLeftIndex3, 0, 0, h, h);
    expectquat(restdirLeftIndex3T, 0, 1, 0, 0);
    expectquat(restdirLeftIndex3S, 1, 0, 0, 0);

    // The finger's gate off: the wrist's correction for all three.
    PoseCorrectionFingerLeftIndex = 0;
    setup(0);
    expectidentity(posecorrLeftIndex3);
    EXPECT_EQ(segvalidLeftIndex1, 0);
}

TEST_F(PoseHand, FingerGivenOnlyByItsLastSegmentHasNoAverage)
{
    // Wrist turned so that the fallbacks show: the wrist's correction is 90 degrees about z.
    for (posedesc* d : {&srcposeinfo, &trgposeinfo}) {
        put(*d, pjLW, 0, 0, 0);
        put(*d, pjLMD, 3, 0, 0);
    }
    put(srcposeinfo, pjLHT, 1, 0, 0);
    put(trgposeinfo, pjLHT, 0, 1, 0);
    put(srcposeinfo, pjLMT, 3.01f, 0, 0);  // far below a fifth of any average, but there is none
    put(trgposeinfo, pjLMT, 3, 0, 0.01f);
    setup(0);
    expectquat(posecorrLeftWrist, 0, 0, h, h);
    expectquat(posecorrLeftMiddle1, 0, 0, h, h);
    expectquat(posecorrLeftMiddle2, 0, 0, h, h);
    EXPECT_EQ(segvalidLeftMiddle3, 0xFF);
    expectquat(posecorrLeftMiddle3, 0, -h, 0, h);
    expectquat(posecorrparentLeftMiddle3, 0, 0, h, h);
    expectquat(posecorrparentLeftMiddle1, 0, 0, h, h);
}

TEST_F(PoseHand, VrmSideTurnsItsFingerPairs)
{
    straightindex(srcposeinfo);
    straightindex(trgposeinfo);
    trgposeinfo.modelVRM = 0xFF;  // arms down by 30 degrees: the target's pairs are turned
    setup(0);
    const float s15 = 0.258819044f, c15 = 0.965925813f;
    for (const quat* q : {&posecorrLeftIndex1, &posecorrLeftIndex2, &posecorrLeftIndex3})
        expectquat(*q, 0, 0, -s15, c15);
    expectquat(restdirLeftIndex1T, 0.866025388f, -0.5f, 0, 0);

    // The right hand turns the other way.
    posetestreset();
    for (posedesc* d : {&srcposeinfo, &trgposeinfo}) {
        put(*d, pjRW, 0, 0, 0);
        put(*d, pjRRP, -1, 0, 0);
        put(*d, pjRRI, -2, 0, 0);
    }
    trgposeinfo.modelVRM = 0xFF;
    setup(0);
    expectquat(restdirRightRing1T, -0.866025388f, -0.5f, 0, 0);
    expectquat(posecorrRightRing1, 0, 0, s15, c15);
    expectquat(posecorrRightRing3, 0, 0, s15, c15);  // no tip and no distal key: segment 1's
}

TEST_F(PoseHand, ThumbZeroFromKeysAnglesAndTheExtraTurn)
{
    struct row {
        const char* options;
        bool vrmtarget;
        std::uint8_t valid;
        quat restT, corr0, parent1, corr1;
    };
    const quat id{0, 0, 0, 1};
    const quat pmx{0.454152584f, -0.663273156f, -0.594822824f, 0};
    const quat x90{h, 0, 0, h};
    const row rows[] = {
        {"-PCLTZ", false, 0, {0, 0, 0, 0}, id, id, id},  // no keys, no forcing: the wrist's
        {"-PCLTZ -FPCTZ", false, 0xFF, pmx, id, id, id},
        {"-PCLTZ -FPCTZ -FLTZRX=90", false, 0xFF, pmx, x90, id, x90},
        {"-PCLTZ -FLTZRX=90", false, 0, {0, 0, 0, 0}, id, id, id},
        {"-FPCTZ -FLTZRX=90", false, 0, {0, 0, 0, 0}, id, id, id},  // the gate off
        {"-PCLTZ -FPCTZ", true, 0xFF, {0.518666863f, -0.590386093f, -0.618408442f, 0},
         {0.0295362994f, -0.0138489073f, 0.0379938297f, 0.998745382f},
         {0.0295362994f, -0.0138489073f, 0.0379938297f, 0.998745382f},
         {0.0295362994f, -0.0138489073f, 0.0379938297f, 0.998745382f}},
        {"-PCLTZ -FPCTZ -FLTZRZ=-90 -FLTZRY=90", false, 0xFF, pmx, {0.5f, 0.5f, -0.5f, 0.5f}, id,
         {0.5f, 0.5f, -0.5f, 0.5f}},
    };
    for (const row& r : rows) {
        opttestreset();
        posetestreset();
        runoption(r.options);
        if (r.vrmtarget) trgposeinfo.modelVRM = 0xFF;
        setup(0);
        EXPECT_EQ(segvalidLeftThumb0, r.valid) << r.options;
        expectquat(restdirLeftThumb0T, r.restT.x, r.restT.y, r.restT.z, r.restT.w, r.options);
        expectquat(posecorrLeftThumb0, r.corr0.x, r.corr0.y, r.corr0.z, r.corr0.w, r.options);
        expectquat(posecorrparentLeftThumb1, r.parent1.x, r.parent1.y, r.parent1.z, r.parent1.w, r.options);
        expectquat(posecorrLeftThumb1, r.corr1.x, r.corr1.y, r.corr1.z, r.corr1.w, r.options);
        expectquat(posecorrLeftThumb2, r.corr1.x, r.corr1.y, r.corr1.z, r.corr1.w, r.options);
        expectquat(posecorrparentLeftThumb2, r.corr1.x, r.corr1.y, r.corr1.z, r.corr1.w, r.options);
        expectidentity(posecorrRightThumb0, r.options);
        for (int b = pbLeftIndex1; b <= pbRightLittle3; b++) EXPECT_EQ(posesolved.segvalid[b - posehandfirst], 0);
    }

    // The right hand's direction from angles.
    runoption("-PCRTZ -FPCTZ");
    setup(0);
    expectquat(restdirRightThumb0S, -0.454152584f, -0.663273156f, -0.594822824f, 0);

    // A NaN turn counts as a turn: thumb 0 carries it, thumb 1 hangs from Q.
    opttestreset();
    runoption("-PCLTZ -FPCTZ");
    ForceLeftThumbZeroAddRotY = NAN;
    setup(0);
    EXPECT_TRUE(std::isnan(posecorrLeftThumb0.w));
    expectidentity(posecorrparentLeftThumb1);
}

TEST_F(PoseHand, ThumbFromKeysWithTheLengthTest)
{
    // Thumb 0 bent 90 degrees about z against the source; thumbs 1 and 2 straight.
    for (posedesc* d : {&srcposeinfo, &trgposeinfo}) {
        put(*d, pjLW, 0, 0, 0);
        put(*d, pjLTP, 1, 0, 0);
    }
    put(srcposeinfo, pjLTI, 2, 0, 0);
    put(srcposeinfo, pjLTD, 3, 0, 0);
    put(trgposeinfo, pjLTI, 1, 1, 0);
    put(trgposeinfo, pjLTD, 1, 2, 0);
    runoption("-PCLTZ -FLTZRX=90");
    setup(0);
    EXPECT_EQ(segvalidLeftThumb0, 0xFF);
    expectquat(posecorrparentLeftThumb1, 0, 0, h, h);                  // Q
    expectquat(posecorrLeftThumb0, 0.5f, -0.5f, 0.5f, 0.5f);           // R ⊗ Q
    expectquat(posecorrLeftThumb1, 0, 0, h, h);                        // its own pair
    EXPECT_EQ(segvalidLeftThumb2, 0xFF);                               // no tip: thumb 1's byte and pair
    expectquat(restdirLeftThumb2T, 0, 1, 0, 0);
    expectquat(posecorrparentLeftThumb2, 0, 0, h, h);

    // Thumb 0 shorter than a fifth of the average: the wrist's, unless forced to angles.
    put(trgposeinfo, pjLTI, 1, 0.1f, 0);
    put(trgposeinfo, pjLTD, 1, 3.0f, 0);
    setup(0);
    EXPECT_EQ(segvalidLeftThumb0, 0);
    expectidentity(posecorrLeftThumb0);
    EXPECT_EQ(segvalidLeftThumb1, 0xFF);  // thumb 1 is never tested
    runoption("-FPCTZ");
    setup(0);
    EXPECT_EQ(segvalidLeftThumb0, 0xFF);
    expectquat(restdirLeftThumb0S, 0.454152584f, -0.663273156f, -0.594822824f, 0);
    expectquat(posecorrLeftThumb0, h, 0, 0, h);
}
