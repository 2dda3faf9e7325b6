// The reports of each converted file and the end of the run: the 360-degree report,
// the run's sums and display names, the error-code lines, the console summary and
// the one final box chosen by the run's mode.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "motion/motion.h"
#include "options/options.h"
#include "platform/platform.h"
#include "posecorr/posecorr.h"
#include "dlgtext.h"
#include "separator.h"
#include "support/support.h"
#include "variant.h"

namespace {

// Per-run sums of the arms and elbows, in the order left arm, left elbow, right arm,
// right elbow: keys the automatic insertion added (may fall below 0, see filesums)
// and keys after the conversion of the limbs converted or mixed.
constexpr int limbs = 4;
std::int32_t insertedtotal[limbs];
std::int32_t frametotal[limbs];

// Display names of the last file: the narrow one as shown in the narrow box texts,
// the UTF-16 one for the UTF-16 box.
std::string displayname;
std::u16string displaynameW;

bool japanesemode() { return japaneseuser != 0 && sjisconsole != 0; }
bool dialogshown() { return Displaying.dialogue <= 1; }
bool utf8outcp() { return consoleoutcp == plat_cputf8; }
// The four limb bits are 1 left arm, 2 right arm, 4 left elbow and 8 right elbow, as filesums and
// summarybox test them.
constexpr int convbits = 0x0F;  // the four limb bits of Conv.mode and twistmixmask
constexpr int rcaborted = 16;   // the nothing-to-convert stop after its box

// Formats like printf into a std::string sized exactly to the output. For example, printed("%d",
// 12) measures 2 characters and returns "12".
std::string printed(const char* form, ...)
{
    va_list ap;
    va_start(ap, form);
    va_list ap2;
    // A va_list cannot be read again once vsnprintf has walked it, so the measuring pass uses ap
    // and the writing pass uses this copy.
    va_copy(ap2, ap);
    // With a null buffer and size 0, vsnprintf writes nothing and returns the length the text
    // needs. A negative return (an encoding error) leaves the string empty.
    const int n = std::vsnprintf(nullptr, 0, form, ap);
    va_end(ap);
    std::string s(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    // The size plus one lets vsnprintf put its terminating NUL into the slot std::string keeps
    // after its last character, so no byte of the text is cut off.
    std::vsnprintf(s.data(), s.size() + 1, form, ap2);
    va_end(ap2);
    return s;
}

// A line of a box text: Shift-JIS or ASCII, as the console shows it.
void addline(dlgtext& t, const std::string& line) { t.addjp(line.c_str()); }

// A file name, in both texts. The box is text on standard error, which shows a UTF-8
// name as well as the UTF-16 text does, so an English text keeps it under UTF-8 too.
void addfilename(dlgtext& t, const std::string& name, const std::u16string& nameW)
{
    t.addname(name.c_str(), nameW.c_str());
}

// The narrow text goes to Shift-JIS first for a Japanese user on a UTF-8 console.
void showbox(const dlgtext& t, int kind)
{
    // The narrow text is converted only for a Japanese user on a UTF-8 console, and not when the
    // narrow name lookup failed while the wide one succeeded. The copy leaves t itself unchanged,
    // and only its narrow text is replaced; the wide text passes through as it is.
    if (japaneseuser != 0 && utf8console != 0 && !(ansipathfailed != 0 && widepathfailed == 0)) {
        dlgtext sj = t;
        std::vector<char> out(t.narrow.size() + 1);
        utf82sjis(out.data(), t.narrow.c_str());
        sj.narrow = out.data();
        sj.show(kind);
        return;
    }
    t.show(kind);
}

// Converts a NUL-terminated UTF-16 string to UTF-8 or Shift-JIS, following the console's output
// code page. The buffer allows three bytes per unit plus a terminator, so "ab" gets 7 bytes. The
// result runs up to the converter's first NUL.
std::string utf16tonarrow(const char16_t* s)
{
    std::size_t n = 0;
    while (s[n] != 0) n++;
    std::vector<char> out(3 * n + 1);
    if (utf8outcp())
        uni2utf8(out.data(), s);
    else
        uni2sjis(out.data(), s);
    return out.data();
}

// Converts the other way, from UTF-8 or Shift-JIS by the output code page. The buffer holds two
// UTF-16 units per input byte plus two, so a 5-byte name gets 12 units.
std::u16string narrowtoutf16(const char* s)
{
    std::vector<char16_t> out(2 * std::strlen(s) + 2);
    if (utf8outcp())
        utf82uni(out.data(), s);
    else
        sjis2uni(out.data(), s);
    return out.data();
}

// The display names from the found names of the input in hand; an empty found name
// marks its path as failed.
void setdisplaynames(const char* found, const char16_t* foundW)
{
    // The narrow name prefers the narrow found name, then the converted wide one, then
    // inputfilepart when both lookups came back empty.
    if (found[0] != '\0')
        displayname = found;
    else if (foundW[0] != 0)
        displayname = utf16tonarrow(foundW);
    else
        displayname = inputfilepart;

    // The wide name mirrors the narrow choice: the wide found name, then the converted narrow one,
    // then the file part of inputpathW.
    if (foundW[0] != 0) {
        displaynameW = foundW;
    } else if (found[0] != '\0') {
        displaynameW = narrowtoutf16(found);
    } else {
        // The file part can be no longer than the whole path, so the path length plus a terminator
        // is enough room.
        std::vector<char16_t> part(inputpathW.size() + 1);
        getfilenameW(part.data(), inputpathW.c_str());
        displaynameW = part.data();
    }
    // These flags are only ever set here, never cleared, and showbox reads them when it decides
    // whether to convert a box to Shift-JIS.
    if (found[0] == '\0') ansipathfailed = 0xFF;
    if (foundW[0] == 0) widepathfailed = 0xFF;
}

// A report line of the twist separation, which keeps each within its 128 bytes.
std::string warnline(const char (&line)[twistwarnbytes])
{
    // strnlen stops at twistwarnbytes, so a line that fills its whole array with no NUL still
    // gives at most that many characters.
    return std::string(line, strnlen(line, twistwarnbytes));
}

// The 360-degree report of the file just written.
void turnreport()
{
    // Nothing is reported when dialogues are turned off (Displaying.dialogue above 1) or the file
    // produced no twist warnings.
    if (!dialogshown() || numtwistwarn == 0) return;
    // Only the first twistwarnlines warnings are shown. If numtwistwarn is larger than that limit,
    // the rest are dropped from both the console and the box.
    const int lines = numtwistwarn < twistwarnlines ? numtwistwarn : twistwarnlines;
    const bool jp = japanesemode();
    const bool abnormal = numabnormalframesL != 0 || numabnormalframesR != 0;
    enum { resetdone, retried, checkasked } kind;
    // Which report is shown: no abnormal frames on either side means the reset was done; abnormal
    // frames with retry360done set means the file was re-converted; abnormal frames with Checkmode
    // set means a manual check is asked for. Any other case shows nothing at all.
    if (!abnormal)
        kind = resetdone;
    else if (retry360done != 0)
        kind = retried;
    else if (Checkmode != 0)
        kind = checkasked;
    else
        return;

    // The console part comes first, on stdout. The box built below repeats it with "\r\n" line
    // ends.
    userprintf(" %s \n", displayname.c_str());
    if (kind == resetdone) {
        std::fputs(jp ? " モーションに、手が 360 度捩れて戻っている \n"_sj : " The motion VMD was found to cause \n", stdout);
        std::fputs(jp ? " 箇所がありました. \n"_sj : " arm twisting by 360 degrees. \n", stdout);
    } else if (kind == retried) {
        std::fputs(jp ? " 変換中モーションに、手が 360 度捩れて戻っている \n"_sj : " The converted VMD may have the motion \n",
                   stdout);
        std::fputs(jp ? " 可能性のある所がありました. \n"_sj : " twisting the arm(s) by 360 degrees. \n", stdout);
    } else {
        std::fputs(jp ? " 変換後のモーションに、手が 360 度捩れて戻っている \n"_sj : " The converted VMD may have the motion \n",
                   stdout);
        std::fputs(jp ? " 可能性のある所があります. \n"_sj : " twisting the arm(s) by 360 degrees. \n", stdout);
        if (jp) std::fputs(" （手動での確認をお願いします.） \n"_sj, stdout);
    }
    // The console lines come from twistwarnlist and the box lines from twistwarnlistdlg, two
    // separate arrays filled in the same order.
    for (int i = 0; i < lines; i++) std::printf("  %s \n", warnline(twistwarnlist[i]).c_str());
    if (kind == resetdone)
        std::fputs(jp ? " AI による自動リセットを行いました. \n"_sj : " AI-assisted automatic RESET was applied. \n", stdout);
    else if (kind == retried)
        std::fputs(jp ? " 腕捩・手捩保持モードで再変換しました. \n"_sj : " Re-converted in keep-twist mode. \n", stdout);
    else
        std::fputs(jp ? " （モデルによって、表示に問題ない場合もあります.） \n"_sj : " Please confirm and adjust it manually. \n",
                   stdout);
    std::printf("\n");
    // A re-converted file gets only the console lines. Its box is left to summarybox's retry
    // paragraph.
    if (kind == retried) return;

    dlgtext t;
    addline(t, " ");
    addfilename(t, displayname, displaynameW);
    addline(t, " \r\n");
    if (kind == resetdone) {
        addline(t, jp ? " モーションに、手が 360 度捩れて戻っている \r\n"_sj : " The motion VMD was found to cause \r\n");
        addline(t, jp ? " 箇所がありました. \r\n"_sj : " arm twisting by 360 degrees. \r\n");
    } else {
        addline(t, jp ? " 変換後のモーションに、手が 360 度捩れて戻っている \r\n"_sj : " The converted VMD may have the motion \r\n");
        addline(t, jp ? " 可能性のある所があります. \r\n"_sj : " twisting the arm(s) by 360 degrees. \r\n");
        if (jp) addline(t, " （手動での確認をお願いします.） \r\n"_sj);
    }
    addline(t, " \r\n");
    for (int i = 0; i < lines; i++) addline(t, "  " + warnline(twistwarnlistdlg[i]) + " \r\n");
    addline(t, " \r\n");
    if (kind == resetdone)
        addline(t, jp ? " AI による自動リセットを行いました. "_sj : " AI-assisted automatic RESET was applied. ");
    else
        addline(t, jp ? " （モデルによって、表示に問題ない場合もあります.） "_sj : " Please confirm and adjust it manually. ");
    // An info box follows an automatic reset, and a warning box follows a request for a manual
    // check.
    showbox(t, kind == resetdone ? plat_boxinfo : plat_boxwarning);
}

// The file's part of the run's sums.
void filesums()
{
    // Every array below follows the limb order of insertedtotal and frametotal: left arm, left
    // elbow, right arm, right elbow.
    const std::int32_t inserted[limbs] = {insleftarmcnt, insleftelbowcnt, insrightarmcnt, insrightelbowcnt};
    const std::int32_t noted[limbs] = {notedleftarmcnt, notedleftelbowcnt, notedrightarmcnt, notedrightelbowcnt};
    const std::int32_t after[limbs] = {maxleftarmblock, maxleftelbowblock, maxrightarmblock, maxrightelbowblock};
    // Each limb's bit in Conv.mode and twistmixmask. For example, Conv.mode 0x3 counts both arms'
    // frames but neither elbow's.
    constexpr int bits[limbs] = {1, 4, 2, 8};
    const std::uint8_t remix[limbs] = {RemixLeftArm, RemixLeftHand, RemixRightArm, RemixRightHand};
    for (int i = 0; i < limbs; i++) {
        // The inserted count minus the noted count is added to the run's sum. It goes negative
        // when more keys are noted than inserted.
        if (Keyframe.autoinsert != 0) insertedtotal[i] += inserted[i] - noted[i];
        // A limb's frames are added only when that limb was separated, mixed or remixed in this
        // file.
        if (((Conv.mode | twistmixmask) & bits[i]) != 0 || remix[i] != 0) frametotal[i] += after[i];
    }
}

// ---- End of the run ----

void errorlines()
{
    // A run result of 0 prints nothing. A code not listed below prints only its number line.
    if (runresult == 0) return;
    std::printf("Error code %d. \n", runresult);
    switch (runresult) {
    case rcopenfailed: std::printf(": cannot open file. \n"); break;
    case rcformatmismatch: std::printf(": file format mismatch. \n"); break;
    case rcaxesunfit: std::printf(": file end before closing. \n"); break;
    case rcaborted: std::printf(": conversion aborted. \n"); break;
    default: break;
    }
}

void consolesummary()
{
    const bool jp = japanesemode();
    // List output mode takes precedence over the converted-file count. Its line depends only on
    // whether runresult is 0.
    if (ListOutputMode != 0) {
        if (jp)
            std::fputs(runresult == 0 ? " リストファイルを出力しました. \n"_sj : " リストファイルを正常に出力できませんでした. \n"_sj,
                       stdout);
        else
            std::fputs(runresult == 0 ? " List file was output.  \n" : " Failed in outputting list file. \n", stdout);
    } else if (jp) {
        // The English text picks its wording by count: none, one file, or a total. The Japanese
        // text has only the none and total wordings.
        if (writtenfilecnt == 0)
            std::fputs(" 変換したファイルはありません. \n"_sj, stdout);
        else
            std::printf(" 合計 %d 個のファイルが変換されました. \n"_sj, writtenfilecnt);
    } else if (writtenfilecnt == 0) {
        std::printf(" No file was output. \n");
    } else if (writtenfilecnt == 1) {
        std::printf(" %d file converted. \n", writtenfilecnt);
    } else {
        std::printf(" Total %d files converted. \n", writtenfilecnt);
    }
    std::printf("\n");
}

// Writes a console line and then an info box for a learning run, both worded by whether runresult
// is 0.
void learningbox()
{
    const bool jp = japanesemode();
    const bool ok = runresult == 0;
    if (jp)
        std::fputs(ok ? " 左腕捩、左手捩、右腕捩、右手捩の状態を学習しました. \n"_sj
                      : " 左腕捩、左手捩、右腕捩、右手捩の学習に失敗しました. \n"_sj,
                   stdout);
    else
        std::fputs(ok ? " Learned left arm, left hand, right arm, and right hand twisting axes. \n"
                      : " Failed in learning left/right twisting axes. \n",
                   stdout);
    dlgtext t;
    if (jp) {
        addline(t, " モデル： \r\n "_sj);
        // The Japanese box names the model from motionmodelname, bounded by modelnamesize, and
        // falls back to the display name when it is empty. The English box always uses the display
        // name.
        if (motionmodelname[0] != '\0')
            addline(t, std::string(motionmodelname, strnlen(motionmodelname, modelnamesize)));
        else
            addfilename(t, displayname, displaynameW);
        addline(t, " \r\n \r\n 左腕捩、左手捩、右腕捩、右手捩 \r\n"_sj);
        addline(t, ok ? " の状態を学習しました. "_sj : " の学習に失敗しました. "_sj);
    } else {
        addline(t, " Model: \r\n ");
        addfilename(t, displayname, displaynameW);
        addline(t, " \r\n \r\n");
        addline(t, ok ? " Learned, \r\n" : " *** Failed learning, \r\n");
        addline(t, " Left arm twist, \r\n");
        addline(t, " Left hand twist, \r\n");
        addline(t, " Right arm twist, \r\n");
        addline(t, " Right hand twist, \r\n");
        addline(t, " bone angles. ");
    }
    showbox(t, plat_boxinfo);
}

// Unlike learningbox, this writes no console line, only the box.
void listingbox()
{
    dlgtext t;
    if (japanesemode()) {
        addline(t, " ボーン／モーフのリストファイル \r\n"_sj);
        addline(t, runresult == 0 ? " list.txt を出力しました. \r\n"_sj : " の書出しができませんでした. \r\n"_sj);
    } else if (runresult == 0) {
        addline(t, " Bone/Morph list file \r\n");
        addline(t, " list.txt was output. \r\n");
    } else {
        addline(t, " Failed in outputting \r\n");
        addline(t, " bone/morph list file. \r\n");
    }
    showbox(t, plat_boxinfo);
}

void sortingbox()
{
    const bool jp = japanesemode();
    const bool ok = runresult == 0;
    dlgtext t;
    // Two or more sorted files are reported by their count. Fewer are reported by the last file's
    // display name.
    if (sortedfilecnt >= 2) {
        if (jp) {
            addline(t, printed(" %d 個のファイルの \r\n"_sj, sortedfilecnt));
            addline(t, ok ? " 並べ替え変換を行いました. \r\n"_sj : " 並べ替え変換に失敗しました. \r\n"_sj);
        } else if (ok) {
            addline(t, printed(" %d VMD files were sorted \r\n", sortedfilecnt));
            addline(t, " in the frame-time order. \r\n");
        } else {
            addline(t, " Failed in converting \r\n");
            addline(t, printed(" %d VMD files. \r\n", sortedfilecnt));
        }
    } else if (jp) {
        addline(t, " ファイル： \r\n "_sj);
        addfilename(t, displayname, displaynameW);
        addline(t, ok ? " \r\n の並べ替え変換を行いました. \r\n"_sj : " \r\n の並べ替え変換に失敗しました. \r\n"_sj);
    } else if (ok) {
        addline(t, " File: \r\n ");
        addfilename(t, displayname, displaynameW);
        addline(t, " \r\n");
        addline(t, " was converted \r\n");
        addline(t, " in the frame-time order. \r\n");
    } else {
        addline(t, " Failed in converting \r\n ");
        addfilename(t, displayname, displaynameW);
        addline(t, " \r\n in the frame-time order. \r\n");
    }
    showbox(t, plat_boxinfo);
}

// The found names of the file written last, for the one-file result line.
void writtennames(std::string& name, std::u16string& nameW)
{
    // The buffers start zeroed, and the names are read from the output paths rather than the input
    // paths.
    char found[foundnamesize] = {};
    char16_t foundW[foundnamesize] = {};
    getfirstfile(found, outputpath.c_str());
    getfirstfileW(foundW, outputpathW.c_str());
    name = found;
    nameW = foundW;
}

// Paragraph 9: the bone mixings and IK changes of the last file's plan.
void mixingparagraph(dlgtext& t, bool jp)
{
    // Nothing is added unless one of the two plans has a bit set. When one does, the paragraph
    // opens with an empty line.
    if (bonemixplan == 0 && ikchangeplan == 0) return;
    addline(t, "\r\n");
    struct planword {
        std::uint32_t bits;
        const char* ja;
        const char* en;
    };
    // The table order fixes the word order. The Groove entry matches either of its two bits, so it
    // is named once even when both are set.
    static constexpr planword mixwords[] = {
        {0x1, "[全ての親]"_sj, "[Mother]"},      {0x2 | 0x4, "[グルーブ]"_sj, "[Groove]"},
        {0x8, "[親指０]"_sj, "[Thumb0]"},        {0x10, "[足IK親]"_sj, "[LegIKP]"},
        {0x20, "[肩P]"_sj, "[ShoulderP]"},       {0x40, "[腰]"_sj, "[Waist]"},
        {0x80, "[下半身]"_sj, "[LowerBody]"},    {0x100, "[首]"_sj, "[Neck]"},
        {0x200, "[上半身2]"_sj, "[UpperBody2]"}, {0x400, "[上半身3]"_sj, "[UpperBody3]"},
    };
    static constexpr planword ikwords[] = {
        {0x1, "[足IK親]"_sj, "[LegIKP]"}, {0x2, "[足ＩＫ]"_sj, "[LegIK]"}, {0x4, "[つま先ＩＫ]"_sj, "[ToeIK]"}};
    constexpr std::uint32_t mixlinebits = 0x7FF;      // the bone mixings the line names
    constexpr std::uint32_t lowerbodysepbit = 0x1000;  // the lower body moved back out of the center
    // Example: a bonemixplan of 0x41 gives "[Mother][Waist]", which yields "Mixed [Mother][Waist]
    // bone(s)."
    if ((bonemixplan & mixlinebits) != 0) {
        std::string words;
        for (const planword& w : mixwords)
            if ((bonemixplan & w.bits) != 0) words += jp ? w.ja : w.en;
        addline(t, jp ? words + " の統合を行いました.\r\n"_sj : "Mixed " + words + " bone(s).\r\n");
    }
    // The lower-body bit lies outside mixlinebits, so it gets a line of its own even when no other
    // mixing is named.
    if ((bonemixplan & lowerbodysepbit) != 0)
        addline(t, jp ? "[下半身] の再分離を行いました.\r\n"_sj : "[LowerBody] was separated.\r\n");
    // Example: an ikchangeplan of 0x6 gives "Changed [LegIK][ToeIK] setting(s)."
    if (ikchangeplan != 0) {
        std::string words;
        for (const planword& w : ikwords)
            if ((ikchangeplan & w.bits) != 0) words += jp ? w.ja : w.en;
        addline(t, jp ? words + " の IK 変更を行いました.\r\n"_sj : "Changed " + words + " setting(s).\r\n");
    }
}

// Builds the single info box of a converting run in eleven numbered paragraphs, each guarded by
// its own condition. The flags and sums are computed once here from the run's totals.
void summarybox()
{
    const bool jp = japanesemode();
    const bool written = writtenfilecnt >= 1;
    const bool separated = (Conv.mode & convbits) != 0;
    const bool mixed = (twistmixmask & convbits) != 0;
    const bool remix = RemixLeftArm != 0 || RemixLeftHand != 0 || RemixRightArm != 0 || RemixRightHand != 0;
    // insertedsum counts negative limbs too, while insertedpositive keeps only positive ones. With
    // sums {3, -3, 0, 0}, insertedsum is 0, so paragraph 5 stays out even though 3 keys were
    // inserted.
    std::int32_t insertedsum = 0, insertedpositive = 0, framesum = 0;
    for (int i = 0; i < limbs; i++) {
        insertedsum += insertedtotal[i];
        if (insertedtotal[i] > 0) insertedpositive += insertedtotal[i];
        framesum += frametotal[i];
    }
    dlgtext t;

    // 1. The header of a single file.
    if (writtenfilecnt == 1) {
        if (jp) {
            addfilename(t, displayname, displaynameW);
            // The Japanese header wording depends on whether any limb was separated. The English
            // header depends only on vmdsetupgiven.
            if (!separated)
                addline(t, FullCaptureMode != 0 ? "  をフルキャプチャーモードで変換: \r\n\r\n"_sj : "  を変換: \r\n\r\n"_sj);
            else if (vmdsetupgiven != 0)
                addline(t, "  を\r\n"_sj + std::string(vmdsetupmodelname) + " さんモデルの学習特性を用いて変換: \r\n\r\n"_sj);
            else
                addline(t, "  を\r\nOrvane式標準モデル(V.2)さんのモデル特性を用いて変換: \r\n\r\n"_sj);
        } else {
            addline(t, "Converting ");
            addfilename(t, displayname, displaynameW);
            addline(t, " \r\n");
            addline(t, vmdsetupgiven != 0 ? "with custom model setup ... \r\n\r\n"
                                      : "with [Orvane-type standard V.2] model setup ... \r\n\r\n");
        }
    }
    // 2. The 360-degree retry, else the long-sleeve mode.
    if constexpr (variant.retryparagraph) {
        if (retry360filecnt != 0) {
            if (jp) {
                addline(t, "  変換中モーションに、手が 360 度捩れて戻っている \r\n"_sj);
                addline(t, "  可能性のある箇所がありましたが、 \r\n"_sj);
                addline(t, "  自動で「腕捩・手捩保持モード」で再変換しました. \r\n"_sj);
                // The retried-file count is added only when more than one file was written.
                if (writtenfilecnt >= 2) addline(t, printed("  (%d ファイル) \r\n"_sj, retry360filecnt));
                addline(t, "\r\n");
            } else {
                addline(t, " As the converted VMD was found to have the motion \r\n");
                addline(t, " twisting the arm(s) by 360 degrees, \r\n");
                addline(t, " re-conversion has been done in twist-keep mode. \r\n");
                if (writtenfilecnt >= 2) addline(t, printed("  (%d file(s)) \r\n", retry360filecnt));
                addline(t, " \r\n");
            }
        } else if (SleeveMode != 0) {
            addline(t, jp ? "  長袖用に変換. \r\n"_sj : "  For long sleeve clothes. \r\n");
            addline(t, "\r\n");
        }
    }
    // 3. Automatic key insertion off.
    if (Keyframe.autoinsert == 0 && (!jp || separated || mixed)) {
        addline(t, jp ? "  自動キーフレーム追加の機能は OFF です. \r\n"_sj : "  Auto key-frame insertion is OFF. \r\n");
        addline(t, "\r\n");
    }
    // 4. The editing script.
    if (macrofound != 0 && written) {
        addline(t, "\r\n");
        addline(t, jp ? "  マクロスクリプト処理を行いました. \r\n"_sj : "  Macro script processing was done. \r\n");
    }
    // 5. Mixing only, or key insertion.
    if (written && jp && !separated) {
        if (mixed)
            addline(t, PoseCorrection != 0 ? "  捩りモーションの統合を行いました. \r\n"_sj : "  捩りモーションの統合のみ行いました. \r\n"_sj);
        else if (Keyframe.autoinsert != 0 && insertedsum != 0)
            addline(t, "  自動キーフレーム追加のみ行いました. \r\n"_sj);
    } else if (written && !jp && Keyframe.autoinsert != 0 && insertedsum != 0) {
        addline(t, "=> To prevent misalignment of converted motion vectors,  \r\n");
        addline(t, printed("   total %d key frames inserted to %d file(s). \r\n", insertedpositive, writtenfilecnt));
        addline(t, "\r\n");
    }
    // 6. The pose conversion.
    if (written && PoseCorrection != 0) {
        if (jp) {
            addline(t, "\r\n");
            // Each pose type is bounded to at most 3 bytes before it is joined into the line.
            addline(t, printed("  モデル: %s  ("_sj, srcposemodelsj) + std::string(srcposetypesj, strnlen(srcposetypesj, 3)) +
                   ") から、 \r\n"_sj);
            addline(t, printed("  モデル: %s  ("_sj, trgposemodelsj) + std::string(trgposetypesj, strnlen(trgposetypesj, 3)) +
                   ") への、 \r\n"_sj);
            addline(t, "  姿勢変換(ボーン角度補正)を行いました. \r\n"_sj);
            addline(t, "\r\n");
        } else {
            addline(t, "  Pose conversion (bone angle correction) was done. \r\n");
            addline(t, "\r\n");
        }
    }
    // 7. The frames of the arms and elbows.
    if (written) {
        if (writtenfilecnt >= 2) addline(t, jp ? "全ファイル計 \r\n"_sj : "All files total \r\n");
        if (jp && !separated && twistmixmask != 0) addline(t, "=> 捩りモーションを統合しました. \r\n"_sj);
        // Limb lines appear only when something was separated and at least one frame was counted,
        // and each line only for a limb whose conv flag is set.
        if (separated && framesum >= 1) {
            const std::uint8_t flags[limbs] = {convleftarm, convlefthand, convrightarm, convrighthand};
            static constexpr const char* ja[limbs] = {" 左腕　  %d フレーム \r\n"_sj, " 左ひじ  %d フレーム \r\n"_sj,
                                                      " 右腕　  %d フレーム \r\n"_sj, " 右ひじ  %d フレーム \r\n"_sj};
            static constexpr const char* en[limbs] = {" Left  arm    %d  frame(s) \r\n", " Left  elbow  %d  frame(s) \r\n",
                                                      " Right arm    %d  frame(s) \r\n", " Right elbow  %d  frame(s) \r\n"};
            for (int i = 0; i < limbs; i++)
                if (flags[i] != 0) addline(t, printed(jp ? ja[i] : en[i], frametotal[i]));
            if (remix)
                addline(t, jp ? "   を処理しました. \r\n"_sj : "   were processed. \r\n");
            else
                addline(t, jp ? "=> 捩りモーション成分を分離しました. \r\n"_sj : "=> Twisting-motion separation done. \r\n");
        }
    }
    // 8. The whole-arm tuning.
    if (written) {
        addline(t, "\r\n");
        // Both bits set name all arms. Otherwise bit 2 names the right arm and bit 1 the left. The
        // paragraph's empty line is added even when neither bit is set.
        if ((allarmcorrmask & 3) == 3)
            addline(t, jp ? "全腕連動補正を行いました. \r\n"_sj : "Total twisting tuning for all upper arms and forearms done. \r\n");
        else if ((allarmcorrmask & 2) != 0)
            addline(t, jp ? "(右腕の)全腕連動補正を行いました. \r\n"_sj : "Total twisting tuning for RIGHT upper arm and forearm done. \r\n");
        else if ((allarmcorrmask & 1) != 0)
            addline(t, jp ? "(左腕の)全腕連動補正を行いました. \r\n"_sj : "Total twisting tuning for LEFT upper arm and forearm done. \r\n");
    }
    // 9. Bone mixing and IK.
    if (written) mixingparagraph(t, jp);
    // 10. Remixing.
    if (remix && written) {
        if (jp) {
            addline(t, "\r\n");
            if (RemixLeftArm != 0) addline(t, "左腕 "_sj);
            if (RemixLeftHand != 0) addline(t, "左ひじ "_sj);
            if (RemixRightArm != 0) addline(t, "右腕 "_sj);
            if (RemixRightHand != 0) addline(t, "右ひじ "_sj);
            addline(t, "の再統合処理を行いました. \r\n"_sj);
        } else {
            addline(t, "Remixed ");
            if (RemixLeftArm != 0) addline(t, "LeftArm ");
            if (RemixLeftHand != 0) addline(t, "LeftHand ");
            if (RemixRightArm != 0) addline(t, "RightArm ");
            if (RemixRightHand != 0) addline(t, "RightHand ");
            addline(t, "motion. \r\n");
        }
    }
    // 11. The result.
    if (writtenfilecnt == 1) {
        std::string name;
        std::u16string nameW;
        writtennames(name, nameW);
        addline(t, "\r\n");
        addfilename(t, name, nameW);
        addline(t, jp ? "  を出力しました. "_sj : "  was output. ");
    } else if (writtenfilecnt >= 2) {
        addline(t, printed(jp ? "   %d つのファイルを変換しました. \r\n"_sj : "   %d files were converted. \r\n", writtenfilecnt));
    } else {
        addline(t, jp ? "   変換したファイルはありません. \r\n"_sj : "   No file was converted. \r\n");
    }
    showbox(t, plat_boxinfo);
}

}  // namespace

// Zeroes the run's sums and clears the display names. The sums only accumulate in filesums, so
// this must run before a run's first file.
void resetrunsums()
{
    for (int i = 0; i < limbs; i++) {
        insertedtotal[i] = 0;
        frametotal[i] = 0;
    }
    displayname.clear();
    displaynameW.clear();
}

// Reports one converted file. The input names are looked up into the shared found-name buffers
// before turnreport, because turnreport prints the display names they produce. filesums then adds
// the file to the run's sums.
void filereports()
{
    getfirstfile(foundfilename, inputpath.c_str());
    getfirstfileW(foundfilenameW, inputpathW.c_str());
    setdisplaynames(foundfilename, foundfilenameW);
    turnreport();
    filesums();
}

// Ends the run. Error lines are always printed. An aborted run, or a run with dialogues off,
// returns before any summary. Otherwise exactly one box is shown, chosen in the order learning,
// list, sort, then converting. The run result is returned unchanged.
int endofrun()
{
    errorlines();
    if (runresult == rcaborted) return runresult;
    if (!dialogshown()) return runresult;

    if constexpr (variant.consolesummary) consolesummary();
    // Sorting and learning end their files early: the names the input stage found serve.
    if (VMDpose.learningmode != 0 || SortMode != 0) setdisplaynames(foundfilename, foundfilenameW);
    if (VMDpose.learningmode != 0)
        learningbox();
    else if (ListOutputMode != 0)
        listingbox();
    else if (SortMode != 0)
        sortingbox();
    else
        summarybox();
    return runresult;
}
