// Reading a VMD file into the stores.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "motion.h"
#include "motionint.h"
#include "options/options.h"
#include "support/support.h"

namespace {

constexpr std::int32_t twistnoframe = 999999;

bool level(int lo, int hi)
{
    return Info.displayLevel >= lo && Info.displayLevel <= hi;
}

bool level(int lo)
{
    return Info.displayLevel >= lo;
}

bool ended()
{
    return rfeof() != 0;
}

// A count line: the singular text for 1 or less.
void countline(std::int32_t n, const char* one, const char* many)
{
    std::printf(n <= 1 ? one : many, static_cast<int>(n));
}

std::int32_t getint(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(getle32(p));
}

float getfloat(const std::uint8_t* p)
{
    return std::bit_cast<float>(getle32(p));
}

// n name bytes of a record into a buffer of n + 1; when none is NUL the last byte
// becomes NUL. Bytes after the first NUL are cleared, so nothing stale reaches an output.
void takename(char* buf, const std::uint8_t* src, int n)
{
    std::memcpy(buf, src, static_cast<std::size_t>(n));
    buf[n] = '\0';
    bool cleared = false;
    for (int k = 0; k <= n; k++) {
        if (cleared) buf[k] = '\0';
        if (buf[k] == '\0') cleared = true;
    }
}

// Colour component for the light line: times 255.5, cut toward zero; NaN and values
// outside the int range give INT_MIN.
int lightlevel(float c)
{
    double v = static_cast<double>(c) * 255.5;
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return static_cast<int>(v);
}

// Said once when the file ends inside the bone section: the keys before the cut are
// kept and the load goes on as for a file that ends there.
void cutline(std::int32_t complete, std::int32_t n)
{
    std::printf(japaneseuser != 0 && sjisconsole != 0
                    ? " 注意: ファイルが途中で終わっています (ボーン %ld / %ld). \n"_sj
                    : " Attn: the file ended after %ld of %ld bone keys. \n",
                static_cast<long>(complete), static_cast<long>(n));
}

// Said once when the file ends inside the header, the model name or the bone count:
// the load goes on as for a file that ends where the bone keys begin.
void headercutline()
{
    std::fputs(japaneseuser != 0 && sjisconsole != 0 ? " 注意: ファイルがヘッダーの途中で終わっています. \n"_sj
                                                     : " Attn: the file ended inside its header. \n",
               stdout);
}

void droppedline(std::int64_t dropped, const char* section, std::int64_t limit)
{
    std::printf("Err: %ld %s key(s) over the limit of %ld were dropped. \n", static_cast<long>(dropped), section,
                static_cast<long>(limit));
}

// Clears n flag bytes, writing only the pieces that hold a set byte: memory that was
// never written is read as zeros and left as it is, which spares a fresh process
// from taking up every track's flag pages on its first load.
void clearflags(std::uint8_t* flags, std::size_t n)
{
    constexpr std::size_t piece = 4096;
    static const std::uint8_t zeros[piece] = {};
    for (std::size_t at = 0; at < n; at += piece) {
        std::size_t len = n - at < piece ? n - at : piece;
        if (std::memcmp(flags + at, zeros, len) != 0) std::memset(flags + at, 0, len);
    }
}

// The state a fresh load starts from.
void resetstores()
{
    static constexpr trackid twists[] = {tkLeftArmTwist, tkLeftHandTwist, tkRightArmTwist, tkRightHandTwist};
    static constexpr trackid legs[] = {tkLeftUpperLeg, tkLeftLowerLeg, tkLeftFoot,
                                       tkRightUpperLeg, tkRightLowerLeg, tkRightFoot};
    for (int t = 0; t < trackcount; t++) {
        bonetrack& track = bonetracks[t];
        track.count = 0;
        bool keepflags = t == tkUpperBody;
        for (trackid tw : twists) keepflags = keepflags || t == tw;
        if (!keepflags) clearflags(track.flags, sizeof track.flags);
        track.moved = 0;
        track.reccnt = 0;
        bool keepname = t == tkUpperBody3;
        for (trackid leg : legs) keepname = keepname || t == leg;
        if (!keepname) std::memset(track.name, 0, sizeof track.name);
    }
    for (trackid tw : twists) {
        bonetracks[tw].minframe = twistnoframe;
        bonetracks[tw].maxframe = -1;
    }
    for (quat* ref : {&leftarmtwistrefrot, &lefthandtwistrefrot, &rightarmtwistrefrot, &righthandtwistrefrot})
        *ref = quat{0.0f, 0.0f, 0.0f, 1.0f};
    std::memset(motionmodelname, 0, sizeof motionmodelname);
    nummorphdat = 0;
    numcameradat = 0;
    numlightdat = 0;
    numselfshadowdat = 0;
    numshowikdat = 0;
    std::memset(lastmotionmodelname, 0, sizeof lastmotionmodelname);
}

int readheader()
{
    static constexpr unsigned char magic[30] = {'V', 'o', 'c', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                0,   0,   0,   0,   0, 0, '0', '0', '0', '2'};
    for (int k = 0; k < vmdheaderbytes; k++) {
        int c = rfgetbyte();
        bool tested = k <= 3 || (k >= 21 && k <= 24);
        if (tested && c != magic[k]) {
            std::printf("Illegal file format at %06X=(%02X) \n", static_cast<unsigned>(rfgetpos()),
                        static_cast<unsigned>(c));
            return 2;
        }
    }
    return 0;
}

void readmodelname()
{
    char buf[modelnamesize] = {};
    int lastnul = -1;
    for (int k = 0; k < vmdmodelnamebytes; k++) {
        buf[k] = static_cast<char>(rfgetbyte());
        if (buf[k] == '\0') lastnul = k;
    }
    if (lastnul < 0) lastnul = vmdmodelnamebytes;  // bytes 20 and 21 are already NUL
    if (lastnul < 1) return;                        // the only NUL is byte 0: names kept
    std::memcpy(motionmodelname, buf, modelnamesize);
    if (cutlastsjislead(motionmodelname) != 0 && level(4, 9)) std::printf("(>20 kanji-trancated) ");
    if (level(4, 9)) sjisprintf("model name = %s \n", motionmodelname);
    std::memcpy(lastmotionmodelname, motionmodelname, modelnamesize);
}

// Bone records; 0, or 2 when keys had to be dropped. *complete gets the number of
// records read whole: a record cut short by the end of the file ends the section.
int readbones(std::int32_t n, std::int32_t* complete)
{
    std::int64_t dropped = 0;
    bool nomemory = false;
    *complete = 0;
    for (std::int32_t b = 1; b <= n; b++) {
        std::uint8_t rec[vmdbonebytes];  // name 0-14, frame 15, position 19, rotation 31, curves 47
        if (rfgetbytes(rec, vmdbonebytes) < vmdbonebytes) break;
        *complete = b;
        bonekey key{};
        takename(key.name, rec, 15);
        key.frame = getint(rec + 15);
        key.pos = vec3{getfloat(rec + 19), getfloat(rec + 23), getfloat(rec + 27)};
        key.rot = quat{getfloat(rec + 31), getfloat(rec + 35), getfloat(rec + 39), getfloat(rec + 43)};
        std::memcpy(key.interp, rec + 47, interpbytes);
        if (level(2, 9)) {
            std::printf("Block %ld \n", static_cast<long>(b));
            sjisprintf("  bone name = %s \n", key.name);
            std::printf("  frame time = %ld \n", static_cast<long>(key.frame));
        }
        if (level(3, 9))
            std::printf("  pos (X,Y,Z) = %g %g %g \n", static_cast<double>(key.pos.x), static_cast<double>(key.pos.y),
                        static_cast<double>(key.pos.z));
        if (level(2, 9))
            std::printf("  rot (X,Y,Z,W) = %g %g %g %g \n", static_cast<double>(key.rot.x),
                        static_cast<double>(key.rot.y), static_cast<double>(key.rot.z),
                        static_cast<double>(key.rot.w));
        checkinterp(key.interp);
        if (!nomemory && numdat >= maxalloc - 1) {
            std::int64_t bytes = 0;
            if (vmdgrowblockmem(&bytes) != 0) {
                std::printf("Failed allocating memory %ld bytes. \n", static_cast<long>(bytes));
                nomemory = true;
            }
        }
        if (nomemory) {
            dropped++;
            continue;
        }
        vmddat[numdat++] = key;
    }
    if (dropped == 0) return 0;
    // With no block memory at all nothing could be kept: the limit is 0 keys.
    droppedline(dropped, "bone", maxalloc > 0 ? static_cast<std::int64_t>(maxalloc) - 1 : 0);
    return 2;
}

// Morph records; 0, or 2 for a cut record or dropped keys.
int readmorphs(std::int32_t count)
{
    std::int64_t dropped = 0;
    for (std::int32_t k = 0; k < count; k++) {
        if (ended()) break;
        std::uint8_t rec[vmdmorphbytes];  // name 0-14, frame 15, weight 19
        if (rfgetbytes(rec, vmdmorphbytes) < vmdmorphbytes) return 2;
        morphkey key{};
        takename(key.name, rec, 15);
        key.frame = getint(rec + 15);
        key.weight = getfloat(rec + 19);
        if (nummorphdat < maxmorphblocks - 1)
            morphdat[nummorphdat++] = key;
        else
            dropped++;
    }
    if (dropped == 0) return 0;
    droppedline(dropped, "morph", maxmorphblocks - 1);
    return 2;
}

int readcameras(std::int32_t count)
{
    std::int64_t dropped = 0;
    for (std::int32_t k = 0; k < count; k++) {
        if (ended()) break;
        std::uint8_t rec[vmdcamerabytes];  // frame 0, values 4, curves 32, view angle 56, perspective 60
        if (rfgetbytes(rec, vmdcamerabytes) < vmdcamerabytes) return 2;
        camerakey key{};
        key.frame = getint(rec);
        for (int v = 0; v < 7; v++) key.values[v] = getfloat(rec + 4 + 4 * v);
        std::memcpy(key.interp, rec + 32, sizeof key.interp);
        key.viewangle = getle32(rec + 56);
        key.perspective = rec[60];
        if (numcameradat < MAXCAMBLOCKS - 1)
            cameradat[numcameradat++] = key;
        else
            dropped++;
    }
    if (dropped == 0) return 0;
    droppedline(dropped, "camera", MAXCAMBLOCKS - 1);
    return 2;
}

int readlights(std::int32_t count)
{
    std::int64_t dropped = 0;
    for (std::int32_t k = 0; k < count; k++) {
        if (ended()) break;
        std::uint8_t rec[vmdlightbytes];  // frame 0, colour 4, position 16
        if (rfgetbytes(rec, vmdlightbytes) < vmdlightbytes) return 2;
        lightkey key{};
        key.frame = getint(rec);
        key.r = getfloat(rec + 4);
        key.g = getfloat(rec + 8);
        key.b = getfloat(rec + 12);
        key.x = getfloat(rec + 16);
        key.y = getfloat(rec + 20);
        key.z = getfloat(rec + 24);
        std::printf("  Light %ld: frametime=%ld  RGB=(%d %d %d)  pos=<%g %g %g> \n", static_cast<long>(k + 1),
                    static_cast<long>(key.frame), lightlevel(key.r), lightlevel(key.g), lightlevel(key.b),
                    static_cast<double>(key.x), static_cast<double>(key.y), static_cast<double>(key.z));
        if (numlightdat < MAXLIGHTBLOCKS - 1)
            lightdat[numlightdat++] = key;
        else
            dropped++;
    }
    if (dropped == 0) return 0;
    droppedline(dropped, "light", MAXLIGHTBLOCKS - 1);
    return 2;
}

int readselfshadows(std::int32_t count)
{
    std::int64_t dropped = 0;
    for (std::int32_t k = 0; k < count; k++) {
        if (ended()) break;
        std::uint8_t rec[vmdshadowbytes];  // frame 0, mode 4, distance 5
        if (rfgetbytes(rec, vmdshadowbytes) < vmdshadowbytes) return 2;
        shadowkey key{};
        key.frame = getint(rec);
        key.mode = rec[4];
        key.distance = getfloat(rec + 5);
        std::printf("  Self-shadow %ld: frametime=%ld  dist=%g  mode=%d \n", static_cast<long>(k + 1),
                    static_cast<long>(key.frame), static_cast<double>(key.distance),
                    static_cast<int>(static_cast<std::int8_t>(key.mode)));
        if (numselfshadowdat < MAXSELFSHADOWBLOCKS - 1)
            selfshadowdat[numselfshadowdat++] = key;
        else
            dropped++;
    }
    if (dropped == 0) return 0;
    droppedline(dropped, "self-shadow", MAXSELFSHADOWBLOCKS - 1);
    return 2;
}

// Show/IK records; 0, 1 for a key of 128 or more entries, 2 for a cut record, a
// negative entry count or dropped keys.
int readshowiks(std::int32_t count)
{
    std::int64_t dropped = 0;
    for (std::int32_t k = 0; k < count; k++) {
        if (ended()) break;
        std::uint8_t head[vmdshowikbytes];  // frame 0, show flag 4, entry count 5
        if (rfgetbytes(head, vmdshowikbytes) < vmdshowikbytes) return 2;
        std::int32_t frame = getint(head);
        std::uint8_t show = head[4];
        std::int32_t entries = getint(head + 5);
        if (entries < 0) return 2;
        if (entries >= ikentryslots) {
            std::printf("Err: Simultaneous IK-on-off of more than %d. \n", ikentryslots);
            return 1;
        }
        bool room = numshowikdat < MAXSHOWANDIKENBLOCKS - 1;
        showikkey& key = showikdat[room ? numshowikdat : 0];
        for (std::int32_t e = 0; e < entries; e++) {
            std::uint8_t rec[iknamebytes + 1];  // name 0-19, on/off 20
            if (rfgetbytes(rec, iknamebytes + 1) < iknamebytes + 1) return 2;
            // The name is a 20-byte field, not a string: a name that fills it keeps all
            // 20 bytes (cutting its last byte would switch some other bone). Readers of
            // the entries bound it themselves.
            std::uint8_t onoff = rec[iknamebytes];
            if (room) {
                std::memcpy(key.entries[e].name, rec, iknamebytes);
                key.entries[e].onoff = onoff;
            }
        }
        if (!room) {
            dropped++;
            continue;
        }
        key.count = entries;
        key.show = show;
        key.frame = frame;
        numshowikdat++;
    }
    if (dropped == 0) return 0;
    droppedline(dropped, "show-and-IK", MAXSHOWANDIKENBLOCKS - 1);
    return 2;
}

void readtrailer()
{
    int c = rfgetbyte();
    if (c < 0) return;
    if (level(1)) std::printf("Unrecognized data bytes found. \n");
    hexdump dump;
    for (; c >= 0; c = rfgetbyte()) {
        dump.add(c);
    }
    dump.finish();
    if (level(2)) std::printf("\n");
    if (level(1)) std::printf("Unrecognized block: Total %ld bytes.\n", dump.total);
}

// The sections after the bone section; the load's result.
int readsections()
{
    std::int32_t count = rfgetint();
    if (ended()) {
        std::printf("  info: VMD ended with only bone motion(s). \n");
        return 0;
    }
    cnvmorphcount = count;
    if (level(1)) {
        std::printf("\nMorph exist. \n");
        std::printf("max morph frames = %ld \n", static_cast<long>(count));
        std::printf(" => max morph frames = %ld (cnv) \n", static_cast<long>(cnvmorphcount));
    }
    countline(count, " %d morph key ... ", " %d morph keys ... ");
    if (readmorphs(count) != 0) return 2;
    std::printf("OK. \n");

    count = rfgetint();
    if (ended()) {
        std::printf("  info: VMD ended with morph data. \n");
        return 0;
    }
    cnvcameracount = count;
    if (level(1)) {
        std::printf("\nCamera exist. \n");
        std::printf("max camera data = %ld \n", static_cast<long>(count));
        std::printf(" => max camera data = %ld (cnv) \n", static_cast<long>(cnvcameracount));
    }
    countline(count, " %d camera key ... ", " %d camera keys ... ");
    if (count >= 1) std::printf("\n");
    if (readcameras(count) != 0) return 2;
    vmdsortcameras(cameradat, 0, numcameradat - 1);
    std::printf("OK. \n");

    count = rfgetint();
    if (ended()) {
        std::printf("  info: VMD ended with camera data. \n");
        return 0;
    }
    cnvlightcount = count;
    if (level(1)) {
        std::printf("\nLight exist. \n");
        std::printf("max light data = %ld \n", static_cast<long>(count));
        std::printf(" => max light data = %ld (cnv) \n", static_cast<long>(cnvlightcount));
    }
    countline(count, " %d light key ... ", " %d light keys ... ");
    if (count >= 1) std::printf("\n");
    if (readlights(count) != 0) return 2;
    vmdsortlights(lightdat, 0, numlightdat - 1);
    std::printf("OK. \n");

    count = rfgetint();
    if (ended()) {
        std::printf("  info: VMD ended with light data. \n");
        return 0;
    }
    cnvselfshadowcount = count;
    if (level(1)) {
        std::printf("max self-shadow data = %ld \n", static_cast<long>(count));
        std::printf(" => max self-shadow data = %ld (cnv) \n", static_cast<long>(cnvselfshadowcount));
    }
    countline(count, " %d self-shadow key ... ", " %d self-shadow keys ... ");
    if (count >= 1) std::printf("\n");
    if (readselfshadows(count) != 0) return 2;
    vmdsortselfshadows(selfshadowdat, 0, numselfshadowdat - 1);
    std::printf("OK. \n");

    count = rfgetint();
    if (ended()) {
        std::printf("  info: VMD ended with self-shadow data. \n");
        return 0;
    }
    cnvshowikcount = count;
    if (level(1)) {
        std::printf("\nShow-and-IK exist. \n");
        std::printf("max show-and-IK data = %ld \n", static_cast<long>(count));
        std::printf(" => max shoe-and-IK data = %ld (cnv) \n", static_cast<long>(cnvshowikcount));
    }
    countline(count, " %d show-and-IK key ... ", " %d show-and-IK keys ... ");
    if (int rc = readshowiks(count); rc != 0) return rc;
    std::printf("OK. \n");

    readtrailer();
    return 0;
}

// The capacity of a fresh load for n bone keys.
std::int32_t freshcapacity(std::int32_t n)
{
    std::int64_t keys = 2 * static_cast<std::int64_t>(n < 0 ? 0 : n) + vmdfreshroom;
    return static_cast<std::int32_t>(keys < vmdfreshlimit ? keys : vmdfreshlimit);
}

}  // namespace

int vmdread(const char* path, const char16_t* widepath, std::uint8_t append, std::uint8_t wide)
{
    if (append == 0) resetstores();
    userprintf("Reading from: %s \n", path);
    if ((wide != 0 ? rfopenW(widepath) : rfopen(path)) != 0) return -1;
    if (readheader() != 0) {
        rfclose();
        return 2;
    }
    readmodelname();

    std::int32_t n = rfgetint();
    const bool headercut = rfeof() != 0;
    if (level(4, 9)) std::printf("max blocks of frames = %ld \n", static_cast<long>(n));
    countline(n, " %d bone key ... ", " %d bone keys ... ");
    if (append == 0) {
        std::int64_t bytes = 0;
        if (vmdallocblockmem(freshcapacity(n), &bytes) != 0) {
            std::printf("Failed allocating memory %ld bytes. \n", static_cast<long>(bytes));
            rfclose();
            return -1;
        }
    }
    std::int32_t complete = 0;
    int result = readbones(n, &complete);
    if (result == 0) std::printf("OK. \n");
    if (headercut) headercutline();
    if (complete < n) cutline(complete, n);
    if (result == 0) result = readsections();
    std::printf("done. \n");
    rfclose();
    std::printf("\n");
    return result;
}

int vmdreadpath(const char* path, std::uint8_t append)
{
    return vmdread(path, u"", append, 0);
}

int vmdreadpathW(const char16_t* path, std::uint8_t append)
{
    return vmdread("", path, append, 0xFF);
}
