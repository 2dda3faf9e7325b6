// Rotation math and the operations on bone keyframe tracks.
#pragma once
