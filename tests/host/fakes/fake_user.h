// Doubles of the window and message services: screen metrics, window position
// and title, a thread message queue into which a test can put WM_QUIT, and the
// code page's character rules (1252, or 932 with its double-byte lead bytes).
#pragma once

#include <string>

#include "platform/platform.h"

struct FakeUserState {
  int screenWidth = 1024;
  int screenHeight = 768;
  unsigned codePage = 1252;  // 1252 or 932
  std::string windowTitle;   // the last SetWindowTextA text
};

FakeUserState& User();

// Puts a message at the end of the thread's queue.
void PostFakeMessage(HWND window, UINT message);
size_t FakeQueueLength();
