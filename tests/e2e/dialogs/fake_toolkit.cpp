// A stand-in for the toolkit's DLLs, so that the dialog library can be shown
// and driven under Wine on its own: symbols and lists in memory, the event a
// dialog reports, the help dialog, and a log of every write the dialogs make.
// Built as MSCOMSTF.dll of the preview folder; the preview's MSSHLSTF.dll and
// MSUILSTF.dll pass their calls on to it.
#include "tests/e2e/dialogs/fake_toolkit.h"

#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "toolkit/dialog_library.h"
#include "toolkit/toolkit_api.h"

namespace {

std::map<std::string, std::string> g_symbols;
std::map<std::string, std::vector<std::string>> g_lists;
std::vector<std::string> g_calls;
int g_helpShown = 0;
DLGPROC g_helpProc = nullptr;
FakeHelpShownHook g_helpHook = nullptr;

// The library's help procedure, with the preview told once it is up.
INT_PTR CALLBACK HelpProc(HWND help, UINT message, WPARAM wParam, LPARAM lParam) {
  const INT_PTR result = g_helpProc(help, message, wParam, lParam);
  if (message == WM_INITDIALOG && g_helpHook != nullptr) g_helpHook(help);
  return result;
}

UINT CopyOut(const std::string& value, LPSTR buffer, UINT size) {
  if (size > 0) {
    const size_t n = value.size() < size - 1 ? value.size() : size - 1;
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<UINT>(value.size());
}

}  // namespace

extern "C" {

UINT WINAPI CbGetSymbolValue(LPCSTR name, LPSTR buffer, UINT size) {
  const auto it = g_symbols.find(name);
  return CopyOut(it == g_symbols.end() ? std::string() : it->second, buffer, size);
}

BOOL WINAPI FakeSetSymbolValue(LPCSTR name, LPCSTR value) {
  g_calls.push_back(std::string("FSetSymbolValue ") + name + " " + value);
  g_symbols[name] = value;
  return TRUE;
}

USHORT WINAPI UsGetListLength(LPCSTR list) {
  const auto it = g_lists.find(list);
  return static_cast<USHORT>(it == g_lists.end() ? 0 : it->second.size());
}

UINT WINAPI CbGetListItem(LPCSTR list, USHORT index, LPSTR buffer, UINT size) {
  const auto it = g_lists.find(list);
  if (it == g_lists.end() || index == 0 || index > it->second.size())
    return CopyOut("", buffer, size);
  return CopyOut(it->second[index - 1], buffer, size);
}

BOOL WINAPI FAddListItem(LPCSTR list, LPCSTR value) {
  g_calls.push_back(std::string("FAddListItem ") + list + " " + value);
  g_lists[list].push_back(value);
  return TRUE;
}

BOOL WINAPI FReplaceListItem(LPCSTR list, USHORT index, LPCSTR value) {
  g_calls.push_back(std::string("FReplaceListItem ") + list + " " + std::to_string(index) + " " +
                    value);
  auto& items = g_lists[list];
  if (index == 0 || index > items.size()) return FALSE;
  items[index - 1] = value;
  return TRUE;
}

VOID WINAPI FakeReportDialogEvent(HWND dialog, LPCSTR eventText) {
  g_calls.push_back(std::string("ReportDialogEvent ") + eventText);
  g_symbols[kDialogEventSymbol] = eventText;
  PostMessageA(dialog, WM_NULL, 0, 0);  // wakes the preview's message loop
}

// The toolkit shows the help dialog modally over the dialog that asks.
BOOL WINAPI FakeShowDialogHelp(HWND dialog) {
  HMODULE library = GetModuleHandleA(kDialogLibrary);
  g_helpProc = reinterpret_cast<DLGPROC>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, kHelpDlgProc)));
  if (library == nullptr || g_helpProc == nullptr) return FALSE;
  ++g_helpShown;
  return DialogBoxParamA(library, MAKEINTRESOURCEA(kHelpDialog), dialog, HelpProc, 0) != -1;
}

// For the preview: the log of writes and events, one line at a time.
LPCSTR WINAPI FakeCallLogLine(UINT index) {
  return index < g_calls.size() ? g_calls[index].c_str() : nullptr;
}

INT WINAPI FakeHelpShownCount(void) { return g_helpShown; }

// For the preview: set up a symbol or a list without logging it.
VOID WINAPI FakeSetSymbol(LPCSTR name, LPCSTR value) { g_symbols[name] = value; }
VOID WINAPI FakeAppendListItem(LPCSTR list, LPCSTR value) { g_lists[list].push_back(value); }
VOID WINAPI FakeOnHelpShown(FakeHelpShownHook hook) { g_helpHook = hook; }

}  // extern "C"
