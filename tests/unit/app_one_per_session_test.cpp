/*
 * Runs the start-up decision against a scripted lock and a simulated clock, so waits of up to ten
 * seconds are tested without real time passing. DecideStart drives the fake through Claim,
 * BringRunningForward and Sleep, and the test then reads the clock and counters the fake kept. A
 * separate table checks which exe names count as Spotwright's.
 */
#include "app/one_per_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/utf8.h"

namespace spotwright {
namespace {

// The lock held until a time (never when nullopt), a Spotwright window there from a time
// (never when nullopt), on a clock that moves only when the start sleeps.
class ScriptedLock : public SessionLock {
 public:
  ScriptedLock(std::optional<std::uint64_t> held_until, std::optional<std::uint64_t> window_from)
      : held_until_(held_until), window_from_(window_from) {}

  bool Claim() override {
    ++claims;
    // The bound is inclusive: with 2500, a claim at 2499 fails and one at 2500 succeeds.
    return held_until_ && now >= *held_until_;
  }
  bool BringRunningForward() override {
    ++forward_asked;
    return window_from_ && now >= *window_from_;
  }
  std::uint64_t NowMs() override { return now; }
  void Sleep(std::uint32_t ms) override {
    longest_sleep = std::max(longest_sleep, ms);
    // Nothing else advances the clock, so a wait that polled without sleeping would never reach
    // its time limit.
    now += ms;
  }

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
