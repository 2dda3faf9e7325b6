// Must not compile: U+1F600 has no Shift-JIS code.
#include "support/support.h"

const char* face = "😀"_sj;
