// A watcher of this process's message boxes for the Windows-side tests.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace spotwright::wintest {

// Watches on a thread of its own for this process's boxes titled "Spotwright", writes down the
// text of each and presses its first button (OK, or Yes of a question) once `may_press` is set:
// at once unless the test holds the boxes up.
class BoxReader {
 public:
  explicit BoxReader(bool press_at_once = true)
      : may_press(press_at_once), thread_([this] { Run(); }) {}
  ~BoxReader() {
    stop_ = true;
    thread_.join();
  }
  BoxReader(const BoxReader&) = delete;
  BoxReader& operator=(const BoxReader&) = delete;

  std::vector<std::wstring> texts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
  }

  std::atomic<bool> may_press;

 private:
  static BOOL CALLBACK CollectText(HWND control, LPARAM into) {
    wchar_t class_name[16] = {};
    GetClassNameW(control, class_name, 16);
    wchar_t text[512] = {};
    if (lstrcmpiW(class_name, L"Static") == 0 && GetWindowTextW(control, text, 512) > 0) {
      *reinterpret_cast<std::wstring*>(into) += text;
    }
    return TRUE;
  }

  void Run() {
    while (!stop_) {
      HWND box = FindWindowW(L"#32770", L"Spotwright");
      DWORD process = 0;
      if (box != nullptr) GetWindowThreadProcessId(box, &process);
      if (box != nullptr && process == GetCurrentProcessId() && IsWindowVisible(box)) {
        std::wstring text;
        EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&text));
        {
          std::lock_guard<std::mutex> lock(mutex_);
          texts_.push_back(text);
        }
        while (!may_press && !stop_) Sleep(20);
        // The first button: OK, or Yes of a question.
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        PostMessageW(box, WM_COMMAND, IDYES, 0);
        while (IsWindow(box) && !stop_) Sleep(20);
      }
      Sleep(20);
    }
  }

  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::wstring> texts_;
  std::thread thread_;
};

}  // namespace spotwright::wintest
