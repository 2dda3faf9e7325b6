/*
 * Checks that the reset table of options/testreset.cpp lists every file-scope variable of the
 * options sources and of support/runstate.cpp, and that opttestreset puts back the values the
 * first opttestsave snapshot saw. The coverage tests read each source under SOURCEDIR, blank out
 * comments, literals and preprocessor lines with codeonly, then let definedvariables cut the
 * file-scope text into ';'-ended statements that declarednames splits into declarator names. Those
 * names are looked up in the set that tablenames builds from opttestitems. The restore test
 * compares byte snapshots with opttestdiff, which names the first item that differs.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "options/options.h"
#include "options/testreset.h"
#include "support/support.h"

namespace {

// Reads the whole file a byte at a time; a missing or unreadable file yields an empty string, so
// the parse that follows finds no names instead of failing.
std::string readsource(const char* relative)
{
    std::string text;
    std::string path = std::string(SOURCEDIR) + "/" + relative;
    if (std::FILE* fp = std::fopen(path.c_str(), "rb")) {
        for (int c; (c = std::fgetc(fp)) != EOF;) text += static_cast<char>(c);
        std::fclose(fp);
    }
    // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions that return
    // void.
    EXPECT_FALSE(text.empty()) << path;
    return text;
}

// The text without comments, string and character literals and preprocessor lines.
std::string codeonly(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        // Tested on the output, which already holds any leading spaces, so only a '#' in the very
        // first column counts as a preprocessor line.
        bool linestart = out.empty() || out.back() == '\n';
        if (linestart && c == '#') {
            while (i < text.size() && text[i] != '\n') i++;
            // The newline itself is left for the loop's increment to skip, and one is appended so
            // that line starts are kept for the next '#' test.
            out += '\n';
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') i++;
            out += '\n';
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i = text.find("*/", i + 2);
            if (i == std::string::npos) break;
            i++;
            // A space keeps the tokens on either side of the comment apart.
            out += ' ';
        } else if (c == '"' || c == '\'') {
            for (i++; i < text.size() && text[i] != c; i++)
                if (text[i] == '\\') i++;
            // A backslash skips the escaped character, so "a\"b" ends at its real closing quote;
            // the literal becomes the token 0, so no ';', ',' or brace inside it can split a
            // statement.
            out += "0";
        } else {
            out += c;
        }
    }
    return out;
}

std::string trim(const std::string& s)
{
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    // For "  ab " b is 2 and the last non-blank is 3, giving substr(2, 2) == "ab".
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

bool identchar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The names a variable definition at file scope declares: one per declarator, the
// last identifier before its brackets or initializer.
void declarednames(const std::string& statement, std::vector<std::string>* names)
{
    // The prefix tests below use rfind(skip, 0) == 0, which matches only at the start; "const "
    // has its space so that identifiers merely beginning with those letters are kept.
    std::string s = trim(statement);
    // Constants, declarations, and internal names the table cannot reach.
    for (const char* skip : {"static", "using", "typedef", "template", "extern", "constexpr", "const ", "constinit"})
        if (s.rfind(skip, 0) == 0) return;
    std::vector<std::string> declarators;
    int depth = 0;
    std::string part;
    // Commas split declarators only at depth 0, so "int a[2] = {1, 2}, b" gives "int a[2] = {1,
    // 2}" and " b".
    for (char c : s) {
        if (c == '(' || c == '[' || c == '{') depth++;
        if (c == ')' || c == ']' || c == '}') depth--;
        if (c == ',' && depth == 0) {
            declarators.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    declarators.push_back(part);
    for (std::string d : declarators) {
        d = d.substr(0, d.find('='));
        d = d.substr(0, d.find('{'));
        // Any '(' left before the initializer makes the whole statement count as a function
        // declaration, and the remaining declarators are not read.
        if (d.find('(') != std::string::npos) return;  // a function declaration
        d = trim(d.substr(0, d.find('[')));
        // Walks back over identifier characters from the end: "float kLA = 1.0f" becomes "float
        // kLA" and yields kLA; "char nameLAKE[32]" yields nameLAKE.
        std::size_t end = d.size();
        std::size_t begin = end;
        while (begin > 0 && identchar(d[begin - 1])) begin--;
        if (begin < end) names->push_back(d.substr(begin, end - begin));
    }
}

// The variables a source file defines at file scope, outside namespaces, functions
// and records.
std::vector<std::string> definedvariables(const char* relative)
{
    const std::string code = codeonly(readsource(relative));
    std::vector<std::string> names;
    std::string statement;
    for (std::size_t i = 0; i < code.size(); i++) {
        char c = code[i];
        if (c == '{') {
            std::string head = trim(statement);
            std::size_t close = i;
            // Finds the '}' that matches this '{' by depth counting; without one, close reaches
            // the end and the outer loop stops.
            for (int depth = 0; close < code.size(); close++) {
                if (code[close] == '{') depth++;
                if (code[close] == '}' && --depth == 0) break;
            }
            // Namespace, struct, enum and union bodies and anything whose head holds '(' (a
            // function) are skipped whole with their head, which is what keeps names inside them
            // out of the result.
            bool block = head.rfind("namespace", 0) == 0 || head.rfind("struct", 0) == 0 ||
                         head.rfind("enum", 0) == 0 || head.rfind("union", 0) == 0 ||
                         head.find('(') != std::string::npos;
            if (block) {
                statement.clear();
            } else {
                // Any other brace is taken as an initializer, so its content is dropped but the
                // statement goes on until its ';'.
                statement += "{}";  // an initializer
            }
            i = close;
        } else if (c == ';') {
            declarednames(statement, &names);
            statement.clear();
        } else {
            statement += c;
        }
    }
    return names;
}

// A set, so count() below is 0 or 1 and tells only whether a name is present.
std::set<std::string> tablenames()
{
    std::set<std::string> names;
    for (const opttestitem& item : opttestitems()) names.insert(item.name);
    return names;
}

}  // namespace

// The settings and any other global an options source defines; a new one needs
// its line in the table of options/testreset.cpp.
TEST(opttestreset, CoversEveryGlobalOfTheOptionsFolder)
{
    // The lower bound catches a parse that silently finds nothing, such as an empty read.
    ASSERT_GT(definedvariables("options/settings.cpp").size(), 150u);  // the parse finds the settings
    std::vector<std::string> sources;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(SOURCEDIR) + "/options", ec)) {
        std::string name = entry.path().filename().string();
        // testreset.cpp holds the table itself and is not required to list its own globals.
        if (entry.path().extension() == ".cpp" && name != "testreset.cpp") sources.push_back("options/" + name);
    }
    // If the folder could not be opened the loop ran zero times; this makes that a failure rather
    // than an empty pass.
    ASSERT_FALSE(ec);
    const std::set<std::string> table = tablenames();
    for (const std::string& source : sources)
        for (const std::string& name : definedvariables(source.c_str()))
            EXPECT_EQ(table.count(name), 1u) << name << " of " << source << " is not restored";
    // Checked by name, so its entry is required whatever the parse of the sources finds.
    EXPECT_EQ(table.count("setupreadutf8"), 1u);
}

TEST(opttestreset, CoversTheRunStateButTheStartUpTables)
{
    // Written once by the drivers at start-up, before any reader runs.
    const std::set<std::string> startup = {"exedir",  "exedirW",  "arglistW",   "argcountW",
                                           "argtextW", "argtextposW", "arglist", "argcount",
                                           "argtext", "argtextpos",  "argsleftout"};
    const std::vector<std::string> defined = definedvariables("support/runstate.cpp");
    // Same guard as above against a parse that finds almost nothing.
    ASSERT_GT(defined.size(), 60u);
    const std::set<std::string> table = tablenames();
    std::set<std::string> skipped;
    for (const std::string& name : defined) {
        if (startup.count(name) != 0) {
            skipped.insert(name);
            continue;
        }
        EXPECT_EQ(table.count(name), 1u) << name << " is not restored";
    }
    // Every start-up name must actually be met in runstate.cpp, so one that is renamed or removed
    // fails here instead of staying listed unnoticed.
    EXPECT_EQ(skipped, startup);
}

TEST(opttestreset, RestoresTheValuesOfTheFirstCall)
{
    opttestreset();  // the first call in this process: the static values
    const std::vector<std::uint8_t> initial = opttestsave();

    kLA = 0.5f;
    // opttestdiff reports the first differing item in table order.
    EXPECT_STREQ(opttestdiff(initial, opttestsave()), "kLA");
    ErrorAdmittance = 3.0f;  // before kLA in the table
    // Both kLA and ErrorAdmittance now differ, and the earlier one in the table is reported.
    EXPECT_STREQ(opttestdiff(initial, opttestsave()), "ErrorAdmittance");
    std::strcpy(nameLAKE, "custom");
    twistaxisLA = quat{0.5f, 0.5f, 0.5f, 0.5f};
    twistaxisRHset = 0xFF;
    std::strcpy(vmdsetupmodelname, "model");
    setupreadutf8 = 0xFF;
    // Runs between the writes and the reset, so the comparison below shows the reset undoes
    // whatever this call leaves as well.
    setoptiondefaults();

    opttestreset();
    EXPECT_EQ(opttestdiff(initial, opttestsave()), nullptr);
    EXPECT_EQ(ErrorAdmittance, 1.5f);
    EXPECT_EQ(kLA, 1.0f);
    EXPECT_EQ(AutoReset.armcorrect, 0);
    EXPECT_EQ(GrooveCenterDH, 0.2f);
    EXPECT_STREQ(nameLAKE, "arm IK_L");
    EXPECT_EQ(twistaxisLA.w, 1.0f);
    EXPECT_EQ(twistaxisRHset, 0);
    EXPECT_STREQ(vmdsetupmodelname, "");
    EXPECT_EQ(setupreadutf8, 0);
    EXPECT_EQ(convleftarm, 0);

    // Every byte of every item comes back.
    for (const opttestitem& item : opttestitems()) std::memset(item.address, 0xA5, item.bytes);
    opttestreset();
    EXPECT_EQ(opttestdiff(initial, opttestsave()), nullptr);
}
