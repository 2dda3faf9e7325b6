// The separator driver: the start-up and per-file pipeline of Tarnwick, and of its
// mixer (Brellow, BUILD_MIXER) and extractor (Quistel, BUILD_EXTRACTOR) builds.
#pragma once

#include <cstdint>
#include <string>

int separatormain(int argc, char** argv);  // the run's result

// The path pair of the input file in hand: its argument's narrow (UTF-8) and UTF-16
// text. An argument may be as long as the argument tables allow; nothing cuts it.
extern std::string inputpath;
extern std::u16string inputpathW;
extern int inputargindex;  // its index in the argument tables

// The run's counters and result, zeroed once after the first pass.
void resetruncounters();
// The run reports' sums and display names, zeroed with the run counters.
void resetrunsums();

// ---- The input stage of each file ----

// Names of the input in hand, formed by the input stage; later stages read them.
constexpr int foundnamesize = 260;
extern char foundfilename[foundnamesize];       // the first file the narrow path matches; empty when none
extern char16_t foundfilenameW[foundnamesize];  // the same for the UTF-16 path
extern std::string inputfilepart;               // the argument's file-name part
// The input path with the extension of its last component cut, + "-cnv.vmd",
// "-mix.vmd", "-sort.vmd" (in a sorting-only run the name written); the listing in
// the program's folder.
extern std::string outputcnvpath, outputmixpath, outputsortpath, listpath;
extern std::u16string outputcnvpathW, outputmixpathW, outputsortpathW, listpathW;
extern std::uint8_t trgposegiven;  // 0xFF: trgpose.ini was read for this file
extern std::uint8_t macrofound;    // 0xFF: macro.ini exists for this file
// Model name of the reports for a VRM target when vmdsetup.ini gave none.
extern const char* const defaultvrmmodelname;
extern const char16_t* const defaultvrmmodelnameW;

// What the file pass does after the input stage.
enum stageresult : int {
    stagenextfile,  // this file is done (sorted, listed, learned): the next argument
    stageendpass,   // a failure or a Cancel: no later file is processed
    stageconvert,   // the tracks are filled: the motion analysis follows
};
// The input stage of inputpath / inputpathW: names, the extension question, the
// sorting-only run, the target pose and the correction set-up, the motion read, the
// editing script, the listing, the tracks and the learning run. Failing steps OR
// their codes into runresult.
int fileinputstage();
// Before a text output of the program's folder (list.txt, vmdsetup.ini) is opened:
// 0, or "Output would replace the input file: %s " and -1 when it is the input itself
// or another input of the run.
int chkoutputnotinput(const std::string& path, const std::u16string& pathW);

// ---- The conversion of each file, after the input stage ----

// Each returning stage gives stageconvert to go on with the file, stagenextfile when
// the file ends there, or stageendpass when the run ends.
int motionanalysis();     // morphs sorted, upper body 2 settled, duplicates removed, reports
int conversionplan();     // the plan, its announcement and the nothing-to-convert stop
void legwidthsequence();  // leg width, neck and upper body, pose correction
void trunkmixsequence();  // trunk, IK, shoulder, thumb and arm mixing
int twistsequence();      // the twist conversion of arms and elbows with its retries
int writeconverted();     // names written back, statistics, output name, merge and write
void filereports();       // the reports of a file written
int endofrun();           // the run's end lines and final box: the run's result
// The whole conversion of the file in hand, stage by stage.
int convertfile();
// Test support: when set, called after the last mixing stretch in place of the twist
// conversion and the write; its value is the file's stage result. Never set by the
// programs themselves.
extern int (*sequencetestseam)();

// Plans of the file in hand, read by the run reports.
extern std::uint32_t bonemixplan;   // bone mixings planned
extern std::uint32_t ikchangeplan;  // IK switches changed
// Limbs whose arm and forearm were corrected together (1 left, 2 right), and the key
// counts of the arms and elbows right after the retry backups.
extern std::uint8_t allarmcorrmask;
extern std::int32_t notedleftarmcnt, notedleftelbowcnt, notedrightarmcnt, notedrightelbowcnt;
// Lists every key of the track whose position lies more than 0.0001 from zero on an
// axis ("  bone name = ", frame, position); flags are not read. 0.
struct bonekey;
int vmdprintposkeys(const bonekey* keys, int count, const std::uint8_t* flags);
// Key counts of the arms and elbows after their plain key insertion.
extern std::int32_t insleftarmcnt, insleftelbowcnt, insrightarmcnt, insrightelbowcnt;
// Frame of each arm's last key: the last index of its parent-arm table.
extern std::int32_t leftarmlastframe, rightarmlastframe;
// The reset lists of the first elbow separation: each -RESETL / -RESETR frame moved
// to the first elbow key at or after it; the abnormal lists emptied.
void twistresetlists();
// The reset lists of the automatic retry: the option frames unmoved, then the
// abnormal frames while fewer than 64 stand; the elbow and arm twist get keys at each
// frame and the frame before it.
void twistretryresetlists();
// The output name pair of the file in hand (the file written, or tried), and its
// choice: the first free "-cnv" name (any separation bit) or "-mix" name, which then
// also replaces the mixing output name pair; or the fixed output name, cut in place,
// in the program's folder ("tmp" when the cut leaves nothing).
extern std::string outputpath;
extern std::u16string outputpathW;
void chooseoutputname();

// ---- Name dictionary, key counts and list.txt ----

// 16 tables of names (1 bones, 2 morphs), numbered from 1 in the order added; a name
// is kept to 63 bytes. Nothing empties them during a run.
constexpr int dicttables = 16;
constexpr int dictslots = 16384;
constexpr int dictnamebytes = 64;
constexpr int dictbones = 1;
constexpr int dictmorphs = 2;
constexpr int dictcounters = dictslots + 1;  // index 0 unused, one counter per number
int dictadd(int table, const char* name);              // its number, 0 when the table is full
int dictmatch(int table, const char* name, int n);     // 0 when name matches stored name n as a pattern, else -1
int dictfindoradd(int table, const char* name);        // the latest matching number, else dictadd
int dictgetname(int table, char* out, int n);          // out (64 bytes) := name n: 0, or -1 for no such n
int dictcount(int table);
void dicttestreset();                                  // test support: every table empty
// Key counts per name number of the loaded motion, rebuilt by vmdchkMEM.
extern std::int32_t chkbonekeycnt[dictcounters];
extern std::int32_t chkmorphkeycnt[dictcounters];
// Numbers every bone and morph key name of the loaded motion and counts the keys;
// "OK. " and 0, or a "Fail: " line and -1 when the block memory is unusable.
int vmdchkMEM();
// The listing of the loaded motion to list.txt and the console: 0 after "done. ";
// -1 when list.txt would replace the input or opens by neither path; 4 when it was
// not written whole.
int listoutput();
