// How long the close steps may take. A close runs its steps with the waits and bounds their
// Parts give them. Windows ends a program at the latest 5 s after WM_ENDSESSION, so once the
// session ends every wait of the close is cut to fit in what is left of kSessionEnd, the steps
// before the switch-back leaving it a share of its own. Shared with the switch-back, which runs
// on a thread of its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace spotwright {

class CloseBudget {
 public:
  using Clock = std::function<std::int64_t()>;  // milliseconds, never going back
  using Ms = std::chrono::milliseconds;

  // Of Windows' 5 s, one stays for the program's own end and the system's delays.
  static constexpr Ms kSessionEnd{4000};
  // What the steps before the switch-back leave it at the end of the session.
  static constexpr Ms kSwitchBackShare{1500};
  // A message the switch-back sends waits at least this long, however little is left.
  static constexpr Ms kShortestSend{50};

  // A pause of the switch-back in a test: takes the place of the real sleep, which a session end
  // cuts short, and lets a test's clock move on by the time given.
  using TestPause = std::function<void(Ms)>;

  CloseBudget();  // on the steady clock
  explicit CloseBudget(Clock clock, TestPause test_pause = {})
      : clock_(std::move(clock)), test_pause_(std::move(test_pause)) {}

  // The session ends: the budget runs from now. Only the first call counts.
  void StartSessionEnd();
  bool SessionEnding() const;
  // What is left of the budget; Ms::max() at a close that is not the session's end.
  Ms Left() const;
  // A step that waits for others (the library, the answers): `usual` at a close; at the end
  // of the session at most `at_session_end`, and nothing of the switch-back's share.
  Ms StepWait(Ms usual, Ms at_session_end) const;
  // One wait of the switch-back: at the end of the session at most a third of what is left.
  Ms SwitchBackWait(Ms usual) const;
  // One message the switch-back sends: at the end of the session at most a quarter of what is
  // left, and at least kShortestSend.
  Ms SwitchBackSend(Ms usual) const;
  // Sleeps SwitchBackWait(usual), cut short as SwitchBackWait says when the session ends
  // meanwhile.
  void SleepInSwitchBack(Ms usual);

 private:
  Ms LeftLocked() const;

  Clock clock_;
  TestPause test_pause_;
  mutable std::mutex mutex_;
  std::condition_variable session_ends_;
  std::optional<std::int64_t> deadline_;  // on clock_, once the session ends
};

}  // namespace spotwright
