// The name dictionary, the key counts of the loaded motion and list.txt.
#include <cstdio>
#include <cstring>
#include <string>

#include "motion/motion.h"
#include "platform/platform.h"
#include "separator.h"
#include "support/support.h"

namespace {

// Process-wide and never emptied in a run: names keep their numbers across inputs.
char dictnames[dicttables][dictslots][dictnamebytes];
std::int32_t dictcounts[dicttables];

bool dicttableok(int table) { return table >= 0 && table < dicttables; }

// The key counts in use and the widest name among those with keys.
int columnwidth(int table, const std::int32_t* counts)
{
    int width = 0;
    for (int n = 1; n <= dictcounts[table]; n++) {
        if (counts[n] < 1) continue;
        int len = static_cast<int>(std::strlen(dictnames[table][n - 1]));
        if (len > width) width = len;
    }
    return width;
}

// One line to the console (ending in LF) and to the file (ending in CR LF). The
// writer's failures are looked at once, when the file is closed.
void listline(const std::string& body)
{
    sjisprintf("%s\n", body.c_str());
    for (char c : body) wfputbyte(static_cast<unsigned char>(c));
    wfputbyte('\r');
    wfputbyte('\n');
}

std::string format(const char* form, int n, int count, const char* name)
{
    char head[128];
    std::snprintf(head, sizeof head, form, n, count);
    return std::string(head) + name + "  ";
}

// The name lines of one table: number, key count, raw name, filler to the column
// width, the name's bytes in hex.
void namelines(int table, const std::int32_t* counts, const char* form)
{
    const int width = columnwidth(table, counts);
    for (int n = 1; n <= dictcounts[table]; n++) {
        const char* name = dictnames[table][n - 1];
        const int len = static_cast<int>(std::strlen(name));
        std::string line = format(form, n, counts[n], name);
        if (width > len) line.append(static_cast<std::size_t>(width - len), ' ');
        for (int i = 0; i < len; i++) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(name[i]));
            line += hex;
        }
        listline(line);
    }
}

// Numbers the name of each key in table and counts the key under its number.
template <typename keytype>
void countkeys(int table, std::int32_t* counts, const keytype* keys, std::int32_t n)
{
    char name[namebytes + 1] = {};
    for (std::int32_t i = 0; i < n; i++) {
        std::memcpy(name, keys[i].name, namebytes);
        const int number = dictfindoradd(table, name);
        if (number > 0)
            counts[number]++;
        else
            sjisprintf("Cannot find (%d): %s \n", number, name);
    }
}

}  // namespace

std::int32_t chkbonekeycnt[dictcounters];
std::int32_t chkmorphkeycnt[dictcounters];

int dictadd(int table, const char* name)
{
    if (!dicttableok(table) || dictcounts[table] >= dictslots) return 0;
    char* slot = dictnames[table][dictcounts[table]];
    std::size_t n = std::strlen(name);
    if (n > dictnamebytes - 1) n = dictnamebytes - 1;
    std::memcpy(slot, name, n);
    slot[n] = '\0';
    return ++dictcounts[table];
}

int dictmatch(int table, const char* name, int n)
{
    if (!dicttableok(table) || n < 1 || n > dictcounts[table]) return -1;
    const auto* s = reinterpret_cast<const unsigned char*>(name);
    const auto* p = reinterpret_cast<const unsigned char*>(dictnames[table][n - 1]);
    std::size_t i = 0, k = 0;
    while (p[k] != 0) {
        const bool pair = issjislead(s[i]) != 0 && s[i + 1] != 0;  // a whole double-byte character
        if (s[i] == p[k]) {
            i++;
            k++;
        } else if (s[i] != 0 && p[k] == '*') {
            return 0;
        } else if (pair && p[k] == '?') {
            i += 2;
            k++;
        } else if (s[i] != 0 && p[k] == '?') {
            i++;
            k++;
        } else if (pair && p[k] == 0x81 && p[k + 1] == 0x48) {  // the full-width question mark
            i += 2;
            k += 2;
        } else {
            return -1;
        }
    }
    return s[i] == 0 ? 0 : -1;
}

int dictfindoradd(int table, const char* name)
{
    if (!dicttableok(table)) return 0;
    for (int n = dictcounts[table]; n >= 1; n--)
        if (dictmatch(table, name, n) == 0) return n;
    return dictadd(table, name);
}

int dictgetname(int table, char* out, int n)
{
    if (!dicttableok(table) || n < 1 || n > dictcounts[table]) return -1;
    std::memcpy(out, dictnames[table][n - 1], dictnamebytes);
    return 0;
}

int dictcount(int table) { return dicttableok(table) ? dictcounts[table] : 0; }

void dicttestreset()
{
    std::memset(dictnames, 0, sizeof dictnames);
    std::memset(dictcounts, 0, sizeof dictcounts);
}

int vmdchkMEM()
{
    std::memset(chkbonekeycnt, 0, sizeof chkbonekeycnt);
    std::memset(chkmorphkeycnt, 0, sizeof chkmorphkeycnt);
    if (vmddat == nullptr) {
        std::printf("Fail: vmdreadfromMEM(): data already lost. \n");
        return -1;
    }
    if (maxalloc <= 0) {
        std::printf("Fail: vmdreadfromMEM(): maxalloc < 0. \n");
        return -1;
    }
    if (numdat < 0) {
        std::printf("Fail: vmdreadfromMEM(): actual num dat < 0. \n");
        return -1;
    }
    countkeys(dictbones, chkbonekeycnt, vmddat, numdat);
    countkeys(dictmorphs, chkmorphkeycnt, morphdat, nummorphdat);
    std::printf("OK. \n");
    return 0;
}

int listoutput()
{
    int rc = chkoutputnotinput(listpath, listpathW);  // a listing never replaces the input it lists
    if (rc != 0) return rc;
    rc = wfopen(listpath.c_str());
    if (rc != 0) {
        ansipathfailed = 0xFF;
        std::printf("Re-opening in UTF-16. \n");
        rc = wfopenW(listpathW.c_str());
        if (rc != 0) {
            widepathfailed = 0xFF;
            std::printf("Failed in re-opening in UTF-16. \n");
            userprintf("Other error in writing %s \n", listpath.c_str());
            return rc;
        }
    }
    rc = vmdchkMEM();
    if (rc != 0) std::printf(" -- vmdchkMEM() = %d \n", rc);

    listline((foundfilename[0] != '\0' ? std::string(foundfilename) : inputfilepart) + " ");
    listline(std::string("model: ") + lastmotionmodelname + " ");
    listline("-- Bones (" + std::to_string(dictcounts[dictbones]) + ") ");
    namelines(dictbones, chkbonekeycnt, " bone %d (%5d keys): ");
    listline("-- ");
    listline("-- Morphs (" + std::to_string(dictcounts[dictmorphs]) + ") ");
    namelines(dictmorphs, chkmorphkeycnt, " morph %d (%5d keys): ");
    listline("-- ");

    // A listing that did not reach the disk whole is a failed write, not "done".
    const bool failed = wfisclosed() != 0;
    const int closed = wfclose();
    if (closed == wfrefused) return rcopenfailed;  // refused when complete, as before the write
    if (closed != 0 || failed) return rcwritefailed;
    std::printf("done. \n");
    return 0;
}
