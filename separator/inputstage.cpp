// The input stage of each file: from the names of the input to the filled tracks.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "macro/macro.h"
#include "motion/motion.h"
#include "options/options.h"
#include "platform/platform.h"
#include "posecorr/posecorr.h"
#include "separator.h"
#include "support/support.h"
#include "variant.h"

// Filled by getfirstfile from the input path; when its first byte is NUL, formnames falls back to
// inputfilepart.
char foundfilename[foundnamesize];
char16_t foundfilenameW[foundnamesize];
// The file-name part of the input path; also named in the unreadable-file report.
std::string inputfilepart;
// The output names, each formed from cutnameext of the input path with a -cnv, -mix or -sort
// suffix; list.txt sits in the program folder.
std::string outputcnvpath, outputmixpath, outputsortpath, listpath;
std::u16string outputcnvpathW, outputmixpathW, outputsortpathW, listpathW;
// 0xFF once trgpose.ini has been read for the current file, else 0; reset at each file.
std::uint8_t trgposegiven;
// 0xFF when macro.ini exists in the program folder, else 0; reset at each file.
std::uint8_t macrofound;
// Given to a VRM target as model name when no setup file supplies one.
const char* const defaultvrmmodelname = "VRM standard model";
const char16_t* const defaultvrmmodelnameW = u"VRM standard model";

namespace {

bool japanesemode() { return japaneseuser != 0 && sjisconsole != 0; }

// A file of the program folder: exedir with the name appended directly.
std::string programfile(const char* name) { return std::string(exedir) + name; }
std::u16string programfileW(const char16_t* name) { return std::u16string(exedirW) + name; }

// Step 1: the output names and the current input's name without folder and extension.
void formnames()
{
    const std::string base = cutnameext(inputpath);
    const std::u16string baseW = cutnameextW(inputpathW);
    outputcnvpath = base + "-cnv.vmd";
    outputcnvpathW = baseW + u"-cnv.vmd";
    outputmixpath = base + "-mix.vmd";
    outputmixpathW = baseW + u"-mix.vmd";
    outputsortpath = base + "-sort.vmd";
    outputsortpathW = baseW + u"-sort.vmd";
    listpath = programfile("list.txt");
    listpathW = programfileW(u"list.txt");
    std::printf("\n");

    // The found name is looked up in both forms from the two input paths.
    getfirstfile(foundfilename, inputpath.c_str());
    getfirstfileW(foundfilenameW, inputpathW.c_str());

    // Sized from the whole path, so any file-name part of it fits.
    std::vector<char> part(inputpath.size() + 1);
    getfilename(part.data(), inputpath.c_str());
    inputfilepart = part.data();
    std::vector<char16_t> partW(inputpathW.size() + 1);
    getfilenameW(partW.data(), inputpathW.c_str());

    // The found name is preferred; the path's file-name part is used when nothing was found.
    const std::string name = cutnameext(foundfilename[0] != '\0' ? std::string(foundfilename) : inputfilepart);
    const std::u16string nameW = cutnameextW(foundfilenameW[0] != 0 ? std::u16string(foundfilenameW)
                                                                      : std::u16string(partW.data()));
    // Cut to at most curvmdnamesize - 1 between whole characters, so the copy below with its NUL
    // fits the array.
    const std::string cut = cutwholechars(name, curvmdnamesize - 1);
    const std::u16string cutW = cutwholecharsW(nameW, curvmdnamesize - 1);
    std::memcpy(curvmdfilename, cut.c_str(), cut.size() + 1);
    std::memcpy(curvmdfilenameW, cutW.c_str(), (cutW.size() + 1) * sizeof(char16_t));
}

// Steps 4 to 8: the target pose, the correction set-up, the twist axes it supplies,
// the model name of the reports and the axis report.
void targetpose()
{
    // Reset per file so an earlier file's target pose does not carry over.
    trgposegiven = 0;
    if constexpr (variant.readstrgpose) {
        // The narrow path is tried first; any nonzero result retries with the UTF-16 path.
        int rc = trgposeinforeadpath(programfile("trgpose.ini").c_str(), 0xFF);
        if (rc != 0) {
            std::printf("Re-opening in UTF-16: trgpose.ini \n");
            rc = trgposeinforeadpathW(programfileW(u"trgpose.ini").c_str(), 0xFF);
        }
        if (rc == 0) {
            trgposegiven = 0xFF;
            std::printf("trgpose.ini -- correctly read-in. OK. \n");
        }
    }
    // The set-up report is asked for only when the build variant wants it and pose correction is
    // on.
    posecnvsetup(variant.posesetupreport && PoseCorrection != 0 ? 1 : 0);
    posetwistaxisfill();

    // The model name is filled only when no setup file was given and a target pose was read.
    if (vmdsetupgiven == 0 && trgposegiven != 0) {
        if (posetrgVRM != 0) {
            // A VRM target gets the default name only when the slot is empty.
            if (vmdsetupmodelname[0] == '\0') {
                std::strcpy(vmdsetupmodelname, defaultvrmmodelname);
                unistrcpy(vmdsetupmodelnameW, defaultvrmmodelnameW);
            }
        } else if (trgposemodelsj[0] != '\0') {
            // The target's name may be longer than the slot: cut between whole characters.
            const auto* s = reinterpret_cast<const unsigned char*>(trgposemodelsj);
            // Example: with a 20-byte slot the limit is 19 bytes, so a two-byte character starting
            // at byte 18 would end at 20 and the cut falls at 18; a lead byte followed by NUL
            // counts as one byte.
            int n = 0;
            while (s[n] != 0) {
                const int step = issjislead(s[n]) != 0 && s[n + 1] != 0 ? 2 : 1;
                if (n + step > vmdsetupnamesize - 1) break;
                n += step;
            }
            std::memcpy(vmdsetupmodelname, trgposemodelsj, static_cast<std::size_t>(n));
            vmdsetupmodelname[n] = '\0';
            sjis2uni(vmdsetupmodelnameW, vmdsetupmodelname);
        }
    }
    posetwistaxislines(PoseCorrection != 0 ? 1 : 0);
}

// Step 11: macro.ini of the program's folder on the loaded motion. Its result never
// enters the run's result.
void editingscript()
{
    // Reset per file before the look-up.
    macrofound = 0;
    if constexpr (!variant.runsmacro) return;  // a build without the interpreter never looks
    const std::string path = programfile("macro.ini");
    const std::u16string pathW = programfileW(u"macro.ini");
    // Either path existing counts as found.
    if (chkifexist(path.c_str()) == 0 || chkifexistW(pathW.c_str()) == 0) {
        macrofound = 0xFF;
        std::fputs(japanesemode() ? "マクロスクリプトがあります. \n"_sj : "Macro script found. \n", stdout);
    }
    if (macrofound == 0) return;
    std::fputs(japanesemode() ? "マクロスクリプトを実行しています: \n"_sj : "Executing macro script: \n", stdout);
    if constexpr (variant.runsmacro) {
        // -1 from the narrow path retries with the UTF-16 path; any other result is kept.
        int rc = execmacropath(path.c_str());
        if (rc == -1) rc = execmacropathW(pathW.c_str());
        if (rc == -1)
            std::printf("Cannot open macro.ini. (%d) \n", rc);
        else
            std::printf("macro done OK. \n");
    }
}

// Step 14: the twist axes measured in the motion go to vmdsetup.ini.
int learnaxes()
{
    const std::string path = programfile("vmdsetup.ini");
    const std::u16string pathW = programfileW(u"vmdsetup.ini");
    // Refuses when vmdsetup.ini would replace the input or a run output.
    int rc = chkoutputnotinput(path, pathW);
    if (rc != 0) return rc;
    rc = vmdsetupwritepath(path.c_str());
    // A failure other than a refusal is retried with the UTF-16 path.
    if (rc != 0 && rc != wfrefused) rc = vmdsetupwritepathW(pathW.c_str());
    if (rc == wfrefused) return rcopenfailed;  // refused when complete, as before the write
    if (rc != 0) return rc;
    std::printf("\n");
    if (Info.displayLevel >= 1) std::printf("Setup correctly recorded.\n");
    return 0;
}

// rc is ORed into runresult so failures of several files build up; e.g. 1 then 4 gives 5.
int endpass(int rc)
{
    runresult |= rc;
    return stageendpass;
}

}  // namespace

// Both the narrow and UTF-16 checks must report different files; then the path must also not be
// one of this run's outputs.
int chkoutputnotinput(const std::string& path, const std::u16string& pathW)
{
    if (plat_samefile(path.c_str(), inputpath.c_str()) == 0 && plat_samefile16(pathW.c_str(), inputpathW.c_str()) == 0)
        return chkoutputnotrunput(path, pathW) != 0 ? rcopenfailed : 0;
    userprintf("Output would replace the input file: %s \n", path.c_str());
    return rcopenfailed;
}

int fileinputstage()
{
    formnames();
    // A nonzero answer to the extension question ends the pass with 1.
    if (extquestion(foundfilename, foundfilenameW, Displaying.dialogue <= 1) != 0) return endpass(1);

    // Sort mode handles the file on its own and goes to the next file, with no target pose and no
    // read into tracks.
    if (SortMode != 0) {
        const int rc = vmdsortfile(inputpath, inputpathW, cutnameext(inputpath), cutnameextW(inputpathW),
                                   outputsortpath, outputsortpathW);
        return rc != 0 ? endpass(rc) : stagenextfile;
    }

    targetpose();

    // Twist warnings are reset per file before the motion is read.
    numtwistwarn = 0;
    twistwarnoff = 0;
    std::uint8_t readwide = 0;
    int rc = vmdreadretry(inputpath.c_str(), inputpathW.c_str(), &readwide);
    if (rc == -1 && readwide != 0) vmdunreadablereport(inputfilepart);  // neither path opened
    if (rc != 0) return endpass(rc);

    modelnameline();
    // Cleared after the model line is printed, for the later stages to fill.
    outputmodelname[0] = '\0';

    // The macro runs on the loaded motion, before list output and before the tracks are filled.
    editingscript();

    // List mode writes the listing and goes to the next file with no conversion.
    if (ListOutputMode != 0) {
        rc = listoutput();
        return rc != 0 ? endpass(rc) : stagenextfile;
    }

    // Bone keys are sorted before being spread into tracks; an empty motion skips both.
    if (numdat >= 1) {
        vmdsortbones(vmddat, 0, numdat - 1);
        rc = vmdreadfromMEM();
        if (rc != 0) return endpass(rc);
    }

    // Learning mode writes the setup file and skips conversion.
    if (VMDpose.learningmode != 0) {
        rc = learnaxes();
        return rc != 0 ? endpass(rc) : stagenextfile;
    }
    return stageconvert;
}
