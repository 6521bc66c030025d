// The run note: before the copy, what this run of setup is about to make, so
// that what a killed or failed run made is taken over by the next one
// (record_format.h, docs/uninstall.md).
#include <cstdlib>
#include <cstring>

#include "platform/format_text.h"
#include "platform/platform.h"
#include "setup/setup_state.h"
#include "toolkit/setup_session.h"
#include "toolkit/toolkit_api.h"
#include "uninstall/record_format.h"
#include "utility/record_lines.h"
#include "utility/utility_install.h"

namespace {

// The note earlier stopped runs left, read before this run's replaced it.
char* EarlierNote = nullptr;
DWORD EarlierNoteSize = 0;

// The note's text, grown on the heap: a run may copy thousands of files.
struct NoteText {
  char* bytes;
  size_t used;
  size_t size;
};

[[noreturn]] void FailNote(HKEY key, NoteText* text) {
  std::free(text->bytes);
  if (key != nullptr) RegCloseKey(key);
  FailBecause(
      "The note of what setup is about to make cannot be written, so what a stopped run "
      "leaves could not be removed.");
}

void AppendBytes(NoteText* text, const char* part, size_t length, HKEY key) {
  if (text->used + length + 1 > text->size) {
    const size_t size = (text->used + length + 1) * 2;
    char* grown = static_cast<char*>(std::realloc(text->bytes, size));
    if (grown == nullptr) FailNote(key, text);
    text->bytes = grown;
    text->size = size;
  }
  std::memcpy(text->bytes + text->used, part, length);
  text->used += length;
  text->bytes[text->used] = '\0';
}

void AppendText(NoteText* text, const char* part, HKEY key) {
  AppendBytes(text, part, std::strlen(part), key);
}

// Whether a note already names path in section.
bool Names(const char* bytes, size_t size, const char* path, const char* section) {
  bool named = false;
  ForEachRecordLine(bytes, size, [&](Span in, Span, Span value) {
    named = named || (IsText(in, section) && SamePath(value, path));
  });
  return named;
}

// A destination of the copy list.
void ReadDestination(UINT index, char (&destination)[MAX_PATH], HKEY key, NoteText* text) {
  char source[MAX_PATH];
  if (MsSetupGetCopyListEntry(index, source, sizeof source, destination, sizeof destination))
    return;
  std::free(text->bytes);
  RegCloseKey(key);
  FailBecause("The copy list cannot be read.");
}

// One line of this run's part in section, unless the earlier note or this
// part names the path there already. A path holding a line break would add
// a line of its own.
void AppendLine(NoteText* text, size_t partStart, const char* section, const char* path, HKEY key) {
  if (std::strpbrk(path, "\r\n") != nullptr) FailNote(key, text);
  if ((EarlierNote != nullptr && Names(EarlierNote, EarlierNoteSize, path, section)) ||
      Names(text->bytes + partStart, text->used - partStart, path, section))
    return;
  AppendText(text, "1=", key);
  AppendText(text, path, key);
  AppendText(text, "\r\n", key);
}

bool IsThere(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// Each folder of path, below its root (a drive's, or a share's), that is not
// there yet, outermost first. Stepped by characters of the ANSI code page,
// so that the second byte of a double-byte character is never a separator.
void AppendMissingFolders(NoteText* text, size_t partStart, const char* path, HKEY key) {
  const int rootSeparators = path[0] == '\\' && path[1] == '\\' ? 4 : 1;
  int separators = 0;
  for (const char* at = path; *at != '\0'; at = CharNextA(at)) {
    if (*at != '\\' || ++separators <= rootSeparators) continue;
    char folder[MAX_PATH];
    const size_t length = static_cast<size_t>(at - path);
    if (length >= sizeof folder) return;
    std::memcpy(folder, path, length);
    folder[length] = '\0';
    if (!IsThere(folder)) AppendLine(text, partStart, kRecordFolders, folder, key);
  }
}

}  // namespace

void NoteWhatThisRunMakes(void) {
  std::free(EarlierNote);
  EarlierNote = nullptr;
  EarlierNoteSize = 0;
  HKEY key = nullptr;
  NoteText text = {nullptr, 0, 0};
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRunNoteKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    FailNote(nullptr, &text);
  // What earlier stopped runs noted stays noted, first: a run killed twice
  // leaves the first one's folders too.
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (RegQueryValueExA(key, kRunNoteValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      type == REG_BINARY && size > 0) {
    EarlierNote = static_cast<char*>(std::malloc(size));
    if (EarlierNote == nullptr ||
        RegQueryValueExA(key, kRunNoteValue, nullptr, &type, reinterpret_cast<BYTE*>(EarlierNote),
                         &size) != ERROR_SUCCESS) {
      FailNote(key, &text);
    }
    EarlierNoteSize = size;
    AppendBytes(&text, EarlierNote, size, key);
  }

  const size_t partStart = text.used;
  char folder[MAX_PATH];
  (void)FormatText(folder, sizeof folder, "%s", SetupState.DestDir);
  const size_t folderLength = std::strlen(folder);
  if (folderLength > 0 && folder[folderLength - 1] == '\\') folder[folderLength - 1] = '\0';
  AppendText(&text, "[place]\r\n", key);
  if (!Names(text.bytes, partStart, folder, kRecordPlace)) {
    AppendText(&text, kRecordInstallFolder, key);
    AppendText(&text, "=", key);
    AppendText(&text, folder, key);
    AppendText(&text, "\r\n", key);
  }
  // The destinations not there yet, then the folders: a file that is there
  // is someone's (or kept aside before the copy), never this run's.
  char uninstaller[MAX_PATH];
  const int formed =
      FormatText(uninstaller, sizeof uninstaller, "%s%s", SetupState.DestDir, kUninstallerName);
  AppendText(&text, "[files]\r\n", key);
  const UINT count = MsSetupCopyListCount();
  for (UINT index = 0; index < count; ++index) {
    char destination[MAX_PATH];
    ReadDestination(index, destination, key, &text);
    if (!IsThere(destination)) AppendLine(&text, partStart, kRecordFiles, destination, key);
  }
  if (formed > 0 && static_cast<size_t>(formed) < sizeof uninstaller && !IsThere(uninstaller))
    AppendLine(&text, partStart, kRecordFiles, uninstaller, key);
  AppendText(&text, "[folders]\r\n", key);
  for (UINT index = 0; index < count; ++index) {
    char destination[MAX_PATH];
    ReadDestination(index, destination, key, &text);
    AppendMissingFolders(&text, partStart, destination, key);
  }
  AppendMissingFolders(&text, partStart, uninstaller, key);

  // One value, so the note is the earlier one or this whole one; on the disk
  // before the copy starts.
  if (RegSetValueExA(key, kRunNoteValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(text.bytes),
                     static_cast<DWORD>(text.used)) != ERROR_SUCCESS ||
      RegFlushKey(key) != ERROR_SUCCESS)
    FailNote(key, &text);
  std::free(text.bytes);
  RegCloseKey(key);
}

const char* EarlierRunNote(size_t* size) {
  *size = EarlierNoteSize;
  return EarlierNote;
}

void RemoveRunNote(void) {
  std::free(EarlierNote);
  EarlierNote = nullptr;
  EarlierNoteSize = 0;
  const LONG removed = RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRunNoteKeyPath);
  if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND) {
    char line[sizeof kRunNoteKeyPath + 96];
    (void)FormatText(line, sizeof line, "run note HKLM\\%s kept after the record was written",
                     kRunNoteKeyPath);
    AddTranscriptLine(line);
  }
}
