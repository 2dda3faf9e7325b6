#include "twist.h"
