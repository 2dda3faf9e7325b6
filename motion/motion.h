// The motion store: VMD files read into memory, per-bone tracks, and VMD writing.
#pragma once
