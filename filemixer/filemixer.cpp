// Dravensil's main: Tarnwick's start-up and option passes, then every input VMD read
// into one motion (the first fresh, every later one appended) and written once after
// the last input, named after the input that added the most bone keys.
#include "filemixer.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "motion/motion.h"
#include "options/options.h"
#include "platform/platform.h"
#include "posecorr/posecorr.h"
#include "support/support.h"
#include "twist/twist.h"

namespace {

constexpr unsigned startpause = 500;  // ms before the banner
constexpr int dialogkindvmd = 4;      // the file-open dialog's kind for VMD motions
constexpr const char* bannerline = "Dravensil  VMD motion file mixer V1.21i10";
constexpr std::size_t headernamebytes = 20;  // the model-name field of a VMD header

// The run's own state. The shared counters (runresult, sortedfilecnt) live in the
// support run state.
struct mixrun {
    int mixedcount = 0;      // inputs read
    bool remembered = false;
    std::int32_t bestgain = -1;  // most bone keys one input added
    std::string bestpath;        // the input that added them, both forms
    std::u16string bestpathW;
    std::array<char, modelnamesize> bestmodel{};  // its model name: 20 bytes and two NULs
    std::string outpath;  // the merged file, once chosen
    std::u16string outpathW;
    bool written = false;  // the merged file was written
    // The input in hand (after the loop: the last one handled).
    std::string path;
    std::u16string pathW;
    std::array<char, 260> found{};  // the first file each path matches; empty when none
    std::array<char16_t, 260> foundW{};
};

mixrun run;

bool japanesemode() { return japaneseuser != 0 && sjisconsole != 0; }

std::u16string sjistoutf16(const std::string& s)
{
    std::vector<char16_t> out(s.size() + 1);
    sjis2uni(out.data(), s.c_str());
    return out.data();
}

std::string fileof(const std::string& path)
{
    std::vector<char> part(path.size() + 1);
    getfilename(part.data(), path.c_str());
    return part.data();
}

std::u16string fileofW(const std::u16string& path)
{
    std::vector<char16_t> part(path.size() + 1);
    getfilenameW(part.data(), path.c_str());
    return part.data();
}

std::string format(const char* form, int n)
{
    char text[128];
    std::snprintf(text, sizeof text, form, n);
    return text;
}

// The input's output model name line, in the console's language.
void outputmodelnameline()
{
    if (japanesemode()) {
        std::printf("保存モデル名: %s \n"_sj, outputmodelname);
        std::printf("\n");
    } else if (japaneseuser != 0 && utf8console != 0) {
        char utf8[3 * modelnamesize + 1] = {};
        sjis2utf8(utf8, outputmodelname);
        std::printf("Output model name: %s \n", utf8);
        std::printf("\n");
    }
}

// The merged motion written at the last file index: 0, or the writer's code.
int writemerged()
{
    // With every numbered name taken the plain one is overwritten.
    freeoutputname(run.outpath, run.outpathW, cutnameext(run.bestpath), cutnameextW(run.bestpathW), "-mix");
    if (FixedOutputFileName[0] != '\0') fixedoutputname(run.outpath, run.outpathW, FixedOutputFileName);
    if (chkoutputnotrunput(run.outpath, run.outpathW) != 0) {
        vmdfreeblockmem();  // an input of the run stands at the output name: nothing is written
        return -1;
    }

    std::memcpy(outputmodelname, run.bestmodel.data(), modelnamesize);
    outputmodelnameline();

    // Header and trailing bytes come from the last input.
    // A refusal at the commit names the same file by either path: no second try.
    int rc = vmdwritepath(run.outpath.c_str(), run.path.c_str());
    if (rc != 0 && rc != wfrefused) {
        std::printf("Re-opening in UTF-16. \n");
        rc = vmdwritepathW(run.outpathW.c_str(), run.pathW.c_str());
        if (rc != 0 && rc != wfrefused) std::printf("Failed in re-opening in UTF-16. \n");
    }
    if (rc == wfrefused) rc = rcopenfailed;
    vmdfreeblockmem();
    if (rc == 0) run.written = true;
    return rc;
}

// One file argument of the loop at index i. 0 goes on with the next argument;
// otherwise the loop ends (after the write, a failure or a Cancel).
int mixinput(int i)
{
    ansipathfailed = 0;
    widepathfailed = 0;
    run.path = arglist[i];
    run.pathW = i < argcountW ? arglistW[i] : u"";
    if (run.path.empty()) ansipathfailed = 0xFF;
    if (run.pathW.empty()) widepathfailed = 0xFF;
    std::printf("\n");

    getfirstfile(run.found.data(), run.path.c_str());
    getfirstfileW(run.foundW.data(), run.pathW.c_str());
    if (extquestion(run.found.data(), run.foundW.data(), Displaying.dialogue <= 1) != 0) {
        runresult |= 1;
        return 1;
    }

    if (SortMode != 0) {
        std::string out;
        std::u16string outW;
        const int rc = vmdsortfile(run.path, run.pathW, cutnameext(run.path), cutnameextW(run.pathW), out, outW);
        runresult |= rc;
        return rc;
    }

    // No pose description is read: the set-up runs on the empty one, and only axes
    // still unset take what it gives.
    posecnvsetup(PoseCorrection != 0 ? 1 : 0);
    posetwistaxisfill();
    posetwistaxislines(PoseCorrection != 0 ? 1 : 0);

    const bool first = i == firstfileindex;
    const std::int32_t before = first ? 0 : numdat;
    std::uint8_t readwide = 0;
    int rc = vmdreadretry(run.path.c_str(), run.pathW.c_str(), &readwide, first ? 0 : 0xFF);
    if (rc == -1 && readwide != 0) vmdunreadablereport(fileof(run.path));  // neither path opened
    if (rc != 0) {
        runresult |= rc;
        return rc;
    }

    run.mixedcount++;
    modelnameline();
    outputmodelname[0] = '\0';

    // Strictly more: of two inputs with equal gains the earlier one names the output.
    const std::int32_t gain = numdat - before;
    if (!run.remembered || gain > run.bestgain) {
        run.remembered = true;
        run.bestgain = gain;
        run.bestpath = run.path;
        run.bestpathW = run.pathW;
        run.bestmodel.fill('\0');
        std::memcpy(run.bestmodel.data(), lastmotionmodelname, headernamebytes);
    }

    if (i != lastfileindex) return 0;
    rc = writemerged();
    runresult |= rc;
    return rc != 0 ? rc : 1;
}

// The console summary, only at dialog levels 0 and 1.
void consolesummary()
{
    const bool jp = japanesemode();
    if (SortMode != 0) {
        if (sortedfilecnt == 0)
            std::fputs(jp ? " 変換したファイルはありません. \n"_sj : " No file was output. \n", stdout);
        else if (jp)
            std::printf(" 合計 %d 個のファイルが変換されました. \n"_sj, static_cast<int>(sortedfilecnt));
        else if (sortedfilecnt == 1)
            std::printf(" %d file converted. \n", static_cast<int>(sortedfilecnt));
        else
            std::printf(" Total %d files converted. \n", static_cast<int>(sortedfilecnt));
        std::printf("\n");
        return;
    }
    // A run that ended without the merged file reports no mix, whatever was read.
    if (!run.written)
        std::fputs(jp ? " 変換したファイルはありません. \n"_sj : " No file was output. \n", stdout);
    else if (jp)
        std::printf(" 合計 %d 個のファイルを結合しました. \n"_sj, run.mixedcount);
    else if (run.mixedcount == 1)
        std::printf(" %d file mixed (just copied and sorted). \n", run.mixedcount);
    else
        std::printf(" Total %d files were mixed. \n", run.mixedcount);
    if (run.written) {
        std::printf("\n");
        userprintf(jp ? " %s を出力しました. \n"_sj : " %s was output. \n", fileof(run.outpath).c_str());
    }
    std::printf("\n");
}

// The final box, only at dialog levels 0 and 1: the sorting or the mixing result.
// Both texts are built; the UTF-16 one is shown when only the narrow path failed.
void finalbox()
{
    const bool jp = japanesemode();
    std::string text;
    std::u16string textW;
    auto add = [&](const std::string& piece) {
        text += piece;
        textW += sjistoutf16(piece);
    };
    auto addname = [&](const std::string& name, const std::u16string& nameW) {
        text += name;
        textW += nameW;
    };

    if (SortMode != 0) {
        const std::string found = run.found.data();
        const std::u16string foundW = run.foundW.data();
        const int n = static_cast<int>(sortedfilecnt);
        if (runresult == 0) {
            if (n > 1) {
                add(format(jp ? " %d 個のファイルの \r\n"_sj : " %d VMD files were sorted \r\n", n));
                add(jp ? " 並べ替え変換を行いました. \r\n"_sj : " in the frame-time order. \r\n");
            } else if (jp) {
                add(" ファイル： \r\n "_sj);
                addname(found, foundW);
                add(" \r\n の並べ替え変換を行いました. \r\n"_sj);
            } else {
                add(" File: \r\n ");
                addname(found, foundW);
                add(" \r\n");
                add(" was converted \r\n");
                add(" in the frame-time order. \r\n");
            }
        } else if (n > 1) {
            add(format(jp ? " %d 個のファイルの \r\n"_sj : " Failed in converting \r\n", n));
            add(jp ? " 並べ替え変換に失敗しました. \r\n"_sj : format(" %d VMD files. \r\n", n));
        } else if (jp) {
            add(" ファイル： \r\n "_sj);
            addname(found, foundW);
            add(" \r\n の並べ替え変換に失敗しました. \r\n"_sj);
        } else {
            add(" Failed in converting \r\n ");
            addname(found, foundW);
            add(" \r\n in the frame-time order. \r\n");
        }
    } else {
        if (!run.written)
            add(jp ? "結合したファイルはありません. \r\n"_sj : "No file was mixed. \r\n");
        else
            add(format(jp ? "%d つのファイルを結合しました. \r\n"_sj : "%d files were mixed. \r\n", run.mixedcount));
        if (run.written) {
            add(" \r\n");
            addname(fileof(run.outpath), fileofW(run.outpathW));
            add(jp ? "  を出力しました. \r\n"_sj : "  was output. \r\n");
        }
    }

    if (ansipathfailed != 0 && widepathfailed == 0)
        msgboxW(textW.c_str(), motionboxtitleW, plat_boxinfo);
    else
        msgbox(text.c_str(), motionboxtitle, plat_boxinfo);
}

int endofrun()
{
    if (runresult != 0) {
        std::printf("Error code %d. \n", runresult);
        if (runresult == rcopenfailed) std::printf(": cannot open file. \n");
        if (runresult == rcformatmismatch) std::printf(": file format mismatch. \n");
    }
    if (Displaying.dialogue <= 1) {
        consolesummary();
        finalbox();
    }
    return runresult;
}

}  // namespace

int filemixermain(int argc, char** argv)
{
    setconsolelang();
    plat_sleep(startpause);
    printbanner(bannerline);
    std::strcpy(versionstring, separatorversion);
    startupclear();

    fillargtables(argc, argv);
    setexedirs(argc > 0 ? argv[0] : nullptr);

    setoptiondefaults();
    readsetupfiles();
    vmdsetupstartup();

    if (argcount <= 1 && opendialogstep(dialogkindvmd) != 0) {
        printusage();
        return 0;
    }

    optionfirstpass();
    runresult = 0;
    sortedfilecnt = 0;
    writtenfilecnt = 0;
    blockcountcheck = 0;  // the merged motion is written as read: no count to compare
    nninit();

    // Options act on the whole run from the first pass: here they are stepped over.
    for (int i = 1; i < argcount; i++) {
        const char* arg = arglist[i];
        if (isoptionarg(arg)) {
            setoption(&arg, 0);
            continue;
        }
        if (mixinput(i) != 0) break;
    }
    return endofrun();
}
