// The guarded reads and writes of the toolkit's symbols and lists. A value
// that does not fit the caller's buffer is announced with the overflow box,
// then ends setup.
#include <cstdio>

#include "platform/format_text.h"
#include "platform/platform.h"
#include "toolkit/guarded.h"
#include "toolkit/toolkit_api.h"

namespace {

bool IsMissingName(LPCSTR name) { return name == nullptr || name[0] == '\0'; }

// The toolkit reports the value's full length: not below the size means the
// value and its NUL did not fit. what names the value for the failure screen.
void CheckFitted(UINT length, int size, LPCSTR what, LPCSTR name) {
  if (length >= static_cast<UINT>(size)) {
    // The box's texts are kept byte for byte: tools and people match on them.
    DoMsgBox("Buffer Overflow", "MS-Setup Error", MB_ICONHAND);
    char limit[64];
    (void)FormatText(limit, sizeof limit, " is too long for its field (at most %d characters).",
                        size - 1);
    char subject[320];
    (void)FormatText(subject, sizeof subject, "%s%s", what, name);
    FailBecause(subject, limit);
  }
}

[[noreturn]] void FailWithoutName(void) {
  FailBecause("A symbol or list was asked for without a name.");
}

}  // namespace

LPSTR ReadSymbol(LPCSTR name, LPSTR buffer, int size) {
  if (IsMissingName(name) || size <= 0) FailWithoutName();
  CheckFitted(CbGetSymbolValue(name, buffer, static_cast<UINT>(size)), size, "The value of ", name);
  return buffer;
}

void WriteSymbol(LPCSTR name, LPCSTR value) {
  if (!FSetSymbolValue(name, value)) FailBecause("The symbol ", name, " cannot be written.");
}

void AppendListItem(LPCSTR list, LPCSTR value) {
  if (!FAddListItem(list, value)) FailBecause("The list ", list, " cannot take another item.");
}

unsigned short ListLength(LPCSTR list) {
  if (IsMissingName(list)) FailWithoutName();
  return UsGetListLength(list);
}

LPSTR ReadListItem(LPCSTR list, int index, LPSTR buffer, int size) {
  if (IsMissingName(list) || size <= 0) FailWithoutName();
  if (index <= 0 || index > ListLength(list)) {
    char item[32];
    (void)FormatText(item, sizeof item, " has no item %d.", index);
    FailBecause("The list ", list, item);
  }
  char item[32];
  (void)FormatText(item, sizeof item, "Item %d of the list ", index);
  CheckFitted(CbGetListItem(list, static_cast<USHORT>(index), buffer, static_cast<UINT>(size)),
              size, item, list);
  return buffer;
}
