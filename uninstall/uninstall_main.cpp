// wemunins.exe: removes what setup installed, as its install record beside
// this program lists it. Asks once (nothing with /quiet), writes a
// transcript (/transcript FILE, else wemunins-transcript.txt in the user's
// temporary folder) and ends with 0, 3010, 1602 or 1603 (uninstall_rules.h).
#include <windows.h>
#include <shlobj.h>

#include "mssetup/core/code_page.h"
#include "uninstall/record_format.h"
#include "uninstall/uninstall_resource.h"
#include "uninstall/uninstall_rules.h"
#include "uninstall/uninstall_run.h"
#include "uninstall/uninstall_system.h"
#include "uninstall/uninstall_win32.h"

namespace {

using uninstall::DecimalText;
using uninstall::Text;

constexpr char kTranscriptName[] = "wemunins-transcript.txt";
constexpr char kInstallLogName[] = "wemsetup.log";
constexpr size_t kKeptShown = 5;           // files a person added, named in the summary

// DLLs load from System32 only, never from the folder the program was
// started from: the install folder may be writable by others. Systems
// before the call existed at least leave the current folder out.
void HardenDllSearch() {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (kernel == nullptr) return;
  using SetDefaultDllDirectoriesCall = BOOL(WINAPI*)(DWORD);
  using SetDllDirectoryCall = BOOL(WINAPI*)(LPCSTR);
  const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesCall>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (setDefault != nullptr && setDefault(0x00000800 /* LOAD_LIBRARY_SEARCH_SYSTEM32 */)) return;
  const auto setDirectory = reinterpret_cast<SetDllDirectoryCall>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDllDirectoryA")));
  if (setDirectory != nullptr) setDirectory("");
}

bool IsLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

Text ModulePath() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  return length > 0 && length < sizeof path ? Text(path, length) : Text();
}

Text ShellFolder(int csidl) {
  char path[MAX_PATH];
  return SHGetFolderPathA(nullptr, csidl, nullptr, 0, path) == S_OK ? Text(path)
                                                                     : Text();
}

Text WindowsFolder() {
  char path[MAX_PATH];
  const UINT length = GetWindowsDirectoryA(path, sizeof path);
  return length > 0 && length < sizeof path ? Text(path, length) : Text();
}

// Where this run works: the folders setup writes to, found on the system.
uninstall::Place FindPlace(const Text& self) {
  uninstall::Place place;
  place.uninstaller = self;
  place.roots.install = uninstall::FolderOf(self);
  place.roots.windows = WindowsFolder();
  if (!place.roots.windows.empty()) {
    place.roots.fonts = uninstall::Join(place.roots.windows, "Fonts");
    place.installLog = uninstall::Join(place.roots.windows, kInstallLogName);
  }
  place.roots.commonPrograms = ShellFolder(CSIDL_COMMON_PROGRAMS);
  place.roots.userPrograms = ShellFolder(CSIDL_PROGRAMS);
  return place;
}

Text TranscriptPath(const uninstall::Options& options) {
  if (!options.transcript.empty()) return options.transcript;
  char temp[MAX_PATH];
  const DWORD length = GetTempPathA(sizeof temp, temp);
  if (length == 0 || length >= sizeof temp) return Text();
  return Text(temp, length) + kTranscriptName;
}

// What the person sees as the program's name: the entry's, else the group's.
Text DisplayName(const uninstall::Record& record) {
  Text name;
  if (!record.entryKey.empty() &&
      uninstall::CheckShellName(record.entryKey) == uninstall::Verdict::kAllowed &&
      uninstall::SysReadMachineText(Text(kUninstallKeyPath) + "\\" + record.entryKey,
                                    "DisplayName", &name) &&
      !name.empty())
    return name;
  return record.group.empty() ? Text("the display utility") : record.group;
}

struct ConfirmTexts {
  Text caption;
  Text heading;
  Text message;
};

INT_PTR CALLBACK ConfirmProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  static HFONT bold = nullptr;
  switch (message) {
    case WM_INITDIALOG: {
      const auto* texts = reinterpret_cast<const ConfirmTexts*>(lParam);
      SetWindowTextA(dialog, texts->caption.c_str());
      SetDlgItemTextA(dialog, IDC_CONFIRM_HEADING, texts->heading.c_str());
      SetDlgItemTextA(dialog, IDC_CONFIRM_MESSAGE, texts->message.c_str());
      SendDlgItemMessageA(dialog, IDC_CONFIRM_ICON, STM_SETICON,
                          reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_QUESTION)), 0);
      LOGFONTA font;
      HFONT dialogFont = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
      if (dialogFont != nullptr && GetObjectA(dialogFont, sizeof font, &font) == sizeof font) {
        font.lfWeight = FW_BOLD;
        bold = CreateFontIndirectA(&font);
        SendDlgItemMessageA(dialog, IDC_CONFIRM_HEADING, WM_SETFONT,
                            reinterpret_cast<WPARAM>(bold), FALSE);
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      break;
    case WM_DESTROY:
      if (bold != nullptr) DeleteObject(bold);
      bold = nullptr;
      break;
    default:
      break;
  }
  return FALSE;
}

// The uninstaller's messages are kept byte for byte: tools and people match on them.
// fromBefore: the install folder was there before setup, and stays.
bool ConfirmRemoval(HINSTANCE instance, const Text& name, const Text& folder, bool fromBefore) {
  ConfirmTexts texts;
  texts.caption = "Remove " + name;
  texts.heading = "Do you want to remove " + name + "?";
  texts.message = "This removes the files, the program group and the logon entry that Setup "
                  "installed, and the folder " + folder + " once it is empty.";
  if (fromBefore) {
    texts.message = "This removes the files, the program group and the logon entry that Setup "
                    "installed. The folder " + folder + " stays: it was there before Setup.";
  }
  return DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_CONFIRM_REMOVAL), nullptr, ConfirmProc,
                         reinterpret_cast<LPARAM>(&texts)) == IDOK;
}

void ShowSummary(const Text& name, const uninstall::Outcome& outcome,
                 const Text& transcript) {
  Text text;
  UINT style = MB_OK | MB_ICONINFORMATION;
  if (outcome.ExitStatus() == uninstall::kExitFailed) {
    style = MB_OK | MB_ICONWARNING;
    text = "Not everything of " + name + " could be removed.\n\nThe transcript " + transcript +
           " names what stays. Close the programs of " + name +
           " and run the uninstaller again.";
  } else {
    text = name + " was removed.";
    if (outcome.atRestart) text += " The last of its files go when Windows restarts.";
  }
  if (!outcome.kept.empty()) {
    text += "\n\nThese were not installed by Setup and stay where they are:";
    for (size_t index = 0; index < outcome.kept.size() && index < kKeptShown; ++index)
      text += "\n    " + outcome.kept[index];
    if (outcome.kept.size() > kKeptShown)
      text += "\n    and " + DecimalText(outcome.kept.size() - kKeptShown) + " more";
  }
  text += "\n\nThe display driver stays installed: remove it in Device Manager.";
  MessageBoxA(nullptr, text.c_str(), ("Remove " + name).c_str(), style);
}

int Uninstall(HINSTANCE instance, bool attended, const Text& transcript) {
  const Text self = ModulePath();
  if (self.empty()) {
    uninstall::SysTranscript("uninstall failed: the program's own path is not known");
    return uninstall::kExitFailed;
  }
  uninstall::Place place = FindPlace(self);
  uninstall::SysTranscript("uninstall started " + self);
  // A program started from its own folder would keep that folder in use.
  if (!place.roots.windows.empty()) SetCurrentDirectoryA(place.roots.windows.c_str());

  uninstall::Record record;
  uninstall::Outcome finished;
  if (!uninstall::FindRecord(self, &record) && uninstall::FinishRemoval(place, &finished))
    return finished.ExitStatus();
  if (record.uninstaller.empty()) {
    // Removed before, or never installed from here: nothing to do.
    uninstall::SysTranscript("record missing for " + self + ": nothing to remove");
    uninstall::SysTranscript("uninstall result 0");
    if (attended)
      MessageBoxA(nullptr, "There is nothing to remove: this folder holds no installation.",
                  "Remove", MB_OK | MB_ICONINFORMATION);
    return uninstall::kExitDone;
  }
  uninstall::TakeRecordedFolders(record, &place);
  const Text name = DisplayName(record);

  const bool fromBefore = !uninstall::SameFolder(place.roots.install, uninstall::FolderOf(self));
  if (attended && !ConfirmRemoval(instance, name, place.roots.install, fromBefore)) {
    uninstall::SysTranscript("uninstall cancelled");
    uninstall::SysTranscript("uninstall result " + DecimalText(uninstall::kExitUserQuit));
    return uninstall::kExitUserQuit;
  }
  const uninstall::Outcome outcome = uninstall::RemoveInstallation(record, place);
  if (attended) ShowSummary(name, outcome, transcript);
  return outcome.ExitStatus();
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  HardenDllSearch();
  mssetup::SetLeadByteTest(IsLeadByte);

  uninstall::Options options;
  Text problem;
  const bool understood = uninstall::ParseCommandLine(commandLine, &options, &problem);
  const Text transcript = TranscriptPath(options);
  const bool transcribed = !transcript.empty() && uninstall::OpenTranscript(transcript);
  const bool attended = uninstall::IsAttended(commandLine);
  int status = uninstall::kExitFailed;
  if (!understood) {
    uninstall::SysTranscript("uninstall refused the command line: " + problem);
    if (attended)
      MessageBoxA(nullptr, ("The uninstaller does not understand its command line: " + problem +
                            ".\n\nIt takes /quiet and /transcript FILE.")
                               .c_str(),
                  "Remove", MB_OK | MB_ICONWARNING);
  } else if (!transcribed) {
    // A removal nobody could follow afterwards does not start.
    if (attended)
      MessageBoxA(nullptr, ("The uninstaller cannot write its transcript " + transcript +
                            ". Nothing was removed.")
                               .c_str(),
                  "Remove", MB_OK | MB_ICONWARNING);
  } else if (!uninstall::SysTakeInstallationGuard()) {
    uninstall::SysTranscript(
        "uninstall stopped: another installation or removal of the display utility is in "
        "progress");
    uninstall::SysTranscript("uninstall result " +
                             DecimalText(uninstall::kExitAnotherInstallation));
    status = uninstall::kExitAnotherInstallation;
    if (attended)
      MessageBoxA(nullptr,
                  "Another installation or removal of the display utility is in progress. "
                  "Wait until it has finished, then remove it again.",
                  "Remove", MB_OK | MB_ICONINFORMATION);
  } else {
    status = Uninstall(instance, attended, transcript);
  }
  uninstall::CloseTranscript();
  return status;
}
