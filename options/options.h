// Settings, the command-line option parser and the setup files.
#pragma once
