// Abort keys: the console is polled during long fits. Included by support.h.
#pragma once
