// Where setup.exe's DLLs come from (docs/start-up.md).
#pragma once

// Restricts the search for DLLs to the system folder, for the whole process:
// the first thing WinMain does, before any DLL beyond the imports of
// setup.exe (the system's known DLLs) is loaded. The toolkit's DLLs and the
// device installer are delay-loaded on their first call, by full path.
void RestrictDllSearch(void);
