// Writing the loaded motion as a VMD file, with a source VMD as template.
#include <bit>
#include <cstdio>
#include <cstring>

#include "motion.h"
#include "motionint.h"
#include "options/options.h"
#include "support/support.h"

namespace {

// Only setstatus gives this value, and only while the status is still 0. A later 2 or 4 replaces
// it. vmdwrite treats it like 0: the output is closed and kept, and the call returns 0.
constexpr int statusearly = -2;  // the source ended where a section count was due; not an error

// srcbyte sets this to each byte it reads, and srcbytes to the last byte of a full read or to -1
// after a short one. writefailure prints it beside the output position.
int lastsrc = 0;  // the last byte read from the source, shown with a write failure

// True when displayLevel lies in [lo, hi]. With the default hi, level(1) means 1 or more.
// writemorphs uses level(2, 9) so that the per-key dump appears only at levels 2 to 9.
bool level(int lo, int hi = 127)
{
    return Info.displayLevel >= lo && Info.displayLevel <= hi;
}

// Every single-byte source read goes through here so that lastsrc stays current. copytrailer
// treats a negative result as the end of its copy loop.
int srcbyte()
{
    lastsrc = rfgetbyte();
    return lastsrc;
}

// n source bytes into dst, as n calls of srcbyte would read them (a missing byte 0xFF).
void srcbytes(std::uint8_t* dst, int n)
{
    // A zero or negative count reads nothing and leaves lastsrc as it was.
    if (n <= 0) return;
    // lastsrc takes dst[n - 1] only when all n bytes arrived. Callers learn of the end through
    // srcended.
    lastsrc = rfgetbytes(dst, n) == n ? dst[n - 1] : -1;
}

std::int32_t srcint()
{
    // The count is decoded from four little-endian source bytes. Callers test srcended afterwards
    // to learn whether the read reached the end.
    std::uint8_t b[4];
    srcbytes(b, 4);
    return static_cast<std::int32_t>(getle32(b));
}

void srcskip(int n)
{
    // One fixed buffer serves any skip length. With the 111-byte bone record, a skip of 250 reads
    // 111, 111 and then 28 bytes.
    std::uint8_t scratch[vmdbonebytes];
    for (; n > 0; n -= vmdbonebytes) srcbytes(scratch, n < vmdbonebytes ? n : vmdbonebytes);
}

bool srcended()
{
    return rfeof() != 0;
}

bool outclosed()
{
    return wfisclosed() != 0;
}

void writefailure()
{
    // Shows where output stopped and the last source byte read, so a failure can be placed in both
    // files.
    std::printf("Cannot write to file at %06X=(%02X) \n", static_cast<unsigned>(wfgetpos()),
                static_cast<unsigned>(lastsrc));
}

// A name field into a record: the name up to its NUL, then zeros, width bytes in all.
std::uint8_t* putname(std::uint8_t* p, const char* name, int width)
{
    // strnlen stops at width, so a name with no NUL within width bytes fills the field and gets no
    // terminator. For example, "abc" in a 15-byte field gives 3 bytes and then 12 zeros.
    std::size_t n = strnlen(name, static_cast<std::size_t>(width));
    std::memcpy(p, name, n);
    std::memset(p + n, 0, static_cast<std::size_t>(width) - n);
    return p + width;
}

std::uint8_t* putint(std::uint8_t* p, std::int32_t v)
{
    // The value's bits are passed through unsigned, so a negative frame keeps its two's-complement
    // bytes.
    return putle32(p, static_cast<std::uint32_t>(v));
}

std::uint8_t* putfloat(std::uint8_t* p, float v)
{
    // bit_cast copies the float's bits unchanged into the little-endian word; there is no numeric
    // conversion.
    return putle32(p, std::bit_cast<std::uint32_t>(v));
}

// Writes the record bytes from rec up to end in one channel call.
void putrecord(const std::uint8_t* rec, const std::uint8_t* end)
{
    // Each record goes out in a single call of end - rec bytes, so a failure shows up once per
    // record in outclosed.
    wfputbytes(rec, static_cast<int>(end - rec));
}

// One bone key as its 111 file bytes; with scale, the position times it per axis.
void putbonekey(const bonekey& key, const vec3* scale)
{
    // Layout: name (15 bytes), frame (4), position x y z (three floats), rotation x y z w (four
    // floats), then the interpolation bytes.
    std::uint8_t rec[vmdbonebytes];
    std::uint8_t* p = putname(rec, key.name, 15);
    p = putint(p, key.frame);
    // Scaling is per axis. Position (1, 2, 3) with scale (2, 1, 0.5) is written as (2, 2, 1.5). A
    // null scale writes the position as stored.
    const vec3 pos = scale == nullptr ? key.pos
                                      : vec3{key.pos.x * scale->x, key.pos.y * scale->y, key.pos.z * scale->z};
    for (float v : {pos.x, pos.y, pos.z, key.rot.x, key.rot.y, key.rot.z, key.rot.w}) p = putfloat(p, v);
    std::memcpy(p, key.interp, interpbytes);
    putrecord(rec, p + interpbytes);
}

void countline(std::int32_t n, const char* one, const char* many)
{
    // A count of 0 or 1 takes the singular text, so an empty section prints " 0 bone key ... ".
    std::printf(n <= 1 ? one : many, static_cast<int>(n));
}

void setstatus(int& status, int code)
{
    // The early-end code only fills an empty status. Any other code overwrites, so -2 then 2 gives
    // 2, while 4 then -2 stays 4.
    if (code == statusearly) {
        if (status == 0) status = statusearly;
    } else {
        status = code;
    }
}

// A section count of the source; 0 and early end when the source has ended.
std::int32_t srccount(int& status)
{
    // When the source ended while the count was read, 0 is returned. The section then skips
    // nothing but still writes its keys from memory.
    std::int32_t n = srcint();
    if (!srcended()) return n;
    setstatus(status, statusearly);
    return 0;
}

// Skips count source records of fixed parts (bytes read before each end test).
void skiprecords(std::int32_t count, std::initializer_list<int> parts, int& status)
{
    // Each section's records are read past, not copied, so that the source position reaches the
    // next section's count. An end before a record starts is quiet. An end after any part marks
    // the record as cut short (status 2).
    for (std::int32_t k = 0; k < count; k++) {
        if (srcended()) return;
        for (int bytes : parts) {
            srcskip(bytes);
            if (srcended()) {
                setstatus(status, 2);
                return;
            }
        }
    }
}

void skipshowiks(std::int32_t count, int& status)
{
    // Each record has 5 bytes, an entry count, and then per entry a name of iknamebytes bytes plus
    // one on/off byte.
    for (std::int32_t k = 0; k < count; k++) {
        if (srcended()) return;
        srcskip(5);
        std::int32_t entries = srcint();
        if (srcended()) return;
        // A count equal to or above ikentryslots stops the skip with status 4. vmdwrite then
        // discards the output after all sections ran.
        if (entries >= ikentryslots) {
            std::printf("Err: Simultaneous IK-on-off of more than %d. \n", ikentryslots);
            setstatus(status, 4);
            return;
        }
        for (std::int32_t e = 0; e < entries; e++) {
            srcskip(iknamebytes);
            if (srcended()) {
                setstatus(status, 2);
                return;
            }
            srcskip(1);
            if (srcended()) {
                setstatus(status, 2);
                return;
            }
        }
    }
}

// Ends a section's key loop after a failed write.
bool keywritten(int& status)
{
    // On a closed output this prints the failure and sets status 4. The caller leaves its key
    // loop, but it still prints "OK." and the later sections still run.
    if (!outclosed()) return true;
    writefailure();
    setstatus(status, 4);
    return false;
}

// Header and model name; 0, 2 or 4 (the call then ends at once).
int copyheader()
{
    // Only bytes 0-3 and 21-24 are compared with this table. All the other header bytes are copied
    // through unchecked.
    static constexpr unsigned char magic[25] = {'V', 'o', 'c', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                0,   0,   0,   0,   0, 0, 0, 0, '0', '0', '0', '2'};
    for (int k = 0; k < vmdheaderbytes; k++) {
        int c = srcbyte();
        // On a mismatch the source position is reported and 2 is returned; the caller then
        // discards the output.
        if ((k <= 3 || (k >= 21 && k <= 24)) && c != magic[k]) {
            std::printf("Illegal file format at %06X=(%02X) \n", static_cast<unsigned>(rfgetpos()),
                        static_cast<unsigned>(c));
            return 2;
        }
        wfputbyte(c);
        // The output is tested only after the first and the last compared byte, not after every
        // byte.
        if ((k == 0 || k == 24) && outclosed()) {
            std::printf("Cannot write to file at %06X=(%02X) \n", static_cast<unsigned>(wfgetpos()),
                        static_cast<unsigned>(c));
            return 4;
        }
    }
    // A set output model name replaces the source's: the source field is skipped and the new name
    // is written with zero padding.
    if (outputmodelname[0] != '\0') {
        srcskip(vmdmodelnamebytes);
        std::uint8_t rec[vmdmodelnamebytes];
        putrecord(rec, putname(rec, outputmodelname, vmdmodelnamebytes));
        return 0;
    }
    char name[vmdmodelnamebytes + 1] = {};
    // lastnul ends as the index of the last zero byte, or as the field width when there is none.
    // The name is printed unless its only zero is the first byte; name has one extra zero, so it
    // is always terminated.
    int lastnul = vmdmodelnamebytes;
    for (int k = 0; k < vmdmodelnamebytes; k++) {
        int c = srcbyte();
        name[k] = static_cast<char>(c);
        if (name[k] == '\0') lastnul = k;
        wfputbyte(c);
    }
    if (lastnul >= 1 && level(1)) sjisprintf("model name = %s \n", name);
    return 0;
}

// The source's bone keys are read past unchecked, because writebones writes the bones held in
// memory instead.
void skipbones()
{
    std::int32_t n = srcint();
    for (std::int32_t b = 0; b < n; b++) {
        srcskip(vmdbonebytes);  // a record cut short ends the section
        if (srcended()) return;
    }
}

void checkblockcount()
{
    // Expected = orgnumdat + Σ(keys in range − reccnt) over the tracks. With orgnumdat 1000, a
    // track with reccnt 40 and 35 keys in range gives 995. A mismatch is only printed.
    std::int64_t expected = orgnumdat;
    for (int t = 0; t < trackcount; t++) {
        const bonetrack& track = bonetracks[t];
        std::int64_t inrange = 0;
        for (std::int32_t j = 0; j < track.count; j++)
            if (inconvrange(track.keys[j].frame)) inrange++;
        expected += inrange - track.reccnt;
    }
    if (expected != numdat)
        std::printf("Unmatch calc. block frames %d != memory blocks %d. \n", static_cast<int>(expected),
                    static_cast<int>(numdat));
}

// The bone section; 0, or 4 after a failed write (the call then ends at once).
int writebones()
{
    // The keys are sorted before the count and records are written. A failed write stops the loop,
    // and 4 makes vmdwrite discard the output.
    if (numdat >= 1) vmdsortbones(vmddat, 0, numdat - 1);
    wfputint(numdat);
    countline(numdat, " %d bone key ... ", " %d bone keys ... ");
    for (std::int32_t i = 0; i < numdat; i++) {
        putbonekey(vmddat[i], nullptr);
        if (outclosed()) break;
    }
    if (outclosed()) {
        writefailure();
        return 4;
    }
    std::printf("OK. \n");
    return 0;
}

void writemorphs(int& status)
{
    std::int32_t n = srccount(status);
    if (level(1)) {
        std::printf("\nMorph exist. \n");
        std::printf("max morph frames = %ld \n", static_cast<long>(n));
    }
    // Each source morph record is 15 + 8 = 23 bytes, the same size as the record written below.
    skiprecords(n, {15, 8}, status);
    if (nummorphdat >= 1) vmdsortmorphs(morphdat, 0, nummorphdat - 1);
    cnvmorphcount = nummorphdat;
    wfputint(nummorphdat);
    countline(nummorphdat, " %d morph key ... ", " %d morph keys ... ");
    for (std::int32_t k = 0; k < nummorphdat; k++) {
        const morphkey& key = morphdat[k];
        if (level(2, 9)) {
            sjisprintf("  morph name = %s \n", key.name);
            std::printf("  frame time = %ld \n", static_cast<long>(key.frame));
            std::printf("  value = %g \n", static_cast<double>(key.weight));
        }
        std::uint8_t rec[vmdmorphbytes];
        std::uint8_t* p = putname(rec, key.name, 15);
        p = putint(p, key.frame);
        putrecord(rec, putfloat(p, key.weight));
        if (!keywritten(status)) break;
    }
    std::printf("OK. \n");
}

void writecameras(int& status)
{
    std::int32_t n = srccount(status);
    if (level(1)) {
        std::printf("\nCamera exist. \n");
        std::printf("max camera data = %ld \n", static_cast<long>(n));
        std::printf(" => max camera data = %ld (cnv) \n", static_cast<long>(cnvcameracount));
    }
    countline(numcameradat, " %d camera key ... ", " %d camera keys ... ");
    // Each source camera record is 32 + 24 + 5 = 61 bytes. This must come before the writes so the
    // source reaches the light count.
    skiprecords(n, {32, 24, 5}, status);
    if (numcameradat >= 1) vmdsortcameras(cameradat, 0, numcameradat - 1);
    cnvcameracount = numcameradat;
    wfputint(numcameradat);
    for (std::int32_t k = 0; k < numcameradat; k++) {
        const camerakey& key = cameradat[k];
        std::uint8_t rec[vmdcamerabytes];
        std::uint8_t* p = putint(rec, key.frame);
        for (float v : key.values) p = putfloat(p, v);
        std::memcpy(p, key.interp, sizeof key.interp);
        // The view angle goes out as raw 32 bits through putle32, and then a single perspective
        // byte.
        p = putle32(p + sizeof key.interp, key.viewangle);
        *p++ = key.perspective;
        putrecord(rec, p);
        if (!keywritten(status)) break;
    }
    std::printf("OK. \n");
}

void writelights(int& status)
{
    std::int32_t n = srccount(status);
    if (level(1)) {
        std::printf("\nLight exist. \n");
        std::printf("max light data = %ld \n", static_cast<long>(n));
        std::printf(" => max light data = %ld (cnv) \n", static_cast<long>(cnvlightcount));
    }
    countline(numlightdat, " %d light key ... ", " %d light keys ... ");
    // Each source light record is 28 bytes, matching the frame plus six floats written below.
    skiprecords(n, {16, 12}, status);
    if (numlightdat >= 1) vmdsortlights(lightdat, 0, numlightdat - 1);
    cnvlightcount = numlightdat;
    wfputint(numlightdat);
    for (std::int32_t k = 0; k < numlightdat; k++) {
        const lightkey& key = lightdat[k];
        std::uint8_t rec[vmdlightbytes];
        std::uint8_t* p = putint(rec, key.frame);
        for (float v : {key.r, key.g, key.b, key.x, key.y, key.z}) p = putfloat(p, v);
        putrecord(rec, p);
        if (!keywritten(status)) break;
    }
    std::printf("OK. \n");
}

void writeselfshadows(int& status)
{
    std::int32_t n = srccount(status);
    if (level(1)) {
        std::printf("max self-shadow data = %ld \n", static_cast<long>(n));
        std::printf(" => max self-shadow data = %ld (cnv) \n", static_cast<long>(cnvselfshadowcount));
    }
    countline(numselfshadowdat, " %d self-shadow key ... ", " %d self-shadow keys ... ");
    // Each source self-shadow record is 9 bytes: frame, mode byte and distance float.
    skiprecords(n, {4, 5}, status);
    if (numselfshadowdat >= 1) vmdsortselfshadows(selfshadowdat, 0, numselfshadowdat - 1);
    cnvselfshadowcount = numselfshadowdat;
    wfputint(numselfshadowdat);
    for (std::int32_t k = 0; k < numselfshadowdat; k++) {
        const shadowkey& key = selfshadowdat[k];
        std::uint8_t rec[vmdshadowbytes];
        std::uint8_t* p = putint(rec, key.frame);
        *p++ = key.mode;
        putrecord(rec, putfloat(p, key.distance));
        if (!keywritten(status)) break;
    }
    std::printf("OK. \n");
}

void writeshowiks(int& status)
{
    std::int32_t n = srccount(status);
    if (level(1)) {
        std::printf("\nShow-and-IK exist. \n");
        std::printf("max show-and-IK data = %ld \n", static_cast<long>(n));
        std::printf(" => max shoe-and-IK data = %ld (cnv) \n", static_cast<long>(cnvshowikcount));
    }
    countline(numshowikdat, " %d show-and-IK key ... ", " %d show-and-IK keys ... ");
    skipshowiks(n, status);
    if (numshowikdat >= 1) vmdsortshowiks(showikdat, 0, numshowikdat - 1);
    cnvshowikcount = numshowikdat;
    wfputint(numshowikdat);
    for (std::int32_t k = 0; k < numshowikdat; k++) {
        const showikkey& key = showikdat[k];
        // The buffer holds the fixed part plus the largest number of entries. The loop below stops
        // at ikentryslots, so it never writes past rec.
        std::uint8_t rec[vmdshowikbytes + (iknamebytes + 1) * ikentryslots];
        std::uint8_t* p = putint(rec, key.frame);
        *p++ = key.show;
        p = putint(p, key.count);
        for (std::int32_t e = 0; e < key.count && e < ikentryslots; e++) {
            p = putname(p, key.entries[e].name, iknamebytes);
            *p++ = key.entries[e].onoff;
        }
        putrecord(rec, p);
        if (!keywritten(status)) break;
    }
    std::printf("OK. \n");
}

void copytrailer()
{
    // Any bytes after the last section are copied to the output unchanged and also fed to the hex
    // dump, until srcbyte returns a negative value.
    if (srcended()) return;
    int c = srcbyte();
    if (c < 0) return;
    if (level(1)) std::printf("Unrecognized data bytes found. \n");
    hexdump dump;
    for (; c >= 0; c = srcbyte()) {
        wfputbyte(c);
        dump.add(c);
    }
    dump.finish();
    if (level(2)) std::printf("\n");
    if (level(1)) std::printf("Unrecognized block: Total %ld bytes.\n", dump.total);
}

// Reccnt of the four arm tracks beside the number of their keys now in the range.
void summary()
{
    const struct {
        int track;
        const char* text;
    } lines[] = {{tkLeftArm, "  leftarmreccnt (%ld) : cleftarmreccnt (%ld) "},
                 {tkLeftElbow, "  leftelbowreccnt (%ld) : cleftelbowreccnt (%ld) "},
                 {tkRightArm, "  rightarmreccnt (%ld) : crightarmreccnt (%ld) "},
                 {tkRightElbow, "  rightelbowreccnt (%ld) : crightelbowreccnt (%ld) "}};
    for (const auto& line : lines) {
        const bonetrack& track = bonetracks[line.track];
        long inrange = 0;
        for (std::int32_t j = 0; j < track.count; j++)
            if (inconvrange(track.keys[j].frame)) inrange++;
        std::printf(line.text, static_cast<long>(track.reccnt), inrange);
        std::printf(inrange != track.reccnt ? " **** differ \n" : " OK \n");
    }
}

}  // namespace

// Writes a bone key with optional scaling and returns false once the output has closed.
bool putbonerecord(const bonekey& key, const vec3* scale)
{
    putbonekey(key, scale);
    return !outclosed();
}

int vmdwrite(const char* outpath, const char16_t* outpathW, const char* srcpath, const char16_t* srcpathW,
             std::uint8_t wide)
{
    // The memory check comes before any file is opened, so a failure leaves both files untouched.
    if (checkblockmem("vmdmixcopy_org") != 0) return -1;
    if (numdat == 0) std::printf("No bone data. \n");
    userprintf("Writing to  : %s \n", outpath);

    if ((wide != 0 ? rfopenW(srcpathW) : rfopen(srcpath)) != 0) return -1;
    // If the output cannot be opened, the source is closed before returning -1.
    if ((wide != 0 ? wfopenW(outpathW) : wfopen(outpath)) != 0) {
        rfclose();
        return -1;
    }

    int rc = copyheader();
    if (rc == 0) {
        // The source's bone section must be read past before writebones, so the morph count comes
        // next in the source.
        skipbones();
        if (blockcountcheck != 0) checkblockcount();
        rc = writebones();
    }
    if (rc != 0) {  // the output is given up; whatever stood at the path stays
        wfdiscard();
        rfclose();
        return rc;
    }

    int status = 0;
    writemorphs(status);
    writecameras(status);
    writelights(status);
    writeselfshadows(status);
    writeshowiks(status);
    copytrailer();

    std::printf("done. \n");
    bool refused = false;  // the path had become an input: nothing replaced
    // Statuses 2 and 4 discard the output. Otherwise the output is closed, and a close failure
    // other than refusal becomes status 4.
    if (status == 2 || status == 4) {
        wfdiscard();
    } else if (int closed = wfclose(); closed == wfrefused) {
        refused = true;
    } else if (closed != 0) {
        status = 4;  // the last buffer did not reach the disk
    }
    rfclose();
    if (level(1)) {
        std::printf("\n");
        summary();
    }
    std::printf("\n");
    // Refusal is reported before the status. writtenfilecnt counts only outputs kept with status 0
    // or -2.
    if (refused) return wfrefused;
    if (status == 2 || status == 4) return status;
    writtenfilecnt++;
    return 0;
}

int vmdwritepath(const char* outpath, const char* srcpath)
{
    // The narrow form passes empty wide paths, and wide 0 selects the narrow opens.
    return vmdwrite(outpath, u"", srcpath, u"", 0);
}

int vmdwritepathW(const char16_t* outpathW, const char16_t* srcpathW)
{
    // The wide form passes empty narrow paths, and 0xFF selects the wide opens.
    return vmdwrite("", outpathW, "", srcpathW, 0xFF);
}
