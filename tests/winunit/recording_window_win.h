// Test windows of any class name that record the messages Spotwright sends or posts them
// (commands, clicks, close), so a test can check what a window really received.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "desktop/desktop.h"

namespace spotwright::wintest {

struct ReceivedMessage {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  bool operator==(const ReceivedMessage&) const = default;
};

// The messages a group of test windows received, in order.
class MessageLog {
 public:
  std::vector<ReceivedMessage> received;
  // Runs after a message is recorded, e.g. to open a dialog in answer to a command.
  std::function<void(const ReceivedMessage&)> on_message;

  std::vector<ReceivedMessage> To(HWND window) const {
    std::vector<ReceivedMessage> to;
    for (const ReceivedMessage& m : received) {
      if (m.window == window) to.push_back(m);
    }
    return to;
  }
};

inline bool IsRecorded(UINT message) {
  return message == WM_COMMAND || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
         message == WM_CLOSE;
}

inline LRESULT CALLBACK RecordingWindowProc(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* log = reinterpret_cast<MessageLog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (log != nullptr && IsRecorded(message)) {
    log->received.push_back({window, message, wparam, lparam});
    if (log->on_message) log->on_message(log->received.back());
    if (message == WM_CLOSE) return 0;  // the test decides when the window goes
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Registers the class once per process.
inline void RegisterRecordingClass(const std::wstring& window_class) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  if (GetClassInfoExW(GetModuleHandleW(nullptr), window_class.c_str(), &existing)) return;
  WNDCLASSEXW info{};
  info.cbSize = sizeof(info);
  info.lpfnWndProc = RecordingWindowProc;
  info.hInstance = GetModuleHandleW(nullptr);
  info.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  info.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  info.lpszClassName = window_class.c_str();
  RegisterClassExW(&info);
}

// A window destroyed when the object goes (unless its parent took it along already).
class TestWindow {
 public:
  explicit TestWindow(HWND window) : window_(window) {}
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  ~TestWindow() {
    if (IsWindow(window_)) DestroyWindow(window_);
  }

  HWND get() const { return window_; }
  WindowHandle handle() const { return reinterpret_cast<WindowHandle>(window_); }

 private:
  HWND window_;
};

// A top-level window of that class; shown unless `visible` is false.
inline HWND CreateRecordingTopLevel(const std::wstring& window_class, MessageLog* log,
                                    bool visible = true) {
  RegisterRecordingClass(window_class);
  return CreateWindowExW(0, window_class.c_str(), window_class.c_str(),
                         WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 40, 40, 480, 360,
                         nullptr, nullptr, GetModuleHandleW(nullptr), log);
}

inline HWND CreateRecordingChild(HWND parent, const std::wstring& window_class,
                                 const std::wstring& text, MessageLog* log) {
  RegisterRecordingClass(window_class);
  return CreateWindowExW(0, window_class.c_str(), text.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 300,
                         260, parent, nullptr, GetModuleHandleW(nullptr), log);
}

}  // namespace spotwright::wintest
