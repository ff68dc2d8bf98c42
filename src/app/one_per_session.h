// One Spotwright per Windows session: what a start does about the session's lock, a named
// object that the running Spotwright holds until its process ends.
//
// A start that finds the lock held looks for a running Spotwright's window: when there is one,
// it is brought forward and the start ends (exit 0). When there is none, the holder is most
// likely a Spotwright that is still ending (its window gone or closing, its process not yet),
// so the start waits for the lock, up to kLockWaitMs, and then runs; a Spotwright window that
// appears meanwhile is brought forward instead. A lock still held after that, with no window,
// is held by some other program: the start tells the operator so and ends (exit 1).
//
// Only a window that says it runs counts: a running Spotwright marks its window as it shows and
// takes the mark off as its close begins. A window without the mark (still starting, closing,
// or being destroyed, when it can still be found for a moment) is waited for, as is one that
// goes while it is looked at or cannot be brought forward. A lock that is free once the window
// came forward was let go by the Spotwright brought forward, as it ended: the start runs.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/window_handle.h"

namespace spotwright {

inline constexpr std::uint32_t kLockWaitMs = 10000;
inline constexpr std::uint32_t kLockPollMs = 100;

// The session's lock and the windows of running Spotwrights, as a start sees them.
class SessionLock {
 public:
  virtual ~SessionLock() = default;
  // Tries to take the lock: true when this start holds it now (also when the system can make
  // no lock at all: Spotwright then runs unguarded). A try that fails holds nothing, so that
  // the lock can go when its holder ends.
  virtual bool Claim() = 0;
  // The windows of Spotwright's class and caption, of other processes than this start's.
  virtual std::vector<WindowHandle> SpotwrightWindows() = 0;
  // Whether the window carries the running mark now.
  virtual bool MarkedRunning(WindowHandle window) = 0;
  // Whether the window's process runs a Spotwright.exe (other programs use the class too).
  virtual bool OwnedBySpotwright(WindowHandle window) = 0;
  // Whether the window still exists.
  virtual bool Exists(WindowHandle window) = 0;
  // Restores the window if minimised and brings it to the front: whether it came forward.
  virtual bool BringForward(WindowHandle window) = 0;
  // Milliseconds on a clock that never goes back.
  virtual std::uint64_t NowMs() = 0;
  virtual void Sleep(std::uint32_t ms) = 0;
};

enum class StartDecision {
  Run,                // this start holds the lock
  AnotherRuns,        // its window was brought forward: end with exit code 0
  LockHeldElsewhere,  // tell the operator (kLockHeldElsewhereText), end with exit code 1
};

StartDecision DecideStart(SessionLock& lock);

// Brings forward the window of a running Spotwright: one marked as running before and after its
// process is checked, still there after that, that came forward and is still marked running
// after it did. False when there is none (then the start waits).
bool BringRunningForward(SessionLock& lock);

inline constexpr std::string_view kLockHeldElsewhereText =
    "Spotwright cannot start: another program holds Spotwright's lock (the named object "
    "Local\\Spotwright.OnePerSession), and no Spotwright window appeared within 10 seconds.\r\n"
    "\r\nClose the program that holds it, then start Spotwright again.";

// Whether a process's file name is Spotwright's ("Spotwright.exe", case ignored).
bool IsSpotwrightExeName(std::u16string_view exe_name);

}  // namespace spotwright
