// Reading and writing the toolkit's symbols and lists. A value that does not
// fit the caller's buffer is announced with the overflow box, then ends setup.
#include "platform/platform.h"
#include "toolkit/guarded.h"
#include "toolkit/toolkit_api.h"

namespace {

bool IsMissingName(LPCSTR name) { return name == nullptr || name[0] == '\0'; }

// The toolkit reports the value's full length: not below the size means the
// value and its NUL did not fit.
void CheckFitted(UINT length, int size) {
  if (length >= static_cast<UINT>(size)) {
    DoMsgBox("Buffer Overflow", "MS-Setup Error", MB_ICONHAND);
    FailureExit();
  }
}

}  // namespace

LPSTR ReadSymbol(LPCSTR name, LPSTR buffer, int size) {
  if (IsMissingName(name) || size <= 0) FailureExit();
  CheckFitted(CbGetSymbolValue(name, buffer, static_cast<UINT>(size)), size);
  return buffer;
}

void WriteSymbol(LPCSTR name, LPCSTR value) {
  if (!FSetSymbolValue(name, value)) FailureExit();
}

void AppendListItem(LPCSTR list, LPCSTR value) {
  if (!FAddListItem(list, value)) FailureExit();
}

unsigned short ListLength(LPCSTR list) {
  if (IsMissingName(list)) FailureExit();
  return UsGetListLength(list);
}

LPSTR ReadListItem(LPCSTR list, int index, LPSTR buffer, int size) {
  if (IsMissingName(list) || size <= 0) FailureExit();
  if (index <= 0) FailureExit();
  if (index > ListLength(list)) FailureExit();
  CheckFitted(CbGetListItem(list, static_cast<USHORT>(index), buffer, static_cast<UINT>(size)),
              size);
  return buffer;
}
