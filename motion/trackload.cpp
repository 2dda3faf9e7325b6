// Distributing the block memory into the per-bone tracks.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "motion.h"
#include "motionint.h"
#include "options/options.h"

namespace {

// Spreads the keys held in the block memory over the per-bone tracks. Each key's name is looked up
// in a map built from loadorder(), and the key is appended to every track the map lists for it. It
// gets flag 0xFF, adds to reccnt when its frame is in the conversion range, and sets moved when it
// moves the bone. For the four twist tracks, twistreference also widens the frame span and may
// replace the shared reference rotation. Keys past a track's limit are tallied and reported after
// the loop; the result is -1 when checkblockmem fails, 2 when any key was dropped, and 0
// otherwise.
constexpr double movethreshold = 1.0e-7;  // a position or rotation component beyond this moves the bone
// A key can become the reference rotation only if some component of its vector part exceeds this
// in magnitude.
constexpr double refthreshold = 0.01;     // a reference rotation needs a component beyond this

// Returns the global reference rotation of a twist track and nullptr for every other track, which
// is how the loader decides whether to call twistreference.
quat* twistrefrot(int t)
{
    switch (t) {
    case tkLeftArmTwist: return &leftarmtwistrefrot;
    case tkLeftHandTwist: return &lefthandtwistrefrot;
    case tkRightArmTwist: return &rightarmtwistrefrot;
    case tkRightHandTwist: return &righthandtwistrefrot;
    default: return nullptr;
    }
}

// The rotation's w is not tested, so a key with zero position and rotation (0,0,0,1) does not move
// the bone; a single component of 2e-7 would.
bool keymoves(const bonekey& key)
{
    for (float c : {key.rot.x, key.rot.y, key.rot.z, key.pos.x, key.pos.y, key.pos.z})
        if (std::fabs(static_cast<double>(c)) > movethreshold) return true;
    return false;
}

// Length of a rotation's vector part: float squares and sum, double root.
float vectorlength(const quat& q)
{
    float sum = q.x * q.x + q.y * q.y + q.z * q.z;
    return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

bool learninglines()
{
    return Info.displayLevel >= 1 && VMDpose.learningmode != 0;
}

// The frame span of a twist track's moving keys and its reference rotation.
void twistreference(bonetrack& track, quat& refrot, const bonekey& key, bool moves, std::int32_t index)
{
    // Only moving keys can lower minframe through this branch, raise maxframe or set the
    // reference.
    if (moves) {
        if (key.frame < track.minframe) track.minframe = key.frame;
        float reflength = vectorlength(refrot);
        float keylength = vectorlength(key.rot);
        // A key qualifies if its vector part is longer than the current reference, or if it is at
        // least 0.5 long and later than every moving key so far. With a reference of length 0.8
        // and maxframe 40, a key of length 0.6 qualifies at frame 50 but not at frame 30.
        bool candidate = keylength > reflength || (keylength >= 0.5f && key.frame > track.maxframe);
        bool large = std::fabs(static_cast<double>(key.rot.x)) > refthreshold ||
                     std::fabs(static_cast<double>(key.rot.y)) > refthreshold ||
                     std::fabs(static_cast<double>(key.rot.z)) > refthreshold;
        if (candidate && large) {
            refrot = key.rot;
            if (learninglines()) std::printf("  (=> ref.rec) \n");
        }
        // Raised only after the test above, which compares against the previous largest frame. If
        // it were raised first, the later-key branch could never hold for this key.
        if (key.frame > track.maxframe) track.maxframe = key.frame;
    }
    // These lines are printed for every key on a twist track, moving or not.
    if (learninglines()) {
        std::printf("Block %ld \n", static_cast<long>(index));
        sjisprintf("  bone name = %s \n", key.name);
        std::printf("  frame time = %ld \n", static_cast<long>(key.frame));
        if (Info.displayLevel >= 5)
            std::printf("  pos (X,Y,Z) = %g %g %g \n", static_cast<double>(key.pos.x), static_cast<double>(key.pos.y),
                        static_cast<double>(key.pos.z));
        std::printf("  rot (X,Y,Z,W) = %g %g %g %g \n", static_cast<double>(key.rot.x),
                    static_cast<double>(key.rot.y), static_cast<double>(key.rot.z), static_cast<double>(key.rot.w));
    }
    // Still keys can lower minframe too, but only from frame 1 on. With minframe at 100, a still
    // key at frame 20 sets it to 20, and one at frame 0 leaves it.
    if (key.frame < track.minframe && key.frame >= 1) track.minframe = key.frame;
}

}  // namespace

// Keys are appended after each track's current count and minframe only falls, so unless the tracks
// are reset first, keys from an earlier load stay ahead of the new ones.
int vmdreadfromMEM()
{
    if (checkblockmem("vmdreadfromMEM") != 0) return -1;

    // One bone name may map to several tracks, and each listed track gets its own copy of the key.
    const auto names = tracknamemap(loadorder());
    // Per-track counts of keys dropped for lack of room, all zero to start.
    std::int64_t nottaken[trackcount] = {};
    for (std::int32_t i = 0; i < numdat; i++) {
        const bonekey& key = vmddat[i];
        // key.name need not be terminated, so its length is capped at namebytes.
        auto found = names.find(std::string(key.name, strnlen(key.name, namebytes)));
        // Keys of unknown bones are skipped without being counted anywhere.
        if (found == names.end()) continue;
        bool moves = keymoves(key);
        for (int t : found->second) {
            bonetrack& track = bonetracks[t];
            // The UpperBody3 track's name is never written here. Other names are zero-filled and
            // then given at most namebytes - 1 bytes, so they stay terminated.
            if (t != tkUpperBody3) {
                std::memset(track.name, 0, namebytes);
                std::memcpy(track.name, key.name, strnlen(key.name, namebytes - 1));
            }
            // At most trackmaxkeys (32767) keys go in, so slot 32767 of the 32768 is never filled
            // here.
            if (track.count < trackmaxkeys) {
                track.keys[track.count] = key;
                track.flags[track.count] = 0xFF;
                track.count++;
            } else {
                nottaken[t]++;
            }
            // reccnt and moved are updated even for keys that did not fit.
            bool counted = inconvrange(key.frame);
            if (counted) track.reccnt++;
            if (moves) track.moved = 0xFF;
            if (quat* refrot = twistrefrot(t); refrot != nullptr) twistreference(track, *refrot, key, moves, i);

            // Tracks 0 to 16, head through the right thumbs, print each moving key at display
            // level 4 or 5.
            if (t <= tkRightThumb2 && moves && (Info.displayLevel == 4 || Info.displayLevel == 5)) {
                sjisprintf("%s ", key.name);
                std::printf("  frame=%ld ", static_cast<long>(key.frame));
                std::printf("  pos(X,Y,Z)= %g %g %g ", static_cast<double>(key.pos.x),
                            static_cast<double>(key.pos.y), static_cast<double>(key.pos.z));
                std::printf("  rot(X,Y,Z,W)= %g %g %g %g \n", static_cast<double>(key.rot.x),
                            static_cast<double>(key.rot.y), static_cast<double>(key.rot.z),
                            static_cast<double>(key.rot.w));
            }
            // Tracks LeftArm through RightLegIKp (45 to 60) report their running in-range count at
            // level 4 and above.
            if (t >= tkLeftArm && t <= tkRightLegIKp && counted && Info.displayLevel >= 4)
                sjisprintf("  %s %ld counted. \n", key.name, static_cast<long>(track.reccnt));
        }
    }

    bool lost = false;
    for (int t = 0; t < trackcount; t++) {
        // The bone name falls back to trackbonenames when the track's own name was never set, as
        // for UpperBody3.
        if (nottaken[t] == 0) continue;
        sjisprintf("Err: %ld key(s) of bone %s over the track limit of %ld were not taken. \n",
                    static_cast<long>(nottaken[t]), bonetracks[t].name[0] != '\0' ? bonetracks[t].name : trackbonenames[static_cast<std::size_t>(t)],
                    static_cast<long>(trackmaxkeys));
        lost = true;
    }
    // Printed even when keys were lost.
    std::printf("reloading done. \n");
    return lost ? 2 : 0;
}
