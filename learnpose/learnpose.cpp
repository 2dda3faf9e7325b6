// Mornaveth's main: start-up, the two option passes, and per model the extension
// question, the read and the hand-over to the vmdsetup.ini writer; then the report.
#include <cstdio>
#include <cstring>
#include <string>

#include "learnpose.h"
#include "options/options.h"
#include "platform/platform.h"
#include "support/support.h"

learnposecancel Cancel{};
std::uint8_t learnposelearned = 0;
std::uint8_t learnposewritten = 0;
std::string learnposepath;
std::u16string learnposepathW;
std::string learnposefound;
std::u16string learnposefoundW;

namespace {

constexpr unsigned startpause = 500;   // ms before the banner
constexpr unsigned cancelpause = 700;  // ms after a cancelled question
constexpr int dialogkindpmx = 6;       // the file-open dialog's kind for PMX models
constexpr const char* programversion = "1.2115";
constexpr const char* boxtitle = "Mornaveth";
constexpr int cancelresult = 16;

bool japanesemessages()
{
    return japaneseuser != 0 && sjisconsole != 0;
}

int upper(int c)
{
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// A Shift-JIS text in UTF-16.
std::u16string towide(const char* sj)
{
    std::u16string w;
    char16_t buf[512];
    while (*sj != '\0') {
        // Pieces are taken whole characters at a time, so none is split.
        char piece[256];
        std::size_t n = 0;
        while (sj[n] != '\0' && n < sizeof piece - 2) n += issjislead(static_cast<unsigned char>(sj[n])) && sj[n + 1] != '\0' ? 2 : 1;
        std::memcpy(piece, sj, n);
        piece[n] = '\0';
        sjis2uni(buf, piece);
        w += buf;
        sj += n;
    }
    return w;
}

// A box text in both forms: fixed Shift-JIS pieces and the found file name.
struct boxtext {
    std::string narrow;
    std::u16string wide;
    void add(const char* sj)
    {
        narrow += sj;
        wide += towide(sj);
    }
    void addname()
    {
        narrow += learnposefound;
        wide += learnposefoundW;
    }
};

// The box in the form the input's paths allow: UTF-16 when only the narrow one failed.
int showbox(const boxtext& text, int kind)
{
    if (ansipathfailed != 0 && widepathfailed == 0) return msgboxW(text.wide.c_str(), u"Mornaveth", kind);
    return msgbox(text.narrow.c_str(), boxtitle, kind);
}

// A stray character with its first byte as a signed byte, as the other programs show
// it: a line a byte on a Shift-JIS console, a line a character on any other one. The
// bytes the line stood for.
int printoptionerror(const char* p, std::uint8_t utf8)
{
    const int n = consolecharlen(p, utf8);
    const int b = static_cast<std::int8_t>(*p);
    setupprintf(utf8, "\nOption error: <%.*s> %02X", n, p, static_cast<unsigned>(b));
    return n;
}

void skipeq(const char** p)
{
    if (**p == '=') (*p)++;
}

constexpr const char* twistnames[pmdtwistcount] = {"  Left arm twist \n", "  Left hand twist \n",
                                                   "  Right arm twist \n", "  Right hand twist \n"};
constexpr const char* twistnamesjp[pmdtwistcount] = {"  左腕捩"_sj, "  左手捩"_sj, "  右腕捩"_sj, "  右手捩"_sj};
constexpr const char* twistboxnames[pmdtwistcount] = {" left arm twist \r\n", " left hand twist \r\n",
                                                      " right arm twist \r\n", " right hand twist \r\n"};
constexpr const char* twistboxnamesjp[pmdtwistcount] = {" 左腕捩 "_sj, " 左手捩 "_sj, " 右腕捩 "_sj, " 右手捩 "_sj};

void setprogramfolder(const char* argv0)
{
    if (plat_programfolder(argv0, exedir, sizeof exedir, exedirW, sizeof exedirW / sizeof exedirW[0]) == 0) return;
    std::printf("(Obtaining exe dir failed.) \n");
}

void printmornavethusage()
{
    std::printf("Usage \n");
    std::printf("   Mornaveth [Options] <pmxFileName> \n");
    std::printf(" Options \n");
    std::printf("   -ND     cancel displaying dialogue (no dialogue) (non-stop)  \n");
}

// The first pass's open test of a file argument, by narrow and then UTF-16 path.
void testopen(int i)
{
    if (rftryopen(arglist[i]) == 0) {
        rfclose();
        std::printf(" -- correctly opened in ANSI or UTF-8. \n");
        return;
    }
    std::printf(" -- could not open in ANSI or UTF-8. \n");
    if (rftryopenW(i < argcountW ? arglistW[i] : u"") == 0) {
        rfclose();
        std::printf(" -- correctly opened in UTF-16. \n");
    } else {
        std::printf(" -- could not open in UTF-16. (***) \n");
    }
}

// Extension question for a file whose found names carry no ".PMX" extension.
// True when the model is to be read.
bool askextension()
{
    if (Cancel.displaying.dialogue >= 2) return true;
    if (japanesemessages()) {
        std::printf("%s", " モデル： \n"_sj);
        userprintf("   %s \n", learnposefound.c_str());
        std::printf("%s", " には拡張子 \".PMX\" がありません. \n"_sj);
        std::printf("%s", " 強行しますか? \n"_sj);
    } else {
        std::printf(" Model: \n");
        userprintf("   %s \n", learnposefound.c_str());
        std::printf(" does not have extension \".PMX\" in the file name. \n");
        std::printf(" Do you like to continue? \n");
    }
    // A negative level (-ND128 and above) asks on the console only.
    if (Cancel.displaying.dialogue < 0) return true;
    boxtext text;
    if (japanesemessages()) {
        text.add(" モデル： \r\n   "_sj);
        text.addname();
        text.add(" \r\n には拡張子 \".PMX\" がありません. \r\n"_sj);
        text.add(" \r\n");
        text.add(" 強行しますか? "_sj);
    } else {
        text.add(" Model: \r\n   ");
        text.addname();
        text.add(" \r\n");
        text.add(" does not have extension \".PMX\" in the file name. \r\n");
        text.add(" \r\n");
        text.add(" Do you like to continue? ");
    }
    return showbox(text, plat_boxokcancel) == plat_answerok;
}

bool haspmxextension()
{
    char ext[dlgpathsize];
    char16_t extW[dlgpathsize];
    bool narrow = getfileext(ext, learnposefound.c_str()) != 0 && chkifprefix(ext, ".PMX") == 0;
    bool wide = getfileextW(extW, learnposefoundW.c_str()) != 0 && chkifprefixW(extW, u".PMX") == 0;
    return narrow || wide;
}

// Reads the model by narrow path, then by UTF-16 path: 0, or the reader's code of the
// UTF-16 read (-1 cannot open, 2 not a PMX model).
int readmodel()
{
    Info.displayLevel = 1;
    int rc = pmdinforeadpath(learnposepath.c_str());
    if (rc == 0) return 0;
    ansipathfailed = 0xFF;
    std::printf("Re-opening in UTF-16. \n");
    rc = pmdinforeadpathW(learnposepathW.c_str());
    if (rc == 0) return 0;
    widepathfailed = 0xFF;
    std::printf("pmdinforead err %d. \n", rc);
    return rc;
}

// The run's code for a model read without all it takes to learn: 2 when the data ended
// (or broke) before the bone section was read whole, 3 for a readable model without
// its name or one of the four twist bones.
int unlearnedresult()
{
    return pmdbonesread != 0 ? rcaxesunfit : rcformatmismatch;
}

bool allfound()
{
    if (pmdmodelnameflag == 0) return false;
    for (std::uint8_t f : pmdtwistfound)
        if (f == 0) return false;
    return true;
}

// Writes the kept name and axes to the program folder's vmdsetup.ini. 0, or the
// code that ends the run.
int learnmodel()
{
    std::string setup = std::string(exedir) + "vmdsetup.ini";
    std::u16string setupW = std::u16string(exedirW) + u"vmdsetup.ini";
    // A model kept under the program folder's vmdsetup.ini would be replaced by the text.
    if (plat_samefile(learnposepath.c_str(), setup.c_str()) != 0 ||
        plat_samefile16(learnposepathW.c_str(), setupW.c_str()) != 0) {
        userprintf("Output would replace the input file: %s \n", setup.c_str());
        return -1;
    }
    learnposehandover();
    int rc = vmdsetupwritepath(setup.c_str());
    if (rc != 0 && rc != wfrefused) rc = vmdsetupwritepathW(setupW.c_str());
    if (rc == wfrefused) return rcopenfailed;  // refused when complete, as before the write
    if (rc != 0) return rc;
    learnposelearned = 0xFF;
    learnposewritten = 0xFF;
    if (Info.displayLevel >= 1) std::printf("Setup correctly recorded.\n");
    return 0;
}

void reportconsole()
{
    if (learnposelearned != 0) {
        std::printf("%s", japanesemessages() ? "正常に学習を行いました. \n"_sj : "Succeeded in learning arm-bone angles. \n");
        return;
    }
    if (japanesemessages()) {
        std::printf("%s", "腕角度の学習に失敗しました.\n"_sj);
        for (int k = 0; k < pmdtwistcount; k++)
            if (pmdtwistfound[k] == 0) std::printf("%s", twistnamesjp[k]);
        std::printf("%s", "\nのボーンが見つかりませんでした.\n"_sj);
        return;
    }
    std::printf("Failed in learning arm-bone angles. \n");
    std::printf("Could not find: \n");
    for (int k = 0; k < pmdtwistcount; k++)
        if (pmdtwistfound[k] == 0) std::printf("%s", twistnames[k]);
    std::printf(" bone(s). \n");
}

void reportbox()
{
    boxtext text;
    if (learnposelearned != 0) {
        if (japanesemessages()) {
            text.add(" モデル： \r\n   "_sj);
            text.addname();
            text.add(" \r\n 左腕捩、左手捩、右腕捩、右手捩 \r\n"_sj);
            text.add(" の状態を学習しました. "_sj);
        } else {
            text.add(" Model: \r\n   ");
            text.addname();
            text.add(" \r\n");
            text.add(" Succeeded in \r\n learning \r\n left arm twist, \r\n left hand twist, \r\n"
                     " right arm twist, and \r\n right hand twist \r\n bone angles. ");
        }
    } else if (japanesemessages()) {
        text.add(" モデル： \r\n   "_sj);
        text.addname();
        text.add(" \r\n の腕角度の学習に失敗しました.\r\n"_sj);
        text.add(" \r\n");
        text.add(" ボーン： "_sj);
        for (int k = 0; k < pmdtwistcount; k++)
            if (pmdtwistfound[k] == 0) text.add(twistboxnamesjp[k]);
        text.add("\r\n が見つかりませんでした. \r\n"_sj);
    } else {
        text.add(" Failed in learning \r\n");
        text.add(" Model: \r\n   ");
        text.addname();
        text.add(" \r\n");
        text.add(" for missing \r\n");
        for (int k = 0; k < pmdtwistcount; k++)
            if (pmdtwistfound[k] == 0) text.add(twistboxnames[k]);
        text.add(" bones. ");
    }
    showbox(text, plat_boxinfo);
}

}  // namespace

void learnposehandover()
{
    std::memset(motionmodelname, 0, sizeof motionmodelname);
    std::memcpy(motionmodelname, pmdmodelname, pmdnamebytes);
    quat* rots[pmdtwistcount] = {&leftarmtwistrefrot, &lefthandtwistrefrot, &rightarmtwistrefrot,
                                 &righthandtwistrefrot};
    for (int k = 0; k < pmdtwistcount; k++)
        *rots[k] = quat{pmdtwistaxis[k].x, pmdtwistaxis[k].y, pmdtwistaxis[k].z, 0.0f};
}

int learnposeoption(const char** cursor, std::uint8_t apply)
{
    const char* p = *cursor;
    const std::uint8_t utf8 = isutf8text(p) != 0 ? 0xFF : 0;  // how the option's text reaches the console
    while (*p != '\0') {
        int c = upper(static_cast<unsigned char>(*p));
        if (c == '-' || c == '/') {
            p++;
        } else if (c == 'D') {
            p++;
            skipeq(&p);
            std::int32_t v = optionreadint(&p);
            if (apply != 0) {
                Info.displayLevel = static_cast<std::int8_t>(v);
                std::printf("Info.displayLevel = %ld. \n", static_cast<long>(Info.displayLevel));
            }
        } else if (c == 'E') {
            p++;
            if (upper(static_cast<unsigned char>(*p)) == 'A') p++;
            skipeq(&p);
            double v = optionreadfloat(&p);
            if (apply != 0) {
                ErrorAdmittance = static_cast<float>(v);
                std::printf("ErrorAdmittance = %g \n", static_cast<double>(ErrorAdmittance));
            }
        } else if (c == 'M') {
            p++;
            skipeq(&p);
            std::int32_t v = optionreadint(&p);
            if (apply != 0) {
                Conv.mode = static_cast<std::uint8_t>(v);
                std::printf("Conv.mode = %ld. \n", static_cast<long>(Conv.mode));
            }
        } else if (c == 'N') {
            p++;
            if (upper(static_cast<unsigned char>(*p)) == 'D') {
                p++;
                skipeq(&p);
                std::int32_t v = *p >= '0' && *p <= '9' ? optionreadint(&p) : 1;
                if (apply != 0) {
                    Cancel.displaying.dialogue = static_cast<std::int8_t>(v);
                    std::printf("Cancel.displaying.dialogue = %d \n", Cancel.displaying.dialogue);
                }
            } else {
                skipeq(&p);
                optionreadint(&p);
            }
        } else {
            p += printoptionerror(p, utf8);
        }
    }
    *cursor = p;
    return 0;
}

int learnposemain(int argc, char** argv)
{
    setconsolelang();
    plat_sleep(startpause);
    std::printf("Mornaveth  V1.21a5  %s", copyrightnotice);
    {
        char sysname[256], release[256], machine[256];
        bool known = plat_sysinfo(sysname, sizeof sysname, release, sizeof release, machine, sizeof machine) == 0;
        char line[1024];
        bannersysline(line, sizeof line, known ? sysname : nullptr, release, machine);
        std::printf("%s", line);
    }
    std::strcpy(versionstring, programversion);
    fillargtables(argc, argv);
    setprogramfolder(argc > 0 ? argv[0] : nullptr);

    if (argcount <= 1 && opendialogstep(dialogkindpmx) != 0) {
        printmornavethusage();
        return 0;
    }

    for (int i = 1; i < argcount; i++) {
        const char* arg = arglist[i];
        if (isoptionarg(arg))
            learnposeoption(&arg, 255);
        else
            testopen(i);
    }

    runresult = 0;
    learnposewritten = 0;
    learnposelearned = 0;
    for (int i = 1; i < argcount; i++) {
        const char* arg = arglist[i];
        if (isoptionarg(arg)) {
            learnposeoption(&arg, 0);
            continue;
        }
        ansipathfailed = 0;
        widepathfailed = 0;
        learnposepath = arg;
        learnposepathW = i < argcountW ? arglistW[i] : u"";
        if (learnposepath.empty()) ansipathfailed = 0xFF;
        if (learnposepathW.empty()) widepathfailed = 0xFF;
        std::printf("\n");
        learnposelearned = 0;
        pmdinforeset();

        char found[dlgpathsize];
        char16_t foundW[dlgpathsize];
        getfirstfile(found, learnposepath.c_str());
        getfirstfileW(foundW, learnposepathW.c_str());
        learnposefound = found;
        learnposefoundW = foundW;
        if (!haspmxextension() && !askextension()) {
            if (japanesemessages())
                std::printf("%s", "このファイルの学習処理をスキップ(中断)します. \n"_sj);
            else
                std::printf("The conversion for this file was skipped (or aborted). \n");
            if (i == argcount - 1 && learnposewritten == 0) {
                std::printf(" \n");
                std::printf("%s", japanesemessages() ? "更新(変更)されたデータはありません. \n"_sj : "No file was modified. \n");
            }
            std::printf("\n");
            plat_sleep(cancelpause);
            // No model was read: the report of missing bones would not describe it.
            runresult |= cancelresult;
            return runresult;
        }

        // A model that gives no vmdsetup.ini fails the run, whose exit status tells.
        if (int rc = readmodel(); rc != 0) {
            runresult |= rc;
            continue;
        }
        if (!allfound()) {
            runresult |= unlearnedresult();
            continue;
        }
        int rc = learnmodel();
        if (rc != 0) {
            runresult |= rc;
            break;
        }
    }

    reportconsole();
    if (Cancel.displaying.dialogue == 0) reportbox();
    return runresult;
}
