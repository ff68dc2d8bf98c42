#include "app/one_per_session.h"

#include <algorithm>

namespace spotwright {

namespace {

// The process check lists every process and so takes a while, during which the window may
// begin its close or go: the mark and the window are looked at again after it.
bool IsRunning(SessionLock& lock, WindowHandle window) {
  return lock.MarkedRunning(window) && lock.OwnedBySpotwright(window) && lock.Exists(window) &&
         lock.MarkedRunning(window);
}

}  // namespace

bool BringRunningForward(SessionLock& lock) {
  for (const WindowHandle window : lock.SpotwrightWindows()) {
    if (!IsRunning(lock, window)) continue;
    // A window that went or began its close as it was brought forward is not the running one.
    if (lock.BringForward(window) && lock.Exists(window) && lock.MarkedRunning(window)) {
      return true;
    }
  }
  return false;
}

StartDecision DecideStart(SessionLock& lock) {
  if (lock.Claim()) return StartDecision::Run;
  const std::uint64_t start = lock.NowMs();
  for (;;) {
    if (BringRunningForward(lock)) {
      // A Spotwright that ended as it was looked at (ended by force, its window not yet gone)
      // has let go of the lock: this start runs.
      return lock.Claim() ? StartDecision::Run : StartDecision::AnotherRuns;
    }
    const std::uint64_t waited = lock.NowMs() - start;
    if (waited >= kLockWaitMs) {
      // A running Spotwright that would not come forward all this time still holds the lock:
      // it is no other program's (Windows flashes its task-bar button instead).
      for (const WindowHandle window : lock.SpotwrightWindows()) {
        if (IsRunning(lock, window)) return StartDecision::AnotherRuns;
      }
      return StartDecision::LockHeldElsewhere;
    }
    lock.Sleep(
        static_cast<std::uint32_t>(std::min<std::uint64_t>(kLockPollMs, kLockWaitMs - waited)));
    if (lock.Claim()) return StartDecision::Run;
  }
}

bool IsSpotwrightExeName(std::u16string_view exe_name) {
  constexpr std::u16string_view kExeName = u"spotwright.exe";
  if (exe_name.size() != kExeName.size()) return false;
  for (std::size_t i = 0; i < exe_name.size(); ++i) {
    char16_t c = exe_name[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kExeName[i]) return false;
  }
  return true;
}

}  // namespace spotwright
