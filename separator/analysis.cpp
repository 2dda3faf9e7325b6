// The motion analysis of each file before conversion: morph order, upper body 2
// under two names, duplicate frames, existing twist keys, the bones that carry
// motion, and the show/IK keys with the forced IK switches.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "dlgtext.h"
#include "motion/motion.h"
#include "options/options.h"
#include "separator.h"
#include "support/support.h"
#include "toolkit/toolkit.h"

namespace {

// Both names are compared with a key's name cut at its first NUL, so only an exact match counts; a
// key under any other name is counted under neither.
const char* const ub2normal = "上半身2"_sj;  // upper body 2 with the single-byte digit
const char* const ub2ext = upperbody2fullwidth;  // with the full-width digit

// A key's name: its name field up to the first NUL, at most 16 bytes.
std::string_view keyname(const bonekey& key) { return {key.name, strnlen(key.name, namebytes)}; }

// A key that moves: |x|, |y| or |z| of the position above 0.01 or of the rotation
// above 0.001; w is not looked at.
bool nonzerokey(const bonekey& key)
{
    // Example: pos (0, 0.005, 0) with rot.x 0.0005 is not moving, while rot.y 0.002 alone makes
    // the key moving; a changed w never does.
    return std::fabs(key.pos.x) > 0.01f || std::fabs(key.pos.y) > 0.01f || std::fabs(key.pos.z) > 0.01f ||
           std::fabs(key.rot.x) > 0.001f || std::fabs(key.rot.y) > 0.001f || std::fabs(key.rot.z) > 0.001f;
}

// Filled by countupperbody2 and read by settleupperbody2, which uses it to decide whether to ask
// at all and which answer the automatic path takes.
struct ub2counts {
    int normal = 0, normalnz = 0;  // keys under the normal name, of them moving
    int ext = 0, extnz = 0;        // keys under the ext.code name, of them moving
};

// Walks all maxupperbodyblock2 keys of UpperBody2 once and counts each key under at most one of
// the two names.
ub2counts countupperbody2()
{
    ub2counts c;
    for (int i = 0; i < maxupperbodyblock2; i++) {
        const std::string_view name = keyname(UpperBody2[i]);
        if (name == ub2normal) {
            c.normal++;
            if (nonzerokey(UpperBody2[i])) c.normalnz++;
        } else if (name == ub2ext) {
            c.ext++;
            if (nonzerokey(UpperBody2[i])) c.extnz++;
        }
    }
    return c;
}

// Deletes every upper-body-2 key of that name, one key at a time.
void deleteupperbody2(const char* name)
{
    // i is not advanced after a deletion, so the key now at slot i is checked next; the loop bound
    // is read again on each pass because its count goes to the deletion by address.
    for (int i = 0; i < maxupperbodyblock2;) {
        if (keyname(UpperBody2[i]) == name)
            vmddeleteblocks(UpperBody2, &maxupperbodyblock2, UpperBody2Flag, i, 1);
        else
            i++;
    }
}

// The answer to an upper-body-2 question, printed: the box at dialog level 0 or 1,
// else the automatic one.
int ub2answer(const dlgtext& text, bool autoyes)
{
    int answer = autoyes ? plat_answeryes : plat_answerno;
    if (Displaying.dialogue <= 1) answer = text.show(plat_boxyesnocancel);
    // Cancel prints an extra blank line; Yes and No print only the answer.
    if (answer == plat_answercancel) {
        std::printf(" => Cancel \n");
        std::printf("\n");
    } else {
        std::printf(answer == plat_answeryes ? " => YES \n" : " => NO \n");
    }
    return answer;
}

// head takes the total count as its one %d; the moving part is printed only when at least one key
// moves, else a no-motion note.
void jpcount(const char* head, int count, int nonzero)
{
    std::printf(head, count);
    if (nonzero >= 1)
        std::printf("(うち %d 個:回転or移動あり) \n"_sj, nonzero);
    else
        std::fputs("(回転or移動なし) \n"_sj, stdout);
}

// The upper body 2 under both names: which keys go. stageendpass for a Cancel.
int settleupperbody2()
{
    // The ext.code notice is printed whenever ext.code keys exist, even when no question follows.
    const ub2counts c = countupperbody2();
    const bool jp = jpconsole();
    if (c.ext >= 1)
        std::fputs(jp ? "上半身２(全角) ボーンが存在します.  \n"_sj : "Upper body 2 (ext.code) bone data exist. \n", stdout);
    // Only when both names have keys is anything asked; otherwise the stage goes on to conversion
    // with every key kept.
    if (c.normal == 0 || c.ext == 0) return stageconvert;

    std::printf("\n");
    // The console lines and the box text are built side by side, so the box says the same as the
    // console.
    dlgtext text;
    if (jp) {
        std::fputs("上半身2 (半角)と上半身２(全角)が混在しています. \n"_sj, stdout);
        jpcount("  上半身2 (半角): %d 個  "_sj, c.normal, c.normalnz);
        jpcount("  上半身２(全角): %d 個  "_sj, c.ext, c.extnz);
        std::fputs("上半身２(全角) を消去しますか？ (Y/N/Cancel) \n"_sj, stdout);
        text.addjp("この VMD ファイル: \r\n  "_sj);
        // The found file name goes into both forms as it stands, narrow and UTF-16.
        text.addname(foundfilename, foundfilenameW);
        text.addjp(" \r\nには、 \r\n"_sj);
        text.addjp("上半身2 (半角)と上半身２(全角)が混在しています. \r\n"_sj);
        text.addjp(" \r\n");
        text.addjp("上半身２(全角) を消去しますか？ (Y/N/Cancel) \r\n"_sj);
    } else {
        std::printf("Both Upper body 2 (normal) and (ext.code) bone data exist. \n");
        std::printf("  Upper body 2 (normal): %d keys  (non-zero keys %d) \n", c.normal, c.normalnz);
        std::printf("  Upper body 2 (ext.code): %d keys  (non-zero keys %d) \n", c.ext, c.extnz);
        std::printf("Do you like to delete Upper body 2 (ext.code) data? (Y/N/Cancel) \n");
        text.add("This VMD file: \r\n");
        text.add("  ");
        text.addname(foundfilename, foundfilenameW);
        text.add(" \r\n");
        text.add("was found to have \r\n");
        text.add("both Upper body 2 (normal) and (ext.code) bone data. \r\n");
        text.add(" \r\n");
        text.add("Do you like to delete Upper body 2 (ext.code) data? \r\n");
    }
    // Without a box the normal keys stay, unless only the ext.code keys move.
    const bool onlyextmoves = c.extnz >= 2 && c.normalnz == 0;
    // Without a box the first answer is Yes unless only the ext.code keys move; e.g. ext 3 keys
    // with 2 moving and normal 5 keys with none moving makes onlyextmoves true, so this answers No
    // and the second question answers Yes, deleting the normal keys.
    int answer = ub2answer(text, !onlyextmoves);
    // Cancel at either question ends the pass for this file; nothing is deleted by the question
    // cancelled.
    if (answer == plat_answercancel) return stageendpass;
    if (answer == plat_answeryes) {
        // Yes deletes every ext.code key and skips the second question.
        deleteupperbody2(ub2ext);
        std::fputs(jp ? "上半身２(全角) を消去しました. \n"_sj : "Upper body 2 (ext.code) data deleted. \n", stdout);
        std::printf("\n");
        return stageconvert;
    }
    std::printf("\n");

    // The second question is reached only after No to the first.
    dlgtext second;
    if (jp) {
        std::fputs("上半身２(全角) のデータが残った状態です. \n"_sj, stdout);
        std::fputs("代わりに \n"_sj, stdout);
        std::fputs("上半身2 (半角) を消去しますか？ (Y/N/Cancel) \n"_sj, stdout);
        second.addjp("上半身２(全角) のデータが残った状態です. \r\n"_sj);
        second.addjp(" \r\n");
        second.addjp("代わりに \r\n"_sj);
        second.addjp("上半身2 (半角) を消去しますか？ (Y/N/Cancel) \r\n"_sj);
    } else {
        std::printf("Upper body 2 (ext.code) is remaining. \n");
        std::printf("\n");
        std::printf("Do you like to delete Upper body 2 (normal) data instead? (Y/N/Cancel) \n");
        second.add("Both Upper body 2 (ext.code) is remaining. \r\n");
        second.add(" \r\n");
        second.add("Do you like to delete Upper body 2 (normal) data instead? \r\n");
    }
    // Its automatic answer is the reverse of the first one: Yes only when onlyextmoves.
    answer = ub2answer(second, onlyextmoves);
    if (answer == plat_answercancel) return stageendpass;
    if (answer == plat_answeryes) {
        deleteupperbody2(ub2normal);
        std::fputs(jp ? "上半身2 (半角) を消去しました. \n"_sj : "Upper body 2 (normal) data deleted. \n", stdout);
    } else {
        // No at both questions keeps the keys under both names.
        std::fputs(jp ? "上半身2 (半角)と上半身２(全角): どちらも消去せず続行します. \n"_sj
                      : "Continue with both Upper body 2 (normal) and (ext.code) remained. \n",
                   stdout);
    }
    std::printf("\n");
    return stageconvert;
}

// The tracks in the order the duplicate cleanup takes them.
constexpr std::array<trackid, trackcount> cleanorder = {
    tkHeadBone, tkNeckBone, tkCtrlCenter, tkMotherCenter, tkCenterBone, tkGrooveBone, tkUpperBody,
    tkUpperBody2, tkUpperBody3, tkLowerBody, tkWaistBone,
    tkLeftShoulder, tkLeftShoulderP, tkLeftArm, tkLeftArmTwist, tkLeftElbow, tkLeftHandTwist, tkLeftWrist,
    tkRightShoulder, tkRightShoulderP, tkRightArm, tkRightArmTwist, tkRightElbow, tkRightHandTwist, tkRightWrist,
    tkLeftThumb0, tkLeftThumb1, tkLeftThumb2, tkLeftIndex1, tkLeftIndex2, tkLeftIndex3,
    tkLeftMiddle1, tkLeftMiddle2, tkLeftMiddle3, tkLeftRing1, tkLeftRing2, tkLeftRing3,
    tkLeftLittle1, tkLeftLittle2, tkLeftLittle3,
    tkRightThumb0, tkRightThumb1, tkRightThumb2, tkRightIndex1, tkRightIndex2, tkRightIndex3,
    tkRightMiddle1, tkRightMiddle2, tkRightMiddle3, tkRightRing1, tkRightRing2, tkRightRing3,
    tkRightLittle1, tkRightLittle2, tkRightLittle3,
    tkLeftArmIK, tkRightArmIK, tkLeftLegIK, tkRightLegIK, tkLeftLegIKp, tkRightLegIKp,
    tkLeftUpperLeg, tkLeftLowerLeg, tkLeftFoot, tkRightUpperLeg, tkRightLowerLeg, tkRightFoot,
};

// Runs the duplicate-frame cleanup on each track of cleanorder in that order; each track's count
// is passed by address.
void cleanduplicates()
{
    for (trackid id : cleanorder) {
        bonetrack& t = bonetracks[id];
        vmdcleandupkeyframe(t.keys, &t.count, t.flags);
    }
}

// The twist tracks and their bits.
struct twistslot {
    trackid track;
    std::uint8_t bit;
};
// The same bits that mixseq's twist merge tests and clears in twistkeysmask: 1 left arm, 2 right
// arm, 4 left hand, 8 right hand.
constexpr std::array<twistslot, 4> twistslots = {{
    {tkLeftArmTwist, 1}, {tkRightArmTwist, 2}, {tkLeftHandTwist, 4}, {tkRightHandTwist, 8},
}};

// A twist track sets its bit when it has at least 3 keys reaching frame 2 or later, or when it is
// marked moved; e.g. 2 keys at frames 0 and 30 with moved 0 leave the bit clear.
std::uint8_t twistkeybits()
{
    std::uint8_t mask = 0;
    for (const twistslot& s : twistslots) {
        const bonetrack& t = bonetracks[s.track];
        if ((t.count >= 3 && t.maxframe >= 2) || t.moved != 0) mask |= s.bit;
    }
    return mask;
}

// The report of the bones that carry motion.
struct movedline {
    trackid track;
    const char* english;
    const char* japanese;
};
// Printed in this order, each only when its track is marked moved, in Japanese on a Japanese
// console.
const std::array<movedline, 16> movedlines = {{
    {tkLeftArmTwist, "Left Arm Twist    keys exist. \n", "左腕捩   のキーが存在します. \n"_sj},
    {tkLeftHandTwist, "Left Wrist Twist  keys exist. \n", "左手捩   のキーが存在します. \n"_sj},
    {tkRightArmTwist, "Right Arm Twist   keys exist. \n", "右腕捩   のキーが存在します. \n"_sj},
    {tkRightHandTwist, "Right Wrist Twist keys exist. \n", "右手捩   のキーが存在します. \n"_sj},
    {tkMotherCenter, "Mother bone       keys exist. \n", "全ての親 のキーが存在します. \n"_sj},
    {tkCenterBone, "Center bone       keys exist. \n", "センター のキーが存在します. \n"_sj},
    {tkGrooveBone, "Groove bone       keys exist. \n", "グルーブ のキーが存在します. \n"_sj},
    {tkNeckBone, "Neck bone         keys exist. \n", "首       のキーが存在します. \n"_sj},
    {tkUpperBody2, "Upper Body 2      keys exist. \n", "上半身2  のキーが存在します. \n"_sj},
    {tkUpperBody3, "Upper Body 3      keys exist. \n", "上半身3  のキーが存在します. \n"_sj},
    {tkLowerBody, "Lower Body        keys exist. \n", "下半身　 のキーが存在します. \n"_sj},
    {tkWaistBone, "Waist bone        keys exist. \n", "腰　　　 のキーが存在します. \n"_sj},
    {tkLeftShoulderP, "Left Shoulder-P   keys exist. \n", "左肩P 　 のキーが存在します. \n"_sj},
    {tkRightShoulderP, "Right Shoulder-P  keys exist. \n", "右肩P 　 のキーが存在します. \n"_sj},
    {tkLeftThumb0, "Left Thumb-0      keys exist. \n", "左親指０ のキーが存在します. \n"_sj},
    {tkRightThumb0, "Right Thumb-0     keys exist. \n", "右親指０ のキーが存在します. \n"_sj},
}};

// How an IK row is reported: arm rows without a count, leg rows with their key count, leg-parent
// rows also when unmoved but holding keys.
enum ikrowkind { ikarm, ikleg, iklegparent };
struct ikline {
    trackid track;
    ikrowkind kind;
    const char* english;
};
constexpr std::array<ikline, 6> iklines = {{
    {tkLeftArmIK, ikarm, "Left Arm-assigned IK  keys exist. \n"},
    {tkRightArmIK, ikarm, "Righ Arm-assigned IK  keys exist. \n"},
    {tkLeftLegIK, ikleg, "Left Leg-assigned IK  keys exist. \n"},
    {tkRightLegIK, ikleg, "Right Leg-assigned IK  keys exist. \n"},
    {tkLeftLegIKp, iklegparent, "Left Leg Parent-assigned IK  keys exist. \n"},
    {tkRightLegIKp, iklegparent, "Right Leg Parent-assigned IK  keys exist. \n"},
}};

constexpr int englishnamewidth = 17;  // the English form of an IK name is padded to this

// name (Shift-JIS, NUL-terminated, at most 20 bytes) in English words.
struct englishname {
    // Sized from iknamebytes: with 20 bytes that is 20 * 9 / 2 + 2 + 2 = 94 bytes.
    char text[iknamebytes * 9 / 2 + 2 + 2];
};
// The buffer starts zeroed before bonename2eng fills it, and is returned by value so each call has
// its own.
englishname toenglish(const char* name)
{
    englishname e{};
    bonename2eng(e.text, name);
    return e;
}

void reportmoved()
{
    const bool jp = jpconsole();
    for (const movedline& l : movedlines)
        if (bonetracks[l.track].moved != 0) std::fputs(jp ? l.japanese : l.english, stdout);

    for (const ikline& l : iklines) {
        const bonetrack& t = bonetracks[l.track];
        // A Japanese console prints the track's own name in place of the fixed English line.
        if (jp) {
            if (t.moved != 0) {
                if (l.kind == ikarm)
                    std::printf("%s のキーが存在します. \n"_sj, t.name);
                else
                    std::printf("%s のキーが存在します. (%d) \n"_sj, t.name, static_cast<int>(t.count));
            } else if (l.kind == iklegparent && t.count >= 1) {
                // A leg-parent track that has keys but is not marked moved is reported as holding
                // zero keys, with its count.
                std::printf("%s のゼロのキーが存在します. (%d) \n"_sj, t.name, static_cast<int>(t.count));
            }
            continue;
        }
        // English consoles skip unmoved tracks entirely, the leg-parent zero-key case included.
        if (t.moved == 0) continue;
        // A Japanese user on a UTF-8 console gets the name in English words, padded with spaces
        // from the width sjisprintf reports up to 17; e.g. 12 gives 5 spaces, then the line's own
        // leading space.
        if (japaneseuser != 0 && utf8console != 0) {
            int n = sjisprintf("%s", toenglish(t.name).text);
            for (; n < englishnamewidth; n++) std::printf(" ");
            std::printf(" keys exist. \n");
        } else {
            std::fputs(l.english, stdout);
        }
    }
}

// The IK entries the force-zero switches turn off, in the order a created key names them.
struct forcedik {
    // A reference to the switch, so its value is read each time the table is used, not when the
    // table is built.
    const std::uint8_t& on;
    const char* name;
};
// Left leg IK, toe IK and IK parent, then the same three on the right; created keys list their
// entries in this order.
const std::array<forcedik, 6> forcediks = {{
    {IKForceZeroLeg, "左足ＩＫ"_sj},
    {IKForceZeroToe, "左つま先ＩＫ"_sj},
    {IKForceZeroLegParent, "左足IK親"_sj},
    {IKForceZeroLeg, "右足ＩＫ"_sj},
    {IKForceZeroToe, "右つま先ＩＫ"_sj},
    {IKForceZeroLegParent, "右足IK親"_sj},
}};

// One show/IK key at frame 0 holding the forced entries, all off.
void createshowik()
{
    // Only the first slot is used; its count is rebuilt from zero.
    showikkey& k = showikdat[0];
    k.frame = 0;
    k.show = 1;
    k.count = 0;
    // Every entry slot is cleared so unused names are all zero bytes.
    for (ikentry& e : k.entries) {
        std::memset(e.name, 0, sizeof e.name);
        e.onoff = 0;
    }
    // Entries are appended only for switches that are on; e.g. only IKForceZeroToe on gives count
    // 2: left toe IK, then right toe IK.
    for (const forcedik& f : forcediks) {
        if (f.on == 0) continue;
        // The name is copied without its terminator; the slot was zeroed above, so the bytes after
        // it stay NUL.
        std::memcpy(k.entries[k.count].name, f.name, std::strlen(f.name));
        k.count++;
    }
    numshowikdat = 1;
}

// True when the name exactly matches an entry whose switch is on.
bool forcedoff(const char* name)
{
    for (const forcedik& f : forcediks)
        if (f.on != 0 && std::strcmp(name, f.name) == 0) return true;
    return false;
}

void showiks()
{
    // Sorted only when keys exist, since the range ends at numshowikdat - 1.
    if (numshowikdat >= 1) vmdsortshowiks(showikdat, 0, numshowikdat - 1);
    std::printf("Show-and-IKs %d \n", static_cast<int>(numshowikdat));
    // A motion with no show/IK keys gets one made when any force-zero switch is on, so the
    // forced-off entries exist.
    if (numshowikdat == 0 && (IKForceZeroLeg != 0 || IKForceZeroToe != 0 || IKForceZeroLegParent != 0)) {
        createshowik();
        std::printf("=> Show-and-IKs %d \n", static_cast<int>(numshowikdat));
    }

    const bool jp = jpconsole();
    for (int k = 0; k < numshowikdat; k++) {
        showikkey& key = showikdat[k];
        std::printf("  %d: frame=%d  show-on=%d \n", k + 1, static_cast<int>(key.frame), key.show);
        // A negative count reads as no entries and one above ikentryslots as ikentryslots.
        const int entries = key.count < 0 ? 0 : key.count > ikentryslots ? ikentryslots : key.count;
        for (int e = 0; e < entries; e++) {
            char name[iknamebytes + 1] = {};  // the entry's 20 bytes need not end in a NUL
            std::memcpy(name, key.entries[e].name, iknamebytes);
            const int old = key.entries[e].onoff;
            // An entry matching a switch that is on is set to 0 in the key itself, not only in the
            // report.
            const int now = forcedoff(name) ? 0 : old;
            if (now != old) key.entries[e].onoff = static_cast<std::uint8_t>(now);
            const char* shown = name;
            englishname english{};
            // English consoles see the name in English words; the key keeps the Shift-JIS name.
            if (!jp) {
                english = toenglish(name);
                shown = english.text;
            }
            if (now != old)
                sjisprintf(jp ? "    %d: %s = %d => %d  IKをOFFしました. \n"_sj : "    %d: %s = %d => %d  IK set to OFF. \n",
                            e + 1, shown, old, now);
            else
                sjisprintf("    %d: %s = %d \n", e + 1, shown, old);
        }
    }
    // The blank line follows only when keys were listed.
    if (numshowikdat >= 1) std::printf("\n");
}

}  // namespace

// The upper-body-2 question may end the pass before any track is cleaned; twistkeysmask is taken
// after the duplicate cleanup, so it sees the cleaned counts.
int motionanalysis()
{
    // Morphs are sorted only when some exist, since the range ends at nummorphdat - 1.
    if (nummorphdat >= 1) vmdsortmorphs(morphdat, 0, nummorphdat - 1);
    if (settleupperbody2() == stageendpass) return stageendpass;
    cleanduplicates();
    twistkeysmask = twistkeybits();
    reportmoved();
    showiks();
    return stageconvert;
}
