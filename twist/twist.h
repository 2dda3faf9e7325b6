// Twist separation: moving the roll of arm and elbow rotations into the twist bones.
#pragma once
