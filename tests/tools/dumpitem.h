// The NAME=value lines of the test tools (opttool, posetool): one line per item on
// stderr, floats as "%.9g", a quat as [x,y,z,w], bytes as 0-255, texts quoted with
// \xHH escapes for bytes outside printable ASCII, UTF-16 texts as [%04X,...] units.
#pragma once

#include <span>

struct dumpitem {
    enum kind { u8, i8, f32, i32, str, i32a, q, u16 };
    const char* name;
    kind type;
    const void* value;
    int count;  // array entries, or the size of a text buffer in bytes or units
};

void dumpline(const dumpitem& it);
// The item of that name, or null.
const dumpitem* finddump(std::span<const dumpitem> items, const char* name);

// Sets the console language flags and the output code page of a test tool's
// --lang value (en, en-utf8, ja-sjis, ja-utf8). 0, or -1 for an unknown name.
int setconsolebyname(const char* name);
