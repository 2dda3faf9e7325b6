// Start-up steps shared by the drivers that read VMD files: the option-setup files,
// the built-in twist axes, the file-open dialog, the usage text and the first pass
// over the arguments.
#include <cstdio>
#include <string>

#include "options.h"
#include "support/support.h"

namespace {

// readsetupfiles reads these in this order, so when two files set the same setting, the later
// file's value stands.
constexpr const char* setupfilenames[] = {"angsetup.ini", "modsetup.ini", "timsetup.ini"};

// exedirW followed by an ASCII file name.
std::u16string inexedirW(const char* name)
{
    // Each byte is widened to one char16_t unit on its own, which gives the right text only for
    // ASCII names such as the three setup files.
    std::u16string path = exedirW;
    for (const char* p = name; *p != '\0'; p++) path += static_cast<char16_t>(*p);
    return path;
}

bool japanesemessages()
{
    // Japanese text is printed only when the user is Japanese and the console takes Shift-JIS;
    // either flag at 0 gives the English line.
    return japaneseuser != 0 && sjisconsole != 0;
}

int signedbyte(std::uint8_t v)
{
    // Byte settings are shown signed, so a switch at 255 prints as -1 while a mode of 2 prints as
    // 2.
    return static_cast<std::int8_t>(v);
}

double shown(float v)
{
    // Widens the value to double for printf's %g; for example, kLA at 1.0f prints as 1.
    return static_cast<double>(v);
}

// The chosen file is an input of the run: the path, and the entries it became in the
// tables (after the quote rule).
void guardchosen(const char* path)
{
    // Guards the chosen path, then the last entry of each table, which opendialogstep has just
    // appended; a table holding one entry or none is skipped.
    plat_guardinput(path);
    if (argcount > 1) plat_guardinput(arglist[argcount - 1]);
    if (argcountW > 1) guardwideinput(arglistW[argcountW - 1]);
}

}  // namespace

// For each file, the narrow path is tried first and the wide path only when that returns non-zero,
// as a missing file does. A file read neither way is skipped without a message.
void readsetupfiles()
{
    for (const char* name : setupfilenames) {
        std::string path = std::string(exedir) + name;
        int rc = setupreadpath(path.c_str());
        if (rc != 0) rc = setupreadpathW(inexedirW(name).c_str());
        if (rc == 0) std::printf(" -- %s read-in. \n", name);
    }
}

void twistaxesstartup()
{
    twistaxessetbuiltin();
    // The built-in axes now stand in every slot. A flag left set by a rejected file
    // would keep the target pose's axes out of that slot for the whole run.
    twistaxisLAset = 0;
    twistaxisLHset = 0;
    twistaxisRAset = 0;
    twistaxisRHset = 0;
    // Clearing this also drops the model line from the -R entry of printusage until a new setup is
    // given.
    vmdsetupgiven = 0;
    if (japanesemessages())
        std::printf("%s", "Orvane式標準モデル(V.2)さんセットアップ \n"_sj);
    else
        std::printf("Converting setup: Model [Orvane-type standard V.2] \n");
}

int opendialogstep(int kind)
{
    int opened;
    // The wide branch runs whenever the wide table has at least as many entries. The chosen name
    // goes into both tables in the same step, so an index names the same file in arglist and
    // arglistW, as optionfirstpass relies on.
    if (argcountW >= argcount) {
        static char16_t pathW[dlgpathsize];
        // A cancelled or failed dialog returns -1 before either table changes.
        if (openfiledlgW(pathW, kind, exedirW) != 0) return -1;
        // Three bytes per UTF-16 unit covers the longest UTF-8 form of any unit. If the conversion
        // still fails, the narrow table gets an empty entry.
        static char path[dlgpathsize * 3];
        if (plat_utf16toutf8(pathW, path, sizeof path) < 0) path[0] = '\0';
        addarglistW(&argcountW, arglistW, pathW);
        addarglist(&argcount, arglist, path);
        guardchosen(path);
        // The file is opened only to test that it can be read, and is closed again at once. A
        // failed open returns -1 after the name is already in both tables.
        opened = rftryopenW(pathW);
    } else {
        // Not reached while both tables come from one argument vector.
        static char path[dlgpathsize];
        if (openfiledlg(path, kind, exedir) != 0) return -1;
        static char16_t pathW[dlgpathsize];
        if (plat_utf8toutf16(path, pathW, dlgpathsize) < 0) pathW[0] = 0;
        addarglist(&argcount, arglist, path);
        addarglistW(&argcountW, arglistW, pathW);
        guardchosen(path);
        opened = rftryopen(path);
    }
    if (opened != 0) return -1;
    rfclose();
    Info.displayLevel = 0;  // a display level from a setup file does not hold for a chosen file
    return 0;
}

// The defaults shown are the current values, so a setting changed by a setup file read before this
// call is printed as the default.
void printusage()
{
    std::printf("\n");
    std::printf("Usage \n");
    std::printf("   Tarnwick [Options] <vmdFileName> (<vmdFileName> ...) \n");
    std::printf(" Options \n");
    std::printf("   -R      learning pose reference model (only one model assignable) \n");
    if (vmdsetupgiven != 0) sjisprintf("               now optimized for model [%s] \n", vmdsetupmodelname);
    std::printf("   -AI     auto key-frame insertion ON  \n");
    std::printf("   -LAxx   Left-arm    conversion mode (default %d) \n", signedbyte(LeftArmMode));
    std::printf("   -LHxx   Left-hand   conversion mode (default %d) \n", signedbyte(LeftHandMode));
    std::printf("   -RAxx   Right-arm   conversion mode (default %d) \n", signedbyte(RightArmMode));
    std::printf("   -RHxx   Right-hand  conversion mode (default %d) \n", signedbyte(RightHandMode));
    // %% prints a single percent sign.
    std::printf("             mode:0= no-cnv, 1= mix-only, 2= k-ratio sep, 3= 100%% sep. \n");
    std::printf("   -WTE    Wrist-to-Elbow Correction mode (default %d) \n", signedbyte(WristToElbow.autocorrect));
    std::printf("   -ATE    Arm-to-Elbow   Correction mode (default %d) \n", signedbyte(ArmToElbow.autocorrect));
    std::printf("   -SLVxx  Sleeve mode  (default %d) \n", signedbyte(SleeveMode));
    std::printf("   -kLAxx  Left-arm    twist separation ratio (default %g) \n", shown(kLA));
    std::printf("   -kLHxx  Left-hand   twist separation ratio (default %g) \n", shown(kLH));
    std::printf("   -kLWxx  Left-wrist  twist separation ratio (default %g) \n", shown(kLW));
    std::printf("   -kRAxx  Right-arm   twist separation ratio (default %g) \n", shown(kRA));
    std::printf("   -kRHxx  Right-hand  twist separation ratio (default %g) \n", shown(kRH));
    std::printf("   -kRWxx  Right-wrist twist separation ratio (default %g) \n", shown(kRW));
    std::printf("             In mode 3, above k parameters are ignored and fixed to k=1.0. \n");
    std::printf("   -kSLV   Sleeve-mode affecting ratio        (default %g) \n", shown(kSLV));
    std::printf("   -EAxx   error admittance of pose angle  (default %g) \n", shown(ErrorAdmittance));
    std::printf("   -TAxx   twist angle step admittance     (default %g) \n", shown(TwistAngleStepAdmittance));
    std::printf("   -SAxx   sum angle step admittance       (default %g) \n", shown(SumAngleStepAdmittance));
    std::printf("   -SRxx   sum angle ratio admittance      (default %g) \n", shown(SumAngleRatioAdmittance));
    std::printf("   -EHAxx  elbow hinge axis angle          (default %g) \n", shown(ElbowHingeAngle));
    std::printf("   -CHK    warning abnormal arm motion     (default %d) \n", signedbyte(Checkmode));
    std::printf("   -NN     AI-based pose estimation        (default %d) \n", signedbyte(NeuralNet));
    std::printf("   -SORT   sorting only (%d) \n", signedbyte(SortMode));
    std::printf("   -LIST   listing only (%d) \n", signedbyte(ListOutputMode));
    std::printf("   -FLxx   fitting level  (default %d) \n", static_cast<int>(Fitting.level));
    std::printf("   -ND     cancel displaying dialogue (no dialogue) (non-stop)  \n");
    std::printf("   -NDxx   cancel displaying dialogue (no dialogue) (Level xx)  \n");
}

// Only a leading '-' marks an option here, not '/'. An empty argument counts as a file name
// because its first char is the NUL.
bool isoptionarg(const char* arg)
{
    return arg[0] == '-';
}

// Indexes into arglist of the first and last file arguments, -1 while none has been seen.
int firstfileindex = -1;
int lastfileindex = -1;

// Options are applied in argument order wherever they stand, so a later option overrides an
// earlier one, even one placed after the files. File arguments are only probed: narrow first, then
// the wide entry of the same index.
void optionfirstpass()
{
    firstfileindex = -1;
    lastfileindex = -1;
    for (int i = 1; i < argcount; i++) {
        const char* arg = arglist[i];
        if (isoptionarg(arg)) {
            setoption(&arg, 255);
            continue;
        }
        if (firstfileindex < 0) firstfileindex = i;
        lastfileindex = i;
        if (rftryopen(arg) == 0) {
            rfclose();
            std::printf(" -- correctly opened in ANSI or UTF-8. \n");
            continue;
        }
        std::printf(" -- could not open in ANSI or UTF-8. (***) \n");
        // An empty wide name is used when the wide table is shorter than the narrow one.
        const char16_t* argW = i < argcountW ? arglistW[i] : u"";
        if (rftryopenW(argW) == 0) {
            rfclose();
            std::printf(" -- correctly opened in UTF-16. \n");
        } else {
            std::printf(" -- could not open in UTF-16. (***) \n");
        }
    }
}
