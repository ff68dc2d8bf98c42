#include "app/one_per_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/utf8.h"

namespace spotwright {
namespace {

// The lock held until a time (never when nullopt), a running Spotwright's window there from a
// time (never when nullopt), on a clock that moves only when the start sleeps.
class ScriptedLock : public SessionLock {
 public:
  ScriptedLock(std::optional<std::uint64_t> held_until, std::optional<std::uint64_t> window_from)
      : held_until_(held_until), window_from_(window_from) {}

  bool Claim() override {
    ++claims;
    return held_until_ && now >= *held_until_;
  }
  std::vector<WindowHandle> SpotwrightWindows() override {
    ++forward_asked;
    if (window_from_ && now >= *window_from_) return {kWindow};
    return {};
  }
  bool MarkedRunning(WindowHandle) override { return true; }
  bool OwnedBySpotwright(WindowHandle) override { return true; }
  bool Exists(WindowHandle) override { return true; }
  bool BringForward(WindowHandle) override { return true; }
  std::uint64_t NowMs() override { return now; }
  void Sleep(std::uint32_t ms) override {
    longest_sleep = std::max(longest_sleep, ms);
    now += ms;
  }

  static constexpr WindowHandle kWindow = 0x1234;
  std::uint64_t now = 0;
  int claims = 0;
  int forward_asked = 0;
  std::uint32_t longest_sleep = 0;

 private:
  std::optional<std::uint64_t> held_until_;
  std::optional<std::uint64_t> window_from_;
};

TEST(OnePerSession, AStartWaitsForAnEndingSpotwrightButNotForAnotherProgram) {
  constexpr auto kNever = std::nullopt;
  struct Case {
    std::string what;
    std::optional<std::uint64_t> held_until;
    std::optional<std::uint64_t> window_from;
    StartDecision decision;
    std::uint64_t decided_at;  // ms, give or take less than one poll
  };
  // The 10000 and 10001 rows together pin the last claim to exactly 10000 ms: an earlier one would
  // miss the first release, a later one would catch the second.
  const std::vector<Case> cases = {
      {"no other Spotwright", 0, kNever, StartDecision::Run, 0},
      {"a running Spotwright", kNever, 0, StartDecision::AnotherRuns, 0},
      {"a Spotwright still ending", 2500, kNever, StartDecision::Run, 2500},
      {"a Spotwright whose window comes", kNever, 4000, StartDecision::AnotherRuns, 4000},
      {"let go at the last moment", 10000, kNever, StartDecision::Run, 10000},
      {"another program", kNever, kNever, StartDecision::LockHeldElsewhere, 10000},
      {"let go too late", 10001, kNever, StartDecision::LockHeldElsewhere, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedLock lock(c.held_until, c.window_from);
    EXPECT_EQ(DecideStart(lock), c.decision);
    EXPECT_GE(lock.now, c.decided_at);
    EXPECT_LT(lock.now, c.decided_at + kLockPollMs);
    EXPECT_LE(lock.longest_sleep, kLockPollMs);
    // A start that runs at once looks at no other window.
    if (c.held_until == 0u) {
      // Only the first row gets here, as an empty optional never equals 0.
      EXPECT_EQ(lock.forward_asked, 0);
    }
  }
}

// One window of Spotwright's class and caption, as a start finds it, and what happens to it
// while it is looked at; the lock stays held until `lock_free_at` (ms).
struct SeenWindow {
  bool marked = true;                  // carries the running mark when first looked at
  bool spotwright = true;              // its process runs a Spotwright.exe
  bool close_begins_in_check = false;  // its close begins during the process check
  bool goes_in_check = false;          // it is destroyed during the process check
  bool comes_forward = true;           // SetForegroundWindow's answer
  bool close_begins_on_forward = false;
  bool ends_on_forward = false;  // its process ends (by force) as it is brought forward
  std::uint64_t lock_free_at = 3000;
};

class WindowLock : public SessionLock {
 public:
  explicit WindowLock(SeenWindow seen) : seen_(seen), marked_(seen.marked) {}

  bool Claim() override { return now >= seen_.lock_free_at; }
  std::vector<WindowHandle> SpotwrightWindows() override {
    if (gone_) return {};
    return {kWindow};
  }
  bool MarkedRunning(WindowHandle) override { return marked_ && !gone_; }
  bool OwnedBySpotwright(WindowHandle) override {
    if (seen_.close_begins_in_check) marked_ = false;
    if (seen_.goes_in_check) {
      marked_ = false;  // its properties go before it does
      gone_ = true;
    }
    return seen_.spotwright;
  }
  bool Exists(WindowHandle) override { return !gone_; }
  bool BringForward(WindowHandle) override {
    ++brought_forward;
    if (seen_.close_begins_on_forward) marked_ = false;
    if (seen_.ends_on_forward) seen_.lock_free_at = now;
    return seen_.comes_forward && !gone_;
  }
  std::uint64_t NowMs() override { return now; }
  void Sleep(std::uint32_t ms) override { now += ms; }

  static constexpr WindowHandle kWindow = 0x4321;
  std::uint64_t now = 0;
  int brought_forward = 0;

 private:
  SeenWindow seen_;
  bool marked_;
  bool gone_ = false;
};

// Only a window that says it runs, and still does when the start is done looking, is the
// running Spotwright: a closing window can still be found for a moment after its marks are off
// (as it is destroyed), and one may go or begin its close while its process is checked.
TEST(OnePerSession, OnlyAWindowMarkedRunningThroughoutIsBroughtForward) {
  struct Case {
    std::string what;
    SeenWindow seen;
    StartDecision decision;
  };
  const auto with = [](auto change) {
    SeenWindow seen;
    change(seen);
    return seen;
  };
  const std::vector<Case> cases = {
      {"running", {}, StartDecision::AnotherRuns},
      {"being destroyed, its mark off, still listed", with([](SeenWindow& s) { s.marked = false; }),
       StartDecision::Run},
      {"another program's window of that class and caption",
       with([](SeenWindow& s) { s.spotwright = false; }), StartDecision::Run},
      {"its close begins during the process check",
       with([](SeenWindow& s) { s.close_begins_in_check = true; }), StartDecision::Run},
      {"gone by the end of the process check", with([](SeenWindow& s) { s.goes_in_check = true; }),
       StartDecision::Run},
      {"its close begins as it is brought forward",
       with([](SeenWindow& s) { s.close_begins_on_forward = true; }), StartDecision::Run},
      {"its Spotwright ends by force as it is brought forward",
       with([](SeenWindow& s) { s.ends_on_forward = true; }), StartDecision::Run},
      {"would not come forward, and its Spotwright then ends",
       with([](SeenWindow& s) { s.comes_forward = false; }), StartDecision::Run},
      {"would not come forward, its Spotwright running on", with([](SeenWindow& s) {
         s.comes_forward = false;
         s.lock_free_at = 60000;
       }),
       StartDecision::AnotherRuns},
      {"being destroyed, and its process does not end", with([](SeenWindow& s) {
         s.marked = false;
         s.lock_free_at = 60000;
       }),
       StartDecision::LockHeldElsewhere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WindowLock lock(c.seen);
    EXPECT_EQ(DecideStart(lock), c.decision);
    if (c.decision == StartDecision::Run && !c.seen.ends_on_forward) {
      EXPECT_GE(lock.now, c.seen.lock_free_at);  // it waited for the lock
    }
    if (!c.seen.marked || !c.seen.spotwright) {
      EXPECT_EQ(lock.brought_forward, 0);
    }
  }
}

TEST(OnePerSession, OnlySpotwrightsOwnExeNameCounts) {
  // Case is ignored but the whole name must match: the near misses add a suffix, add a prefix,
  // drop the extension or change one letter at equal length.
  const std::vector<std::pair<std::u16string, bool>> cases = {
      {u"Spotwright.exe", true},     {u"SPOTWRIGHT.EXE", true},
      {u"spotwright.exe", true},     {u"Spotwright.exe.old", false},
      {u"NotSpotwright.exe", false}, {u"Spotwright", false},
      {u"Spotwrighu.exe", false},    {u"", false},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(IsSpotwrightExeName(name), expected) << ToUtf8(name);
  }
}

}  // namespace
}  // namespace spotwright
