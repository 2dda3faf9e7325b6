// The morph calculations of the script: ALLM and m"NAME" with one of seven
// operators on the weights in a range, and m"DEST" = m"A" + m"B", the key-by-key sum
// of two morphs' tracks, with the buffer operations it works with.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "macrocalc.h"
#include "macrodispatch.h"
#include "macrokeys.h"
#include "macrosyntax.h"
#include "support/sjisliteral.h"

// These hold the two operands and the sum of the mixing form. Each is a key array with a count,
// filled for one command and reset after it.
morphtrack MorphMixA;
morphtrack MorphMixB;
morphtrack MorphMixOut;

namespace {

const char* const unusedname = "不使用"_sj;

void resetmixbuffers()
{
    for (morphtrack* t : {&MorphMixA, &MorphMixB, &MorphMixOut}) vmdresetmorphtrack(t->keys, &t->count, unusedname);
}

// The buffers hold their one unused key from the start.
[[maybe_unused]] const bool mixbuffersready = [] {
    resetmixbuffers();
    return true;
}();

void cannotinsert(const char* head, int f, const morphkey* buf, int i)
{
    std::printf("%sCannot insert [%d] frame between [%d](blk%d)-[%d](blk%d). \n", head, f,
                static_cast<int>(buf[i].frame), i, static_cast<int>(buf[i + 1].frame), i + 1);
}

// The operators by their first byte; "=" alone, the others with "=" after them.
struct morphop {
    char c;
    const char* report;  // with VALUE
};
constexpr morphop morphops[] = {
    {'=', "set to new value (%g) "}, {'_', "bottom-limited to %g. "}, {'~', "top-limited to %g. "},
    {'*', "multiplied by %g. "},     {'/', "divided by %g. "},         {'+', "increased by %g. "},
    {'-', "decreased by %g. "},
};

// The result points into the table, or is null. "*= 2" finds '*', while "* 2" finds nothing,
// because the two-byte operators need '=' right after.
const morphop* findop(const char* line, int pos)
{
    for (const morphop& op : morphops) {
        if (line[pos] != op.c) continue;
        if (op.c == '=' || line[pos + 1] == '=') return &op;
    }
    return nullptr;
}

// '_' keeps the larger of o and v and '~' keeps the smaller; with o = 0.3 and v = 0.5 they give
// 0.5 and 0.3. The caller refuses division by zero before this runs.
float apply(char op, float o, float v)
{
    switch (op) {
    case '=': return v;
    case '_': return v > o ? v : o;
    case '~': return o > v ? v : o;
    case '*': return o * v;
    case '/': return o / v;
    case '+': return o + v;
    case '-': return o - v;
    default: return o;
    }
}

// The operator at pos on the keys of name (every morph for null) in the range.
int operatorform(const char* line, int pos, const morphop& op, const char* name)
{
    const int oplen = op.c == '=' ? 1 : 2;
    float v = 0.0f;
    const int end = macrogetfloat(line, pos + oplen, &v);
    if (oplen == 1)
        std::printf("%c %g ", line[pos], static_cast<double>(v));
    else
        std::printf("%c%c %g ", line[pos], line[pos + 1], static_cast<double>(v));
    std::int32_t from = 0;
    std::int32_t to = 0;
    macroendrange(line, end, &from, &to);
    // A weight divided by 0 is no number the file can use.
    if (op.c == '/' && v == 0.0f) {
        std::printf("*** Division by zero refused. \n");
        return macrolinedone;
    }

    // named counts the name's keys at any frame, inscope counts those also in the range, and
    // changed counts those reported.
    std::int32_t inscope = 0;
    std::int32_t named = 0;
    std::int32_t changed = 0;
    for (std::int32_t i = 0; i < nummorphdat; i++) {
        morphkey& k = morphdat[i];
        // Counting before the range test makes "not found" mean that the name has no key at all,
        // not only none in the range.
        if (name != nullptr) {
            if (macronamecmp(k.name, name) != 0) continue;
            named++;
        }
        if (!macroinrange(k.frame, from, to)) continue;
        inscope++;
        const float o = k.weight;
        k.weight = apply(op.c, o, v);
        // A set always counts as a change. Other operators count only when the weight moved by
        // more than 1e-6, so "*= 1" rewrites the weights but reports nothing.
        if (op.c != '=' && !(std::fabs(static_cast<double>(k.weight) - static_cast<double>(o)) > 1e-6)) continue;
        changed++;
        std::printf("   frame time = %ld ", static_cast<long>(k.frame));
        sjisprintf("  morph name = %s ", macrokeyname(k.name).text);
        std::printf("  value = %g ", static_cast<double>(o));
        std::printf(" => %g ", static_cast<double>(k.weight));
        std::printf("\n");
    }
    if (name == nullptr && inscope == 0) {
        std::printf("*** Morph keys in the assigned frame range not found. \n");
    } else if (name != nullptr && named == 0) {
        sjisprintf("*** Morph name \"%s\" not found. \n", name);
    } else if (changed == 0) {
        std::printf("    => no morph value changed. \n");
    } else {
        std::printf("    => %d morph values ", static_cast<int>(changed));
        std::printf(op.report, static_cast<double>(v));
        std::printf("(=> %ld) ", static_cast<long>(nummorphdat));
        std::printf("\n");
    }
    return macrolinedone;
}

// At pos: "=" and blanks, then m or M.
bool ismixing(const char* line, int pos)
{
    return line[pos] == '=' && macroismorphmark(line[macroskipblanks(line, pos + 1)]);
}

// Operand keys over all frames, in frame order; false when the buffer had no room
// for all of them.
bool findoperand(morphtrack* t, const char* name)
{
    // The keys are fetched over frames -1 to 999999 into the track's slots. selected counts every
    // key of the name, so a difference means some keys were left out and the sum would be partial.
    std::int32_t selected = 0;
    vmdfindmorphkeys(t->keys, &t->count, morphtrackslots, name, -1, 999999, &selected);
    // The keys are sorted by frame, because the vacant-key insertion walks both tracks forward.
    if (t->count > 0) vmdsortmorphs(t->keys, 0, t->count - 1);
    return selected == t->count;
}

// MorphMixOut from the operands; false when it would not be their sum.
bool buildmix(const char* dest, bool whole)
{
    // An incomplete operand refuses the mix and leaves MorphMixOut as it was.
    if (!whole) return false;
    morphtrack& a = MorphMixA;
    morphtrack& b = MorphMixB;
    morphtrack& out = MorphMixOut;
    if (a.count > 0 && b.count > 0) {
        // A gets a key at each of B's frames, then B gets one at each of A's. For example, {0, 10}
        // and {0, 5} both become {0, 5, 10}, with the new keys interpolated or held, and the two
        // are then added key by key.
        vmdinsertvacantmorphkeys(a.keys, &a.count, b.keys, b.count);
        if (a.count != b.count) vmdinsertvacantmorphkeys(b.keys, &b.count, a.keys, a.count);
        // Equal counts at other frames would add weights of different times.
        if (a.count == b.count && !macrosameframes(a, b)) return false;
        // A negative result means the counts still differ.
        const int rc = vmdmixmorphkeys(out.keys, &out.count, a.keys, &a.count, b.keys, &b.count);
        if (rc < 0) {
            std::printf("err: vmdmixmorphkeys( ) (%d) \n", rc);
            return false;
        }
    } else if (a.count > 0) {
        vmdcopymorphtrack(out.keys, &out.count, a.keys, a.count);
    } else if (b.count > 0) {
        vmdcopymorphtrack(out.keys, &out.count, b.keys, b.count);
    } else {
        // When neither operand has keys, the result is one zero-weight key at frame 0 under dest.
        vmdresetmorphtrack(out.keys, &out.count, dest);
    }
    return true;
}

int mixingform(const char* line, int pos, const char* dest)
{
    std::printf("%c ", line[pos]);
    char first[macrotokensize];
    char second[macrotokensize];
    std::int32_t from = 0;
    std::int32_t to = 0;
    // When macroreadmixoperands returns macrolinedone, the line ends with nothing changed.
    if (macroreadmixoperands(line, pos + 1, 'm', first, second, &from, &to) == macrolinedone) return macrolinedone;

    if (nummorphdat > 0) vmdsortmorphs(morphdat, 0, nummorphdat - 1);
    const bool wholea = findoperand(&MorphMixA, first);
    const bool wholeb = findoperand(&MorphMixB, second);
    if (buildmix(dest, wholea && wholeb)) {
        // The copied or summed keys still carry an operand's name, so they take dest's name before
        // the replacement.
        vmdrenamemorphtrack(MorphMixOut.keys, MorphMixOut.count, dest);
        // Only dest's keys inside the range are replaced, by the sum's keys inside it; dest's keys
        // outside the range stay.
        vmdreplacemorphkeys(MorphMixOut.keys, MorphMixOut.count, dest, from, to);
    } else {
        sjisprintf("*** Mixing refused: m\"%s\" left unchanged. \n", dest);
    }
    // The buffers are reset on success and on refusal, so the next mix starts from placeholder
    // keys.
    resetmixbuffers();
    return macrolinedone;
}

}  // namespace

namespace {

// The first 15 bytes of a key's name field: name's, cut there, zero after its end.
void setname15(char* field, const char* name)
{
    // strnlen bounds the copy at 15 bytes: "abc" copies 3 bytes and zeroes 12, and the 16th byte
    // is never written. A lead byte left alone at the cut is kept.
    const std::size_t n = strnlen(name, namebytes - 1);
    std::memcpy(field, name, n);
    std::memset(field + n, 0, namebytes - 1 - n);
}

}  // namespace

int vmdresetmorphtrack(morphkey* buf, std::int32_t* count, const char* name)
{
    buf[0] = morphkey{};
    setname15(buf[0].name, name);
    buf[0].frame = 0;
    buf[0].weight = 0.0f;
    *count = 1;
    return 0;
}

int vmdrenamemorphtrack(morphkey* buf, int count, const char* name)
{
    for (int i = 0; i < count; i++) setname15(buf[i].name, name);
    return 0;
}

int vmdcopymorphblock(morphkey* dst, int i, const morphkey* src, int j)
{
    dst[i] = src[j];
    return 0;
}

int vmdcopymorphtrack(morphkey* dst, std::int32_t* dstcount, const morphkey* src, int n)
{
    for (int i = 0; i < n; i++) vmdcopymorphblock(dst, i, src, i);
    *dstcount = n;
    return 0;
}

// Opens n slots at pos by moving the keys from pos on up by n. The moves go from the end
// backwards, so no key is overwritten before it moves, and the opened slots keep their old keys.
// The call is refused with -1 when the total would pass morphtrackmaxkeys; the sum is taken in 64
// bits so it cannot overflow.
int vmdinsertvacantmorphblocks(morphkey* buf, int pos, int n, std::int32_t* count)
{
    if (static_cast<std::int64_t>(*count) + n > morphtrackmaxkeys) {
        std::printf("  block memory over capacity. (%ld+%ld > %ld) \n", static_cast<long>(*count), static_cast<long>(n),
                    static_cast<long>(morphtrackmaxkeys));
        return -1;
    }
    for (int i = *count - 1; i >= pos; i--) buf[i + n] = buf[i];
    *count += n;
    return 0;
}

// Walks forward from hint to the first i whose next key lies after frame, which is frame's segment
// when the keys are in frame order and hint is not past it. At or after the last key the result is
// minus the last index: frames {0, 10, 20} give 1 for 15 and -2 for 25. A track of one key or none
// gives 0.
int vmdsearchmorphframetimeblk(int hint, const morphkey* buf, int count, int frame)
{
    if (hint < 0 || hint >= count) hint = 0;
    for (int i = hint; i < count - 1; i++)
        if (frame < buf[i + 1].frame) return i;
    return count <= 1 ? 0 : -(count - 1);
}

// Puts a key at frame into the segment at *pos and points *pos at it. Returns the number of keys
// added, or a negative code.
int vmdforceinsertmorphkeyframe(int* pos, morphkey* buf, std::int32_t* count, int frame)
{
    const std::int32_t before = *count;
    if (*count <= 0) return -3;
    int p = *pos < 0 || *pos >= *count ? 0 : *pos;
    // For a frame before the first key, a new key 0 at frame 0 with weight 0 copies the old first
    // key's other fields, and then the frame goes in between. For example, {10: 1.0} with frame 5
    // becomes {0: 0, 5: 0.5, 10: 1.0}, which returns 2.
    if (frame < buf[0].frame) {
        // The curve before the first key starts from 0 at frame 0.
        if (*count < morphtrackmaxkeys && vmdinsertvacantmorphblocks(buf, 0, 1, count) == 0) {
            buf[0] = buf[1];
            buf[0].frame = 0;
            buf[0].weight = 0.0f;
            if (frame == 0) {
                *pos = 0;
                return *count - before;
            }
        }
        p = 0;
    }
    // After the last key, the new key holds the last weight; a key already at that frame gives -2.
    if (p == *count - 1) {
        if (frame == buf[p].frame) {
            cannotinsert("", frame, buf, p);
            return -2;
        }
        if (vmdinsertvacantmorphblocks(buf, p + 1, 1, count) == 0) {
            buf[p + 1] = buf[p];
            buf[p + 1].frame = frame;
            *pos = p + 1;
        }
        return *count - before;
    }
    if (frame == buf[p].frame || frame == buf[p + 1].frame) {
        cannotinsert("", frame, buf, p);
        return -2;
    }
    if (frame > buf[p + 1].frame) {
        cannotinsert("Assert fail: ", frame, buf, p);
        return -3;
    }
    if (static_cast<std::int64_t>(buf[p + 1].frame) - buf[p].frame == 1) {
        std::printf("Assert fail: Cannot devide 1-frame span. \n");
        return -4;
    }
    const float span = static_cast<float>(static_cast<std::int64_t>(buf[p + 1].frame) - buf[p].frame);
    const float t = static_cast<float>(static_cast<std::int64_t>(frame) - buf[p].frame);
    // The weight is linear between the two keys; frames 0 and 10 with weights 0 and 1 give 0.3 at
    // frame 3.
    const float v = (buf[p].weight * (span - t) + buf[p + 1].weight * t) / span;
    if (vmdinsertvacantmorphblocks(buf, p + 1, 1, count) == 0) {
        buf[p + 1] = buf[p];
        buf[p + 1].frame = frame;
        buf[p + 1].weight = v;
        *pos = p + 1;
    }
    return *count - before;
}

int vmdinsertvacantmorphkeys(morphkey* a, std::int32_t* counta, const morphkey* b, int countb)
{
    // An empty a with keys in b starts from one placeholder key, so that every frame of b has a
    // track to go in.
    if (countb >= 1 && *counta == 0) vmdresetmorphtrack(a, counta, "(none)");
    // The hint is carried from key to key and the search only moves forward, so b's keys must come
    // in frame order.
    int hint = 0;
    for (int j = 0; j < countb; j++) {
        const std::int32_t f = b[j].frame;
        hint = vmdsearchmorphframetimeblk(hint, a, *counta, f);
        if (hint < 0) {
            // Minus the last index means f is at or after a's last key, and the new last key
            // copies the old one, holding its weight.
            hint = -hint;
            if (a[*counta - 1].frame == f) continue;
            if (*counta < morphtrackmaxkeys) {
                a[*counta] = a[*counta - 1];
                a[*counta].frame = f;
                ++*counta;
            } else {
                std::printf("Err: Max Block %d Over. \n", morphtrackmaxkeys);
            }
            continue;
        }
        if (a[hint].frame == f) continue;
        int p = hint;
        // A copy of the hint is passed, so the insertion's new position does not move the hint.
        // Failures are printed and the loop goes on.
        const int rc = vmdforceinsertmorphkeyframe(&p, a, counta, f);
        if (rc < 0) std::printf("err(%d) in vmdforceinsertmorphkeyframe(). \n", rc);
    }
    return 0;
}

// The counts must match. Each sum key then copies a's key, frame and name included, and adds the
// two weights. Returns how the sum's count changed.
int vmdmixmorphkeyscore(morphkey* m, std::int32_t* countm, morphkey* a, std::int32_t* counta, morphkey* b,
                        std::int32_t* countb)
{
    if (*counta != *countb) {
        std::printf("Err: maxarmblock (%d) != maxtwistblock (%d) \n", static_cast<int>(*counta), static_cast<int>(*countb));
        if (*counta > 0) sjisprintf("  arm morph name = %s \n", macrokeyname(a[0].name).text);
        if (*countb > 0) sjisprintf("  tws morph name = %s \n", macrokeyname(b[0].name).text);
        return -1;
    }
    const std::int32_t old = *countm;
    for (std::int32_t i = 0; i < *counta; i++) {
        m[i] = a[i];
        m[i].weight = a[i].weight + b[i].weight;
    }
    *countm = *counta;
    return *countm - old;
}

int vmdmixmorphkeys(morphkey* m, std::int32_t* countm, morphkey* a, std::int32_t* counta, morphkey* b,
                    std::int32_t* countb)
{
    return vmdmixmorphkeyscore(m, countm, a, counta, b, countb);
}

int macrocmdallm(const char* line, int pos)
{
    std::printf(" ALLM");
    // The 4 bytes of "ALLM" are skipped, and the null name makes the operator apply to every
    // morph.
    pos = macroskipblanks(line, pos + 4);
    const morphop* op = findop(line, pos);
    if (op != nullptr) return operatorform(line, pos, *op, nullptr);
    macrosyntaxmsg("Syntax: m%s \n", line + pos);
    // With no operator, the syntax message is printed and pos is returned, not macrolinedone.
    return pos;
}

int macrocmdmorph(const char* line, int pos)
{
    char name[macrotokensize];
    pos = macrogetmarkedname(name, line, pos);
    if (pos == macrolinedone) return macrolinedone;
    if (name[0] == '\0') {
        macrosyntaxmsg("Syntax: m%s \n", line + pos);
        return pos;
    }
    sjisprintf(" m\"%s\" ", name);
    pos = macroskipblanks(line, pos);
    // The sum form is tested before the operators, because both begin with '='.
    if (ismixing(line, pos)) return mixingform(line, pos, name);
    const morphop* op = findop(line, pos);
    if (op != nullptr) return operatorform(line, pos, *op, name);
    macrosyntaxmsg("Syntax: m%s \n", line + pos);
    return pos;
}
