/*
 * Defines the storage of the run-state variables declared in runstate.h. Being static, each one
 * starts zeroed unless it has an initialiser: flags off, strings empty, counts 0.
 */
#include "runstate.h"

std::uint8_t japaneseuser;
std::uint8_t sjisconsole;
std::uint8_t utf8console;
int consoleoutcp;

char exedir[exedirsize];
char16_t exedirW[exedirsize];

// Both argument tables start empty, with their text positions at the first free unit or byte.
char16_t* arglistW[maxargs];
int argcountW;
char16_t argtextW[argtextsize];
int argtextposW;
char* arglist[maxargs];
int argcount;
char argtext[argtextsize];
int argtextpos;
int argsleftout;

std::int32_t orgnumdat;
char outputmodelname[modelnamesize];
std::int32_t writtenfilecnt;
std::int32_t sortedfilecnt;
std::uint8_t vmdsetupgiven;
// Starts at 0xFF, the only flag here that is on before any driver sets it.
std::uint8_t blockcountcheck = 0xFF;
int processingcount;
int runresult;
std::uint8_t ansipathfailed;
std::uint8_t widepathfailed;
char curvmdfilename[curvmdnamesize];
char16_t curvmdfilenameW[curvmdnamesize];

char twistwarnlist[twistwarnlines][twistwarnbytes];
char twistwarnlistdlg[twistwarnlines][twistwarnbytes];
int numtwistwarn;
std::uint8_t twistwarnoff;

// The counts start at 0, so every frame list starts empty.
std::int32_t resetframesL[framelistsize];
std::int32_t resetframesR[framelistsize];
std::int32_t numresetframesL;
std::int32_t numresetframesR;
std::int32_t abnormalframesL[framelistsize];
std::int32_t abnormalframesR[framelistsize];
std::int32_t numabnormalframesL;
std::int32_t numabnormalframesR;

float maxTA;
float maxSA;
float maxSR;

float lastArm, valArm, lastHand, valHand, lastSleeve, valSleeve;

std::uint8_t convleftarm;
std::uint8_t convrightarm;
std::uint8_t convlefthand;
std::uint8_t convrighthand;
std::uint8_t twistkeysmask;
std::int8_t twistmixmask;
std::uint8_t retry360done;
std::int32_t retry360filecnt;

char motionmodelname[modelnamesize];
char lastmotionmodelname[modelnamesize];
// These start as identity rotations: w = 1 in quat's x, y, z, w order. The zeroed set flags below
// tell them apart from axes that were given.
quat twistaxisLA{0.0f, 0.0f, 0.0f, 1.0f};
quat twistaxisLH{0.0f, 0.0f, 0.0f, 1.0f};
quat twistaxisRA{0.0f, 0.0f, 0.0f, 1.0f};
quat twistaxisRH{0.0f, 0.0f, 0.0f, 1.0f};
std::uint8_t twistaxisLAset, twistaxisLHset, twistaxisRAset, twistaxisRHset;
quat leftarmtwistrefrot{0.0f, 0.0f, 0.0f, 1.0f};
quat lefthandtwistrefrot{0.0f, 0.0f, 0.0f, 1.0f};
quat rightarmtwistrefrot{0.0f, 0.0f, 0.0f, 1.0f};
quat righthandtwistrefrot{0.0f, 0.0f, 0.0f, 1.0f};
char vmdsetupmodelname[vmdsetupnamesize];
char16_t vmdsetupmodelnameW[vmdsetupnamesize];
char versionstring[versionstringsize];
