// Loads mscuistf.dll from the folder it runs in, as the toolkit does, and
// checks that every dialog procedure resolves by its exact name, that the
// dialogs and the frame bitmap are there, and that no procedure is only
// reachable under a decorated name. Prints one line per check; the exit
// status is the number of failed checks.
#include <windows.h>

#include <cstdio>

#include "toolkit/dialog_library.h"

namespace {

int g_failures = 0;

void Check(bool ok, const char* what, const char* name) {
  std::printf("%s %s %s\n", ok ? "ok" : "FAILED", what, name);
  if (!ok) ++g_failures;
}

}  // namespace

int main() {
  const HMODULE library = LoadLibraryA(kDialogLibrary);
  Check(library != nullptr, "load", kDialogLibrary);
  if (library == nullptr) return 1;

  const char* procedures[] = {kInfoDlgProc, kQuitDlgProc, kInfo0DlgProc, kCustInstDlgProc,
                              kHelpDlgProc};
  for (const char* name : procedures) {
    Check(GetProcAddress(library, name) != nullptr, "export", name);
    char decorated[64];
    std::snprintf(decorated, sizeof decorated, "%s@16", name);
    Check(GetProcAddress(library, decorated) == nullptr, "no decorated export", decorated);
    std::snprintf(decorated, sizeof decorated, "_%s@16", name);
    Check(GetProcAddress(library, decorated) == nullptr, "no decorated export", decorated);
  }

  const int dialogs[] = {kWelcomeDialog,
                         kAskQuitDialog,
                         kFailureDialog,
                         kCustomInstallDialog,
                         kCustomInstallNoDriverDialog,
                         kBadPathDialog,
                         kHelpDialog};
  for (int id : dialogs) {
    char name[16];
    std::snprintf(name, sizeof name, "%d", id);
    Check(FindResourceA(library, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5)) != nullptr, "dialog",
          name);
  }
  const HBITMAP bitmap = LoadBitmapA(library, MAKEINTRESOURCEA(1));
  BITMAP info = {};
  const bool loaded = bitmap != nullptr && GetObjectA(bitmap, sizeof info, &info) == sizeof info;
  Check(loaded && info.bmWidth == 320 && info.bmHeight == 240, "bitmap 1 of 320 x 240", "");
  if (bitmap != nullptr) DeleteObject(bitmap);
  FreeLibrary(library);
  return g_failures;
}
