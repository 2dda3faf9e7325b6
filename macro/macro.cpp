#include "macro.h"
