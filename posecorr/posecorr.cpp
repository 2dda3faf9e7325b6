#include "posecorr.h"
