// Table-driven checks of option keywords: each row runs a text through the command
// line's apply or skip pass or as a setup file, and compares what was printed and
// the settings named in the row.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "options/options.h"
#include "support/support.h"
#include "tests/testfiles.h"

namespace kwtest {

// apply and skip pass 255 and 0 to setoption; file writes the text to a setup file and reads it
// with setupreadpath.
enum class via : std::uint8_t { apply, skip, file };

// Compared as text from settingvalue, so one row can check byte, float, name and list settings
// alike; name must be one of items.
struct expect {
    const char* name;
    std::string value;  // as settingvalue shows it
};

// One case run by checkrows; settings not listed are left unchecked.
struct row {
    via source;
    std::string text;
    std::string printed;  // a setup file's output after its encoding line
    std::vector<expect> settings;
};

// The UTF-8 bytes of a u8 literal.
inline std::string u8str(const char8_t* s)
{
    // Reads up to the first zero byte, so the literal's own terminator ends it.
    return std::string(reinterpret_cast<const char*>(s));
}

// Bytes as uppercase hex pairs separated by blanks: names are compared this way.
inline std::string hex(const std::string& bytes)
{
    // Each pair is formatted into pair, whose four bytes fit a blank, two digits and the
    // terminator; the first pair has no blank because out is still empty. "out" gives 6F 75 74,
    // and an empty string gives an empty result.
    std::string out;
    char pair[4];
    for (unsigned char c : bytes) {
        std::snprintf(pair, sizeof pair, out.empty() ? "%02X" : " %02X", c);
        out += pair;
    }
    return out;
}

// One setting settingvalue can print: value points at it with the type kind names, and count is
// used only for frames and is null otherwise.
struct item {
    enum kind { u8, i8, f32, i32, text, frames };
    const char* name;
    kind type;
    const void* value;
    const std::int32_t* count;  // frames: the entries in use
};

// The settings of the twist, run-control, arm-mode and bone-name keywords.
inline const item items[] = {
    {"Info.displayLevel", item::i8, &Info.displayLevel, nullptr},
    {"Conv.mode", item::i8, &Conv.mode, nullptr},
    {"Keyframe.autoinsert", item::u8, &Keyframe.autoinsert, nullptr},
    {"Fitting.level", item::i8, &Fitting.level, nullptr},
    {"Displaying.dialogue", item::u8, &Displaying.dialogue, nullptr},
    {"Check.angle", item::u8, &Check.angle, nullptr},
    {"VMDpose.learningmode", item::u8, &VMDpose.learningmode, nullptr},
    {"AutoReset.armcorrect", item::u8, &AutoReset.armcorrect, nullptr},
    {"ArmToElbow.autocorrect", item::u8, &ArmToElbow.autocorrect, nullptr},
    {"WristToElbow.autocorrect", item::u8, &WristToElbow.autocorrect, nullptr},
    {"ErrorAdmittance", item::f32, &ErrorAdmittance, nullptr},
    {"ErrorAdmittancePosition", item::f32, &ErrorAdmittancePosition, nullptr},
    {"ElbowHingeAngle", item::f32, &ElbowHingeAngle, nullptr},
    {"TwistAngleStepAdmittance", item::f32, &TwistAngleStepAdmittance, nullptr},
    {"TwistAngleRatioAdmittance", item::f32, &TwistAngleRatioAdmittance, nullptr},
    {"SumAngleStepAdmittance", item::f32, &SumAngleStepAdmittance, nullptr},
    {"SumAngleRatioAdmittance", item::f32, &SumAngleRatioAdmittance, nullptr},
    {"kLA", item::f32, &kLA, nullptr},
    {"kRA", item::f32, &kRA, nullptr},
    {"kLH", item::f32, &kLH, nullptr},
    {"kRH", item::f32, &kRH, nullptr},
    {"kLW", item::f32, &kLW, nullptr},
    {"kRW", item::f32, &kRW, nullptr},
    {"kSLV", item::f32, &kSLV, nullptr},
    {"mixkmodelportiontmp", item::f32, &mixkmodelportiontmp, nullptr},
    {"NeuralNet", item::u8, &NeuralNet, nullptr},
    {"Twist-motionSeparation", item::u8, &Twist_motionSeparation, nullptr},
    {"KeepAngle", item::u8, &KeepAngle, nullptr},
    {"AutoSetup", item::u8, &AutoSetup, nullptr},
    {"EnableRetry360", item::u8, &EnableRetry360, nullptr},
    {"PoseEstimationResetL", item::frames, PoseEstimationResetL, &numPoseEstimationResetL},
    {"PoseEstimationResetR", item::frames, PoseEstimationResetR, &numPoseEstimationResetR},
    {"ForceSelectingYES", item::u8, &ForceSelectingYES, nullptr},
    {"Checkmode", item::u8, &Checkmode, nullptr},
    {"ListOutputMode", item::u8, &ListOutputMode, nullptr},
    {"SortMode", item::u8, &SortMode, nullptr},
    {"FixedOutputFileName", item::text, FixedOutputFileName, nullptr},
    {"convFromFrame", item::i32, &convFromFrame, nullptr},
    {"convToFrame", item::i32, &convToFrame, nullptr},
    {"nameLAKJ", item::text, nameLAKJ, nullptr},
    {"nameLAKE", item::text, nameLAKE, nullptr},
    {"nameRAKJ", item::text, nameRAKJ, nullptr},
    {"nameRAKE", item::text, nameRAKE, nullptr},
    {"nameLLKJ", item::text, nameLLKJ, nullptr},
    {"nameLLKE", item::text, nameLLKE, nullptr},
    {"nameRLKJ", item::text, nameRLKJ, nullptr},
    {"nameRLKE", item::text, nameRLKE, nullptr},
    {"nameLLKPJ", item::text, nameLLKPJ, nullptr},
    {"nameLLKPE", item::text, nameLLKPE, nullptr},
    {"nameRLKPJ", item::text, nameRLKPJ, nullptr},
    {"nameRLKPE", item::text, nameRLKPE, nullptr},
    {"ModelNameReplace", item::u8, &ModelNameReplace, nullptr},
    {"RenameUpperBody2", item::u8, &RenameUpperBody2, nullptr},
    {"LeftArmMode", item::u8, &LeftArmMode, nullptr},
    {"RightArmMode", item::u8, &RightArmMode, nullptr},
    {"LeftHandMode", item::u8, &LeftHandMode, nullptr},
    {"RightHandMode", item::u8, &RightHandMode, nullptr},
    {"LeftWristMode", item::u8, &LeftWristMode, nullptr},
    {"RightWristMode", item::u8, &RightWristMode, nullptr},
    {"SleeveMode", item::u8, &SleeveMode, nullptr},
    {"UnlimitLeftArm", item::u8, &UnlimitLeftArm, nullptr},
    {"UnlimitRightArm", item::u8, &UnlimitRightArm, nullptr},
    {"UnlimitLeftHand", item::u8, &UnlimitLeftHand, nullptr},
    {"UnlimitRightHand", item::u8, &UnlimitRightHand, nullptr},
    {"RemixLeftArm", item::u8, &RemixLeftArm, nullptr},
    {"RemixLeftHand", item::u8, &RemixLeftHand, nullptr},
    {"RemixRightArm", item::u8, &RemixRightArm, nullptr},
    {"RemixRightHand", item::u8, &RemixRightHand, nullptr},
    {"setupreadutf8", item::u8, &setupreadutf8, nullptr},
};

// A setting as text: bytes and words in decimal, floats with 9 significant digits,
// names in hex, frame lists as the entries in use.
inline std::string settingvalue(const char* name)
{
    // Linear search by name; the first entry with that name wins.
    for (const item& it : items) {
        if (std::strcmp(it.name, name) != 0) continue;
        char buf[32];
        switch (it.type) {
        // Printed unsigned, so a byte holding -1 shows as 255.
        case item::u8: std::snprintf(buf, sizeof buf, "%u", *static_cast<const std::uint8_t*>(it.value)); return buf;
        case item::i8: std::snprintf(buf, sizeof buf, "%d", *static_cast<const std::int8_t*>(it.value)); return buf;
        case item::f32:
            // Nine significant digits tell any two floats apart: 0.1f prints 0.100000001 and
            // -19.9f prints -19.8999996.
            std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(*static_cast<const float*>(it.value)));
            return buf;
        case item::i32:
            // Widened to long to match %ld.
            std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(*static_cast<const std::int32_t*>(it.value)));
            return buf;
        // Names print as hex up to their zero byte, so an empty name is the empty string.
        case item::text: return hex(static_cast<const char*>(it.value));
        case item::frames: {
            std::string out;
            const auto* frames = static_cast<const std::int32_t*>(it.value);
            // Only the entries in use are printed, so an empty list shows [] and entries past the
            // count are not shown.
            for (std::int32_t i = 0; i < *it.count; i++) {
                std::snprintf(buf, sizeof buf, i == 0 ? "%ld" : ",%ld", static_cast<long>(frames[i]));
                out += buf;
            }
            return "[" + out + "]";
        }
        }
    }
    // A name not in items fails the test instead of quietly comparing against an empty value.
    ADD_FAILURE() << "no setting " << name;
    return "";
}

// The settings these keywords write, back to what a program holds after start-up.
inline void resetsettings()
{
    // The two default calls run first, so the fixed values below win over anything they write.
    setoptiondefaults();
    setdefaultiknames();
    ErrorAdmittance = 1.5f;
    ErrorAdmittancePosition = 0.06f;
    ElbowHingeAngle = 15.0f;
    TwistAngleStepAdmittance = 140.0f;
    TwistAngleRatioAdmittance = 3.0f;
    SumAngleStepAdmittance = 90.0f;
    SumAngleRatioAdmittance = 5.5f;
    kLA = kRA = kLH = kRH = kLW = kRW = kSLV = 1.0f;
    ListOutputMode = 0;
    SortMode = 0;
    // Emptying the first byte is enough, since the name is read as a C string.
    FixedOutputFileName[0] = '\0';
    LeftArmMode = RightArmMode = LeftHandMode = RightHandMode = LeftWristMode = RightWristMode = 2;
    SleeveMode = 0;
    UnlimitLeftArm = UnlimitRightArm = UnlimitLeftHand = UnlimitRightHand = 0;
    RemixLeftArm = RemixLeftHand = RemixRightArm = RemixRightHand = 0;
    RenameUpperBody2 = 0;
    japaneseuser = 0;
    sjisconsole = 0;
}

// A setup read prints one of these first, naming the encoding it read with; run() strips whichever
// one is there.
const std::string utf8line = " -- (UTF-8 setup reading ...) \n";
const std::string sjisline = " -- (SJIS setup reading ...) \n";

// Runs text through one source and returns what was printed; a setup file's
// encoding line is checked to be there and left out.
inline std::string run(via source, const std::string& text)
{
    // Command-line sources: setoption advances the cursor through the text, which must stop
    // exactly at its end, so every character has to be consumed or reported.
    if (source != via::file) {
        const char* cursor = text.c_str();
        testing::internal::CaptureStdout();
        // 255 selects the apply pass and 0 the skip pass; both must return 0.
        EXPECT_EQ(setoption(&cursor, source == via::apply ? 255 : 0), 0);
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(cursor, text.c_str() + text.size()) << text;
        return printed;
    }
    // A fresh scratch directory per file run; the text is written as given, so rows supply their
    // own line ends.
    std::string dir = makescratchdir();
    std::string path = dir + "/kwtest.ini";
    writefile(path, text);
    testing::internal::CaptureStdout();
    EXPECT_EQ(setupreadpath(path.c_str()), 0);
    std::string printed = testing::internal::GetCapturedStdout();
    removescratchdir(dir);
    // Only a prefix match counts, and the line is removed so rows compare just what follows it.
    for (const std::string& line : {utf8line, sjisline})
        if (printed.compare(0, line.size(), line) == 0) return printed.substr(line.size());
    // The whole output is returned so the row's own comparison shows it too.
    ADD_FAILURE() << "no encoding line: " << printed;
    return printed;
}

inline const char* sourcename(via source)
{
    // Label used in failure messages.
    return source == via::apply ? "apply" : source == via::skip ? "skip" : "file";
}

// Each row from freshly reset settings.
inline void checkrows(const std::vector<row>& rows)
{
    for (const row& r : rows) {
        // Each row starts from start-up values, so rows never depend on their order.
        resetsettings();
        std::string where = std::string(sourcename(r.source)) + ": " + r.text;
        EXPECT_EQ(run(r.source, r.text), r.printed) << where;
        // A failure names the source, the text and the setting.
        for (const expect& e : r.settings) EXPECT_EQ(settingvalue(e.name), e.value) << where << " -> " << e.name;
    }
    // Reset after the last row too, so the next test or table sees start-up values.
    resetsettings();
}

}  // namespace kwtest
