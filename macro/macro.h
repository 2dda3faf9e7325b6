// The macro.ini editing script.
#pragma once
