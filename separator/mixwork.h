// Shared by the two mixing stretches of each file (leg width, neck, upper body and
// pose correction; trunk, IK, shoulder, thumb and arm mixing): the scratch tracks
// and the small steps both take. Private to separator/.
#pragma once

#include <cstdint>

#include "motion/motion.h"

// A track as the toolkit takes it: keys, count by address, one flag byte per key.
struct mixtrack {
    bonekey* keys;
    std::int32_t* count;
    std::uint8_t* flags;
};
inline mixtrack trk(bonetrack& t) { return {t.keys, &t.count, t.flags}; }
inline mixtrack trk(trackid id) { return trk(bonetracks[id]); }
inline bool haskeys(trackid id) { return bonetracks[id].count >= 1; }

// Scratch tracks of both stretches (32,768 slots each, static): A, B and C live for
// one step, D holds the lower body's swing across the trunk steps.
extern bonetrack tmpworkA, tmpworkB, tmpworkC, tmpworkD;

bool japanesemode();
// The step line: processingcount + 1, "Processing ... (%d) ".
void stepannounce();
// "err: <fn>( ) (%d) " for a negative result.
void mixfailed(int rc, const char* fn = "vmdmixbones");
// Half the error admittance (computed in double, passed on as float), and the whole.
float halfadmittance();

// The tuned mixer (sources other than D emptied), the plain one, and the tuned one
// with weights and kept sources; each returns the mixer's result.
int mixtuned(mixtrack D, mixtrack A, mixtrack B, float threshold);
int mixplain(mixtrack D, mixtrack A, mixtrack B);
int mixkept(mixtrack D, mixtrack A, mixtrack B, float threshold, const float wA[4] = nullptr,
            const float wB[4] = nullptr);

void copytrack(mixtrack dst, mixtrack src);                    // keys, count and flags
void copytracknamed(mixtrack dst, mixtrack src, const char* name);
void resettrack(mixtrack t, const char* name);  // one neutral key named name
void emptytrack(mixtrack t, const char* name);  // the neutral key in slot 0, count 0
// Every key takes name, key by key: a name the file cut inside a character stays
// byte for byte as it was found.
void setnames(mixtrack t, const char* name);
// out (17 bytes) := the track's first non-empty key name, or fallback when none.
void takename(char out[17], mixtrack t, const char* fallback);
// out (17 bytes) := name when not empty, else fallback.
void nameor(char out[17], const char* name, const char* fallback);
