// What the copy engine (copy_engine.cpp beside this file) does to the system,
// named for what it does. MSINSSTF defines these over the file services, the
// gauge, the message box and the toolkit's own state
// (mssetup/win32/MSINSSTF/copy_system_win32.cpp); the host tests define them
// over a double. Paths are ANSI; errors are the system's error codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mssetup {

using SysError = unsigned long;
// The system's codes the engine decides on (the Win32 side checks them).
constexpr SysError kSysOk = 0;
constexpr SysError kSysPathNotFound = 3;
constexpr SysError kSysAccessDenied = 5;
constexpr SysError kSysWriteFault = 29;
constexpr SysError kSysNameTooLong = 206;
constexpr SysError kSysCancelled = 1223;

constexpr size_t kSysMaxPath = 260;  // characters of a path with its NUL

// File attributes as the system gives them; kSysNoAttributes for none.
constexpr unsigned long kSysReadOnly = 0x1;
constexpr unsigned long kSysFolder = 0x10;
constexpr unsigned long kSysNoAttributes = 0xFFFFFFFF;

using SysFile = void*;    // an open file; nullptr is none
using SysWindow = void*;  // a window of the frame

// --- the toolkit's state ---------------------------------------------------
// The copy list in its order. An entry that does not fit the engine's buffers
// gives false (and nothing is cut).
unsigned SysCopyListCount();
bool SysCopyListEntry(unsigned index, std::string* source, std::string* destination);
bool SysIsUnattended();
bool SysSizeCheckOn();  // SetSizeCheckMode's mode is not 0
// The transcript's lines are kept byte for byte: tools and people match on them.
void SysTranscript(const std::string& line);
void SysSetFailureReason(const std::string& sentence);
// A list item appended; false when the list takes no more (or no memory).
bool SysAddListItem(const char* list, const std::string& value);
std::string SysSymbol(const char* name);  // "" when unset or too long
void SysSetSymbol(const char* name, const std::string& value);
unsigned long SysProcessId();
std::string SysErrorText(SysError error);  // the system's text, no trailing stop
// The system's case fold of a path, for comparing folders as the system does.
std::string SysUpperCase(const std::string& text);

// --- files and folders -------------------------------------------------------
struct SysFolderEntry {
  std::string name;
  bool folder;  // a folder, or a link to one
  bool link;    // a reparse point the listing shows as one (file links may not show)
  uint64_t bytes;
};
// The entries matching a FindFirstFile pattern ("C:\a\*", "C:\a\~*").
std::vector<SysFolderEntry> SysListFolder(const std::string& pattern);
bool SysFileSize(const std::string& path, uint64_t* bytes);  // a file, not a folder
unsigned long SysAttributes(const std::string& path);
bool SysSetAttributes(const std::string& path, unsigned long attributes);
bool SysCreateFolder(const std::string& path, SysError* error);
bool SysRemoveFolder(const std::string& path);  // an empty one
bool SysDeleteFile(const std::string& path);    // the engine's own temporary file
// A leftover of a killed run, named in folder (with its trailing separator):
// deleted only when it is a plain file (or an empty plain folder) of that
// folder, never through a link; kSysOk, or why it stays.
SysError SysDeleteLeftover(const std::string& folder, const std::string& name, bool isFolder);
// The free bytes on the drive of root; false when the system cannot tell.
bool SysFreeSpace(const std::string& root, uint64_t* bytes);

// --- one file's copy ---------------------------------------------------------
SysError SysOpenSource(const std::string& path, SysFile* file);
// A new temporary file; one of that name there (a leftover that stayed, or a
// link planted under its name) is never opened, let alone truncated.
SysError SysCreateTemp(const std::string& path, SysFile* file);
SysError SysRead(SysFile file, char* buffer, size_t size, size_t* got);
SysError SysWrite(SysFile file, const char* buffer, size_t size);  // all of it, or an error
SysError SysCopyTimes(SysFile from, SysFile to);
SysError SysClose(SysFile file);
// Renames need the file open (by its handle) on systems that can, else closed
// (by its path).
bool SysRenamesOpenFiles();
SysError SysRenameOpenFile(SysFile file, const std::string& destination);
SysError SysMoveFile(const std::string& from, const std::string& destination);
// The copy buffer; nullptr when there is no memory for it.
char* SysAllocateBuffer(size_t bytes);
void SysFreeBuffer(char* buffer);

// --- the gauge, the boxes and the frame's windows --------------------------
void SysGaugeOpen(uint64_t totalBytes);
void SysGaugeClose();
void SysGaugeBeginFile(const std::string& destination);
// False once the person has confirmed that the copy stops.
bool SysGaugeAdvance(uint64_t bytes);
void SysGaugeRewind(uint64_t bytes);
bool SysGaugeCancelled();
void SysGaugeRefresh();  // shows the gauge now, e.g. before a box

enum class SysAnswer { kRetry, kIgnore, kAbort, kCancel };
// A box over the gauge: Abort / Retry / Ignore (Ignore the default) about a
// file, Retry / Cancel about free space.
SysAnswer SysAskAboutFile(const std::string& text, const char* title);
SysAnswer SysAskAboutSpace(const std::string& text, const char* title);

// The frame's windows that take input now (its children and the windows it
// owns), none without a frame; a window is enabled or disabled; whether it
// still exists.
std::vector<SysWindow> SysFrameWindowsEnabled();
void SysEnableWindow(SysWindow window, bool enable);
bool SysIsWindow(SysWindow window);

}  // namespace mssetup
