// The option-setup file reader: angsetup.ini, modsetup.ini and timsetup.ini carry
// the command line's option keywords as UTF-8 or Shift-JIS text.
#include <cstdio>

#include "options.h"
#include "optparse.h"
#include "support/support.h"

std::uint8_t setupreadutf8 = 0;

namespace {

constexpr int commentlength = 255;  // characters a comment consumes after its opening one

// The opening character and at most 255 further ones, through the first CR or LF.
void skipcomment()
{
    rsfgetc();
    for (int k = 0; k < commentlength; k++) {
        int c = rsfgetc();
        if (c == -1 || c == '\r' || c == '\n') return;
    }
}

bool frameblank(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The initials of the reduced reader's keywords.
bool reducedinitial(int c)
{
    for (const char* p = "ACDEFKLMNRSTUW"; *p != '\0'; p++)
        if (c == *p || c == *p - 'A' + 'a') return true;
    return false;
}

void readerror(int c)
{
    setupbyteprintf(setupreadutf8, "Error reading setup file at ('%c') (%02X) at line %ld. \n", c,
                    static_cast<unsigned>(c), static_cast<long>(rsflineno()));
}

}  // namespace

void optreadsetupfile(bool reduced)
{
    optctx ctx{nullptr, optreader::setupfile, 255};
    ctx.reduced = reduced;
    for (int c = rsfpeekc(); c != -1 && !ctx.stop; c = rsfpeekc()) {
        if (frameblank(c)) {
            rsfgetc();
        } else if (c == '#') {
            skipcomment();
        } else if (c == '-' || c == '/') {
            rsfgetc();
            int next = rsfpeekc();
            if (next == '/') {
                skipcomment();
            } else if (reduced && !reducedinitial(next)) {
                readerror(next);
                return;
            } else if (optfirstletter(optreader::setupfile, next)) {
                char path[optpathsize];
                const optnode* node = optmatch(ctx, path);
                if (node != nullptr && node->setupfile.fn != nullptr) {
                    node->setupfile.fn(ctx, path, node->setupfile.text);
                } else if (node == nullptr && reduced) {
                    // The letters begin a keyword of the reader but end none.
                    setupbyteprintf(setupreadutf8, "  Option -[%c]: could not be recognized. \n",
                                    static_cast<int>(static_cast<std::int8_t>(rsfpeekc())));
                    rsfgetc();
                }
            } else {
                setupbyteprintf(setupreadutf8, "  Option -[%c]: could not be recognized. \n",
                                static_cast<int>(static_cast<std::int8_t>(next)));
                rsfgetc();
            }
        } else {
            readerror(c);
            if (reduced) return;
            rsfgetc();
        }
    }
}

namespace {

int readsetupfile(const char* path, const char16_t* pathW, std::uint8_t usewide, bool reduced)
{
    if ((usewide != 0 ? chkifexistW(pathW) : chkifexist(path)) != 0) return -1;
    int utf8 = static_cast<std::int8_t>(usewide != 0 ? chkfileutf8W(pathW) : chkfileutf8(path));
    setupreadutf8 = utf8 > 2 ? 0xFF : 0;
    std::printf(setupreadutf8 != 0 ? " -- (UTF-8 setup reading ...) \n" : " -- (SJIS setup reading ...) \n");
    if ((usewide != 0 ? rsfopenW(pathW) : rsfopen(path)) != 0) return -1;
    // In UTF-8 text no byte takes the next one into a name, so a closing quote stays one.
    if (setupreadutf8 != 0) rsfsetutf8(1);
    optreadsetupfile(reduced);
    rsfclose();
    return 0;
}

}  // namespace

int setupread(const char* path, const char16_t* pathW, std::uint8_t usewide)
{
    return readsetupfile(path, pathW, usewide, false);
}

int setupreadpath(const char* path)
{
    return setupread(path, u"", 0);
}

int setupreadpathW(const char16_t* path)
{
    return setupread("", path, 0xFF);
}

int setupreadreduced(const char* path, const char16_t* pathW, std::uint8_t usewide)
{
    return readsetupfile(path, pathW, usewide, true);
}

int setupreadreducedpath(const char* path)
{
    return setupreadreduced(path, u"", 0);
}

int setupreadreducedpathW(const char16_t* path)
{
    return setupreadreduced("", path, 0xFF);
}
