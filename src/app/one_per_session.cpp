/*
 * Settles a start by alternating window searches with attempts on the lock until one succeeds or
 * the wait runs out.
 */
#include "app/one_per_session.h"

#include <algorithm>

namespace spotwright {

StartDecision DecideStart(SessionLock& lock) {
  if (lock.Claim()) return StartDecision::Run;
  const std::uint64_t start = lock.NowMs();
  for (;;) {
    if (lock.BringRunningForward()) return StartDecision::AnotherRuns;
    const std::uint64_t waited = lock.NowMs() - start;
    if (waited >= kLockWaitMs) return StartDecision::LockHeldElsewhere;
    // The last sleep shrinks to the time left: after 9,950 ms it is 50 ms, so one more claim and
    // window search follow before giving up.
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
