// The built-in twist axes: the arm-twist and hand-twist axes of the standard model,
// in force when no vmdsetup.ini gives a model's own.
#include "options.h"
#include "support/support.h"

void twistaxessetbuiltin()
{
    // x, y, z are the axis directions (not normalised); the z of the arm axes is a negative zero.
    twistaxisLA = quat{0.22654f, -0.158278f, -0.0f, 0.961055f};
    twistaxisLH = quat{0.288649f, -0.247435f, -0.000899802f, 0.924909f};
    twistaxisRA = quat{0.311656f, 0.217746f, -0.0f, 0.924908f};
    twistaxisRH = quat{0.154554f, 0.132486f, 0.000481796f, 0.97906f};
}
