// Pose correction of bone rotations toward a target skeleton.
#pragma once
