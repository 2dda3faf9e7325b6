// The file-open dialog by file kind. The dialog itself is the platform's prompt;
// this builds its filters, title, default extension and initial folder from the
// kind and the initial path, and reports a cancel or a failure on the console.
#include <cstdio>
#include <iterator>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support.h"

namespace {

constexpr int filterentrylimit = 16256;  // an entry is begun only below this unit
constexpr int promptpathcap = 4096;      // bytes of the path the prompt may return
constexpr int statusbuffertoosmall = 0x3003;

struct filterentry {
    const char* description;  // two blanks before the parenthesis, as the dialog shows them
    const char* pattern;
};

constexpr filterentry scriptgroup[] = {
    {"Script Files  (*.txt;*.ini;*.hlv)", "*.TXT;*.INI;*.HLV"},
    {"Text Files  (*.txt)", "*.TXT"},
    {"INI Files  (*.ini)", "*.INI"},
};
constexpr filterentry imagegroup[] = {
    {"Image Files  (*.bmp;*.gif;*.avi;*.png;*.psd;*.jpg;*.jpe)", "*.BMP;*.GIF;*.AVI;*.PNG;*.PSD;*.JPG;*.JPE"},
    {"BMP Files  (*.bmp)", "*.BMP"},
    {"PNG Files  (*.png)", "*.PNG"},
    {"PSD Files  (*.psd)", "*.PSD"},
    {"JPEG Files  (*.jpg;*.jpe)", "*.JPG;*.JPE"},
    {"GIF Files  (*.gif)", "*.GIF"},
    {"AVI Files  (*.avi)", "*.AVI"},
};
constexpr filterentry allfiles = {"All Files  (*.*)", "*.*"};

struct kindrow {
    const char* title;
    const char* defext;     // "" for none
    filterentry own;        // kinds 4 to 8: their single format
    const char* ownext;     // its test text: the extension that selects it
};

constexpr kindrow kinds[] = {
    {"Open File", "txt", {}, nullptr},
    {"Open Image File", "bmp", {}, nullptr},
    {"Open Script File", "txt", {}, nullptr},
    {"Open Source File", "", {}, nullptr},
    {"Open MMD Motion File", "vmd", {"MMD Motion File  (*.vmd)", "*.VMD"}, ".VMD"},
    {"Open VRM Model File", "vrm", {"VRM Model File  (*.vrm)", "*.VRM"}, ".VRM"},
    {"Open MMD Model File", "pmx", {"MMD Model File  (*.pmx)", "*.PMX"}, ".PMX"},
    {"Open VRM-Animation File", "vrma", {"VRM-Animation File  (*.vrma)", "*.VRMA"}, ".VRMA"},
    {"Open BVH Motion File", "bvh", {"BVH Motion File  (*.bvh)", "*.BVH"}, ".BVH"},
};
constexpr int kindcount = static_cast<int>(std::size(kinds));

// Extension test texts of kinds 1 to 3: the filter index and default extension each selects.
struct extrow {
    const char* test;
    int index;
    const char* defext;
};
constexpr extrow imageexts[] = {
    {".BMP", 2, "bmp"}, {".PNG", 3, "png"}, {".PSD", 4, "psd"},
    {".JPG", 5, "jpg"}, {".GIF", 6, "gif"}, {".AVI", 7, "avi"},
};
constexpr extrow scriptexts[] = {{".TXT", 2, "txt"}, {".INI", 3, "ini"}};
constexpr extrow sourceexts[] = {
    {".TXT", 2, "txt"}, {".INI", 3, "ini"}, {".BMP", 5, "bmp"}, {".PNG", 6, "png"},
    {".PSD", 7, "psd"}, {".JPG", 8, "jpg"}, {".GIF", 9, "gif"}, {".AVI", 10, "avi"},
};

// The save dialog: one entry per format, image formats before script formats.
constexpr filterentry saveimages[] = {
    {"BMP File  (*.bmp)", "*.bmp"}, {"PNG File  (*.png)", "*.png"}, {"PSD File  (*.psd)", "*.psd"},
    {"JPEG File  (*.jpg)", "*.jpg"}, {"AVI File  (*.avi)", "*.avi"},
};
constexpr filterentry savescripts[] = {
    {"Text File  (*.txt)", "*.TXT"}, {"INI File  (*.ini)", "*.INI"}, {"Halvory Script  (*.hlv)", "*.HLV"},
};
constexpr filterentry savevmd = {"VMD File  (*.vmd)", "*.vmd"};
constexpr const char* savetitles[] = {
    "Save File", "Save Image File", "Save Text File", "Save File", "Save MMD Motion File",
    "Save VRM Model File", "Save MMD Model File", "Save VRM-Animation File", "Save BVH Motion File",
};
static_assert(std::size(savetitles) == std::size(kinds));

struct statusline {
    int status;
    const char* line;
};
constexpr statusline statuslines[] = {
    {0xFFFF, "CDERR_DIALOGFAILURE.\n"},  {0x0006, "CDERR_FINDRESFAILURE.\n"},
    {0x0004, "CDERR_NOHINSTANCE.\n"},    {0x0002, "CDERR_INITIALIZATION.\n"},
    {0x000B, "CDERR_NOHOOK.\n"},         {0x0008, "CDERR_LOCKRESFAILURE.\n"},
    {0x0003, "CDERR_NOTEMPLATE.\n"},     {0x0007, "CDERR_LOADRESFAILURE.\n"},
    {0x0001, "CDERR_STRUCTSIZE.\n"},     {0x0005, "CDERR_LOADSTRFAILURE.\n"},
    {0x3003, "FNERR_BUFFERTOOSMALL.\n"}, {0x0009, "CDERR_MEMALLOCFAILURE.\n"},
    {0x3002, "FNERR_INVALIDFILENAME.\n"}, {0x000A, "CDERR_MEMLOCKFAILURE.\n"},
    {0x3001, "FNERR_SUBCLASSFAILURE.\n"},
};

// An ASCII text in the record's unit type, cut to size - 1 units.
template <class C>
void widen(C* dst, const char* src, int size)
{
    int i = 0;
    for (; src[i] != '\0' && i < size - 1; i++) dst[i] = static_cast<C>(src[i]);
    dst[i] = 0;
}

template <class C>
int length(const C* s, int limit)
{
    int n = 0;
    while (n < limit && s[n] != 0) n++;
    return n;
}

template <class C>
struct filterwriter {
    C* list;
    int pos = 0;

    void text(const char* s)
    {
        for (; *s != '\0'; s++) list[pos++] = static_cast<C>(*s);
        list[pos++] = 0;
    }
    void entry(const filterentry& e)
    {
        if (pos >= filterentrylimit) return;  // an entry is under 128 units: it always fits
        text(e.description);
        text(e.pattern);
    }
    void group(const filterentry* first, std::size_t n)
    {
        for (std::size_t i = 0; i < n; i++) entry(first[i]);
    }
};

// The path functions by unit type.
int pathdir(char* d, const char* p) { return getfiledir(d, p); }
int pathdir(char16_t* d, const char16_t* p) { return getfiledirW(d, p); }
int pathname(char* d, const char* p) { return getfilename(d, p); }
int pathname(char16_t* d, const char16_t* p) { return getfilenameW(d, p); }
int pathext(char* d, const char* p) { return getfileext(d, p); }
int pathext(char16_t* d, const char16_t* p) { return getfileextW(d, p); }
int pathcut(char* p) { return cutlastslash(p); }
int pathcut(char16_t* p) { return cutlastslashW(p); }

int pathprefix(const char* t, const char* p) { return chkifprefix(t, p); }
int pathprefix(const char16_t* t, const char16_t* p) { return chkifprefixW(t, p); }

// The extension begins with the test text, letters compared without regard to case.
template <class C>
bool extbegins(const C* ext, const char* test)
{
    C t[8];
    widen(t, test, 8);
    return pathprefix(ext, t) == 0;
}

template <class Rec, class C>
int setup(Rec* rec, int kind, const C* initpath)
{
    if (kind < 0 || kind >= kindcount) kind = 0;
    const kindrow& row = kinds[kind];

    // The parts of the initial path; one too long for the record is not used.
    static C empty[1] = {0};
    if (length(initpath, dlginitsize) >= dlginitsize) initpath = empty;
    static C name[dlginitsize];
    static C ext[dlginitsize];
    pathdir(rec->initdir, initpath);
    pathcut(rec->initdir);
    pathname(name, initpath);
    if (length(name, dlgpathsize) < dlgpathsize)
        std::memcpy(rec->initname, name, sizeof rec->initname);
    else
        rec->initname[0] = 0;
    pathext(ext, initpath);

    // The kind's own format, the script group, the image group, all files.
    filterwriter<C> w{rec->filter};
    if (kind >= 4) w.entry(row.own);
    if ((kind & 2) != 0 && kind <= 3) w.group(scriptgroup, std::size(scriptgroup));
    if ((kind & 1) != 0 && kind <= 3) w.group(imagegroup, std::size(imagegroup));
    w.entry(allfiles);
    rec->filter[w.pos++] = 0;
    rec->filter[w.pos++] = 0;

    // Title and default extension by kind.
    widen(rec->title, row.title, sizeof rec->title / sizeof rec->title[0]);
    const char* defext = row.defext;

    // The filter that the initial extension selects, and its default extension.
    rec->filterindex = 0;
    std::span<const extrow> tests;
    if (kind == 1) tests = imageexts;
    if (kind == 2) tests = scriptexts;
    if (kind == 3) tests = sourceexts;
    for (const extrow& t : tests) {
        if (extbegins(ext, t.test)) {
            rec->filterindex = t.index;
            defext = t.defext;
            break;
        }
    }
    if (row.ownext != nullptr && extbegins(ext, row.ownext)) rec->filterindex = 1;
    widen(rec->defext, defext, sizeof rec->defext / sizeof rec->defext[0]);
    return 0;
}

// The status lines of a dialog that returned no file; -1.
int reportstatus(int status)
{
    std::printf("(stat=%04X).\n", static_cast<unsigned>(status));
    for (const statusline& s : statuslines) {
        if (s.status == status) {
            std::printf("%s", s.line);
            break;
        }
    }
    return -1;
}

// The console lines of an open dialog that returned no file; -1.
int reportfailure(int status)
{
    if (status == 0)
        std::printf("\nCanceled File-Open Dialog Box. ");
    else
        std::printf("\nFailed Opening File-Open Dialog Box: %04X ", 0u);  // the dialog call's own result
    return reportstatus(status);
}

// The prompt's result as a dialog status: 0 chosen, else the status (0 a cancel).
int promptstatus(int rc)
{
    return rc == -2 ? statusbuffertoosmall : 0;
}

}  // namespace

int openfiledlgsetup(openfilerec* rec, int kind, const char* initpath)
{
    return setup(rec, kind, initpath);
}

int openfiledlgsetupW(openfilerecW* rec, int kind, const char16_t* initpath)
{
    return setup(rec, kind, initpath);
}

namespace {

// The open dialog with title in place of the kind's when it is neither null nor empty.
int opendialog(char* out, int kind, const char* initpath, const char* title)
{
    static openfilerec rec;
    openfiledlgsetup(&rec, kind, initpath);
    if (title == nullptr || title[0] == '\0') title = rec.title;
    plat_fileprompt prompt{title, rec.filter, rec.filterindex, rec.initdir, rec.defext};
    static char path[promptpathcap];
    int rc = plat_promptopenfile(&prompt, path, sizeof path);
    if (rc != 0) return reportfailure(promptstatus(rc));
    if (std::strlen(path) >= dlgpathsize) return reportfailure(statusbuffertoosmall);
    if (out != nullptr) std::memcpy(out, path, std::strlen(path) + 1);
    return 0;
}

int opendialogW(char16_t* out, int kind, const char16_t* initpath, const char16_t* titleW)
{
    static openfilerecW rec;
    openfiledlgsetupW(&rec, kind, initpath);
    if (titleW == nullptr || titleW[0] == 0) titleW = rec.title;
    // The prompt takes UTF-8: the texts converted, the filter list entry by entry.
    static char filter[filterlistsize];
    static char initdir[dlginitsize * 3];
    static char title[dlginitsize * 3];
    char defext[8];
    int pos = 0;
    for (const char16_t* f = rec.filter; f[0] != 0;) {  // a description, then its pattern
        for (int part = 0; part < 2; part++) {
            int n = plat_utf16toutf8(f, filter + pos, static_cast<std::size_t>(filterlistsize - 2 - pos));
            if (n < 0) {  // not reached: the texts are short and ASCII
                filter[pos] = '\0';
                n = 0;
            }
            pos += n + 1;
            f += length(f, filterlistsize) + 1;
        }
    }
    filter[pos] = '\0';
    filter[pos + 1] = '\0';
    if (plat_utf16toutf8(titleW, title, sizeof title) < 0) title[0] = '\0';
    plat_utf16toutf8(rec.defext, defext, sizeof defext);
    if (plat_utf16toutf8(rec.initdir, initdir, sizeof initdir) < 0) initdir[0] = '\0';

    plat_fileprompt prompt{title, filter, rec.filterindex, initdir, defext};
    static char path[promptpathcap];
    int rc = plat_promptopenfile(&prompt, path, sizeof path);
    if (rc != 0) return reportfailure(promptstatus(rc));
    static char16_t pathW[promptpathcap];
    int n = plat_utf8toutf16(path, pathW, promptpathcap);
    if (n < 0 || n >= dlgpathsize) return reportfailure(statusbuffertoosmall);
    if (out != nullptr) unistrcpy(out, pathW);
    return 0;
}

}  // namespace

int openfiledlg(char* out, int kind, const char* initpath) { return opendialog(out, kind, initpath, nullptr); }
int openfiledlgW(char16_t* out, int kind, const char16_t* initpath) { return opendialogW(out, kind, initpath, nullptr); }

int openfiledlgt(char* out, int kind, const char* initpath, const char* title)
{
    return opendialog(out, kind, initpath, title);
}

int openfiledlgtW(char16_t* out, int kind, const char16_t* initpath, const char16_t* title)
{
    return opendialogW(out, kind, initpath, title);
}

namespace {

// The extension a filter's pattern names: ".bmp" for "*.bmp"; empty for "*.*" or a
// pattern of several extensions.
std::string patternext(const char* pattern)
{
    std::string p = pattern;
    if (p.size() < 3 || p.compare(0, 2, "*.") != 0 || p == "*.*" || p.find(';') != std::string::npos) return "";
    return p.substr(1);
}

// The directory, name, body and extension lines of a path.
struct pathparts {
    std::string dir, name, body, ext;
};

pathparts splitpath(const char* path, bool dirwithslash)
{
    std::string buf(std::strlen(path) + 1, '\0');
    pathparts parts;
    getfiledir(buf.data(), path);
    if (!dirwithslash) cutlastslash(buf.data());
    parts.dir = buf.c_str();
    getfilename(buf.data(), path);
    parts.name = buf.c_str();
    cutfileext(buf.data(), parts.name.c_str());
    parts.body = buf.c_str();
    getfileext(buf.data(), dirwithslash ? parts.name.c_str() : path);
    parts.ext = buf.c_str();
    return parts;
}

void printparts(const pathparts& parts)
{
    std::printf("Initdir: %s \n", parts.dir.c_str());
    std::printf("Initfname: %s \n", parts.name.c_str());
    std::printf("Initbody: %s \n", parts.body.c_str());
    std::printf("Initext: %s \n", parts.ext.c_str());
}

int savefailure(int status)
{
    std::printf("\nFailed Opening File-Save Dialog Box: %04X ", 0u);  // the dialog call's own result
    return reportstatus(status);
}

}  // namespace

int savefiledlg(char* out, int kind, const char* initpath)
{
    if (kind < 0 || kind >= kindcount) kind = 0;
    std::printf("Initpath: %s \n", initpath);
    pathparts init = splitpath(initpath, false);
    printparts(init);

    // The kind's own format, the image entries, the script entries, all files.
    std::vector<filterentry> entries;
    if (kind == 4) entries.push_back(savevmd);
    if (kind > 4) entries.push_back(kinds[kind].own);
    if ((kind & 1) != 0 && kind <= 3) entries.insert(entries.end(), std::begin(saveimages), std::end(saveimages));
    if ((kind & 2) != 0 && kind <= 3) entries.insert(entries.end(), std::begin(savescripts), std::end(savescripts));
    entries.push_back(allfiles);
    static char filter[filterlistsize];
    filterwriter<char> w{filter};
    for (const filterentry& e : entries) w.entry(e);
    filter[w.pos++] = '\0';
    filter[w.pos++] = '\0';
    std::printf("Confirm: ");
    for (const filterentry& e : entries) std::printf("%s|%s|", e.description, e.pattern);
    std::printf("\n");

    // The first filter whose extension the initial extension begins with, from 1.
    int index = 0;
    for (std::size_t i = 0; i < entries.size() && index == 0; i++) {
        std::string ext = patternext(entries[i].pattern);
        if (!ext.empty() && chkifprefix(init.ext.c_str(), ext.c_str()) == 0) index = static_cast<int>(i) + 1;
    }
    std::printf("Initial Filter: %d (%s).\n", index, entries[static_cast<std::size_t>(index > 0 ? index - 1 : 0)].pattern);

    plat_fileprompt prompt{savetitles[kind], filter, index, init.dir.c_str(), ""};
    static char path[promptpathcap];
    int chosen = 0;
    int rc = plat_promptsavefile(&prompt, init.body.c_str(), path, sizeof path, &chosen);
    if (rc != 0) return savefailure(promptstatus(rc));
    std::printf("Ret Path  : %s \n", path);
    std::printf("Ret Filter: %d \n", chosen);
    pathparts ret = splitpath(path, true);
    printparts(ret);

    std::string ext = chosen >= 1 && chosen <= static_cast<int>(entries.size())
                          ? patternext(entries[static_cast<std::size_t>(chosen - 1)].pattern)
                          : "";
    if (ext.empty()) ext = ret.ext;  // all files: the name keeps its own extension
    std::string full = ret.dir + ret.body + ext;
    std::printf("Assigned Ext   : %s \n", ext.c_str());
    std::printf("Reconstructed FName : %s \n", full.c_str());
    if (full.size() >= static_cast<std::size_t>(dlgpathsize)) return savefailure(statusbuffertoosmall);
    if (out != nullptr) std::memcpy(out, full.c_str(), full.size() + 1);
    return 0;
}
