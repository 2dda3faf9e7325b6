// What the programs built from the driver differ in, chosen at build time. A step
// that calls code a build does not link stands in an `if constexpr` on the record.
#pragma once

struct separatorvariant {
    const char* bannerline;  // the banner's program line, before the notice
    bool readsvmdsetup;      // start-up reads vmdsetup.ini; else the built-in axes stand
    bool readstrgpose;       // each file reads trgpose.ini before the correction set-up
    bool posesetupreport;    // the correction set-up reports under PoseCorrection; else never
    bool runsmacro;          // each file runs macro.ini (only a build that links the interpreter)
};

constexpr separatorvariant tarnwickvariant{"Tarnwick  VMD twist-motion separator V1.21i10", true, true, true, true};

// The mixer and extractor builds take Tarnwick's values until they get their own;
// neither links the script interpreter.
#if defined(BUILD_MIXER)
constexpr separatorvariant variant = {tarnwickvariant.bannerline, tarnwickvariant.readsvmdsetup,
                                      tarnwickvariant.readstrgpose, tarnwickvariant.posesetupreport, false};
#elif defined(BUILD_EXTRACTOR)
constexpr separatorvariant variant = {tarnwickvariant.bannerline, tarnwickvariant.readsvmdsetup,
                                      tarnwickvariant.readstrgpose, tarnwickvariant.posesetupreport, false};
#else
constexpr separatorvariant variant = tarnwickvariant;
#endif
