// The removal's system calls on Windows (uninstall_system.h), and the
// transcript they write to.
#include <windows.h>

#include <vector>

#include "mssetup/core/transcript.h"
#include "mssetup/win32/MSINSSTF/link_safe_delete.h"
#include "platform/format_text.h"
#include "uninstall/file_identity_win32.h"
#include "uninstall/record_format.h"
#include "uninstall/uninstall_rules.h"
#include "uninstall/uninstall_system.h"
#include "uninstall/uninstall_win32.h"

namespace {

using uninstall::DecimalText;
using uninstall::Text;

// Shared by OpenTranscript, SysTranscript and CloseTranscript. While it is invalid, lines are
// dropped and the removal runs without a transcript.
HANDLE g_transcript = INVALID_HANDLE_VALUE;

Text ErrorText(DWORD error) {
  char text[512];
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, text, sizeof text, nullptr);
  Text result(text, length);
  while (!result.empty() && (result.back() == '\r' || result.back() == '\n' || result.back() == ' '))
    result.pop_back();
  if (result.empty()) result = "system error " + DecimalText(error);
  return result;
}

bool Fail(Text* error) {
  *error = ErrorText(GetLastError());
  return false;
}

DWORD Attributes(const Text& path) { return GetFileAttributesA(path.c_str()); }

}  // namespace

namespace uninstall {

bool OpenTranscript(const Text& path) {
  g_transcript = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  return g_transcript != INVALID_HANDLE_VALUE;
}

void CloseTranscript() {
  if (g_transcript != INVALID_HANDLE_VALUE) CloseHandle(g_transcript);
  // Reset so that a second close does nothing and later lines are dropped instead of going to a
  // closed handle.
  g_transcript = INVALID_HANDLE_VALUE;
}

bool ReadWholeFile(const Text& path, DWORD limit, Text* bytes, bool* missing) {
  *missing = false;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    *missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return false;
  }
  bool ok = true;
  const DWORD size = GetFileSize(file, nullptr);
  if (size == INVALID_FILE_SIZE || size > limit) {
    ok = false;
  } else {
    bytes->assign(size, '\0');
    DWORD got = 0;
    ok = size == 0 || (ReadFile(file, &(*bytes)[0], size, &got, nullptr) && got == size);
  }
  CloseHandle(file);
  return ok;
}

void SysTranscript(const Text& line) {
  if (g_transcript == INVALID_HANDLE_VALUE) return;
  Text text = line;
  for (char& c : text) c = mssetup::TranscriptByte(c);
  text += "\r\n";
  DWORD written = 0;
  WriteFile(g_transcript, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

bool SysFileExists(const Text& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool SysFolderExists(const Text& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

namespace {

// A shell link file begins with its header's size and class identifier.
bool IsShellLinkFile(HANDLE file) {
  static const BYTE kHeader[] = {0x4C, 0, 0, 0, 0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0,
                                 0, 0, 0, 0x46};
  BYTE start[sizeof kHeader];
  DWORD got = 0;
  return ReadFile(file, start, sizeof start, &got, nullptr) && got == sizeof start &&
         memcmp(start, kHeader, sizeof kHeader) == 0;
}

bool EndsWithLnk(const Text& path) {
  if (path.size() < 4) return false;
  const char* end = path.c_str() + path.size() - 4;
  return end[0] == '.' && (end[1] | 0x20) == 'l' && (end[2] | 0x20) == 'n' &&
         (end[3] | 0x20) == 'k';
}

// What was opened is the file setup made: no link, and the expected one.
uninstall::Removal CheckOpened(HANDLE file, const Text& path, const Text& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return uninstall::Removal::kFailed;
  // The identity leaves out the file index, so what was opened must be the
  // file of that folder itself (under Wine a file link opens its target).
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || info.nNumberOfLinks > 1 ||
      !mssetup::IsPlainEntryOpenedAs(file, path.c_str(), FALSE))
    return uninstall::Removal::kLink;
  if (!identity.empty()) {
    char now[kFileIdentitySize];
    if (!ReadFileIdentity(file, now) || !uninstall::IsRecordedFile(identity.c_str(), now))
      return uninstall::Removal::kChanged;
  } else if (EndsWithLnk(path) && !IsShellLinkFile(file)) {
    return uninstall::Removal::kChanged;
  }
  return uninstall::Removal::kRemoved;
}

// SetFileInformationByHandle's classes and records used here (Windows Vista
// and later; looked up at run time, the build targets XP).
constexpr int kFileBasicInfo = 0;
constexpr int kFileDispositionInfo = 4;
struct BasicInfo {
  LARGE_INTEGER creation, lastAccess, lastWrite, change;  // 0: left as they are
  DWORD attributes;
};
struct DispositionInfo {
  BOOLEAN deleteFile;
};
using SetInformationCall = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);

// The opened file itself is deleted once its handle closes; a read-only one
// (copied from a CD, say) loses the attribute first. Before Vista the
// checked path is deleted by name.
bool DeleteOpened(HANDLE file, const Text& path) {
  const auto setInformation = reinterpret_cast<SetInformationCall>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetFileInformationByHandle")));
  BY_HANDLE_FILE_INFORMATION info;
  const bool readOnly = GetFileInformationByHandle(file, &info) &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (setInformation == nullptr) {
    if (readOnly) SetFileAttributesA(path.c_str(), info.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
    return DeleteFileA(path.c_str()) != FALSE;
  }
  if (readOnly) {
    BasicInfo basic = {};
    basic.attributes = (info.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_NORMAL;
    setInformation(file, kFileBasicInfo, &basic, sizeof basic);
  }
  DispositionInfo disposition = {TRUE};
  return setInformation(file, kFileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

}  // namespace

Removal SysRemoveFile(const Text& path, const Text& identity, Text* error) {
  HANDLE file = OpenWithoutFollowing(path.c_str(), GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return Removal::kGone;
    *error = ErrorText(code);
    return Removal::kFailed;
  }
  Removal result = CheckOpened(file, path, identity);
  if (result == Removal::kRemoved && !DeleteOpened(file, path)) result = Removal::kFailed;
  if (result == Removal::kFailed) *error = ErrorText(GetLastError());
  CloseHandle(file);
  return result;
}

Removal SysRestoreFile(const char* copy, const char* identity, const char* destination,
                       char* error, size_t size) {
  HANDLE file = OpenWithoutFollowing(copy, GENERIC_READ | DELETE);
  Removal result = Removal::kFailed;
  DWORD code = GetLastError();
  if (file == INVALID_HANDLE_VALUE) {
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return Removal::kGone;
  } else {
    // Held open while it is renamed, so that it is the file checked that goes
    // back; a rename never replaces what is at destination.
    result = CheckOpened(file, copy, identity);
    if (result == Removal::kRemoved && !MoveFileExA(copy, destination, MOVEFILE_WRITE_THROUGH))
      result = Removal::kFailed;
    code = GetLastError();
    CloseHandle(file);
  }
  if (result == Removal::kFailed) (void)FormatText(error, size, "%s", ErrorText(code).c_str());
  return result;
}

bool SysRemoveFolder(const Text& path, Text* error) {
  return RemoveDirectoryA(path.c_str()) || Fail(error);
}

std::vector<Text> SysFolderNames(const Text& folder) {
  std::vector<Text> names;
  Text pattern = folder;
  if (pattern.empty() || pattern.back() != '\\') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const Text name = found.cFileName;
    if (name == "." || name == "..") continue;
    names.push_back((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? name + "\\" : name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

// Windows keeps a running program's file, but lets it be renamed on its
// volume: it moves to the temporary folder, out of the install folder, and
// is deleted there at the next start (at once where the system allows it).
// With the temporary folder on another volume the file stays in place until
// the next start, and the install folder with it.
bool SysRemoveOwnFile(const Text& path, bool* atRestart, Text* error) {
  *atRestart = false;
  char temp[MAX_PATH];
  const DWORD length = GetTempPathA(sizeof temp, temp);
  if (length > 0 && length < sizeof temp) {
    char moved[MAX_PATH];
    if (FormatText(moved, sizeof moved, "%swemunins-%lu.tmp", temp,
                   static_cast<unsigned long>(GetCurrentProcessId())) >= 0 &&
        MoveFileExA(path.c_str(), moved, MOVEFILE_REPLACE_EXISTING)) {
      if (DeleteFileA(moved)) return true;
      if (MoveFileExA(moved, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
        SysTranscript(Text("uninstaller moved to ") + moved +
                      ", deleted at the next start");
      } else {
        SysTranscript(Text("uninstaller moved to ") + moved + ": " +
                      ErrorText(GetLastError()));
      }
      return true;
    }
  }
  if (!MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return Fail(error);
  *atRestart = true;
  return true;
}

bool SysRemoveFolderAtRestart(const Text& path, Text* error) {
  return MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) || Fail(error);
}

bool SysReadMachineText(const Text& key, const Text& name, Text* text) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
    return false;
  char data[4096];
  DWORD type = REG_NONE;
  DWORD size = sizeof data - 1;
  const LONG result = RegQueryValueExA(handle, name.c_str(), nullptr, &type,
                                       reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(handle);
  if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  data[size] = '\0';  // a value stored without its NUL
  *text = data;
  return true;
}

bool SysMachineKeyExists(const Text& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
    return false;
  RegCloseKey(handle);
  return true;
}

std::vector<Text> SysMachineSubkeys(const Text& key) {
  std::vector<Text> names;
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ENUMERATE_SUB_KEYS, &handle) !=
      ERROR_SUCCESS)
    return names;
  for (DWORD index = 0;; ++index) {
    char name[256];
    DWORD length = sizeof name;
    const LONG result =
        RegEnumKeyExA(handle, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_MORE_DATA) continue;  // no name setup gives an entry
    if (result != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  RegCloseKey(handle);
  return names;
}

bool SysReadMachineBytes(const Text& key, const Text& name, Text* bytes) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
    return false;
  DWORD type = REG_NONE;
  DWORD size = 0;
  bool ok = RegQueryValueExA(handle, name.c_str(), nullptr, &type, nullptr, &size) ==
                ERROR_SUCCESS &&
            type == REG_BINARY;
  if (ok) {
    bytes->assign(size, '\0');
    ok = size == 0 || (RegQueryValueExA(handle, name.c_str(), nullptr, &type,
                                        reinterpret_cast<BYTE*>(&(*bytes)[0]), &size) ==
                           ERROR_SUCCESS &&
                       type == REG_BINARY);
    bytes->resize(size);
  }
  RegCloseKey(handle);
  return ok;
}

bool SysTakeInstallationGuard() {
  // Held until the process ends. Access denied: another user's run made it.
  HANDLE guard = CreateMutexA(nullptr, FALSE, kInstallationGuard);
  return guard != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
}

bool SysDeleteMachineValue(const Text& key, const Text& name, Text* error) {
  HKEY handle = nullptr;
  LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, &handle);
  if (result == ERROR_SUCCESS) {
    result = RegDeleteValueA(handle, name.c_str());
    RegCloseKey(handle);
  }
  if (result == ERROR_SUCCESS) return true;
  *error = ErrorText(static_cast<DWORD>(result));
  return false;
}

bool SysDeleteMachineKey(const Text& key, Text* error) {
  const LONG result = RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
  if (result == ERROR_SUCCESS) return true;
  *error = ErrorText(static_cast<DWORD>(result));
  return false;
}

bool SysReadProfileText(const Text& file, const Text& section,
                        const Text& key, Text* value) {
  // A default no value can hold tells a missing value from an empty one.
  const char missing[] = "\x01";
  char text[1024];
  GetPrivateProfileStringA(section.c_str(), key.c_str(), missing, text, sizeof text, file.c_str());
  if (Text(text) == missing) return false;
  *value = text;
  return true;
}

void SysDeleteProfileValue(const Text& file, const Text& section,
                           const Text& key) {
  WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, file.c_str());
  char entries[8];
  if (GetPrivateProfileSectionA(section.c_str(), entries, sizeof entries, file.c_str()) == 0)
    WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, file.c_str());
}

// Empty: no section, and nothing but blanks and line breaks, so that a
// comment a person wrote keeps the file.
bool SysProfileIsEmpty(const Text& file) {
  Text bytes;
  bool missing = false;
  if (!ReadWholeFile(file, 1u << 20, &bytes, &missing)) return missing;
  return bytes.find_first_not_of(" \t\r\n") == Text::npos;
}

}  // namespace uninstall
