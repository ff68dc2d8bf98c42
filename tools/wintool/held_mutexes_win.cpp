#include "wintool/held_mutexes_win.h"

#include <windows.h>

#include <thread>

namespace spotwright::wintool {

MutexHold HoldMutex(const std::wstring& name, unsigned long seconds) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  const DWORD error = GetLastError();
  if (mutex == nullptr) return {error, false};
  // A thread of its own lets it go when the time is up, whatever the serve loop is doing.
  std::thread([mutex, seconds] {
    Sleep(seconds * 1000);
    CloseHandle(mutex);
  }).detach();
  return {0, error == ERROR_ALREADY_EXISTS};
}

}  // namespace spotwright::wintool
