#include "tests/host/fakes/fake_user.h"

#include <deque>

#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_toolkit.h"

namespace {

FakeUserState state;
std::deque<MSG> queue;
FakeResetHook resetUser([] {
  state = FakeUserState();
  queue.clear();
});

bool IsLeadByte(unsigned char byte) {
  if (state.codePage != 932) return false;
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

}  // namespace

FakeUserState& User() { return state; }

void PostFakeMessage(HWND window, UINT message) {
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  queue.push_back(msg);
}

size_t FakeQueueLength() { return queue.size(); }

int WINAPI GetSystemMetrics(int index) {
  RecordCall("GetSystemMetrics", {ArgText(index)});
  if (index == SM_CXSCREEN) return state.screenWidth;
  if (index == SM_CYSCREEN) return state.screenHeight;
  return 0;
}

BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height,
                         UINT flags) {
  RecordCall("SetWindowPos", {WindowArg(window), WindowArg(insertAfter), ArgText(x), ArgText(y),
                              ArgText(width), ArgText(height), ArgHex(flags)});
  return TRUE;
}

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
  RecordCall("SetWindowTextA", {WindowArg(window), ArgText(text)});
  state.windowTitle = text ? text : "";
  return TRUE;
}

BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax,
                         UINT removeFlags) {
  RecordCall("PeekMessageA",
             {WindowArg(window), ArgText(filterMin), ArgText(filterMax), ArgText(removeFlags)});
  if (queue.empty()) return FALSE;
  *message = queue.front();
  if (removeFlags & PM_REMOVE) queue.pop_front();
  return TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* message) {
  RecordCall("TranslateMessage", {ArgHex(message->message)});
  return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* message) {
  RecordCall("DispatchMessageA", {ArgHex(message->message)});
  return 0;
}

BOOL WINAPI IsDBCSLeadByte(BYTE testChar) { return IsLeadByte(testChar); }

// A lead byte followed by its trail byte is one step; a lead byte right before
// the NUL is one byte; the NUL itself does not advance.
LPSTR WINAPI CharNextA(LPCSTR text) {
  if (*text == '\0') return const_cast<LPSTR>(text);
  if (IsLeadByte(static_cast<unsigned char>(text[0])) && text[1] != '\0')
    return const_cast<LPSTR>(text + 2);
  return const_cast<LPSTR>(text + 1);
}

// Upper-cases a to z, and in code page 1252 the accented small letters; the
// bytes of a double-byte character are left alone.
LPSTR WINAPI CharUpperA(LPSTR text) {
  RecordCall("CharUpperA", {ArgText(text)});
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p != 0; ++p) {
    if (IsLeadByte(*p) && p[1] != 0) {
      ++p;
      continue;
    }
    if (*p >= 'a' && *p <= 'z') {
      *p = static_cast<unsigned char>(*p - 'a' + 'A');
    } else if (state.codePage == 1252 && *p >= 0xE0 && *p <= 0xFE && *p != 0xF7) {
      *p = static_cast<unsigned char>(*p - 0x20);
    }
  }
  return text;
}
