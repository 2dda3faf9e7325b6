// Folder-private: the text of a driver message box, built narrow and UTF-16 side by
// side, and the console language the conversion stages print in.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/support.h"

// Japanese messages only for a Japanese user on a Shift-JIS console.
inline bool jpconsole() { return japaneseuser != 0 && sjisconsole != 0; }

struct dlgtext {
    std::string narrow;   // Japanese pieces as the console shows them, English ones as they are
    std::u16string wide;  // every piece converted from Shift-JIS

    // An English piece (ASCII).
    void add(const char* piece)
    {
        narrow += piece;
        addwide(piece);
    }
    // A Japanese piece (Shift-JIS).
    void addjp(const char* piece)
    {
        std::vector<char> out(3 * std::strlen(piece) + 8);
        sjis2outcpy(out.data(), piece);
        narrow += out.data();
        addwide(piece);
    }
    // A name already in each text's own form (a file name).
    void addname(const char* name, const char16_t* nameW)
    {
        narrow += name;
        wide += nameW;
    }
    // The box, topmost, titled "VMD motion converter": the UTF-16 text when only the
    // narrow path of the input failed. The answer.
    int show(int kind) const
    {
        if (ansipathfailed != 0 && widepathfailed == 0) return msgboxW(wide.c_str(), motionboxtitleW, kind);
        return msgbox(narrow.c_str(), motionboxtitle, kind);
    }

private:
    void addwide(const char* piece)
    {
        std::vector<char16_t> out(std::strlen(piece) + 1);
        sjis2uni(out.data(), piece);
        wide += out.data();
    }
};
