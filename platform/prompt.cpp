// The file-open prompt that stands in for the system's file-open dialog: a question
// on stderr answered by one line of standard input.
#include "platform.h"

#include <climits>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A null-terminated array of answers; while it is set, readline takes lines from it instead of
// standard input, and promptruns succeeds without a terminal.
const char* const* scriptlines = nullptr;  // the test hook's lines, nullptr: standard input
// Index of the next unread script line, reset to 0 by plat_setpromptlines.
int scriptnext = 0;

enum class linestatus { line, end, toolong };

// One line without its line end.
linestatus readline(std::string* line)
{
    line->clear();
    if (scriptlines != nullptr) {
        const char* next = scriptlines[scriptnext];
        // The null entry ends the script; scriptnext stays on it, so every later read also returns
        // end.
        if (next == nullptr) return linestatus::end;
        scriptnext++;
        *line = next;
    } else {
        int c;
        bool toolong = false;
        while ((c = std::fgetc(stdin)) != EOF && c != '\n') {
            // At most PATH_MAX characters are kept; the rest of the line is still read, so the
            // next read starts on the following line.
            if (line->size() < PATH_MAX)
                line->push_back(static_cast<char>(c));
            else
                toolong = true;  // read to the line end all the same
        }
        if (toolong) return linestatus::toolong;
        // A last line without a line end still counts as a line; only end of input with nothing
        // read is end, while a bare "\n" gives an empty line.
        if (c == EOF && line->empty()) return linestatus::end;
    }
    while (!line->empty() && line->back() == '\r') line->pop_back();
    return linestatus::line;
}

bool isregularfile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The title and the numbered filters, the selected one marked.
void showfilters(const char* title, const char* filters, int filterindex)
{
    std::fprintf(stderr, "\n%s\n", title);
    // An index below 1 marks the first filter.
    int selected = filterindex < 1 ? 1 : filterindex;
    int n = 1;
    // filters holds name and pattern pairs, each ended by NUL, with an empty name after the last
    // pair; "Text\0*.txt\0\0" prints " * 1. Text   *.txt".
    for (const char* f = filters; f[0] != '\0'; n++) {
        const char* pattern = f + std::strlen(f) + 1;
        std::fprintf(stderr, " %c %d. %s   %s\n", n == selected ? '*' : ' ', n, f, pattern);
        f = pattern + std::strlen(pattern) + 1;
    }
}

// The initial folder, the current directory when it is empty.
std::string startfolder(const char* folder)
{
    std::string dir = folder;
    if (dir.empty()) {
        char cwd[PATH_MAX];
        // When getcwd fails, dir stays empty, and infolder then returns names as typed.
        if (getcwd(cwd, sizeof cwd) != nullptr) dir = cwd;
    }
    return dir;
}

// A name taken in folder when it does not begin at the root.
std::string infolder(const std::string& folder, const std::string& name)
{
    // name is never empty here, because ask returns 0 only for a non-empty line, so name[0] is in
    // range.
    if (name[0] == '/' || folder.empty()) return name;
    // Folder "/home/u" and "a.txt" give "/home/u/a.txt"; folder "/" gives "/a.txt".
    return folder + (folder.back() == '/' ? "" : "/") + name;
}

bool isdirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The filter number a line holds alone, or 0.
int filternumber(const std::string& line, int count)
{
    // No more than four digits are taken, so n stays at most 9999; "0" and numbers above count
    // give 0, so the line is read as a file name.
    if (line.empty() || line.size() > 4) return 0;
    int n = 0;
    for (char c : line) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= count ? n : 0;
}

int countfilters(const char* filters)
{
    int n = 0;
    for (const char* f = filters; f[0] != '\0'; n++) {
        const char* pattern = f + std::strlen(f) + 1;
        f = pattern + std::strlen(pattern) + 1;
    }
    return n;
}

bool promptruns()
{
    // Without a script and without a terminal on standard input, both prompts return -1 at once.
    return scriptlines != nullptr || plat_stdinisterminal();
}

// Asks on stderr and reads the answer: 0 a non-empty line, -1 an empty line or the end
// of input (a cancel), -2 a line too long to take.
int ask(const char* question, std::string* line)
{
    std::fprintf(stderr, "%s", question);
    std::fflush(stderr);
    linestatus got = readline(line);
    if (got == linestatus::end) {
        // Ends the question's line, since no answer was echoed.
        std::fprintf(stderr, "\n");
        return -1;
    }
    // A line that is too long ends the prompt with -2 instead of asking again.
    if (got == linestatus::toolong) return -2;
    return line->empty() ? -1 : 0;
}

}  // namespace

int plat_promptopenfile(const plat_fileprompt* prompt, char* path, std::size_t cap)
{
    // Returns 0 with the path, -1 on a cancel or when the prompt cannot run, -2 for a line or a
    // path too long for cap.
    if (!promptruns()) return -1;

    std::string folder = startfolder(prompt->folder);
    showfilters(prompt->title, prompt->filters, prompt->filterindex);
    std::fprintf(stderr, "Folder: %s\n", folder.c_str());
    if (prompt->defext[0] != '\0') std::fprintf(stderr, "Default extension: %s\n", prompt->defext);

    std::string line;
    for (;;) {
        if (int rc = ask("File name: ", &line); rc != 0) return rc;

        std::string full = infolder(folder, line);
        if (!isregularfile(full)) {
            std::size_t slash = full.rfind('/');
            // The dot is looked for only after the last slash, so "/d/v1.2/notes" counts as having
            // no extension and, with the default extension "txt", "/d/v1.2/notes.txt" is tried.
            bool hasext = full.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
            // The extension is added only when that file exists; if not, the message below shows
            // the name as typed.
            if (!hasext && prompt->defext[0] != '\0' && isregularfile(full + "." + prompt->defext))
                full += std::string(".") + prompt->defext;
        }
        if (isregularfile(full)) {
            if (full.size() >= cap) return -2;
            std::memcpy(path, full.c_str(), full.size() + 1);
            return 0;
        }
        std::fprintf(stderr, "File not found: %s\n", full.c_str());
    }
}

int plat_promptsavefile(const plat_fileprompt* prompt, const char* name, char* path, std::size_t cap,
                        int* filterindex)
{
    if (!promptruns()) return -1;

    std::string folder = startfolder(prompt->folder);
    int count = countfilters(prompt->filters);
    // Numbered lines change this local choice, which reaches *filterindex only when a path is
    // returned.
    int selected = prompt->filterindex < 1 ? 1 : prompt->filterindex;
    std::string line;
    for (bool show = true;;) {
        if (show) {
            showfilters(prompt->title, prompt->filters, selected);
            std::fprintf(stderr, "Folder: %s\n", folder.c_str());
            std::fprintf(stderr, "Name: %s\n", name);
            show = false;
        }
        if (int rc = ask("Save as: ", &line); rc != 0) return rc;

        // With three filters, a bare "2" selects the second filter and shows the list again, so a
        // file named "2" has to be entered as "./2".
        if (int n = filternumber(line, count); n != 0) {
            selected = n;
            show = true;
            continue;
        }
        std::string full = infolder(folder, line);
        std::size_t slash = full.rfind('/');
        // Folder of the full name: "a.txt" with an empty folder gives ".", "/a.txt" gives "/",
        // "/x/a.txt" gives "/x".
        std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : full.substr(0, slash);
        if (!isdirectory(dir)) {
            std::fprintf(stderr, "Folder not found: %s\n", dir.c_str());
            continue;
        }
        if (isdirectory(full)) {
            std::fprintf(stderr, "This is a folder: %s\n", full.c_str());
            continue;
        }
        struct stat st;
        // Any existing entry that is not a folder needs an exact "y"; any other answer, an empty
        // one included, asks for the name again, and end of input cancels with -1.
        if (stat(full.c_str(), &st) == 0) {
            std::fprintf(stderr, "%s exists. Overwrite? (y/n) ", full.c_str());
            std::fflush(stderr);
            std::string answer;
            if (readline(&answer) == linestatus::end) {
                std::fprintf(stderr, "\n");
                return -1;
            }
            if (answer != "y") continue;
        }
        // A path too long for cap ends the prompt with -2 instead of asking again.
        if (full.size() >= cap) return -2;
        std::memcpy(path, full.c_str(), full.size() + 1);
        *filterindex = selected;
        return 0;
    }
}

// lines must end with nullptr and outlive the prompts that read them; passing nullptr brings back
// standard input.
void plat_setpromptlines(const char* const* lines)
{
    scriptlines = lines;
    scriptnext = 0;
}
