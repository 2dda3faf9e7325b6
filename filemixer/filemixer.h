// The motion file mixer driver (Dravensil): all input VMDs merged into one file.
#pragma once

int filemixermain(int argc, char** argv);  // the run's result
