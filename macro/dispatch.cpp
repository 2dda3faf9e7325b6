// The dispatch table: the command keywords in the order they are tried. Order
// decides: a keyword that begins another must come after it ("mirrorx" before the
// bone form 'b'), and a line that merely begins with a keyword is that command.
// Rows with hand-on pass a line they rejected with their syntax message on to the
// rows below them.
#include <array>

#include "macrodispatch.h"

namespace {

constexpr std::array rows = {
    macrorow{"extract", macrocmdextract, 0},
    macrorow{"reaxis", macrocmdreaxis, 0},
    macrorow{"option", macrocmdoption, 0},
    macrorow{"setmodelname", macrocmdsetmodelname, 0},
    macrorow{"timestretch", macrocmdtimestretch, 0},
    macrorow{"timeshift", macrocmdtimeshift, 0},
    macrorow{"mirrorx", macrocmdmirrorx, 0},
    macrorow{"type", macrocmdtype, 0},
    macrorow{"copy", macrocmdcopy, 0},
    macrorow{"del", macrocmddel, 0},
    macrorow{"inskey", macrocmdinskey, 0},
    macrorow{"ren", macrocmdren, 0},
    macrorow{"ALLB", macrocmdallb, macrohandon},
    macrorow{"ALLM", macrocmdallm, macrohandon},
    macrorow{"light", macrocmdlight, macrohandon},
    macrorow{"cam", macrocmdcam, macrohandon},
    macrorow{"b", macrocmdbone, macrohandon},
    macrorow{"m", macrocmdmorph, macrohandon},
};

}  // namespace

std::span<const macrorow> macrodispatchrows()
{
    return rows;
}
