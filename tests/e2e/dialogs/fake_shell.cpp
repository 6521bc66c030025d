// The stand-in toolkit's MSSHLSTF.dll: symbol writing, kept in MSCOMSTF.dll.
#include "tests/e2e/dialogs/fake_toolkit.h"
#include "toolkit/toolkit_api.h"

extern "C" BOOL WINAPI FSetSymbolValue(LPCSTR name, LPCSTR value) {
  return FakeSetSymbolValue(name, value);
}
