// The motion store: VMD files read into memory, the section sorts, and the
// per-bone tracks filled from the block memory.
#pragma once

#include <cstdint>
#include <string>

#include "tracks.h"
#include "vmdrecords.h"

// Loads a VMD. append 0 discards the loaded motion and resets the tracks first;
// any other value adds the file's keys behind the loaded ones. wide 0 opens path,
// otherwise widepath. Returns 0, -1 (the file does not open, or no memory), 1 (a
// show/IK key with 128 or more entries) or 2 (not a VMD, a record cut short, or
// keys beyond a store's limit). Prints its progress and counts.
int vmdread(const char* path, const char16_t* widepath, std::uint8_t append, std::uint8_t wide);
int vmdreadpath(const char* path, std::uint8_t append);
int vmdreadpathW(const char16_t* path, std::uint8_t append);

// Room for keys the conversion adds: a fresh load sizes the block memory for the
// file's keys twice plus this many (at most 2,560,000 keys in all), and a growth adds
// at least this many. 640,000; only tests make it smaller, so that small inputs
// exercise the growth of the block memory.
extern std::int32_t vmdfreshroom;
// The most keys a fresh load allocates, 2,560,000; only tests make it smaller, so that a
// count field that claims far more keys than the file holds costs no huge block memory
// (the reading grows it when the keys are really there).
extern std::int32_t vmdfreshlimit;

// Replaces the block memory by an empty one of n keys: 0, or -1 with none
// allocated; *bytes gets the size asked for.
int vmdallocblockmem(std::int32_t n, std::int64_t* bytes);
// Frees the block memory; 0.
int vmdfreeblockmem();
int vmdfreemem();     // vmdfreeblockmem under two further names
int vmdreleasemem();
// Enlarges the block memory, keeping its keys: 0, or -1 (nothing changed) when no
// block memory exists or the memory cannot be had; *bytes gets the size asked for.
int vmdgrowblockmem(std::int64_t* bytes);

// Sort a store's elements istart..iend (inclusive) by frame, in place; 0.
int vmdsortbones(bonekey* keys, int istart, int iend);
int vmdsortmorphs(morphkey* keys, int istart, int iend);
int vmdsortcameras(camerakey* keys, int istart, int iend);
int vmdsortlights(lightkey* keys, int istart, int iend);
int vmdsortselfshadows(shadowkey* keys, int istart, int iend);
int vmdsortshowiks(showikkey* keys, int istart, int iend);
// Bone keys istart..iend by the parallel values (ascending), each key moving with
// its value; the same partition.
int vmdsortbonesbyvalue(bonekey* keys, std::uint16_t* values, int istart, int iend);
int vmdsortallbones(bonekey* keys, int count);  // the whole array of count keys
// The partition on integers, printing every range it takes on and every exchange.
int vmdsorttrace(int* a, int istart, int iend);
// vmdsorttrace on a fixed array of 32 integers, printed before and after.
int vmdsorttracetest();

// Arrays of bone keys (a track, a work track or the block memory); 0 unless said.
// The index of the first of keys 0..n-1 at or after frame, -1 when none is.
int vmdfindframeblock(const bonekey* keys, int frame, int n);
// Deletes keys pos..pos+n-1 with their flags; -1 (nothing changed) for a start outside
// the keys, or after a message for a run past the count.
int vmddeleteblocks(bonekey* keys, std::int32_t* count, std::uint8_t* flags, int pos, int n);
// Opens n slots at pos (the later keys move up; flags are not moved; the slots keep
// their old keys); -1 after a message when the count would pass 32,767.
int vmdinsertvacantblocks(bonekey* keys, int pos, int n, std::int32_t* count);
int vmdcopyblock(bonekey* dst, int i, const bonekey* src, int j);      // the whole key
int vmdcopyblockbody(bonekey* dst, int i, const bonekey* src, int j);  // all but the name
int vmdsetblockname(bonekey* keys, int i, const char* name);           // zeroed, then the name
int vmdgetblockname(char out[18], const bonekey* keys, int i);        // zeroed, then at most 16 bytes
// keys[i] as one 111-byte bone record of a VMD to the open writer channel, as
// vmdwrite writes it; the scaled form multiplies the position per axis. Neither
// opens nor closes the channel. 0, or 4 after a message when the channel is closed
// after the record (a write failed).
int vmdwriteblock(const bonekey* keys, int i);
int vmdwriteblockscaled(const bonekey* keys, int i, float kx, float ky, float kz);
// One curve (control points x1, y1, x2, y2, 0..127) into all four rows of keys[i].
int vmdsetbezierX(bonekey* keys, int i, std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2);
int vmdsetbezierY(bonekey* keys, int i, std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2);
int vmdsetbezierZ(bonekey* keys, int i, std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2);
int vmdsetbezierR(bonekey* keys, int i, std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2);
// A whole block from the 16 row-0 values; bytes 31, 46, 47 and 61-63 keep their contents.
int vmdmakebezierblock(std::uint8_t* block, std::uint8_t xax, std::uint8_t yax, std::uint8_t zax, std::uint8_t rax,
                       std::uint8_t xay, std::uint8_t yay, std::uint8_t zay, std::uint8_t ray, std::uint8_t xbx,
                       std::uint8_t ybx, std::uint8_t zbx, std::uint8_t rbx, std::uint8_t xby, std::uint8_t yby,
                       std::uint8_t zby, std::uint8_t rby);

// Distributes the (sorted) block memory into the per-bone tracks: 0, -1 when the
// block memory is unusable, 2 when a bone had more keys than its track holds.
int vmdreadfromMEM();

// Appends src[i] at the end of the block memory (growing it when full): 0, or -1
// with nothing stored when no more memory can be had. The scaled form multiplies
// the stored position per axis.
int vmdappendblock(const bonekey* src, int i);
int vmdappendblockscaled(const bonekey* src, int i, float kx, float ky, float kz);
// Writes the tracks back into the block memory: the in-range keys of tracked bones
// are replaced by the tracks' in-range keys, positions scaled by AllKX/Y/Z and the
// center bone moved by AddCenterX/Y/Z. 0, or -1 (unusable block memory, or keys
// that found no room).
int vmdmixcopy_org();

// Writes the loaded motion as a VMD, taking header, model name and trailer from the
// source file. The output replaces outpath only when the result is 0. Returns 0, -1
// (no block memory, the source or the output does not open), 2 (the source is no VMD
// or cut short), 4 (a write failed, or a source show/IK key with 128 entries) or
// wfrefused (the path had become an input of the run when the file was complete: the
// refusal is printed; the caller does not try the other form of the path, and the
// run counts it as a file that cannot be opened, -1).
int vmdwrite(const char* outpath, const char16_t* outpathW, const char* srcpath, const char16_t* srcpathW,
             std::uint8_t wide);
int vmdwritepath(const char* outpath, const char* srcpath);
int vmdwritepathW(const char16_t* outpathW, const char16_t* srcpathW);

// Reads the input (fresh with append 0, else behind the loaded motion) by path; when
// that does not open, sets ansipathfailed, prints "Re-opening in UTF-16. " and reads by
// pathW, and when that does not open either sets widepathfailed and prints "Failed in
// re-opening in UTF-16. ". *readwide: 0xFF when the UTF-16 read was made. The last
// read's result.
int vmdreadretry(const char* path, const char16_t* pathW, std::uint8_t* readwide, std::uint8_t append = 0);

// The start-up of a driver that reads VMD files: the model names and the fixed output
// name emptied, the default IK bone names written, the motion store empty.
void startupclear();
// The sorting-only run of one input: the motion read by vmdreadretry and written in
// frame order under the first free base + "-sort" name (freeoutputname), by the form
// of the path that was read, that name in out / outW; "done. " and sortedfilecnt
// raised. 0, or the failing read's or write's code after its line.
int vmdsortfile(const std::string& path, const std::u16string& pathW, const std::string& base,
                const std::u16string& baseW, std::string& out, std::u16string& outW);
