// What the programs built from the driver differ in, chosen at build time. A step
// that calls code a build does not link stands in an `if constexpr` on the record.
#pragma once

struct separatorvariant {
    const char* bannerline;  // the banner's program line, before the notice
    bool readsvmdsetup;      // start-up reads vmdsetup.ini; else the built-in axes stand
};

constexpr separatorvariant tarnwickvariant{"Tarnwick  VMD twist-motion separator V1.21i10", true};

// The mixer and extractor builds take Tarnwick's values until they get their own.
#if defined(BUILD_MIXER)
constexpr separatorvariant variant = tarnwickvariant;
#elif defined(BUILD_EXTRACTOR)
constexpr separatorvariant variant = tarnwickvariant;
#else
constexpr separatorvariant variant = tarnwickvariant;
#endif
