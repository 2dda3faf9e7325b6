// Message boxes on stderr: the text, and for a question its answer from the
// answer list of TARNWICK_BOX_ANSWERS, a typed line, or the default.
#include "platform.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr const char* answervar = "TARNWICK_BOX_ANSWERS";

struct boxkind {
    const char* icon;       // the icon's word on the title line
    int buttons[3];         // answers offered, the default first; 0 ends the list
};
constexpr boxkind kinds[] = {
    {"information", {plat_answerok, 0, 0}},
    {"warning", {plat_answerok, 0, 0}},
    {"information", {plat_answerok, plat_answercancel, 0}},
    {"information", {plat_answeryes, plat_answerno, 0}},
    {"information", {plat_answeryes, plat_answerno, plat_answercancel}},
};

// The answer list: read once (and again after plat_resetboxwords), then taken word by word.
struct wordcursor {
    bool loaded = false;
    std::string words;
    std::size_t next = 0;
    bool done = true;  // no word left
};
wordcursor cursor;

// The input hook: -1 the real standard input, 0 no terminal, 1 the given lines.
int hookterminal = -1;
const char* const* hooklines = nullptr;
int hooknext = 0;

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The answer a word names (any case), or 0.
int answerofword(std::string_view word)
{
    std::string w;
    for (char c : trim(word)) w += lower(c);
    if (w == "ok") return plat_answerok;
    if (w == "cancel") return plat_answercancel;
    if (w == "yes") return plat_answeryes;
    if (w == "no") return plat_answerno;
    return 0;
}

bool offers(const boxkind& k, int answer)
{
    for (int b : k.buttons)
        if (b != 0 && b == answer) return true;
    return false;
}

// The next word of the answer list; false when none is left.
bool nextword(std::string* word)
{
    if (!cursor.loaded) {
        cursor.loaded = true;
        const char* value = std::getenv(answervar);
        cursor.words = value != nullptr ? value : "";
        cursor.next = 0;
        cursor.done = value == nullptr || value[0] == '\0';
    }
    if (cursor.done) return false;
    std::size_t comma = cursor.words.find(',', cursor.next);
    if (comma == std::string::npos) {
        *word = cursor.words.substr(cursor.next);
        cursor.done = true;
    } else {
        *word = cursor.words.substr(cursor.next, comma - cursor.next);
        cursor.next = comma + 1;
    }
    return true;
}

bool terminalinput()
{
    if (hookterminal >= 0) return hookterminal != 0;
    return plat_stdinisterminal();
}

// One typed line without its line end; false at the end of input.
bool readline(std::string* line)
{
    line->clear();
    if (hookterminal == 1) {
        if (hooklines == nullptr || hooklines[hooknext] == nullptr) return false;
        *line = hooklines[hooknext++];
        return true;
    }
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n') line->push_back(static_cast<char>(c));
    return c != EOF || !line->empty();
}

// The text with CR LF and lone CR as LF, ending in LF.
void showtext(const char* text)
{
    std::string out;
    for (const char* p = text; *p != '\0'; p++) {
        if (*p == '\r') {
            out += '\n';
            if (p[1] == '\n') p++;
        } else {
            out += *p;
        }
    }
    if (out.empty() || out.back() != '\n') out += '\n';
    std::fputs(out.c_str(), stderr);
}

std::string buttonlist(const boxkind& k, const char* separator)
{
    std::string s;
    for (int b : k.buttons) {
        if (b == 0) break;
        if (!s.empty()) s += separator;
        s += plat_answername(b);
    }
    return s;
}

int reportanswer(int answer, const char* how)
{
    std::fprintf(stderr, "=> %s (%s)\n", plat_answername(answer), how);
    std::fflush(stderr);
    return answer;
}

}  // namespace

const char* plat_answername(int answer)
{
    switch (answer) {
    case plat_answerok: return "OK";
    case plat_answercancel: return "Cancel";
    case plat_answeryes: return "Yes";
    case plat_answerno: return "No";
    default: return "?";
    }
}

int plat_messagebox(const char* text, const char* title, int kind)
{
    if (kind < plat_boxinfo || kind > plat_boxyesnocancel) kind = plat_boxinfo;
    const boxkind& k = kinds[kind];
    const int fallback = k.buttons[0];

    std::fflush(stdout);  // the console text before the box stays before it on a shared terminal
    std::fprintf(stderr, "[%s] (%s)\n", title, k.icon);
    showtext(text);
    if (k.buttons[1] == 0) {
        std::fflush(stderr);
        return fallback;
    }
    std::fprintf(stderr, "Buttons: %s (default %s)\n", buttonlist(k, ", ").c_str(), plat_answername(fallback));

    std::string word;
    if (nextword(&word)) {
        int a = answerofword(word);
        if (offers(k, a)) return reportanswer(a, answervar);
        std::fprintf(stderr, "Note: %s word \"%s\" is not a button of this box.\n", answervar, word.c_str());
        return reportanswer(fallback, "default");
    }
    if (!terminalinput()) return reportanswer(fallback, "default, no terminal");
    for (;;) {
        std::fprintf(stderr, "Answer (%s) [%s]: ", buttonlist(k, "/").c_str(), plat_answername(fallback));
        std::fflush(stderr);
        std::string line;
        if (!readline(&line)) {
            std::fprintf(stderr, "\n");
            return reportanswer(fallback, "default, end of input");
        }
        if (trim(line).empty()) return reportanswer(fallback, "default, empty line");
        int a = answerofword(line);
        if (offers(k, a)) return reportanswer(a, "typed");
        std::fprintf(stderr, "\"%s\" is not a button of this box.\n", line.c_str());
    }
}

void plat_setboxinput(int terminal, const char* const* lines)
{
    hookterminal = terminal < 0 ? -1 : terminal > 0 ? 1 : 0;
    hooklines = lines;
    hooknext = 0;
}

void plat_resetboxwords()
{
    cursor = wordcursor{};
}
