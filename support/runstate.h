// The run state shared by the programs: console language, argument tables, the
// program folder, per-file and per-run reports, and what vmdsetup.ini is read from
// and written to. Storage only; the drivers and the libraries named at each item
// set them.
#pragma once

#include <cstdint>

#include "records.h"

// Console language, set at start-up before anything is printed.
extern std::uint8_t japaneseuser;  // 0xFF: the user's language is Japanese
extern std::uint8_t sjisconsole;   // 0xFF: Japanese user on a Shift-JIS console: Japanese messages
extern std::uint8_t utf8console;   // 0xFF: Japanese user on a UTF-8 console: names printed in UTF-8
extern int consoleoutcp;           // the console output code page

// The program's folder, ending in '/', with room for a file name appended.
constexpr int exedirsize = 4096 + 256;
extern char exedir[exedirsize];
extern char16_t exedirW[exedirsize];

// Argument tables: entry i of both stands for the same argument, entry 0 the program.
constexpr int maxargs = 512;
constexpr int argtextsize = 65536;
extern char16_t* arglistW[maxargs];
extern int argcountW;
extern char16_t argtextW[argtextsize];
extern int argtextposW;  // next free unit of argtextW
extern char* arglist[maxargs];
extern int argcount;
extern char argtext[argtextsize];
extern int argtextpos;  // next free byte of argtext
// Arguments of the command line the tables could not take (reported at start-up); a run
// that left any out ends with argsleftoutresult ORed into its exit status.
extern int argsleftout;
constexpr int argsleftoutresult = 64;
int runexitresult(int result);  // result, with argsleftoutresult when arguments were left out

// Per file and per run.
extern std::int32_t orgnumdat;        // bone-key count stored before the tracks are merged back
constexpr int modelnamesize = 22;     // 20 bytes of the VMD header and two NULs
extern char outputmodelname[modelnamesize];  // model name for the output header; empty keeps the source's
extern std::int32_t writtenfilecnt;   // VMD files written in the run
extern std::int32_t sortedfilecnt;    // sorted VMD files written in the run
extern std::uint8_t vmdsetupgiven;    // 0xFF: vmdsetup.ini was read at start-up; 0: the built-in axes stand
extern std::uint8_t blockcountcheck;  // 0xFF: the VMD writer checks the merged key count (not in the file mixer)
extern int processingcount;           // running number of the "Processing ..." lines of a file
extern int runresult;                 // OR of the failing steps' result codes: the exit code
extern std::uint8_t ansipathfailed;   // 0xFF: the narrow path of the current input failed
extern std::uint8_t widepathfailed;   // 0xFF: the UTF-16 path of the current input failed
constexpr int curvmdnamesize = 260;
extern char curvmdfilename[curvmdnamesize];       // the current input's name without folder and extension
extern char16_t curvmdfilenameW[curvmdnamesize];  // the same in UTF-16

// Twist report of the current file: console and dialog lines with one count.
constexpr int twistwarnlines = 32;
constexpr int twistwarnbytes = 128;
extern char twistwarnlist[twistwarnlines][twistwarnbytes];
extern char twistwarnlistdlg[twistwarnlines][twistwarnbytes];
extern int numtwistwarn;
extern std::uint8_t twistwarnoff;  // 0xFF: no new report lines (during the elbow key insertion)

// Frame lists of the arm separation: restarts of the pose estimation and the
// abnormal frames the elbow separation found (frames, -1 unused).
constexpr int framelistsize = 64;
extern std::int32_t resetframesL[framelistsize];
extern std::int32_t resetframesR[framelistsize];
extern std::int32_t numresetframesL;
extern std::int32_t numresetframesR;
extern std::int32_t abnormalframesL[framelistsize];
extern std::int32_t abnormalframesR[framelistsize];
extern std::int32_t numabnormalframesL;
extern std::int32_t numabnormalframesR;

// Run-wide maxima of the twist-aware key insertion: degrees, degrees, ratio.
extern float maxTA;
extern float maxSA;
extern float maxSR;

// Running twist estimate of the arm twist split, owned by its callers.
extern float lastArm, valArm, lastHand, valHand, lastSleeve, valSleeve;

// Limbs: bit 1 left arm, 2 right arm, 4 left hand, 8 right hand.
extern std::uint8_t convleftarm;    // 0xFF: the left arm's twist is converted
extern std::uint8_t convrightarm;
extern std::uint8_t convlefthand;   // 0xFF: the left elbow's twist is converted into the hand twist
extern std::uint8_t convrighthand;
extern std::uint8_t twistkeysmask;  // twist tracks that already hold twist keys
extern std::int8_t twistmixmask;    // limbs whose existing twist keys are mixed back
extern std::uint8_t retry360done;   // 0xFF: the 360-degree retry ran for this file
extern std::int32_t retry360filecnt;  // files of the run in which it ran

// What vmdsetup.ini is read from and written to.
extern char motionmodelname[modelnamesize];      // model name of the last loaded motion
extern char lastmotionmodelname[modelnamesize];  // the last non-empty one
extern quat twistaxisLA, twistaxisLH, twistaxisRA, twistaxisRH;  // learned twist axes, (0, 0, 0, 1) until set
extern std::uint8_t twistaxisLAset, twistaxisLHset, twistaxisRAset, twistaxisRHset;  // 0xFF: given
// Rotation of one key of each twist bone, recorded by the track loader: (0, 0, 0, 1) until then.
extern quat leftarmtwistrefrot, lefthandtwistrefrot, rightarmtwistrefrot, righthandtwistrefrot;
constexpr int vmdsetupnamesize = 64;
extern char vmdsetupmodelname[vmdsetupnamesize];  // Model= of vmdsetup.ini, Shift-JIS
extern char16_t vmdsetupmodelnameW[vmdsetupnamesize];

// The program's version text ("1.218100"), set by the driver at start-up; empty until then.
constexpr int versionstringsize = 16;
extern char versionstring[versionstringsize];
