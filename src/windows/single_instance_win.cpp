#include "windows/single_instance_win.h"

#include "windows/form_layout.h"

namespace spotwright {

namespace {

// The running Spotwright's window, restored if minimised, in front. This process was just
// started by the operator and so may take the foreground.
void BringRunningWindowForward() {
  HWND window = FindWindowW(reinterpret_cast<const wchar_t*>(kWindowClass.data()), nullptr);
  if (window == nullptr) return;  // still starting up: it comes to the front by itself
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  SetForegroundWindow(window);
}

}  // namespace

std::optional<KernelHandle> ClaimSession() {
  KernelHandle mutex(CreateMutexW(nullptr, FALSE, kSingleInstanceMutex));
  const DWORD error = GetLastError();
  // Access denied: the mutex exists, made by a Spotwright running with other rights.
  if (error == ERROR_ALREADY_EXISTS || (!mutex && error == ERROR_ACCESS_DENIED)) {
    BringRunningWindowForward();
    return std::nullopt;
  }
  return mutex;
}

}  // namespace spotwright
