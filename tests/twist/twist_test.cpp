#include <gtest/gtest.h>

#include "twist/twist.h"
