// The copy gauge: a small captioned window on the frame with the file being
// copied, its folder, a bar, the bytes done of the total and a Cancel button.
// It lives only while GrcCopyFilesInCopyList runs, and shows once the copy
// has taken a moment: a copy that ends sooner would only flash it. Like the
// dialogs it is a child of the frame (a top-level window only when there is
// no frame). The engine reaches it through copy_system.h (SysGauge...), and
// keeps the frame's other windows from input during the whole copy through
// SysFrameWindowsEnabled and SysEnableWindow, defined here too.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace mssetup {

class Gauge {
 public:
  Gauge() = default;
  Gauge(const Gauge&) = delete;
  Gauge& operator=(const Gauge&) = delete;
  ~Gauge() { Close(); }

  // Starts a copy of totalBytes; the window follows after a moment. Without
  // a window (none could be made) the copy goes on all the same.
  void Open(uint64_t totalBytes);
  void Close();

  // The window that the engine's message boxes belong to: the gauge, else the frame.
  HWND Owner() const;

  void BeginFile(const std::string& destination);
  // Counts bytes done, keeps the window painted and answers Cancel, at most
  // every few milliseconds so that small files stay fast. False once the
  // user has confirmed that the copy stops.
  bool Advance(uint64_t bytes);
  // Takes back the bytes of a file that is retried or skipped.
  void Rewind(uint64_t bytes);
  bool Cancelled() const { return cancelled_; }
  bool IsOwnWindow(HWND window) const { return window != nullptr && window == window_; }
  // Shows the gauge with the current file and count now, e.g. before asking
  // about a failure.
  void Refresh();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static bool RegisterWindowClass();
  void Create();
  void ShowTexts();
  bool Pump();

  HWND window_ = nullptr;
  HWND nameText_ = nullptr;
  HWND folderText_ = nullptr;
  HWND bar_ = nullptr;
  HWND bytesText_ = nullptr;
  HWND cancelButton_ = nullptr;
  HFONT font_ = nullptr;
  uint64_t total_ = 0;
  uint64_t done_ = 0;
  DWORD openedAt_ = 0;
  DWORD lastPump_ = 0;
  bool open_ = false;     // between Open and Close
  bool created_ = false;  // the window was made, or its making failed
  bool cancelAsked_ = false;
  bool cancelled_ = false;
  std::string name_;
  std::string folder_;
};

// The window that the engine's message boxes belong to: the copy's gauge,
// else the frame.
HWND GaugeOwner();

}  // namespace mssetup
