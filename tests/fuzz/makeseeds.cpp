// fuzz_makeseeds SOURCEDIR [--check]
// Makes the seed inputs and dictionaries of the fuzz targets under
// SOURCEDIR/tests/fuzz/ from the sample motions of SOURCEDIR/tests/data/ and from
// the test VMD and PMX builders. With --check it writes nothing and exits 1 when a seed
// folder or dictionary differs from what it would write.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "motion/motion.h"
#include "support/support.h"
#include "tests/learnpose/pmxbuilder.h"
#include "tests/motion/vmdbuilder.h"

namespace {

namespace fs = std::filesystem;
using vmdbuild::bone;
using vmdbuild::camera;
using vmdbuild::light;
using vmdbuild::morph;
using vmdbuild::shadow;
using vmdbuild::showik;

// Relative path under tests/fuzz/ -> bytes.
std::map<std::string, std::string> outputs;

// Reads the whole file byte by byte into a string. A file that cannot be opened gives an empty
// string, just as an empty file does, so callers cannot tell the two apart.
std::string readbytes(const fs::path& path)
{
    std::string data;
    if (std::FILE* fp = std::fopen(path.c_str(), "rb")) {
        for (int c; (c = std::fgetc(fp)) != EOF;) data += static_cast<char>(c);
        std::fclose(fp);
    }
    return data;
}

void seed(const std::string& target, const std::string& name, const std::string& bytes)
{
    // Keys the bytes by their path under tests/fuzz/, e.g. seed("fuzz_macro", "empty.ini", "")
    // files them as "seeds/fuzz_macro/empty.ini". A second seed with the same target and name
    // replaces the first, and nothing is written until main runs.
    outputs["seeds/" + target + "/" + name] = bytes;
}

std::string le32(std::int32_t v)
{
    // Wraps the builder's integer writer, so count fields spliced into raw bytes here take the
    // same byte form as the fields the VMD builder writes.
    std::string s;
    vmdbuild::putint(s, v);
    return s;
}

// ---- VMD seeds ----

// The dance cut to its first 300 bone keys and 60 morph keys, with the empty
// camera, light and self-shadow sections and no show/IK section, as the file has.
std::string dancehead(const std::string& dance)
{
    // The offsets follow the VMD layout: a 30-byte header and a 20-byte model name end at 50, the
    // bone count fills bytes 50–53, and bone records of 111 bytes start at 54. The file's own
    // count places the morph section. For example, 1,000 bones put the morph count at 54 + 111,000
    // = 111,054 and the first morph at 111,058. The result is 50 bytes, count 300, 33,300 bone
    // bytes, count 60, 1,380 morph bytes, then three zero counts.
    constexpr int bones = 300;
    constexpr int morphs = 60;
    constexpr std::size_t bonestart = 30 + 20 + 4;
    std::int32_t filebones = 0;
    std::memcpy(&filebones, dance.data() + 50, 4);  // little-endian, as the host
    const std::size_t morphstart = bonestart + static_cast<std::size_t>(filebones) * 111 + 4;
    return dance.substr(0, 50) + le32(bones) + dance.substr(bonestart, bones * 111) + le32(morphs) +
           dance.substr(morphstart, morphs * 23) + le32(0) + le32(0) + le32(0);
}

// Interpolation rows that do not repeat row 0: every check message.
std::array<std::uint8_t, 64> brokenrows()
{
    // Starts from the builder's linear interpolation and overwrites every third byte from 16 to 61
    // with its own index. Row 0 (bytes 0–15) stays as it was, while rows 1–3 receive the changed
    // bytes.
    std::array<std::uint8_t, 64> b = bone::linear();
    for (int k = 16; k < 64; k += 3) b[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k);
    return b;
}

// Every section with a few keys, keys of tracked and untracked bones, of the twist
// bones (moving and still), under an English IK name, at negative and far frames,
// and a trailer.
vmdbuild::file everysection()
{
    // The builder's fields are filled in file order. The name literals are Shift-JIS bytes, with
    // their text in the trailing comments. The frames run from -4 to 12,000,000 and are
    // deliberately unsorted, so the reader's sort and range handling are exercised.
    vmdbuild::file f;
    f.model = "\x8F\x89\x89\xB9\x83\x7E\x83\x4E";  // 初音ミク
    f.bones = {
        bone{"\x83\x5A\x83\x93\x83\x5E\x81\x5B", 0, {1.0f, 2.0f, 3.0f}},                  // センター
        bone{"\x8D\xB6\x98\x72", 5, {}, {0.1f, 0.2f, 0.3f, 0.927f}},                     // 左腕
        bone{"\x8D\xB6\x98\x72\x95\xB1", 3, {}, {0.6f, 0.0f, 0.0f, 0.8f}},               // 左腕捩
        bone{"\x8D\xB6\x98\x72\x95\xB1", 0, {}, {0.0f, 0.0f, 0.0f, 1.0f}},
        bone{"\x89\x45\x8E\xE8\x95\xB1", 9, {}, {0.0f, 0.7f, 0.0f, 0.714f}},             // 右手捩
        bone{"leg IK_L", 2, {0.5f, 0.0f, -0.5f}},
        bone{"\x97\xBC\x96\xDA", 1, {}, {0.0f, 0.1f, 0.0f, 0.995f}},                     // 両目
        bone{"\x8F\xE3\x94\xBC\x90\x67\x82\x51", -4, {}, {0.0f, 0.0f, 0.1f, 0.995f}},    // 上半身２
        bone{"\x8F\xE3\x94\xBC\x90\x67\x32", 12000000, {}, {0.1f, 0.0f, 0.0f, 0.995f}},  // 上半身2
        bone{"123456789012345", 7, {}, {0.0f, 0.0f, 0.0f, 1.0f}, brokenrows()},
    };
    // Two keys each for the morph, camera, light and self-shadow sections. The second camera key
    // gives only its frame and leaves every other field at the builder's defaults.
    f.morphs = {morph{"\x82\xA0", 4, 0.5f}, morph{"blink", 2, 1.0f}};
    f.cameras = {camera{30, {-45.0f, 0.0f, 10.0f, 0.0f, 0.1f, 0.2f, 0.0f}}, camera{10}};
    f.lights = {light{6, {0.6f, 0.6f, 0.6f, -0.5f, -1.0f, 0.5f}}, light{0, {1.0f, 1.0f, 1.0f, 0.0f, -1.0f, 0.0f}}};
    f.shadows = {shadow{7, 1, 8875.0f}, shadow{3, 0, 0.0f}};
    // One show/IK key with two entries (one off, one on) and one key with no entries, so both a
    // filled and an empty entry list are written.
    f.showiks = {showik{8, 1, {{"\x8D\xB6\x91\xAB\x82\x68\x82\x6A", 0}, {"\x89\x45\x82\xC2\x82\xDC\x90\xE6\x82\x68\x82\x6A", 1}}},
                 showik{0, 0, {}}};
    f.trailer = "trailer\x01\x02";
    return f;
}

// Builds a motion whose second show/IK key holds n entries. The entries alternate between the
// Shift-JIS name (off) and a 20-byte name of 'k' with no terminator (on). The first key, with its
// single entry "a", comes before it.
vmdbuild::file showikentries(int n)
{
    vmdbuild::file f;
    f.bones = {bone{"\x89\x45\x91\xAB\x82\x68\x82\x6A", 0}};  // 右足ＩＫ
    showik key{1, 1, {}};
    for (int e = 0; e < n; e++)
        key.entries.push_back({e % 2 == 0 ? std::string("\x8D\xB6\x91\xAB\x82\x68\x82\x6A") : std::string(20, 'k'),
                               static_cast<std::uint8_t>(e & 1)});
    f.showiks = {showik{0, 1, {{"a", 1}}}, key};
    return f;
}

void vmdseeds(const fs::path& data)
{
    // Every seed of the plain reader target; each one is a whole VMD file.
    const std::string t = "fuzz_vmdread";
    seed(t, "dance_head.vmd", dancehead(readbytes(data / "wavefile/wavefile_v2.vmd")));
    seed(t, "camera.vmd", readbytes(data / "wavefile/wavefile_camera.vmd"));
    for (const char* name : {"physics_toggle_test_yyb10th.vmd", "physics_toggle_test_v2_yyb10th.vmd",
                             "physics_toggle_test_v3_yyb10th.vmd"})
        seed(t, name, readbytes(data / "babylon-mmd-tests" / name));

    // The built file is kept as bytes, because the cut seeds below are prefixes of exactly these
    // bytes.
    const std::string every = vmdbuild::bytes(everysection());
    seed(t, "every_section.vmd", every);
    // 127 and 128 entries put the big key's entry count on either side of the value 128.
    seed(t, "ik_127_entries.vmd", vmdbuild::bytes(showikentries(127)));
    seed(t, "ik_128_entries.vmd", vmdbuild::bytes(showikentries(128)));

    vmdbuild::file onlybones = everysection();
    onlybones.sections = 0;
    // Twenty 0x82 bytes fill the 20-byte model field with no NUL. The last byte is a Shift-JIS
    // lead byte with no partner after it.
    onlybones.model = std::string(20, '\x82');  // no NUL, a dangling lead byte at the end
    seed(t, "only_bones.vmd", vmdbuild::bytes(onlybones));

    // Cut inside a bone record, a morph record and an IK entry name.
    const std::size_t bonesend = 54 + everysection().bones.size() * 111;
    // 54 + 111 + 40 = 205 bytes keeps the first bone record whole and stops 40 bytes into the
    // second.
    seed(t, "cut_in_bone.vmd", every.substr(0, 54 + 111 + 40));
    // With everysection's ten bones, bonesend is 54 + 1,110 = 1,164. Keeping 1,164 + 4 + 10 =
    // 1,178 bytes takes the morph count and 10 bytes of the first 23-byte morph record.
    seed(t, "cut_in_morph.vmd", every.substr(0, bonesend + 4 + 10));
    // Going back from the end, this drops the 9-byte trailer, the 9-byte empty last key (frame,
    // show flag, count), and the 21-byte second entry of the first key. The final 10 bytes then
    // leave 11 of the first entry's 20 name bytes.
    seed(t, "cut_in_ik_name.vmd", every.substr(0, every.size() - 9 - 9 - 21 - 10));  // trailer, key, entry

    vmdbuild::file counts = everysection();
    counts.bonecount = 0x7FFFFFFF;  // far more than the file holds
    counts.sections = 3;
    seed(t, "bone_count_too_large.vmd", vmdbuild::bytes(counts));

    // Bytes 50–53 of an empty built file are its bone count, so the splice makes the count -1 and
    // leaves the later section counts unchanged.
    std::string negative = vmdbuild::bytes(vmdbuild::file{});
    negative.replace(50, 4, le32(-1));  // a negative bone count, empty sections after it
    seed(t, "negative_count.vmd", negative);

    vmdbuild::file old;
    // 25 characters plus 5 NULs fill the 30-byte header field.
    old.header = std::string("Vocaloid Motion Data file") + std::string(5, '\0');
    seed(t, "old_header.vmd", vmdbuild::bytes(old));
}

// Two parts behind the split and fill bytes of the append target.
std::string appendinput(const std::string& first, const std::string& second, int store, int room)
{
    // The split field is first.size() in little-endian. Because the target takes it modulo the
    // remaining size + 1, the split falls exactly at the end of first whenever first is under
    // 65,536 bytes. The third byte packs the store into bits 0–2 and the room into bits 3–7; for
    // example, store 4 with room 3 gives 4 | 24 = 28.
    std::string s;
    s += static_cast<char>(first.size() & 0xFF);
    s += static_cast<char>(first.size() >> 8 & 0xFF);
    s += static_cast<char>(store | room << 3);
    return s + first + second;
}

void appendseeds(const fs::path& data)
{
    const std::string t = "fuzz_vmdappend";
    const std::string every = vmdbuild::bytes(everysection());
    const std::string small = readbytes(data / "babylon-mmd-tests/physics_toggle_test_v2_yyb10th.vmd");
    const std::string twist = readbytes(data / "babylon-mmd-tests/physics_toggle_test_v3_yyb10th.vmd");
    const std::string ik = vmdbuild::bytes(showikentries(127));
    vmdbuild::file old;
    old.header = std::string("Vocaloid Motion Data file") + std::string(5, '\0');

    // Store and room follow the fill byte that fuzz_vmdappend.cpp reads: 0 means no fill, 2 the
    // block memory, 3 morph, 4 camera, 5 light, 6 self-shadow and 7 show/IK. A room near 0 leaves
    // the appended part only a few keys before the limit.
    seed(t, "two_motions.vmd2", appendinput(twist, every, 0, 0));
    seed(t, "block_memory_grows.vmd2", appendinput(small, twist, 2, 0));
    seed(t, "morph_limit.vmd2", appendinput(small, every, 3, 1));
    seed(t, "camera_limit.vmd2", appendinput(small, readbytes(data / "wavefile/wavefile_camera.vmd"), 4, 3));
    seed(t, "light_limit.vmd2", appendinput(every, every, 5, 1));
    seed(t, "self_shadow_limit.vmd2", appendinput(every, every, 6, 0));
    seed(t, "show_ik_limit.vmd2", appendinput(every, ik, 7, 1));
    // A first part with the old header, so the append runs after a fresh load that did not return
    // 0.
    seed(t, "first_not_a_motion.vmd2", appendinput(vmdbuild::bytes(old), small, 0, 0));
}

// ---- Setup-file seeds ----

void setupseeds()
{
    // These seeds are fed to both the option-setup and the vmdsetup.ini readers of the setup
    // target. The _sj literals give the Shift-JIS form of their text.
    const std::string t = "fuzz_setupfile";
    // A UTF-8 option-setup file: comments of every form, each value kind, names in
    // quotes and without, keywords broken off, stray characters.
    seed(t, "angsetup_utf8.ini",
         "# twist separation\n"
         "-A 1.5 -EA=2 -EAP 0.06 -AEHA 15 -TA=140 -TR 3 -SA 90 -SR 5.5\n"
         "-kLA 0.5 -kRA=1 -kLH .25 -kRH 0 -kLW 1 -kRW 1 -kSLV 0.5 -kMPTMP -1.5\n"
         "-NN1 -AI -AK -KI -FL 4 -NS -KA2 -CA -RETRY360 -RESET 10,20 -RESETL=30 -RESETR 40,,50 -AUTORESET0 -R -AS\n"
         "// run control\n"
         "-D2 -ND1 -CHK1 -F 0 -T 9999 -FNFIX=\"out name\" -LIST -SORT -S 3\n"
         "-/ bone mixing\r\n"
         "-ADDCX 0.5 -ADDCY=-1 -ALLK 1 -ALLKX 2 -CENTERH 8.4 -HEELH 1.6 -GRVDH 0.2 -NECKDH 0.8 -UBDH 1.1\n"
         "-WAISTDH 0 -WAISTDZ 0.26 -LBCTRDH 0 -LBCTRDZ -0.5 -LEGDW 0.1 -LEGDWR 2 -CLIKLW -2 -IKFZL1 -IKFZT -IKFZLP\n"
         "-MXGTC=1 -MXGTCX 0.5 -MXGTM -MXMTC -MXLIKP -MXLBTC -MXPLBTC 0.5 -MXWSTC -REVLBTC -MXSP 1 -MXTZ 1 -MXNEK -MXUB2 -MXUB3\n"
         "# pose correction\n"
         "-PC -PCLSL0 -PCFLT1 -PCLTZ -FCAP -FPCTZ -FLTZRX 10 -PCVAA 30 -PCVATZY 18.7 -PCPATZZ 36.5\n"
         "# names\n"
         "-nameLAKJ=\"左腕ＩＫ\" -nameLAKE='arm IK_L' -nameLLK=左足ＩＫ -nameRLKP=\"右足IK親\" -nameLAT=x -MNREP1 -RENUB2\n"
         "-M 15 -LA3 -LH -LW0 -RA2 -RH1 -RW -SLV1 -UL -ULLA -RMX -RMXLA -ATE -WTE\n"
         "-Q -Xyz -RE? @ ; -kL\n");
    // The same kinds in Shift-JIS, with a name longer than 16 bytes and a last number
    // without a line end.
    seed(t, "modsetup_sjis.ini",
         "# Shift-JIS\r\n"
         "-nameRAKJ=\"右腕ＩＫ\" -nameLLKPJ=左足IK親 -nameRLK=\"右足ＩＫ右足ＩＫ右足ＩＫ\"\r\n"
         "-nameC=\"センター\" -nameLUL=左足\r\n"
         "-D 123456\r\n"
         "-T 42"_sj);
    // The last value, 100, ends at the end of the file with no line end after it.
    seed(t, "timsetup_last_number.ini", "-F 10\n-T 100");
    // vmdsetup.ini as the writer writes it, and with the reader's wider lexical forms.
    seed(t, "vmdsetup.ini",
         "Model=\"初音ミク\"\r\n"
         "  LA= 0.8 0.6 0 \r\n"
         "  LH= 0.8 -0.6 0 \r\n"
         "  RA= 0.8 0 0.6 \r\n"
         "  RH= 1 0 0 \r\n"_sj);
    // Each vmdsetup.ini key is spelled here in a different case. The values are split over lines
    // and separated by commas, a key has no value, and a line holds no key at all.
    seed(t, "vmdsetup_lexical.ini",
         "// learned axes\n"
         "model=mikumiku;\n"
         "la = 2 0 0\n"
         "Lh=\n1e0\n0\n0\n"
         "rA=1,0,0\n"
         "RH= 1e20 1e20 1e20 / x\n"
         "LX MOD RQ\n");
}

// ---- Pose description seeds ----

void poseseeds()
{
    // Seeds of the pose-description target.
    const std::string t = "fuzz_posefile";
    seed(t, "echo.ini",
         "// target skeleton\n"
         "Model=\"Test Model\"\n"
         "Type=VRMA\n"
         "Ver=1.2181\n"
         "U2T=258\n"
         "lat=-0.9 0.1 0.2\n"
         "LLKP=1 2 3\n"
         "  MTH= 1 2 3 // note\n"
         "LAT = 5 5 5\n"
         "\tLUA= 1 2 3\n"
         "LEY= 1 2 3\n"
         "LHT= 1 1 1\n"
         "LHT= 2 2 2\n"
         "LW= 1 2\n");
    // Every key in the written form of a model's pose, a skeleton with distinct
    // joints on each side.
    std::string full = "Model=\"Full\"\r\nType=\"PMX 2.0\"\r\nVer= 1.218100 \r\nU2T= 1 \r\nLTY= 10.5 \r\nELY= 19.5 \r\n";
    // Each key with a non-negative field gets one line, and its three values come from that field.
    // For example, field 4 gives 0.25*4 - 5 = -4, 20 - 0.8 = 19.2 and (4 % 7)*0.125 - 0.5 = 0.
    // Joints with different fields therefore get different points. snprintf cuts any line longer
    // than 95 characters.
    for (const posekey& k : posekeys) {
        if (k.field < 0) continue;
        char line[96];
        std::snprintf(line, sizeof line, "  %s %g %g %g \r\n", k.key, 0.25 * k.field - 5.0, 20.0 - 0.2 * k.field,
                      (k.field % 7) * 0.125 - 0.5);
        full += line;
    }
    seed(t, "full_skeleton.ini", full);
    seed(t, "vrm_japanese_name.ini",
         "Model=\"初音ミク\"\nType=\"VRM 1.0\"\nLAT= 0.8 -0.5 0\nLUA= 0 14 0\nLLA= 2.5 12.5 0\nLW= 5 11 0\n"
         "LTP= 5.2 10.8 0.3\nLTI= 5.6 10.5 0.6\nLTD= 5.9 10.3 0.8\nLTT= 6.1 10.1 0.9\n");
    // Each line breaks a value differently: too few numbers, text, a comment in place of a number,
    // empty, NaN, a float overflow, an integer overflow, an unclosed quote and an empty quote.
    seed(t, "bad_numbers.ini",
         "LW= 1 2\nLAT= x 0 0\nLAT= 1 2 // 3\nU2T=\nLTY= nan\nLAT= 1e39 0 0\nU2T= 99999999999\nModel=\"\n"
         "Type=\"\"\nRF= -3e38 3e38 0\nRFT= 3e38 -3e38 0\n");
}

// ---- PMX seeds ----

void pmxseeds(const fs::path& data)
{
    // Seeds of the PMX reader target: one sample model, every builder model, and variants of the
    // twist model.
    const std::string t = "fuzz_pmxread";
    seed(t, "bone_flag_test.pmx", readbytes(data / "babylon-mmd-tests/bone_flag_test.pmx"));
    for (const auto& [name, model] : pmxbuild::models()) seed(t, name, pmxbuild::bytes(model));

    // Cut inside the model name, inside the fixed axis of the first twist bone and
    // inside the morphs of the 2.1 model.
    const pmxbuild::file model = pmxbuild::twistmodel();
    const std::string full = pmxbuild::bytes(model);
    // In PMX 2.0 the header takes 4 + 4 + 1 + 8 = 17 bytes, so the cut falls 15 bytes after it,
    // among the length fields and text of the model names.
    seed(t, "cut_in_name.pmx", full.substr(0, 17 + 4 + 4 + 7));
    pmxbuild::file upto = model;
    upto.bones.resize(3);
    upto.morphs.clear();
    upto.frames.clear();
    upto.rigidbodies = upto.joints = 0;
    // The cut-down copy writes the same bytes as the full model up to the end of its third bone,
    // followed by the 16 bytes of its four empty section counts. Removing those 16 bytes and 6
    // more therefore ends the cut 6 bytes before the end of the third bone.
    seed(t, "cut_in_twist_axis.pmx", full.substr(0, pmxbuild::bytes(upto).size() - 16 - 6));
    const std::string utf8 = pmxbuild::bytes(pmxbuild::models()[1].second);
    // Keeps the first two thirds of the second builder model's bytes, rounded down.
    seed(t, "cut_in_morphs.pmx", utf8.substr(0, utf8.size() * 2 / 3));

    // Odd sizes: an index size of 3, UTF-16 texts of odd byte length, ten header
    // bytes, and a name whose 20th Shift-JIS byte leads a pair.
    pmxbuild::file odd = model;
    // Element 3 of the header sizes, the bone index size, becomes 3. This value is not one of the
    // index sizes that PMX defines (1, 2 or 4).
    odd.sizes[3] = 3;
    seed(t, "bone_index_size_3.pmx", pmxbuild::bytes(odd));
    odd = model;
    // Five bytes, and the "x" after the UTF-16 name below, give texts of odd byte length, which a
    // UTF-16 model cannot split into whole units.
    odd.english = pmxbuild::text::bytes(std::string("a\0b\0c", 5));
    odd.bones[2].japanese = pmxbuild::text::bytes(pmxbuild::utf16le("左腕捩") + "x");
    odd.bones[3].english = pmxbuild::text::bytes("wrist twist_L");
    seed(t, "odd_texts.pmx", pmxbuild::bytes(odd));
    odd = model;
    // The header count is raised from 8 to 10, and the two extra bytes follow the usual eight.
    odd.headercount = 10;
    odd.extraheader = "\x01\x02";
    seed(t, "header_count_10.pmx", pmxbuild::bytes(odd));
    odd = pmxbuild::models()[1].second;
    odd.english = "";
    // Nineteen ASCII digits come first, so in Shift-JIS the 20th byte is the first byte of the
    // two-byte あ. Forty 0xAB bytes trail behind the model.
    odd.japanese = "1234567890123456789あb";
    odd.trailer = std::string(40, '\xAB');
    seed(t, "long_name_trailer.pmx", pmxbuild::bytes(odd));
}

// ---- Macro script seeds ----

void macroseeds(const fs::path& data)
{
    // Seeds of the macro target: the sample scripts in both encodings, plus hand-written lines for
    // each group of commands.
    const std::string t = "fuzz_macro";
    for (const char* name : {"lines", "conditions"}) {
        const std::string utf8 = readbytes(data / "macro" / (std::string(name) + ".ini"));
        // The buffer has one byte more than the UTF-8 text and starts as all NULs. The resize then
        // drops whatever the conversion left unused, so the seed holds the converted text only.
        std::string sjis(utf8.size() + 1, '\0');
        utf82sjis(sjis.data(), utf8.c_str());
        sjis.resize(std::strlen(sjis.c_str()));
        seed(t, std::string(name) + "_utf8.ini", utf8);
        seed(t, std::string(name) + "_sjis.ini", sjis);
    }
    seed(t, "empty.ini", "");
    seed(t, "byte_order_mark.ini", "\xEF\xBB\xBFsetmodelname bom\r\nif exist m\"*\" option \"-D1\"\r\n");
    // 13 bytes of "setmodelname " plus 287 letters make a 300-byte line, followed by a short line
    // so that reading goes on after it.
    seed(t, "long_line.ini", "setmodelname " + std::string(287, 'x') + "\nsetmodelname y\n");
    // The length of 18 keeps the 13-byte command and five Shift-JIS bytes. The fifth byte is a
    // lead byte whose partner is cut off.
    seed(t, "cut_in_character.ini", std::string("setmodelname \x83\x5F\x83\x93\x83", 18));
    seed(t, "unclosed_quote.ini", "if vmdfilename \"mot* setmodelname \"a%42c");

    // The key commands on the fuzz motion's names (Shift-JIS), with bad suffixes,
    // empty, long and unclosed names.
    seed(t, "key_commands.ini",
         "extract b\"\x83\x5A\x83\x93\x83\x5E\x81\x5B\".y m\"cy\"\n"
         "extract b\"\x8D\xB6\x98\x72\".rx m\"rx\" from 0 to 5\n"
         "extract b\"center\".zx.xy m\"c\"\nextract b\"center\" .x m\"c\"\nextract b\"center\".q m\"c\"\n"
         "extract b\"\" m\"x\"\nextract bcenter.x m\"x\"\nextractor b\"x\" m\"y\"\nextract b\"center\"\n"
         "ren b\"\x8D\xB6\x98\x72\" b\"\x89\x45\x98\x72\"\nren m\"blink\" m\"12345678901234567890\"\n"
         "ren b\"1234567890123456\" b\"x\"\nren x\nren b\"center\" m\"c\"\nren m\"\" m\"c\"\n"
         "copy b\"\x83\x5A\x83\x93\x83\x5E\x81\x5B\" b\"\x83\x5A\x83\x93\x83\x5E\x81\x5B"
         "2\" from 0 to 10\n"
         "copy m\"\x82\xA0\" m\"a\"\ncopy m\"\x82\xA0\" b\"a\"\ncopy b\"123456789012345\" b\"12345678901234\x83\"\n"
         "copy b\"center\n");
    // The last line ends inside an unclosed name with no line end. Other lines use unknown groups,
    // empty names and a 16-byte name.
    seed(t, "del_commands.ini",
         "del b\"\x8D\xB6\x96\xDA\"\ndel m\"blink\" from 0 to 3\n"
         "del allbut b\"\x83\x5A\x83\x93\x83\x5E\x81\x5B\" m\"\x82\xDC\x82\xCE\x82\xBD\x82\xAB\" from 0 to 10\n"
         "del allbut\ndel allbut b\"\" m\"\" bx\"y\nDEL ALLBONES from 5\ndel ALLM to 2\ndel showik\n"
         "del shadow from 7\ndel light\ndel cam from 0 to 0\ndel cam\ndel b\"\" m\"x\"\ndel m\"\"\ndel x\n"
         "del b\"1234567890123456\"\ndel b\"12345");
    // The frames and counts sit at the int32 extremes and around 999,999. The lines also include a
    // reversed range, a zero factor and shift, and words that do not parse.
    seed(t, "time_commands.ini",
         "timestretch x2 from 1 to 8\ntimestretch from 0 to 10 fitto 5\ntimestretch x0.5\n"
         "timestretch fit to 3 x3 from 1\ntimestretch x200\ntimestretch x\ntimestretch to 1 fitto 999998\n"
         "timestretch x0.0001 fitto 999990\ntimestretch x2 fast\ntimestretch from 50 to 40\n"
         "timeshift +30 from 0 to 5\ntimeshift -3 from 5\ntimeshift -2147483648\n"
         "timeshift +2147483647 from 999999\ntimeshift x\ntimeshift 0\ntimeshift +5\n");

    // inskey and type with every group, unclosed and unknown groups, huge numbers,
    // negative frames; the bone calculations with every operator and suffix, and
    // mixing lines with missing parts.
    seed(t, "inskey_type.ini",
         "inskey b\"\x83\x5A\x83\x93\x83\x5E\x81\x5B\" = <1 2 3> (X 30)(y -400) (0 0 0.6 0.6) [R 200 -1 64 64] to 0\n"
         "inskey b\"\x8D\xB6\x98\x72\" = (Z 90) [1 2 3 4] [x 5,6,7,8] [Y 9 10 [Z 1e9 -1e9 3 4] to 5\n"
         "inskey b\"new\" = <1 2> to 10\ninskey b\"new\" = <1 2 > to 10\ninskey b\"new\" = (1e39 2 3 4) to 2147483647\n"
         "inskey b\"A\" = (W 10)\ninskey b\"A\" = [a 1 2 3 4]\ninskey b\"A\" = (X 1)(\ninskey b\"A\" = <1 2 3 to -1\n"
         "inskey m\"blink\" = 0.5 to 2\ninskey m\"new\" = -1e38 to 999999\ninskey m\"\x82\xA0\" = 1 to -5\n"
         "inskey m\"\" = 1\ninskey x\ninskey b\"A\" 1\ninskey b\"123456789012345\x83\" = to 1\n"
         "type b\"center\"\ntype b\"\x8D\xB6\x98\x72\" from 0 to 5\ntype ALLB\ntype allm from 3\ntype b\"\"m\"blink\"\n"
         "type b\"\" m\"x\"\ntype m\"\"\ntype q\ntype b\"center\" from 30 to 10\n");
    // The lines cover each operator on the bones, with and without a suffix and a range. Some
    // groups are unclosed, and some mixing lines lack an operand, a plus sign or a prefix.
    seed(t, "bone_calc.ini",
         "ALLB *= 2\nALLB.rot *= 0.5\nALLB .xz *= -1 from 0 to 10\nALLB += 1\nALLB.rx *= -1\nALLBALLB\n"
         "b\"\x8D\xB6\x98\x72\".rx *= -1\nb\"\x8D\xB6\x98\x72\".ry *= 2\nb\"center\".pos *= 1e38 from 20\n"
         "b\"center\".pos += <0 10 0> (Y 90) (0.1 0.2 0.3 0.9) to 20\nb\"center\".x += 5\nb\"center\".xz += -5 <1 2>\n"
         "b\"center\" += (X 30\nb\"center\" += (W 1)\nb\"center\" += 2([\nb\"center\" = 1\nb\"\" *= 2\nb\"\"m\"x\"\n"
         "b\"\x89\x45\x98\x72\" = b\"\x8D\xB6\x98\x72\" + b\"\x89\x45\x98\x72\"\n"
         "b\"\x8D\xB6\x98\x72\" = b\"\x8D\xB6\x98\x72\" + b\"\x8D\xB6\x98\x72\" from 0 to 5\n"
         "b\"center\" = b\"center\" + b\"P\"\nb\"D123456789abcdefg\" = b\"P\" + b\"Q\"\n"
         "b\"center\".rot = b\"center\" +\nb\"center\" = b\"\" + b\"x\"\nb\"center\" = b\"x\" b\"y\"\n"
         "b\"center\" = b\"x\" + m\"y\"\nb\"center\" = b\"x\" + b\n");
    // mirrorx, reaxis, light, cam, ALLM and m: every suffix and operator, unknown
    // groups, huge values, division by 0, mixing lines with missing parts.
    seed(t, "rotation_light_camera.ini",
         "mirrorx b\"\x8D\xB6\x98\x72\"\nmirrorx ALLB from 0 to 5\nmirrorx allb from 5000 to 5000\nmirrorx light\n"
         "mirrorx cam to 20\nmirrorx b\"\"\nmirrorx q\nreaxis b\"\x8D\xB6\x98\x72\" <1 0 0> <0 1 0> x2 from 0\n"
         "reaxis b\"center\" <p 0 0 1> <r 1e38 1e38 0> x-4\nreaxis b\"x\" <1 0 0\nreaxis m\"a\"\nreaxis b\"\" <1 0 0>\n"
         "light *= 0.5\nlight.rgb *= 2 from 6\nlight.rot *= 3\nlight.xz *= -1\nlight.b *= 1e38\n"
         "light += 0.1 (Y 90) <1 2 3> (0.1 0.2 0.3 0.9)\nlight.x += 5 (X 30\nlight += (W 1)\nlight = 1\n"
         "cam *= 2\ncam.va *= 1e30\ncam.va *= -1e30\ncam.pers *= -1\ncam.pers *= 0\ncam.rxyz *= 0.5\n"
         "cam.dist *= 3\ncam += (X 10)(y 400)(Z -1\ncam.pers += 1\ncam.va += 2147483647\ncam.xz += 5 <1 2>\n"
         "cam += (0 0 0 1)\ncam /= 2\n");
    seed(t, "morph_calc.ini",
         "ALLM *= 0\nALLM = 0.5 from 0 to 4\nALLM == 1\nALLM _= 0.2\nALLM ~= 0.8\nALLM += 1e38\nALLM -= 1e38\n"
         "ALLM /= 0\nALLM x\nm\"blink\" /= 4\nm\"blink\" = 1 from 9\nm\"\x82\xA0\" *= -1\nm\"q\" = 1\n"
         "m\"\" = 1\nm\"blink\" ? 1\nm\"\x82\xA0\" = m\"\x82\xA0\" + m\"blink\"\n"
         "m\"blink\" = m\"\x82\xDC\x82\xCE\x82\xBD\x82\xAB\" + m\"blink\" from 2 to 3\n"
         "m\"D123456789abcdefg\" = m\"p\" + m\"q\"\nm\"x\" = m\"blink\" +\nm\"x\" = m\"\" + m\"y\"\n"
         "m\"x\" = m\"y\" m\"z\"\nm\"x\" = m\"y\" + b\"z\"\nm\"x\" = m\"y\" + m\n");
}

// ---- Dictionaries ----

std::string escaped(const std::string& s)
{
    // Printable ASCII is kept as it is, except for the quote and the backslash; every other byte
    // becomes \xHH. For example, the bytes a, " and 0x82 give "a\x22\x82". This form suits a
    // libFuzzer dictionary line.
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out + "\"";
}

std::string dictionary(const std::string& comment, const std::vector<std::string>& entries)
{
    std::string out = "# " + comment + "\n";
    // Entries are written in the order they are given, and a later copy of an entry already
    // written is skipped.
    std::set<std::string> seen;
    for (const std::string& e : entries)
        if (seen.insert(e).second) out += escaped(e) + "\n";
    return out;
}

std::string f32(float v)
{
    // Wraps the builder's float writer, so dictionary floats match the bytes the builder puts in
    // VMD files.
    std::string s;
    vmdbuild::putfloat(s, v);
    return s;
}

std::vector<std::string> vmdentries()
{
    // The magic strings and their parts, with five NULs as the padding of the old header.
    std::vector<std::string> e = {"Vocaloid Motion Data 0002", "Vocaloid Motion Data file", "Voca", "0002",
                                  std::string(5, '\0')};
    // Section counts and frames around the limits of the stores and the conversion range.
    for (std::int32_t v : {0, 1, 2, 127, 128, 255, 8193, 8194, 32767, 32768, 327679, 327680, 960000, 9999999,
                           10000000, 0x7FFFFFFF, static_cast<std::int32_t>(0x80000000u), -1, -2})
        e.push_back(le32(v));
    // Float fields at zero of both signs, the unit values, and values both small and large.
    for (float v : {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 0.01f, 1.0e-7f, 1.0e30f}) e.push_back(f32(v));
    e.push_back(std::string("\x00\x00\xC0\x7F", 4));  // NaN
    e.push_back(std::string("\x00\x00\x80\x7F", 4));  // infinity
    const auto linear = bone::linear();
    // The first 16 bytes of the linear interpolation, which is one row of it.
    e.push_back(std::string(reinterpret_cast<const char*>(linear.data()), 16));
    // The tracked bone names and the English IK names, so mutations can produce keys for the bones
    // that the merge and the tracks handle.
    for (const char* name : trackbonenames) e.emplace_back(name);
    for (const char* name : {"arm IK_L", "arm IK_R", "leg IK_L", "leg IK_R", "leg IKP_L", "leg IKP_R"})
        e.emplace_back(name);
    e.push_back("\x8F\xE3\x94\xBC\x90\x67\x82\x51");                  // 上半身２
    e.push_back("\x8F\xE3\x94\xBC\x90\x67\x82\x52");                  // 上半身３
    e.push_back("\x8D\xB6\x82\xC2\x82\xDC\x90\xE6\x82\x68\x82\x6A");  // 左つま先ＩＫ
    return e;
}

std::vector<std::string> setupentries()
{
    // Separators, comment starts, quotes, and numbers around the integer ranges and at overflow,
    // for the setup readers.
    std::vector<std::string> e = {"=", "//", "#", "-/", "-", "/", "\"", "'", ",", ";", ":", "\r\n", "\x1A",
                                  "0", "9", "255", "-1", ".5", "1e20", "1e-25", "99999", "123456",
                                  "4294967295", "12345678901", "nan", "inf", "-0"};
    // Every option keyword, each with the dash that starts an option.
    for (const char* k :
         {"A", "EA", "EAP", "AEH", "AEHA", "EH", "EHA", "TA", "TR", "SA", "SR", "kLA", "kLH", "kLW", "kRA", "kRH",
          "kRW", "kSLV", "kMPTMP", "NN", "AI", "K", "KI", "AK", "FL", "NS", "KA", "CA", "RETRY360", "RESET",
          "RESETL", "RESETR", "AUTORESET", "R", "AS", "D", "ND", "CHK", "EC", "N", "U", "W", "Y", "F", "T", "S",
          "C", "FNFIX", "LIST", "SORT", "ADDCX", "ADDCY", "ADDCZ", "ALLK", "ALLKX", "ALLKY", "ALLKZ", "CENTERH",
          "HEELH", "GRVDH", "NECKDH", "UBDH", "WAISTDH", "WAISTDZ", "LBCTRDH", "LBCTRDZ", "LEGDW", "LEGDWR",
          "CLIKLW", "IKFZL", "IKFZT", "IKFZLP", "MXGTC", "MXGTCX", "MXGTCY", "MXGTCZ", "MXGTM", "MXGTMX",
          "MXGTMY", "MXGTMZ", "MXMTC", "MXLIKP", "MXLBTC", "MXPLBTC", "MXWSTC", "REVLBTC", "MXSP", "MXTZ",
          "MXNEK", "MXUB2", "MXUB3", "MXUBT", "PC", "PCLSL", "PCLUA", "PCLLA", "PCLW", "PCRSL", "PCRUA", "PCRLA",
          "PCRW", "PCLUL", "PCLLL", "PCLF", "PCRUL", "PCRLL", "PCRF", "PCFLT", "PCFLI", "PCFLM", "PCFLR",
          "PCFLL", "PCFRT", "PCFRI", "PCFRM", "PCFRR", "PCFRL", "PCLTZ", "PCRTZ", "FCAP", "FPCTZ", "FLTZRX",
          "FLTZRY", "FLTZRZ", "FRTZRX", "FRTZRY", "FRTZRZ", "PCVAA", "PCVAAS", "PCVAAT", "PCVATZY", "PCVATZZ",
          "PCPATZY", "PCPATZZ", "nameLAK", "nameLAKE", "nameLAKJ", "nameRAK", "nameRAKE", "nameRAKJ", "nameLLK",
          "nameLLKE", "nameLLKJ", "nameRLK", "nameRLKE", "nameRLKJ", "nameLLKP", "nameLLKPE", "nameLLKPJ",
          "nameRLKP", "nameRLKPE", "nameRLKPJ", "nameC", "nameCC", "nameGV", "nameMT", "nameLB", "nameLS",
          "nameLSP", "nameLA", "nameLAT", "nameLE", "nameLHT", "nameLW", "nameLWT", "nameLT0", "nameLT1",
          "nameLT2", "nameLUL", "nameLLL", "nameLF", "nameRS", "nameRSP", "nameRA", "nameRAT", "nameRE",
          "nameRHT", "nameRW", "nameRWT", "nameRT0", "nameRT1", "nameRT2", "nameRUL", "nameRLL", "nameRF",
          "MNREP", "RENUB2", "M", "LA", "LH", "LW", "RA", "RH", "RW", "SLV", "UL", "ULL", "ULLA", "ULLH", "ULR",
          "ULRA", "ULRH", "ULA", "ULH", "RMX", "RMXL", "RMXLA", "RMXLH", "RMXR", "RMXRA", "RMXRH", "RMXA",
          "RMXH", "ATE", "WTE"})
        e.push_back(std::string("-") + k);
    // vmdsetup.ini keys.
    for (const char* k : {"Model=", "LA=", "LH=", "RA=", "RH="}) e.emplace_back(k);
    // IK names in Shift-JIS and in UTF-8, and a Shift-JIS lead byte before a quote.
    for (const char* name : {"左腕ＩＫ", "右腕ＩＫ", "左足ＩＫ", "右足ＩＫ", "左足IK親", "右足IK親"}) e.emplace_back(name);
    // The same IK names through _sj, which is the form the Shift-JIS seeds use.
    for (const char* name : {"左腕ＩＫ"_sj, "右腕ＩＫ"_sj, "左足ＩＫ"_sj, "右足ＩＫ"_sj, "左足IK親"_sj, "右足IK親"_sj})
        e.emplace_back(name);
    // A Shift-JIS lead byte followed by a quote, so a reader that pairs bytes may take the quote
    // as the second byte of a character.
    e.push_back("\x81\"");
    return e;
}

std::vector<std::string> poseentries()
{
    // Comment starts, separators, numbers that are out of range or in odd forms, and model kinds.
    std::vector<std::string> e = {"//", "\"", "=", " ", "\r\n", "\n", "\x1A", "\t", "0", "-1", "1e39", "3e38", "nan",
                                  "inf", "0x1p3", ".5", "258", "99999999999", "PMX", "VRM", "VRMA", "VMD", "BVH",
                                  "VMD-ext", "初音ミク"};
    // Each pose key's own text, including the keys that poseseeds skips because of a negative
    // field.
    for (const posekey& k : posekeys) e.emplace_back(k.key);
    e.emplace_back("LEY=");
    e.emplace_back("REY=");
    return e;
}

std::vector<std::string> pmxentries()
{
    // The magic, both versions as floats, and raw header byte runs.
    std::vector<std::string> e = {"PMX ", "PMX", f32(2.0f), f32(2.1f), std::string("\x08\x00\x00", 3),
                                  std::string("\x08\x01\x04\x04\x04\x04\x04\x04\x04", 9)};
    // Counts at 0, small values, and the int32 extremes.
    for (std::int32_t v : {0, 1, 3, 6, 0x7FFFFFFF, static_cast<std::int32_t>(0x80000000u), -1}) e.push_back(le32(v));
    // Bone flags: tail index, IK, inherited rotation and move, fixed axis, local axes, external parent.
    for (int flags : {0x0001, 0x0020, 0x0100, 0x0200, 0x0400, 0x0401, 0x0800, 0x2000, 0xFFFF}) {
        std::string w;
        // Each flag word is written with the PMX builder's own short writer, so it has the byte
        // form that the reader parses.
        pmxbuild::putshort(w, flags);
        e.push_back(w);
    }
    for (const char* name : {"左腕捩", "左手捩", "右腕捩", "右手捩", "左手首", "左目", "上半身２"}) {
        // Each bone name in the plain form and in UTF-16LE, because a PMX file may store its text
        // in either encoding.
        e.emplace_back(name);
        e.push_back(pmxbuild::utf16le(name));
    }
    for (const char* name : {"arm twist_L", "wrist twist_L", "arm twist_R", "wrist twist_R"}) {
        e.emplace_back(name);
        e.push_back(pmxbuild::utf16le(name));
    }
    return e;
}

std::vector<std::string> macroentries()
{
    // Command words, condition words, range words, group prefixes, suffixes, operators, brackets
    // and escapes of the macro scripts.
    std::vector<std::string> e = {"extract", "reaxis", "option", "setmodelname", "timestretch", "timeshift",
                                  "mirrorx", "type", "copy", "del", "inskey", "ren", "ALLB", "ALLM", "light", "cam",
                                  "b", "m", "if ", "ifnot ", "exist", "used", "srcmodeltype", "trgmodeltype",
                                  "srcmodelname", "trgmodelname", "vmdmodelname", "vmdfilename", "fr", "from", "to",
                                  "@@", "//", "%", "%%", "%0A", "%41", "\"", "=", ":", "*", "?", "\x81\x48",
                                  "\x81\x40", "\xEF\xBB\xBF", "allbut", "allb", "allm", "showik", "shadow",
                                  "fit", "fitto", "x", ".rot", ".pos", ".xyz", ".xy", ".yz", ".zx", ".xz", ".rx",
                                  ".ry", ".rz", ".x", ".y", ".z", "+", "-", "*=", "+=", "(X", "(Y", "(Z", "(",
                                  ")", "<", ">", "[", "]", "[R", "[X", "[Y", "[Z", ",", "1e38", "-180", ".rgb", ".r",
                                  ".g", ".b", ".rxyz", ".pers", ".dist", ".va", "<r", "<p", "_=", "~=", "/=", "-=",
                                  "1e30"};
    return e;
}

void dictionaries()
{
    // Each dictionary is stored under dict/ in the same map as the seeds, so --check compares it
    // in the same way.
    outputs["dict/fuzz_pmxread.dict"] =
        dictionary("PMX models: magic, versions, header bytes, counts, bone flags, twist and standard bone names",
                   pmxentries());
    // The reader and append targets take the same VMD bytes, so both dictionaries are built from
    // one list.
    const std::vector<std::string> vmd = vmdentries();
    outputs["dict/fuzz_vmdread.dict"] = dictionary("VMD reader: header, counts, floats, bone names (Shift-JIS)", vmd);
    outputs["dict/fuzz_vmdappend.dict"] = dictionary("VMD append: header, counts, floats, bone names (Shift-JIS)", vmd);
    outputs["dict/fuzz_setupfile.dict"] =
        dictionary("setup files: option keywords, vmdsetup.ini keys, separators, numbers, IK names", setupentries());
    outputs["dict/fuzz_posefile.dict"] =
        dictionary("pose descriptions: keys, comments, quotes, numbers, model kinds", poseentries());
    outputs["dict/fuzz_macro.dict"] =
        dictionary("macro scripts: command keywords, condition words, range words, prefixes, escapes", macroentries());
}

}  // namespace

int main(int argc, char** argv)
{
    // Accepts the source folder alone, or the folder followed by exactly --check. Any other
    // arguments exit with 2.
    if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "--check")) {
        std::fprintf(stderr, "usage: fuzz_makeseeds SOURCEDIR [--check]\n");
        return 2;
    }
    const fs::path source = argv[1];
    const bool check = argc == 3;
    const fs::path data = source / "tests/data";
    const fs::path fuzz = source / "tests/fuzz";

    // Every generator only fills outputs. Nothing is written or compared until all of them have
    // run.
    vmdseeds(data);
    appendseeds(data);
    setupseeds();
    poseseeds();
    pmxseeds(data);
    macroseeds(data);
    dictionaries();

    int differences = 0;
    // Check mode writes nothing. It counts each generated file whose bytes differ from the file on
    // disk, and each file in a seed folder that the generator does not make. Extra files are
    // looked for only in the seed folders.
    if (check) {
        for (const auto& [name, bytes] : outputs) {
            // A missing file reads as empty, so it differs from every output that is not empty.
            if (readbytes(fuzz / name) == bytes) continue;
            std::fprintf(stderr, "differs from the generator: %s\n", name.c_str());
            differences++;
        }
        for (const char* target : {"fuzz_vmdread", "fuzz_vmdappend", "fuzz_setupfile", "fuzz_posefile", "fuzz_pmxread",
                                   "fuzz_macro"}) {
            // A missing seed folder only sets ec, and the loop then runs over nothing.
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(fuzz / "seeds" / target, ec)) {
                std::string name = "seeds/" + std::string(target) + "/" + entry.path().filename().string();
                if (outputs.count(name) != 0) continue;
                std::fprintf(stderr, "not made by the generator: %s\n", name.c_str());
                differences++;
            }
        }
        return differences == 0 ? 0 : 1;
    }
    // Files are written in the map's path order. Folders are made as needed, the first failed
    // open, write or close ends the run with 1, and each success prints its path and size.
    for (const auto& [name, bytes] : outputs) {
        std::error_code ec;
        fs::create_directories((fuzz / name).parent_path(), ec);
        std::FILE* fp = std::fopen((fuzz / name).c_str(), "wb");
        if (fp == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), fp) != bytes.size() || std::fclose(fp) != 0) {
            std::fprintf(stderr, "cannot write %s\n", name.c_str());
            return 1;
        }
        std::printf("%s (%zu bytes)\n", name.c_str(), bytes.size());
    }
    return 0;
}
