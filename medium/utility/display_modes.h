// Display modes of the primary adapter, shared by the utility's programs: one
// mode as a line of text, and the walk over every mode the adapter reports.
#pragma once

#include <windows.h>

#include <cstddef>

constexpr std::size_t kModeTextSize = 64;

// "1024 x 768, 32 bits, 60 Hz" into text (size bytes). FALSE when it does not fit.
BOOL FormatDisplayMode(const DEVMODEA* mode, char* text, std::size_t size);

// The current mode of the primary adapter. FALSE when the system gives none.
BOOL GetCurrentDisplayMode(DEVMODEA* mode);

// The adapter's description ("device string") into text. FALSE when there is none.
BOOL GetAdapterName(char* text, std::size_t size);

// Mode number index of the primary adapter (0, 1, ... in the system's order).
// FALSE past the last mode.
BOOL GetDisplayModeAt(DWORD index, DEVMODEA* mode);
