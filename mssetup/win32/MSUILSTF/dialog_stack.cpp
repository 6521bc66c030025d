#include "mssetup/win32/MSUILSTF/dialog_stack.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "mssetup/core/code_page.h"

namespace mssetup {

namespace {

constexpr std::uint32_t kVisibleStyle = 0x10000000;  // WS_VISIBLE
// A plain template's fixed part (style, extended style, item count, x, y,
// width, height); no dialog template comes near the upper bound.
constexpr std::size_t kSmallestTemplate = 18;
constexpr std::size_t kLargestTemplate = 0x10000;

}  // namespace

std::vector<std::uint32_t> HiddenDialogTemplate(const void* bytes, std::size_t size) {
  if (bytes == nullptr || size < kSmallestTemplate || size > kLargestTemplate) return {};
  std::vector<std::uint32_t> copy((size + sizeof(std::uint32_t) - 1) / sizeof(std::uint32_t));
  std::memcpy(copy.data(), bytes, size);
  // An extended template starts with version 1 and the signature 0xFFFF, and
  // has its style after the help ID and the extended style; a plain one
  // starts with its style.
  std::uint16_t head[2];
  std::memcpy(head, copy.data(), sizeof head);
  const bool extended = head[0] == 1 && head[1] == 0xFFFF;
  static_assert(kSmallestTemplate >= 4 * sizeof(std::uint32_t), "an extended style fits");
  copy[extended ? 3 : 0] &= ~kVisibleStyle;
  return copy;
}

DialogHelp MakeDialogHelp(const char* library, int dialogId, const char* procName) {
  DialogHelp help;
  if (library == nullptr || *library == '\0' || dialogId <= 0 || procName == nullptr ||
      *procName == '\0') {
    return help;
  }
  help.library = library;
  help.dialogId = dialogId;
  help.procName = procName;
  return help;
}

bool HasHelp(const DialogHelp& help) { return help.dialogId > 0; }

bool SameLibraryName(const std::string& a, const std::string& b) { return EqualNoCase(a, b); }

const DialogEntry* DialogStack::Top() const {
  return entries_.empty() ? nullptr : &entries_.back();
}

bool DialogStack::IsOnTop(const std::string& library, int dialogId) const {
  const DialogEntry* top = Top();
  return top != nullptr && top->dialogId == dialogId && SameLibraryName(top->library, library);
}

void DialogStack::ReplaceTopHelp(const DialogHelp& help) {
  if (!entries_.empty()) entries_.back().help = help;
}

void DialogStack::Push(DialogEntry entry) { entries_.push_back(std::move(entry)); }

bool DialogStack::Pop(int count, std::vector<DialogEntry>* removed) {
  removed->clear();
  std::size_t n = 0;
  if (count == -1) {
    n = entries_.size();
  } else if (count >= 0 && static_cast<std::size_t>(count) <= entries_.size()) {
    n = static_cast<std::size_t>(count);
  } else {
    return false;
  }
  // Room first: once entries leave the stack nothing may fail, or their
  // windows would be lost to both the stack and the caller.
  removed->reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    removed->push_back(std::move(entries_.back()));
    entries_.pop_back();
  }
  return true;
}

const DialogEntry* DialogStack::Find(const void* window) const {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [window](const DialogEntry& e) { return e.window == window; });
  return it == entries_.end() ? nullptr : &*it;
}

bool DialogStack::Remove(const void* window) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [window](const DialogEntry& e) { return e.window == window; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

}  // namespace mssetup
