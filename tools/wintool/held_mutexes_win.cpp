#include "wintool/held_mutexes_win.h"

#include <windows.h>

#include <map>
#include <thread>

#include "common/handles_win.h"

namespace spotwright::wintool {
namespace {

// Those held until released; the serve loop alone uses the map.
std::map<std::wstring, KernelHandle>& HeldUntilReleased() {
  static std::map<std::wstring, KernelHandle> held;
  return held;
}

}  // namespace

MutexHold HoldMutex(const std::wstring& name, std::optional<unsigned long> seconds) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  const DWORD error = GetLastError();
  if (mutex == nullptr) return {error, false};
  const bool existed = error == ERROR_ALREADY_EXISTS;
  if (!seconds) {
    HeldUntilReleased()[name] = KernelHandle(mutex);
    return {0, existed};
  }
  // A thread of its own lets it go when the time is up, whatever the serve loop is doing.
  std::thread([mutex, time = *seconds] {
    Sleep(time * 1000);
    CloseHandle(mutex);
  }).detach();
  return {0, existed};
}

bool ReleaseHeldMutex(const std::wstring& name) { return HeldUntilReleased().erase(name) != 0; }

}  // namespace spotwright::wintool
