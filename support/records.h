// Records shared by every library; header only.
#pragma once

// A rotation as x, y, z, w in the order of the VMD file; nothing normalises it.
// With w = 0 the same record carries a direction or a position.
struct quat {
    float x, y, z, w;
};

struct vec3 {
    float x, y, z;
};

static_assert(sizeof(quat) == 4 * sizeof(float) && sizeof(vec3) == 3 * sizeof(float));
