// The file-open prompt that stands in for the system's file-open dialog: a question
// on stderr answered by one line of standard input.
#include "platform.h"

#include <climits>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const* scriptlines = nullptr;  // the test hook's lines, nullptr: standard input
int scriptnext = 0;

enum class linestatus { line, end, toolong };

// One line without its line end.
linestatus readline(std::string* line)
{
    line->clear();
    if (scriptlines != nullptr) {
        const char* next = scriptlines[scriptnext];
        if (next == nullptr) return linestatus::end;
        scriptnext++;
        *line = next;
    } else {
        int c;
        bool toolong = false;
        while ((c = std::fgetc(stdin)) != EOF && c != '\n') {
            if (line->size() < PATH_MAX)
                line->push_back(static_cast<char>(c));
            else
                toolong = true;  // read to the line end all the same
        }
        if (toolong) return linestatus::toolong;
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

void showprompt(const plat_fileprompt* prompt, const std::string& folder)
{
    std::fprintf(stderr, "\n%s\n", prompt->title);
    int selected = prompt->filterindex < 1 ? 1 : prompt->filterindex;
    int n = 1;
    for (const char* f = prompt->filters; f[0] != '\0'; n++) {
        const char* pattern = f + std::strlen(f) + 1;
        std::fprintf(stderr, " %c %d. %s   %s\n", n == selected ? '*' : ' ', n, f, pattern);
        f = pattern + std::strlen(pattern) + 1;
    }
    std::fprintf(stderr, "Folder: %s\n", folder.c_str());
    if (prompt->defext[0] != '\0') std::fprintf(stderr, "Default extension: %s\n", prompt->defext);
}

}  // namespace

int plat_promptopenfile(const plat_fileprompt* prompt, char* path, std::size_t cap)
{
    bool terminal = scriptlines != nullptr || plat_stdinisterminal();
    if (!terminal) return -1;

    std::string folder = prompt->folder;
    if (folder.empty()) {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) != nullptr) folder = cwd;
    }
    showprompt(prompt, folder);

    std::string line;
    for (;;) {
        std::fprintf(stderr, "File name: ");
        std::fflush(stderr);
        linestatus got = readline(&line);
        if (got == linestatus::end) {
            std::fprintf(stderr, "\n");
            return -1;
        }
        if (got == linestatus::toolong) return -2;
        if (line.empty()) return -1;

        std::string full = line;
        if (line[0] != '/' && !folder.empty()) full = folder + (folder.back() == '/' ? "" : "/") + line;
        if (!isregularfile(full)) {
            std::size_t slash = full.rfind('/');
            bool hasext = full.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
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

void plat_setpromptlines(const char* const* lines)
{
    scriptlines = lines;
    scriptnext = 0;
}
