// Terminal access for the abort-key poll.
#include "platform.h"
