// The last error and the system's error texts. FormatMessageA knows only the
// texts a test gives it; a text it allocates stays outstanding until
// LocalFree releases it, so a test sees a leak.
#include "tests/host/fakes/fake_error.h"

#include <cstring>
#include <map>
#include <set>

#include "tests/host/fakes/call_log.h"

namespace {

constexpr DWORD kMessageNotFound = 317;  // ERROR_MR_MID_NOT_FOUND

DWORD lastError = 0;
std::map<DWORD, std::string> errorTexts;
std::set<void*> allocatedTexts;

FakeResetHook reset([] {
  lastError = 0;
  errorTexts.clear();
  for (void* text : allocatedTexts) delete[] static_cast<char*>(text);
  allocatedTexts.clear();
});

}  // namespace

void FakeSetErrorText(DWORD code, const std::string& text) { errorTexts[code] = text; }
int FakeOutstandingErrorTexts() { return static_cast<int>(allocatedTexts.size()); }
void FakeSetLastError(DWORD error) { lastError = error; }

DWORD WINAPI GetLastError(void) {
  RecordCall("GetLastError", {ArgHex(lastError)});
  return lastError;
}

void WINAPI SetLastError(DWORD errorCode) {
  RecordCall("SetLastError", {ArgHex(errorCode)});
  lastError = errorCode;
}

DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId,
                            LPSTR buffer, DWORD size, va_list* arguments) {
  RecordCall("FormatMessageA",
             {ArgHex(flags), ArgPtr(source), ArgHex(messageId), ArgHex(languageId), ArgPtr(buffer),
              ArgText(size), ArgPtr(arguments)});
  if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || buffer == nullptr) {
    lastError = ERROR_INVALID_PARAMETER;
    return 0;
  }
  auto found = errorTexts.find(messageId);
  if (found == errorTexts.end() || found->second.empty()) {
    lastError = kMessageNotFound;
    return 0;
  }
  const std::string& text = found->second;
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    allocatedTexts.insert(copy);
    std::memcpy(buffer, &copy, sizeof copy);
    return static_cast<DWORD>(text.size());
  }
  if (text.size() + 1 > size) {
    lastError = ERROR_INSUFFICIENT_BUFFER;
    return 0;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

HLOCAL WINAPI LocalFree(HLOCAL memory) {
  RecordCall("LocalFree", {ArgPtr(memory)});
  if (memory == nullptr) return nullptr;
  auto found = allocatedTexts.find(memory);
  if (found == allocatedTexts.end()) {
    lastError = ERROR_INVALID_HANDLE;
    return memory;
  }
  delete[] static_cast<char*>(memory);
  allocatedTexts.erase(found);
  return nullptr;
}
