// The conversion plan of each file: the bone mixings, IK changes, twist mixing and
// separation it will do, their announcement, the default bone names, the existing
// twist keys, and the stop when nothing at all is to be done.
#include <array>
#include <cstdio>
#include <cstring>

#include "dlgtext.h"
#include "motion/motion.h"
#include "options/options.h"
#include "separator.h"
#include "support/support.h"
#include "variant.h"

// Bits set by bonemixbits on each conversionplan call: 0x1 mother to center, 0x2 groove to center,
// 0x4 groove to mother, 0x8 thumb 0, 0x10 leg IK parent, 0x20 shoulder P, 0x40 waist, 0x80 lower
// body, 0x100 neck, 0x200 upper body 2, 0x400 upper body 3, 0x800 leg width correction, 0x1000
// lower body reversal.
std::uint32_t bonemixplan = 0;
// Bit 1 forces the leg IK parent to zero, bit 2 the leg IK, bit 4 the toe IK; rebuilt from zero in
// computeplan.
std::uint32_t ikchangeplan = 0;
// nothingtodo compares it with argcount - 1 to tell whether the current input is the last one
// before it prints the "no file was converted" line.
int inputargindex = 0;

namespace {

// ORed into runresult only on the path where a shown box without a macro ends the run.
constexpr int nothingtoconvert = 16;  // the run's result after the stop

// Takes a raw count, so left and right counts can be summed: 0 + 3 keys still counts as having
// keys.
bool haskeys(std::int32_t count) { return count >= 1; }

// The mother bone is merged into the center by default once the groove goes into it.
void motherdefault()
{
    // Only when the mother-to-center weight was not given explicitly; computeplan calls this
    // before bonemixbits so that bit 0x1 sees the 1.0 set here.
    if (MixGrooveToMotherGiven != 0 && haskeys(maxmothercenterblock) && MixMotherToCenterGiven == 0)
        MixMotherToCenter = 1.0f;
}

// Each bit needs both its option and keys in the bone it reads; the groove bits are set by any
// nonzero axis or by the given flag alone.
std::uint32_t bonemixbits()
{
    const bool groovetocenter = MixGrooveToCenterX != 0.0f || MixGrooveToCenterY != 0.0f ||
                                MixGrooveToCenterZ != 0.0f || MixGrooveToCenterGiven != 0;
    const bool groovetomother = MixGrooveToMotherX != 0.0f || MixGrooveToMotherY != 0.0f ||
                                MixGrooveToMotherZ != 0.0f || MixGrooveToMotherGiven != 0;
    std::uint32_t plan = 0;
    if (MixMotherToCenter != 0.0f && haskeys(maxmothercenterblock)) plan |= 0x1;
    if (groovetocenter && haskeys(maxgrooveboneblock)) plan |= 0x2;
    if (groovetomother && haskeys(maxgrooveboneblock)) plan |= 0x4;
    if (MixThumbZero != 0.0f && haskeys(maxleftthumbblock0 + maxrightthumbblock0)) plan |= 0x8;
    if (MixLegIKParentToLegIK != 0.0f && haskeys(maxleftlegikpblock + maxrightlegikpblock)) plan |= 0x10;
    if (MixShoulderP != 0.0f && haskeys(maxleftshoulderpblock + maxrightshoulderpblock)) plan |= 0x20;
    if (MixWaistToCenter != 0.0f && haskeys(maxwaistboneblock)) plan |= 0x40;
    if ((MixLowerBodyToCenter != 0.0f || MixPartialLowerBodyToCenter != 0.0f) && haskeys(maxlowerbodyblock))
        plan |= 0x80;
    if (MixNeckToHead != 0 && haskeys(maxneckboneblock)) plan |= 0x100;
    if (MixUpperBody2ToUpperBody != 0 && haskeys(maxupperbodyblock2)) plan |= 0x200;
    if (MixUpperBody3ToUpperBody != 0 && haskeys(maxupperbodyblock3)) plan |= 0x400;
    // These two bits depend only on their options, not on any key count.
    if (LegIKLegWidthCorrection != 0) plan |= 0x800;
    if (RevLowerBodyToCenter != 0.0f) plan |= 0x1000;
    return plan;
}

// The limbs by bit with their modes and names, in the order the stop lists them.
struct limb {
    std::uint8_t bit;
    // A reference to the option byte, so each loop reads the mode as it is now, not as it was when
    // the table was built.
    const std::uint8_t& mode;
    const char* english;
    const char* japanese;
};
// Listed left arm, left hand, right arm, right hand, while the bits run 1, 4, 2, 8; the bit values
// match the twist mask and Conv.mode.
const std::array<limb, 4> limbs = {{
    {1, LeftArmMode, "Left-arm ", "左腕捩 "_sj},
    {4, LeftHandMode, "Left-hand ", "左手捩 "_sj},
    {2, RightArmMode, "Right-arm ", "右腕捩 "_sj},
    {8, RightHandMode, "Right-hand ", "右手捩 "_sj},
}};

void computeplan()
{
    motherdefault();
    bonemixplan = bonemixbits();
    ikchangeplan = 0;
    if (IKForceZeroLegParent != 0) ikchangeplan |= 1;
    if (IKForceZeroLeg != 0) ikchangeplan |= 2;
    if (IKForceZeroToe != 0) ikchangeplan |= 4;
    std::uint8_t mix = 0, sep = 0;
    for (const limb& l : limbs) {
        // Mixing needs mode 1 or more and existing twist keys for that limb; separation needs mode
        // 2 or more whatever the keys, so LeftArmMode 2 without left arm twist keys sets bit 1 in
        // sep only.
        if (l.mode >= 1 && (twistkeysmask & l.bit) != 0) mix |= l.bit;
        if (l.mode >= 2) sep |= l.bit;
    }
    twistmixmask = static_cast<std::int8_t>(mix);
    Conv.mode = static_cast<std::int8_t>(sep);
    // Each limb flag is 0xFF when its separation bit is set, else 0.
    convleftarm = (sep & 1) != 0 ? 0xFF : 0;
    convrightarm = (sep & 2) != 0 ? 0xFF : 0;
    convlefthand = (sep & 4) != 0 ? 0xFF : 0;
    convrighthand = (sep & 8) != 0 ? 0xFF : 0;
}

void say(bool jp, const char* english, const char* japanese) { std::fputs(jp ? japanese : english, stdout); }

void announcemixing()
{
    const bool jp = jpconsole();
    // The announcements test the moved flags and keys of the bones involved, so a bit set in
    // bonemixplan does not always print a line here.
    if (MixNeckToHead != 0 && haskeys(maxneckboneblock))
        say(jp, "mixing Neck => Head. \n", "首 → 頭 への統合を行います. \n"_sj);
    if (MixUpperBody3ToUpperBody != 0 && haskeys(maxupperbodyblock3))
        say(jp, "mixing UpperBody3 => UpperBody2. \n", "上半身3 → 上半身2 への統合を行います. \n"_sj);
    if (MixUpperBody2ToUpperBody != 0 && haskeys(maxupperbodyblock2))
        say(jp, "mixing UpperBody2 => UpperBody. \n", "上半身2 → 上半身  への統合を行います. \n"_sj);
    if (MixPartialLowerBodyToCenter + MixLowerBodyToCenter != 0.0f && haskeys(maxlowerbodyblock))
        say(jp, "mixing LowerBody => Center. \n", "下半身 → センター への統合を行います. \n"_sj);
    if (MixWaistToCenter != 0.0f && haskeys(maxwaistboneblock))
        say(jp, "mixing Waist => Center. \n", "腰 → センター への統合を行います. \n"_sj);
    if (MixGrooveToCenterX + MixGrooveToCenterY + MixGrooveToCenterZ != 0.0f && haskeys(maxgrooveboneblock))
        say(jp, "mixing Groove => Center. \n", "グルーブ → センター への統合を行います. \n"_sj);
    if (MixMotherToCenter != 0.0f && haskeys(maxmothercenterblock) && haskeys(maxcenterboneblock) &&
        mothercentermoved != 0)
        say(jp, "mixing MotherBone => Center. \n", "全ての親 → センター への統合を行います. \n"_sj);
    // Either side qualifies when it has IK parent keys, a moved IK parent and IK keys of its own.
    const bool legikp = (haskeys(maxleftlegikpblock) && leftlegikpmoved != 0 && haskeys(maxleftlegikblock)) ||
                        (haskeys(maxrightlegikpblock) && rightlegikpmoved != 0 && haskeys(maxrightlegikblock));
    if (MixLegIKParentToLegIK != 0.0f && legikp)
        say(jp, "mixing LegIKP => LegIK. \n", "足IK親 → 足ＩＫ への統合を行います. \n"_sj);
    // Printed only when the correction is on and the rotation value was given explicitly.
    if (LegIKLegWidthCorrection != 0 && LegWidthIncreaseRotGiven != 0)
        std::printf(jp ? "足ＩＫ または 足IK親 の足幅補正を行います. (fix -LEGDWR=%g) \n"_sj
                       : "correcting LegIK or LegIKp reflecting the leg widths (fix -LEGDWR=%g) \n",
                    static_cast<double>(LegWidthIncreaseRot));
    if (LegIKLegWidthCorrection != 0 && LegWidthIncreaseGiven != 0)
        std::printf(jp ? "足ＩＫ または 足IK親 の追加足幅補正 (fix -LEGDW=%g) \n"_sj
                       : "correcting LegIK or LegIKp additional leg widths (fix -LEGDW=%g) \n",
                    static_cast<double>(LegWidthIncrease));
    // The line is built in pieces: the English form opens with "mixing", each moved side adds its
    // name, and each language closes it in its own way.
    if (MixThumbZero != 0.0f && (leftthumbmoved0 != 0 || rightthumbmoved0 != 0)) {
        if (!jp) std::printf("mixing");
        if (leftthumbmoved0 != 0) say(jp, " LeftThumb0 =>1", "左親指０→１ "_sj);
        if (rightthumbmoved0 != 0) say(jp, " RightThumb0 =>1", "右親指０→１ "_sj);
        say(jp, ". \n", " への統合を行います. \n"_sj);
    }
    if (MixShoulderP != 0.0f && (leftshoulderpmoved != 0 || rightshoulderpmoved != 0)) {
        if (!jp) std::printf("mixing");
        if (leftshoulderpmoved != 0) say(jp, " LeftSoulderP => LeftShoulder+LeftArm", "左肩P→肩＋腕 "_sj);
        if (rightshoulderpmoved != 0) say(jp, " RightSoulderP => RightShoulder+RightArm", "右肩P→肩＋腕 "_sj);
        say(jp, ". \n", " への統合を行います. \n"_sj);
    }
    if ((MixGrooveToMotherX != 0.0f || MixGrooveToMotherY != 0.0f || MixGrooveToMotherZ != 0.0f) &&
        groovebonemoved != 0)
        say(jp, "mixing Groove => MotherBone. \n", "グルーブ→全ての親 への加算を行います. \n"_sj);
    // The second groove-to-center line, by the moved flag; its Japanese form has no spaces.
    if ((MixGrooveToCenterX != 0.0f || MixGrooveToCenterY != 0.0f || MixGrooveToCenterZ != 0.0f) &&
        groovebonemoved != 0)
        say(jp, "mixing Groove => Center. \n", "グルーブ→センター への統合を行います. \n"_sj);
    // Announced only when the lower body did not move and the center has keys; the height shown is
    // lowerbodycenterdh scaled by mixkmodelportiontmp.
    if (RevLowerBodyToCenter != 0.0f && lowerbodymoved == 0 && haskeys(maxcenterboneblock))
        std::printf(jp ? "センター → 下半身 への分離を行います. (LBCTRDH=%g  LBCTRDZ=%g 相当) \n"_sj
                       : "reverting LowerBottom-to-Center mixing. (LBCTRDH=%g  LBCTRDZ=%g equiv.) \n",
                    static_cast<double>(lowerbodycenterdh * mixkmodelportiontmp),
                    static_cast<double>(lowerbodycenterdz));
}

// Every name string still empty gets its bone's standard name (upper body 3 has none).
void defaultnames()
{
    // Only empty names are filled, so a name already set on a track is kept.
    for (int id = 0; id < trackcount; id++) {
        if (id == tkUpperBody3) continue;
        char* name = bonetracks[id].name;
        if (name[0] == '\0') std::strncpy(name, trackbonenames[static_cast<std::size_t>(id)], namebytes - 1);
    }
}

// The twist tracks with their bits and report lines, in the order they are listed.
struct twistrow {
    std::uint8_t bit;
    const std::int32_t& first;
    const std::int32_t& last;
    const char* english;
    const char* japanese;
};
// Same bit values as limbs, with each limb's first and last twist frame read through references at
// print time.
const std::array<twistrow, 4> twistrows = {{
    {1, leftarmtwistminframe, leftarmtwistmaxframe, "   Left arm  twist  (frames %d - %d) \n",
     "   左腕捩  (フレーム %d ～ %d) \n"_sj},
    {4, lefthandtwistminframe, lefthandtwistmaxframe, "   Left hand twist  (frames %d - %d) \n",
     "   左手捩  (フレーム %d ～ %d) \n"_sj},
    {2, rightarmtwistminframe, rightarmtwistmaxframe, "   Right arm twist  (frames %d - %d) \n",
     "   右腕捩  (フレーム %d ～ %d) \n"_sj},
    {8, righthandtwistminframe, righthandtwistmaxframe, "   Right hand twist (frames %d - %d) \n",
     "   右手捩  (フレーム %d ～ %d) \n"_sj},
}};

// Prints nothing when no twist track had keys; otherwise one line per set bit in list order.
void existingtwistkeys()
{
    if (twistkeysmask == 0) return;
    const bool jp = jpconsole();
    say(jp, "In the VMD, twist bone keys are found. \n", "既存の捩りデータがあります. \n"_sj);
    for (const twistrow& r : twistrows)
        if ((twistkeysmask & r.bit) != 0)
            std::printf(jp ? r.japanese : r.english, static_cast<int>(r.first), static_cast<int>(r.last));
    // The Japanese closing depends on whether any limb is separated (low four bits of Conv.mode);
    // the English form closes with "--" either way.
    if (jp) {
        std::fputs((Conv.mode & 0xF) != 0 ? " これらのデータは、変換先のモデルへ合わせて再変換されます. \n"_sj
                                          : " これらの捩りデータは統合されます. \n"_sj,
                   stdout);
    } else {
        std::printf("-- \n");
    }
    std::printf(" \n");
}

// The names of the limbs whose mode is at least `least`, and whether there was any.
bool limbnames(dlgtext& text, bool jp, int least)
{
    // The same names go to the console and to the dialog text; called with least 1 for the mixing
    // line and 2 for the separating line, so a limb in mode 2 appears on both.
    bool any = false;
    for (const limb& l : limbs) {
        if (l.mode < least) continue;
        any = true;
        if (jp) {
            std::fputs(l.japanese, stdout);
            text.addjp(l.japanese);
        } else {
            std::fputs(l.english, stdout);
            text.add(l.english);
        }
    }
    return any;
}

// Nothing to convert: the lines, and the box where the dialog level shows it.
// stageendpass when a shown box without macro ends the run.
int nothingtodo()
{
    const bool jp = jpconsole();
    const bool macro = macrofound != 0;
    // Collects the dialog's copy of every console line, with CR LF where the console has LF.
    dlgtext text;
    if (jp) {
        std::fputs("現在の変換 \n"_sj, stdout);
        text.addjp("現在の変換 \r\n"_sj);
        std::fputs(" 統合:  "_sj, stdout);
        text.addjp(" 統合:  "_sj);
        const bool mixing = limbnames(text, jp, 1);
        std::fputs(mixing ? " (ON) \n" : "(なし) \n"_sj, stdout);
        text.addjp(mixing ? " (ON) \r\n" : "(なし) \r\n"_sj);
        std::fputs(" 分離:  "_sj, stdout);
        text.addjp(" 分離:  "_sj);
        const bool separating = limbnames(text, jp, 2);
        std::fputs(separating ? " (ON) \n" : "(なし) \n"_sj, stdout);
        text.addjp(separating ? " (ON) \r\n" : "(なし) \n"_sj);
        std::fputs("となっており、変換すべき腕ボーンがありません. \n"_sj, stdout);
        text.addjp("となっており、変換すべきボーンがありません。 \r\n"_sj);
        std::printf(" \n");
        text.addjp(" \r\n");
        if (macro) {
            std::fputs("マクロスクリプト処理のみの実行です. \n"_sj, stdout);
            text.addjp("マクロスクリプト処理のみの実行です. \r\n"_sj);
        } else {
            std::fputs("この VMD ファイルの変換処理をスキップ(中断)します. \n"_sj, stdout);
            text.addjp("この VMD ファイルの変換処理をスキップ(中断)します. \r\n"_sj);
        }
    } else {
        std::printf("Setting of conversion: \n");
        text.add("Setting of conversion: \r\n");
        std::printf(" mixing    :  ");
        text.add(" mixing    :  ");
        const bool mixing = limbnames(text, jp, 1);
        std::printf(mixing ? " (ON) \n" : "(none) \n");
        text.add(mixing ? " (ON) \r\n" : "(none) \r\n");
        std::printf(" separating:  ");
        text.add(" separating:  ");
        const bool separating = limbnames(text, jp, 2);
        std::printf(separating ? " (ON) \n" : "(none) \n");
        text.add(separating ? " (ON) \r\n" : "(none) \n");
        std::printf("No arm bone for conversion. \n");
        text.add("No bone left for conversion. \r\n");
        std::printf(" \n");
        text.add(" \r\n");
        if (macro) {
            std::printf("Only macro script commands were processed. \n");
            text.add("Only macro script commands were processed. \r\n");
        } else {
            std::printf("The conversion for this file was skipped (or aborted). \n");
            text.add("The conversion for this file was skipped (or aborted). \r\n");
        }
    }
    // Only without a macro, on the last input argument, and with no file written so far.
    if (!macro && inputargindex == argcount - 1 && writtenfilecnt == 0) {
        std::printf(" \n");
        say(jp, "No file was converted (or modified). \n", "更新(変更)されたデータはありません. \n"_sj);
    }
    std::printf("\n");

    // Shown at dialogue level 0, or at level 1 without a macro, unless ForceSelectingYES is set;
    // level 1 with a macro returns stageconvert without a box.
    const bool shown = (Displaying.dialogue == 0 || (Displaying.dialogue == 1 && !macro)) && ForceSelectingYES == 0;
    if (!shown) return stageconvert;
    text.show(plat_boxinfo);
    // A macro run still converts after the box, so the run's result is left as it is.
    if (macro) return stageconvert;
    runresult |= nothingtoconvert;
    return stageendpass;
}

// What is processed, by the limb bits of the separation and the twist mixing.
constexpr std::array<const char*, 16> processedenglish = {
    nullptr,
    "Processing left arm key frames only. \n",
    "Processing right arm key frames only. \n",
    "Processing left arm and right arm key frames. \n",
    "Processing left elbow key frames only. \n",
    "Processing left arm and left elbow key frames. \n",
    "Processing left elbow and right arm key frames. \n",
    "Processing left arm, left elbow and right arm key frames. \n",
    "Processing right elbow key frames only. \n",
    "Processing left arm and right elbow key frames. \n",
    "Processing right arm and right elbow key frames. \n",
    "Processing left arm, right arm and right elbow key frames. \n",
    "Processing left elbow and right elbow key frames. \n",
    "Processing left arm, left elbow and right elbow key frames. \n",
    "Processing left elbow, right arm and right elbow key frames. \n",
    "Processing all arm and elbow key frames. \n",
};
// Indexed like processedenglish: bit 1 left arm, 2 right arm, 4 left elbow, 8 right elbow; slot 0
// is never read.
const std::array<const char*, 16> processedjapanese = {
    nullptr,
    "左腕のみの処理を行っています. \n"_sj,
    "右腕のみの処理を行っています. \n"_sj,
    "左腕、右腕の処理を行っています. \n"_sj,
    "左ひじのみの処理を行っています. \n"_sj,
    "左腕、左ひじの処理を行っています. \n"_sj,
    "左ひじ、右腕の処理を行っています. \n"_sj,
    "左腕、左ひじ、右腕の処理を行っています. \n"_sj,
    "右ひじのみの処理を行っています. \n"_sj,
    "左腕、右ひじの処理を行っています. \n"_sj,
    "右腕、右ひじの処理を行っています. \n"_sj,
    "左腕、右腕、右ひじのすべての処理を行っています. \n"_sj,
    "左ひじ、右ひじの処理を行っています. \n"_sj,
    "左腕、左ひじ、右ひじの処理を行っています. \n"_sj,
    "左ひじ、右腕、右ひじの処理を行っています. \n"_sj,
    "左腕、左ひじ、右腕、右ひじのすべての処理を行っています. \n"_sj,
};

void processedline()
{
    // Separation and mixing bits together: Conv.mode 1 with twistmixmask 4 gives m = 5, the left
    // arm and left elbow line.
    const int m = (Conv.mode | twistmixmask) & 0xF;
    if (m == 0) return;
    say(jpconsole(), processedenglish[static_cast<std::size_t>(m)], processedjapanese[static_cast<std::size_t>(m)]);
}

// The limbs whose twist keys are only mixed back, not separated.
void mixingonly()
{
    // Mixed but not separated: twistmixmask 3 with Conv.mode 2 leaves 1, the left arm alone.
    const int only = twistmixmask & ~Conv.mode & 0xF;
    if (only == 0) return;
    const bool jp = jpconsole();
    // The opening line is always printed in English, and in Japanese only when the variant asks
    // for it.
    if (!jp || variant.mixonlyopening) say(jp, "Only the mixing will be processed for: \n", "このうち、 \n"_sj);
    std::printf(jp ? " " : "  ");
    for (const limb& l : limbs)
        if ((only & l.bit) != 0) say(jp, l.english, l.japanese);
    std::printf(" \n");
    // The Japanese closing has three forms, chosen first by pose correction and then by the
    // variant flag.
    if (jp)
        std::fputs(PoseCorrection != 0      ? "の、統合(ミキシング)を行います. \n"_sj
                   : variant.mixonlyclosing ? "の、統合(ミキシング)のみを行います. \n"_sj
                                            : "については、統合(ミキシング)のみを行います. \n"_sj,
                   stdout);
    else
        std::printf("bones. \n");
    std::printf(" \n");
}

}  // namespace

int conversionplan()
{
    // The plan is computed first because the announcements and the stop test read the masks and
    // the conversion flags it sets.
    computeplan();
    announcemixing();
    defaultnames();
    existingtwistkeys();
    // nothingtodo runs only when all five plans are empty; its box may still return stageconvert,
    // and then the two lines below print nothing because both masks are zero.
    if (twistmixmask == 0 && Conv.mode == 0 && PoseCorrection == 0 && bonemixplan == 0 && ikchangeplan == 0 &&
        nothingtodo() == stageendpass)
        return stageendpass;
    processedline();
    mixingonly();
    return stageconvert;
}
