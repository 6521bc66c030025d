// Loads mscuistf.dll from the folder it runs in, as the toolkit does, and
// checks that every dialog procedure resolves by its exact name, that the
// dialogs and the frame bitmap are there, and that no procedure is only
// reachable under a decorated name. Prints one line per check; the exit
// status is the number of failed checks.
#include <windows.h>

#include <cstdio>
#include <string>

#include "toolkit/dialog_library.h"

namespace {

int g_failures = 0;

void Check(bool ok, const char* what, const char* name) {
  std::printf("%s %s %s\n", ok ? "ok" : "FAILED", what, name);
  if (!ok) ++g_failures;
}

// The procedure must not be there under its stdcall decoration as well.
void CheckNotExported(HMODULE library, const char* prefix, const char* name) {
  char decorated[64];
  const int n = std::snprintf(decorated, sizeof decorated, "%s%s@16", prefix, name);
  Check(n > 0 && static_cast<size_t>(n) < sizeof decorated &&
            GetProcAddress(library, decorated) == nullptr,
        "no decorated export", decorated);
}

}  // namespace

int main() {
  HMODULE library = LoadLibraryA(kDialogLibrary);
  Check(library != nullptr, "load", kDialogLibrary);
  if (library == nullptr) return 1;

  const char* procedures[] = {kInfoDlgProc, kQuitDlgProc, kInfo0DlgProc, kCustInstDlgProc,
                              kHelpDlgProc};
  for (const char* name : procedures) {
    Check(GetProcAddress(library, name) != nullptr, "export", name);
    CheckNotExported(library, "", name);
    CheckNotExported(library, "_", name);
  }

  const int dialogs[] = {kWelcomeDialog,
                         kAskQuitDialog,
                         kFailureDialog,
                         kCustomInstallDialog,
                         kCustomInstallNoDriverDialog,
                         kBadPathDialog,
                         kHelpDialog};
  for (int id : dialogs) {
    const std::string name = std::to_string(id);
    Check(FindResourceA(library, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5)) != nullptr, "dialog",
          name.c_str());
  }
  HBITMAP bitmap = LoadBitmapA(library, MAKEINTRESOURCEA(1));
  BITMAP info = {};
  const bool loaded = bitmap != nullptr && GetObjectA(bitmap, sizeof info, &info) == sizeof info;
  Check(loaded && info.bmWidth == 320 && info.bmHeight == 240, "bitmap 1 of 320 x 240", "");
  if (bitmap != nullptr) DeleteObject(bitmap);
  FreeLibrary(library);
  return g_failures;
}
