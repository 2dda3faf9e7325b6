// The dump items of the options for the test tools: every setting and the run-state
// items the option readers and writers touch, by the names the system uses.
#pragma once

#include <span>

#include "dumpitem.h"

std::span<const dumpitem> optitems();
