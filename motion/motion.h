// The motion store: VMD files read into memory, the section sorts, and the
// per-bone tracks filled from the block memory.
#pragma once

#include <cstdint>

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

// Replaces the block memory by an empty one of n keys: 0, or -1 with none
// allocated; *bytes gets the size asked for.
int vmdallocblockmem(std::int32_t n, std::int64_t* bytes);
// Frees the block memory; 0.
int vmdfreeblockmem();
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

// Distributes the (sorted) block memory into the per-bone tracks: 0, -1 when the
// block memory is unusable, 2 when a bone had more keys than its track holds.
int vmdreadfromMEM();
