// The bookkeeping of MSUILSTF's dialog stack, kept apart from the window
// calls so that it builds and is tested on any host: which dialogs are shown,
// in which order, with which help dialog, and what showing or removing one
// does to the stack. Window handles are opaque here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mssetup {

// The help dialog registered with a shown dialog; empty when it has none.
struct DialogHelp {
  std::string library;
  int dialogId = 0;
  std::string procName;
};

struct DialogEntry {
  void* window = nullptr;  // the dialog's window handle
  std::string library;     // the dialog library's name, as the caller gave it
  int dialogId = 0;
  DialogHelp help;
};

// Help is registered only when the library, a positive dialog number and the
// procedure name are all given; a missing piece means the dialog has no help.
DialogHelp MakeDialogHelp(const char* library, int dialogId, const char* procName);
bool HasHelp(const DialogHelp& help);

// Library names are file names: compared without regard to ASCII case.
bool SameLibraryName(const std::string& a, const std::string& b);

// A copy of a dialog template resource (DLGTEMPLATE or DLGTEMPLATEEX) whose
// dialog does not show itself when it is created: WS_VISIBLE cleared in its
// style. Whole DWORDs, so the copy has the alignment the template needs.
// Empty when the bytes are too few for a template or implausibly many.
std::vector<std::uint32_t> HiddenDialogTemplate(const void* bytes, std::size_t size);

class DialogStack {
 public:
  std::size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }

  // The top entry, or null when the stack is empty.
  const DialogEntry* Top() const;

  // True when the top entry is this dialog of this library, so showing it
  // again re-activates it instead of adding a second entry.
  bool IsOnTop(const std::string& library, int dialogId) const;

  // A dialog shown again on top keeps its entry; its help registration is
  // replaced by the one of the latest showing.
  void ReplaceTopHelp(const DialogHelp& help);

  void Push(DialogEntry entry);

  // Takes count entries off the top, or all of them for -1, and hands them
  // back top first so their windows can be destroyed in that order. A count
  // below -1 or above the number of entries changes nothing and fails; -1 on
  // an empty stack and 0 succeed with nothing removed.
  bool Pop(int count, std::vector<DialogEntry>* removed);

  // The entry of a window, or null.
  const DialogEntry* Find(const void* window) const;

  // Drops the entry of a window that went away on its own; false if unknown.
  bool Remove(const void* window);

 private:
  std::vector<DialogEntry> entries_;  // bottom first
};

}  // namespace mssetup
