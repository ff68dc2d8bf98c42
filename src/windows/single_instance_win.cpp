#include "windows/single_instance_win.h"

#include <string>
#include <utility>
#include <vector>

#include "common/process_list_win.h"
#include "common/utf8.h"
#include "common/wide_text_win.h"
#include "windows/form_layout.h"

namespace spotwright {

namespace {

HWND ToHwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }
WindowHandle ToHandle(HWND window) { return reinterpret_cast<WindowHandle>(window); }

// Whether the process runs a Spotwright.exe (the 32- or the 64-bit build).
bool IsSpotwrightProcess(DWORD process_id) {
  for (const ProcessEntry& process : ListProcesses()) {
    if (process.id == process_id) return IsSpotwrightExeName(FromWide(process.exe_name));
  }
  return false;
}

class SessionLockWin : public SessionLock {
 public:
  bool Claim() override {
    KernelHandle mutex(CreateMutexW(nullptr, FALSE, kSingleInstanceMutex));
    const DWORD error = GetLastError();
    // Access denied: the mutex exists, made by a program running with other rights. A handle
    // to a mutex that exists is let go at once (by `mutex`), so that it goes with its holder.
    if (error == ERROR_ALREADY_EXISTS || (!mutex && error == ERROR_ACCESS_DENIED)) return false;
    held = std::move(mutex);
    return true;
  }

  // Of class TfrmMain, which many programs use, so also captioned "Spotwright".
  std::vector<WindowHandle> SpotwrightWindows() override {
    const auto* window_class = reinterpret_cast<const wchar_t*>(kWindowClass.data());
    const std::wstring caption = Wide(kWindowCaption);
    std::vector<WindowHandle> windows;
    for (HWND window = FindWindowExW(nullptr, nullptr, window_class, caption.c_str());
         window != nullptr;
         window = FindWindowExW(nullptr, window, window_class, caption.c_str())) {
      DWORD process_id = 0;
      GetWindowThreadProcessId(window, &process_id);
      if (process_id != GetCurrentProcessId()) windows.push_back(ToHandle(window));
    }
    return windows;
  }

  bool MarkedRunning(WindowHandle window) override {
    return GetPropW(ToHwnd(window), kRunningProperty) != nullptr;
  }

  bool OwnedBySpotwright(WindowHandle window) override {
    DWORD process_id = 0;
    return GetWindowThreadProcessId(ToHwnd(window), &process_id) != 0 &&
           IsSpotwrightProcess(process_id);
  }

  bool Exists(WindowHandle window) override { return IsWindow(ToHwnd(window)) != FALSE; }

  // This process was just started by the operator and so may take the foreground. The restore
  // is posted, so a Spotwright that does not answer cannot hold this start up.
  bool BringForward(WindowHandle window) override {
    HWND hwnd = ToHwnd(window);
    if (IsIconic(hwnd)) ShowWindowAsync(hwnd, SW_RESTORE);
    return SetForegroundWindow(hwnd) != FALSE;
  }

  std::uint64_t NowMs() override { return GetTickCount64(); }
  void Sleep(std::uint32_t ms) override { ::Sleep(ms); }

  KernelHandle held;
};

}  // namespace

SessionClaim ClaimSession() {
  SessionLockWin lock;
  const StartDecision decision = DecideStart(lock);
  return {decision, std::move(lock.held)};
}

void MarkRunning(HWND window) {
  SetPropW(window, kRunningProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(1)));
}

void UnmarkRunning(HWND window) { RemovePropW(window, kRunningProperty); }

}  // namespace spotwright
