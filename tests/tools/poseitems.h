// The dump items of the pose correction for the test tools: every field of both
// pose descriptions, every solver output, the twist axes of the twist separation
// with their set bytes, and versionstring, by the names the system uses.
#pragma once

#include <span>

#include "dumpitem.h"

std::span<const dumpitem> poseitems();
