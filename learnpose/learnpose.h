// The learning-pose model tool (Mornaveth): twist axes of a PMX model to vmdsetup.ini.
#pragma once

int learnposemain(int argc, char** argv);  // the run's result
