// The first steps the drivers that read VMD files take with each input: names formed
// from the input path, the free numbered output name, the extension question, the
// report of a motion that cannot be read and the model-name line. Included by support.h.
#pragma once

#include <string>

// Title of the drivers' message boxes, narrow and UTF-16.
constexpr const char* motionboxtitle = "VMD motion converter";
constexpr const char16_t* motionboxtitleW = u"VMD motion converter";

// The path without the extension of its last component: the part from the last '.'
// after the last '/' is cut, a dot in a folder name never is.
std::string cutnameext(const std::string& path);
std::u16string cutnameextW(const std::u16string& path);

// The first free name of base + suffix + a number part + ".vmd" for n = 0 .. 100 (no
// number part for 0 and 100, "(n)" otherwise), both forms. A candidate is taken when
// either form opens for reading or anything stands at either path (a directory, an
// unreadable file, a link to nothing). 0 with the free pair in name / nameW; -1 when
// all are taken, with the plain pair (no number part).
// A free numbered name is only chosen here; the writer claims it when the file is
// complete (outputclaimed, nextoutputclaim), so that two runs never end in one file.
// The claim refers to name / nameW: their owner ends it (endoutputclaim) before they go.
int freeoutputname(std::string& name, std::u16string& nameW, const std::string& base,
                   const std::u16string& baseW, const char* suffix);

// Whether path is the free name freeoutputname chose last and not yet claimed: its
// writer must take the name without replacing what may appear there meanwhile.
bool outputclaimed(const char* path);
bool outputclaimedW(const char16_t* path);
// The name was taken after all: the next free numbered candidate goes into the pair
// freeoutputname filled (the plain name once all are taken) and its narrow form into
// path. 1 when it must again be claimed, 0 when the plain name may be replaced, -1
// without a claim.
int nextoutputclaim(std::string& path);
void endoutputclaim();  // the claimed name was written (or given up)

// 0, or "Output would replace the input file: %s " and -1 when the output pair names
// an input of the run (plat_guardinput), also through a link.
int chkoutputnotrunput(const std::string& path, const std::u16string& pathW);

// The fixed output name cut in place: it ends at its first character that is not a
// letter A-Z / a-z, a digit, '_' or a '-' after the first position (a leading '-' leaves
// nothing; bytes 0x80 and above end it too), and after 32 characters at most.
void cutfixedoutputname(char* name);

// The output pair of a fixed output name: fixed is cut in place (the cut stays for later
// files), then the pair is exedir / exedirW + the cut name + ".vmd", or "tmp.vmd" when
// the cut left nothing.
// A fixed name replaces what stands there: it ends the claim of freeoutputname.
void fixedoutputname(std::string& name, std::u16string& nameW, char* fixed);

// The extension question for the found names of an input (file names without folder,
// empty when nothing was found): "ext: " when either has an extension, and when
// neither begins with ".vmd" (letters caseless) the lines and, with showbox, the
// OK/Cancel box (the UTF-16 text when only the narrow path failed). 0 go on, 1 Cancel.
int extquestion(const char* found, const char16_t* foundW, bool showbox);

// The console lines and the warning box (shown at every dialog level) of a motion
// that opens by neither path; filename is the argument's file-name part.
void vmdunreadablereport(const std::string& filename);

// The model name of the loaded motion (lastmotionmodelname) for a Japanese user: in
// Shift-JIS on a Shift-JIS console, in UTF-8 on a UTF-8 console; nothing otherwise.
void modelnameline();

// text cut to at most n bytes between whole characters (Shift-JIS pairs under a
// Shift-JIS code page, UTF-8 sequences otherwise); the UTF-16 twin keeps surrogate pairs.
std::string cutwholechars(const std::string& text, std::size_t n);
std::u16string cutwholecharsW(const std::u16string& text, std::size_t n);
