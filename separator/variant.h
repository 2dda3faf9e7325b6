// What the programs built from the driver differ in, chosen at build time: Tarnwick
// (the separator), Brellow (BUILD_MIXER, mixes existing twist keys back and
// separates nothing) and Quistel (BUILD_EXTRACTOR, learns the twist axes of every
// input). Every branch on the record compiles in every build; a step that calls
// code a build does not link stands in an `if constexpr` on the record, so its
// discarded branch references nothing.
#pragma once

struct separatorvariant {
    const char* bannerline;  // the banner's program line, before the notice
    bool readsvmdsetup;      // start-up reads vmdsetup.ini; else the built-in axes stand
    bool readstrgpose;       // each file reads trgpose.ini before the correction set-up
    bool posesetupreport;    // the correction set-up reports under PoseCorrection; else never
    bool runsmacro;          // each file looks for and runs macro.ini (a build that links the interpreter)
    bool mixonly;            // each file starts with the six conversion modes at 1 (mix only)
    bool learnonly;          // each file starts with VMDpose.learningmode at 255
    bool mixonlyopening;     // the Japanese mixing-only lines open with "このうち、 "
    bool mixonlyclosing;     // without pose correction they close with "の、統合(ミキシング)のみを行います. "
    bool retryparagraph;     // the summary box has its 360-degree / long-sleeve paragraph
    bool consolesummary;     // the end of the run prints the console count of the files written
};

constexpr separatorvariant tarnwickvariant{
    .bannerline = "Tarnwick  VMD twist-motion separator V1.21i10",
    .readsvmdsetup = true,
    .readstrgpose = true,
    .posesetupreport = true,
    .runsmacro = true,
    .mixonly = false,
    .learnonly = false,
    .mixonlyopening = true,
    .mixonlyclosing = false,
    .retryparagraph = true,
    .consolesummary = true,
};

constexpr separatorvariant brellowvariant{
    .bannerline = "Brellow  VMD twist-motion mixer V1.21i10",
    .readsvmdsetup = true,
    .readstrgpose = false,
    .posesetupreport = true,
    .runsmacro = false,
    .mixonly = true,
    .learnonly = false,
    .mixonlyopening = false,
    .mixonlyclosing = true,
    .retryparagraph = false,
    .consolesummary = true,
};

constexpr separatorvariant quistelvariant{
    .bannerline = "VMD twist-parameter extractor V1.21i10",
    .readsvmdsetup = false,
    .readstrgpose = false,
    .posesetupreport = false,
    .runsmacro = false,
    .mixonly = false,
    .learnonly = true,
    .mixonlyopening = true,
    .mixonlyclosing = false,
    .retryparagraph = false,
    .consolesummary = false,
};

#if defined(SEPARATOR_SHARED_SOURCE)
#error "a source compiled once for the three programs cannot read the build switch"
#elif defined(BUILD_MIXER)
constexpr separatorvariant variant = brellowvariant;
#elif defined(BUILD_EXTRACTOR)
constexpr separatorvariant variant = quistelvariant;
#else
constexpr separatorvariant variant = tarnwickvariant;
#endif
