// The learning-pose model tool (Mornaveth): twist axes of a PMX model to vmdsetup.ini.
// The PMX model reader walks a PMX 2.0 or 2.1 file from its header to the end of
// its joints, prints one line per section and keeps the model name, the fixed axes
// of the four twist bones and the rest positions of the standard bones; everything
// it keeps is static and stays until the next read or pmdinforeset.
#pragma once

#include <cstdint>

#include "support/support.h"

#include <string>

// Mornaveth's run: start-up, the option passes, per model the extension question,
// the read and the write of vmdsetup.ini, then the report. Returns the run's result
// (runresult): 0, 16 after a cancelled question, else the writer's failing codes.
int learnposemain(int argc, char** argv);

// The tool's own option parser over one option argument: D (display level), E or EA
// (ErrorAdmittance), M (Conv.mode), ND (the dialog level; 1 without a number), N with
// a dropped number; '-' and '/' are skipped, letters in either case. apply 255 stores
// and echoes; 0 only steps over the values. Any other byte prints its "Option error"
// at both. 0, with *cursor on the NUL.
int learnposeoption(const char** cursor, std::uint8_t apply);

// Hands what the reader kept to the vmdsetup.ini writer: the model name into
// motionmodelname (zero-filled), the four twist axes as (x, y, z, 0) into the
// recorded twist rotations.
void learnposehandover();

// The dialog level: 0 every question and the final box, 1 no final box, 2 and above
// no question either; below 0 the question's console lines without a box.
struct learnposecancel {
    struct {
        std::int8_t dialogue;
    } displaying;
};
extern learnposecancel Cancel;
extern std::uint8_t learnposelearned;  // 0xFF once the current input's axes were written
extern std::uint8_t learnposewritten;  // 0xFF once any input of the run wrote vmdsetup.ini
extern std::string learnposepath;      // the current input, narrow and UTF-16
extern std::u16string learnposepathW;
extern std::string learnposefound;     // the name of the first file matching it (no folder)
extern std::u16string learnposefoundW;

// ---- What the reader keeps ----

constexpr int pmdnamebytes = 20;                // bytes of the kept model name
extern char pmdmodelname[modelnamesize];        // Shift-JIS, at most 20 bytes, NUL-filled after its end
extern std::uint8_t pmdmodelnameflag;           // 0xFF once a name was kept

// The four twist bones, in the order of vmdsetup.ini.
enum pmdtwist : int { pmdLA, pmdLH, pmdRA, pmdRH, pmdtwistcount };
extern quat pmdtwistaxis[pmdtwistcount];        // the bone's fixed axis x, y, z (model units), w = 0
extern std::uint8_t pmdtwistfound[pmdtwistcount];  // 0xFF once the bone was found with its fixed axis
extern std::uint8_t pmdbonesread;               // 0xFF once the bone section was read to its end

// The pose-description data, for the pose writer only. Joint slots are the pose
// keys (posekeys.h) and four more that no pose key reads: the eye bones, and the
// hand-tip bones that stand in for LHT= and RHT= when the wrist's tail is no offset.
enum pmdposeextra : int { pmdLEY = posejointcount, pmdREY, pmdLHT2, pmdRHT2, pmdposeslots };
constexpr int pmdposemodelsize = 3 * 127 + 1;   // a kept UTF-16 text of 127 units in UTF-8, and its NUL
constexpr int pmdposetypesize = 16;
extern char pmdposemodel[pmdposemodelsize];     // Japanese name, else English name, in UTF-8
extern char pmdposetype[pmdposetypesize];       // "PMX2.0-utf16", "PMX2.1-utf8" ...
extern std::uint8_t pmdposeUB2Type;             // 1: 上半身2 (half-width digit), 2: 上半身２, 0: none
extern float pmdposeLegTopY;                    // larger y of 左足 and 右足; 0 when neither was found
extern float pmdposeEyeLevelY;                  // y of the eye centre; 0 unless both eyes were found
extern quat pmdposejoint[pmdposeslots];         // rest positions (fixed axes for the twist keys), w = 0
extern std::uint8_t pmdposegiven[pmdposeslots]; // 0xFF once the slot was filled by the last read

// Clears everything the reader keeps; callers run it before every model.
void pmdinforeset();

// ---- Reader ----

// One index of the given size in bytes: 1 and 2 unsigned, 4 signed, little-endian.
// Another size prints "undef(size=%d) err.\n" and gives -1 without reading.
std::int32_t pmdreadindex(int size);

// Reads the model by pathW when usewide is not 0, else by path. 0 read (also when a
// section error or the end of the data stopped the reading: what was kept stays),
// -1 the file cannot be opened (the channel said why), 2 not a PMX header.
int pmdinforead(const char* path, const char16_t* pathW, std::uint8_t usewide);
int pmdinforeadpath(const char* path);
int pmdinforeadpathW(const char16_t* path);

// ---- Pose writer (no program calls it) ----

// Writes the kept pose-description data as a pose description file, with
// versionstring under Ver=. 0 written, -1 the file cannot be created, 4 a write
// failed (no file is left; an earlier one stays).
int pmdposeinfowrite(const char* path, const char16_t* pathW, std::uint8_t usewide);
int pmdposeinfowritepath(const char* path);
int pmdposeinfowritepathW(const char16_t* path);
