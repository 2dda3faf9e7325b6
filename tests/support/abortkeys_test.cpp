#include <gtest/gtest.h>

#include "support/support.h"
