/*
 * Drives a whole cluster session without a socket or a real clock. The test plays the owner: it
 * reports Connecting, Connected, Received and Dropped, calls Tick when NextTick is due, and
 * collects bytes from TakeOutgoing and results from TakeVerdicts. A spot goes in through Add, is
 * announced as Leaving, and is sent only after Cleared; then an echo, a refusal, silence or a drop
 * settles it. A spot not yet sent outlives a drop, but one already sent is not sent again.
 */
#include "cluster/cluster_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spotwright {
namespace {

using Kind = ClusterVerdict::Kind;

constexpr std::string_view kPrompt = "DL1ABC-7 de GB7XYZ  3-Jan-2027 1500Z dxspider >\r\n";

// The frequency appears twice and both must agree: 14230.0 in the command, and 142300 tenths of a
// kilohertz for recognising the echo.
ClusterSpot SpotOf(std::uint64_t id, std::string call, std::int64_t due) {
  return {id, "DX 14230.0 " + call + " SSTV\r\n", {"DL1ABC", call, 142300}, due};
}

std::string EchoOf(const std::string& call) {
  return "DX de DL1ABC:    14230.0  " + call + "      SSTV        1500Z\a\a\r\n";
}

class ClusterSessionTest : public ::testing::Test {
 protected:
  // A clock in milliseconds that moves only when a test moves it, so limits can be checked to the
  // millisecond.
  std::int64_t now = 1'000'000;
  ClusterSession session{{"DL1ABC-7", ""}};
  std::string written;               // everything the session sent, in order
  std::vector<ClusterVerdict> told;  // the verdicts, but Leaving, which is answered at once
  bool clear_leaving = true;         // answer Leaving with Cleared

  // Takes what the session sends and tells; answers Leaving as the owner does.
  void Pump() {
    // Cleared can release a command, so after each one the outgoing bytes are collected again. The
    // loop ends with the first pass that clears nothing.
    for (bool more = true; more;) {
      more = false;
      written += session.TakeOutgoing();
      for (const ClusterVerdict& verdict : session.TakeVerdicts()) {
        if (verdict.kind != Kind::Leaving) {
          told.push_back(verdict);
        } else if (clear_leaving) {
          session.Cleared(verdict.spot, now);
          more = true;
        } else {
          told.push_back(verdict);
        }
      }
    }
  }
  std::vector<ClusterVerdict> Told() {
    Pump();
    // Empties the list, so each call returns only the verdicts since the last one.
    return std::exchange(told, {});
  }
  void Add(ClusterSpot spot) {
    session.Add(std::move(spot), now);
    Pump();
  }

  // Moves from one due tick to the next instead of jumping to the end, so that each timeout fires
  // at its own time and those that follow from it are counted from there.
  void Run(std::int64_t ms) {
    const std::int64_t end = now + ms;
    for (int ticks = 0; const auto next = session.NextTick(); ++ticks) {
      // Catches a session that keeps naming a time already handled, which would loop for ever.
      ASSERT_LT(ticks, 10'000) << "the session ticks without moving on";
      if (*next > end) break;
      // A tick may already be overdue; the clock must not run backwards for it.
      now = std::max(now, *next);
      session.Tick(now);
      Pump();
    }
    now = end;
    session.Tick(now);
    Pump();
  }
  void Node(std::string_view bytes) {
    session.Received(bytes, now);
    Pump();
  }
  // The order matters: the prompt without a line end draws the call, the next bytes finish that
  // line, and only the prompt line naming our call completes the login.
  void LogIn() {
    session.Connecting();
    session.Connected(now);
    Node("\xff\xfb\x01Welcome\r\nlogin: ");
    Node("\r\nHello\r\n");
    Node(kPrompt);
    ASSERT_TRUE(session.LoggedIn());
  }
};

TEST_F(ClusterSessionTest, LogsInSendsTheCommandAndTakesTheEchoAsConfirmed) {
  EXPECT_EQ(session.ConnectAt(), 0);
  LogIn();
  EXPECT_EQ(written, "DL1ABC-7\r\n");
  Add(SpotOf(1, "F4XYZ/P", now));
  EXPECT_EQ(written, "DL1ABC-7\r\nDX 14230.0 F4XYZ/P SSTV\r\n");
  Node("DX de G4AAA:  7165.0  M0ABC  SSTV\r\n");  // someone else's spot
  EXPECT_TRUE(Told().empty());
  Node(EchoOf("F4XYZ/P"));
  const auto verdicts = Told();
  ASSERT_EQ(verdicts.size(), 1u);
  EXPECT_EQ(verdicts[0].kind, Kind::Confirmed);
  // The detail is the node's line with its runs of spaces reduced to one and the BELs gone.
  EXPECT_EQ(verdicts[0].detail, "DX de DL1ABC: 14230.0 F4XYZ/P SSTV 1500Z");
  EXPECT_EQ(session.Bye(), "bye\r\n");
}

TEST_F(ClusterSessionTest, ARefusalIsFinalAndSilenceMayHaveArrivedNeitherSentTwice) {
  LogIn();
  written.clear();
  Add(SpotOf(1, "F4XYZ", now));
  Add(SpotOf(2, "G0ABC", now));
  EXPECT_EQ(written, "DX 14230.0 F4XYZ SSTV\r\n");  // one command out at a time
  Node("Sorry, this is a duplicate\r\n");
  EXPECT_EQ(Told(),
            (std::vector<ClusterVerdict>{{1, Kind::Refused, "Sorry, this is a duplicate", 0}}));
  EXPECT_EQ(written, "DX 14230.0 F4XYZ SSTV\r\n");  // the next waits 2 s after the last
  // The gap runs from the last command, not from its answer's verdict alone: at 1,999 ms the
  // second spot is still held, and at 2,000 ms it goes.
  Run(1'999);
  EXPECT_EQ(written, "DX 14230.0 F4XYZ SSTV\r\n");
  Run(1);
  EXPECT_EQ(written, "DX 14230.0 F4XYZ SSTV\r\nDX 14230.0 G0ABC SSTV\r\n");
  // Silence is judged 20 s after the command left. It cannot be told from a lost echo, hence a
  // verdict of its own instead of a refusal.
  Run(19'999);
  EXPECT_TRUE(Told().empty());
  Run(1);
  const auto verdicts = Told();
  ASSERT_EQ(verdicts.size(), 1u);
  EXPECT_EQ(verdicts[0].kind, Kind::MayHaveArrived);
  EXPECT_NE(verdicts[0].detail.find("set/dx"), std::string::npos);
  // The last command left at 2 s and the clock ends at 622 s, so keepalives fall at 302 s and 602
  // s: two bare line ends and no repeated command.
  Run(10 * 60'000);
  EXPECT_EQ(written,
            "DX 14230.0 F4XYZ SSTV\r\nDX 14230.0 G0ABC SSTV\r\n\r\n\r\n");  // keepalives only
}

TEST_F(ClusterSessionTest, ReconnectsAfter30SThen1_2_4MinutesThenEvery4AndAfreshAfterALogin) {
  std::vector<std::int64_t> pauses;
  for (int i = 0; i < 6; ++i) {
    session.Connecting();
    session.Dropped(now, "could not connect (refused or unreachable)");
    Pump();
    // Each failure in a row doubles the pause, from 30 s through 60 and 120 to 240 s, where it
    // stays. Only a completed login sets it back to 30 s.
    pauses.push_back(*session.ConnectAt() - now);
    now = *session.ConnectAt();
  }
  EXPECT_EQ(pauses,
            (std::vector<std::int64_t>{30'000, 60'000, 120'000, 240'000, 240'000, 240'000}));
  LogIn();
  session.Dropped(now, "the node closed the line");
  EXPECT_EQ(*session.ConnectAt() - now, 30'000);
}

TEST_F(ClusterSessionTest, ASpotWaitsForANodeThatIsDownAndGoesOnceItIsBack) {
  session.Connecting();
  session.Dropped(now, "could not connect (refused or unreachable)");
  Add(SpotOf(1, "F4XYZ", now));
  // The last field is the number of seconds until the next attempt, so it follows the growing
  // pause: 30 here, 60 after the second failure.
  EXPECT_EQ(Told(), (std::vector<ClusterVerdict>{
                        {1, Kind::Waiting, "could not connect (refused or unreachable)", 30}}));
  now = *session.ConnectAt();
  session.Connecting();
  session.Dropped(now, "could not connect (refused or unreachable)");
  EXPECT_EQ(Told(), (std::vector<ClusterVerdict>{
                        {1, Kind::Waiting, "could not connect (refused or unreachable)", 60}}));
  EXPECT_EQ(session.Unsent(), (std::vector<std::uint64_t>{1}));
  now = *session.ConnectAt();
  LogIn();
  // The waiting spot goes out on login without being added again.
  EXPECT_EQ(written, "DL1ABC-7\r\nDX 14230.0 F4XYZ SSTV\r\n");
  EXPECT_TRUE(session.Unsent().empty());
}

TEST_F(ClusterSessionTest, AFailedLoginClosesTheLineAndTheSpotWaitsUntilItIsNoLongerNews) {
  Add(SpotOf(1, "F4XYZ", now));
  session.Connecting();
  session.Connected(now);
  Node("login: ");
  Node("\r\nSorry, you need to be registered\r\n");
  // The session does not close the line itself; it asks for that through WantsClose, and the owner
  // reports back with Dropped.
  ASSERT_TRUE(session.WantsClose());
  session.Dropped(now, "closed");
  auto verdicts = Told();
  ASSERT_EQ(verdicts.size(), 1u);
  // The login's own reason replaces the plain "closed" handed to Dropped, so the operator learns
  // what the node said.
  EXPECT_EQ(verdicts[0].detail, "login failed: the node said: Sorry, you need to be registered");
  EXPECT_EQ(verdicts[0].kind, Kind::Waiting);
  // No new connection is made during these ten minutes, so the spot grows too old and ends as
  // GaveUp.
  Run(10 * 60'000);
  verdicts = Told();
  ASSERT_FALSE(verdicts.empty());
  EXPECT_EQ(verdicts.back().kind, Kind::GaveUp);
  EXPECT_EQ(written, "DL1ABC-7\r\n");  // never a command
}

TEST_F(ClusterSessionTest, ANodeThatNeverPromptsIsGivenUpAfter30S) {
  session.Connecting();
  session.Connected(now);
  Node("Welcome, but no prompt\r\n");
  // The limit counts from Connected and is reached at exactly 30,000 ms.
  Run(29'999);
  EXPECT_FALSE(session.WantsClose());
  Run(1);
  EXPECT_TRUE(session.WantsClose());
  session.Dropped(now, "closed");
  EXPECT_EQ(*session.ConnectAt() - now, 30'000);
}

TEST_F(ClusterSessionTest, ALineThatDropsWithACommandOutLeavesItMayHaveArrived) {
  LogIn();
  Add(SpotOf(1, "F4XYZ", now));
  session.Dropped(now, "the line to the node broke");
  Pump();
  const auto verdicts = Told();
  ASSERT_EQ(verdicts.size(), 1u);
  EXPECT_EQ(verdicts[0].kind, Kind::MayHaveArrived);
  // Unsent must not list the spot any more, because an owner that sent it again could spot the
  // station twice.
  EXPECT_TRUE(session.Unsent().empty());
  EXPECT_EQ(session.Bye(), "");
}

TEST_F(ClusterSessionTest, TheEchoIsFoundBehindAFlood) {
  LogIn();
  Add(SpotOf(1, "F4XYZ", now));
  std::string flood;
  for (int i = 0; i < 5000; ++i) flood += "DX de X1XX: 14000.0 Y1YY\r\n";
  // All of this arrives in a single Received call, far more than the line reader takes at once, so
  // the session has to keep feeding and draining until the echo at the end is read.
  Node(flood + std::string(100'000, 'z') + "\r\n" + EchoOf("F4XYZ"));
  const auto verdicts = Told();
  ASSERT_EQ(verdicts.size(), 1u);
  EXPECT_EQ(verdicts[0].kind, Kind::Confirmed);
}

TEST_F(ClusterSessionTest, KeepsTheLineWithOneCrLfAfterFiveIdleMinutes) {
  LogIn();
  written.clear();
  Run(5 * 60'000 - 1);
  EXPECT_EQ(written, "");
  Run(1);
  EXPECT_EQ(written, "\r\n");
  // Incoming data does not restart the idle time; only bytes sent by the session do.
  Node("DL1ABC-7 de GB7XYZ >\r\n");  // what the node sends does not count as our own
  Run(5 * 60'000);
  EXPECT_EQ(written, "\r\n\r\n");
}

}  // namespace
}  // namespace spotwright

namespace spotwright {
namespace {

// A command goes only once its owner has written ahead that it may leave, and a spot that waited
// through a drop is written ahead again before it goes.
TEST_F(ClusterSessionTest, NoCommandLeavesBeforeItsOwnerClearedIt) {
  // The test now decides itself when a spot is cleared, so Leaving verdicts reach Told.
  clear_leaving = false;
  LogIn();
  written.clear();
  Add(SpotOf(1, "F4XYZ", now));
  EXPECT_EQ(Told(), (std::vector<ClusterVerdict>{{1, Kind::Leaving, "", 0}}));
  Run(60'000);
  EXPECT_EQ(written, "");
  EXPECT_TRUE(Told().empty());  // asked once
  session.Dropped(now, "the node closed the line");
  EXPECT_EQ(Told().at(0).kind, Kind::Waiting);
  now = *session.ConnectAt();
  LogIn();
  // The drop voids the earlier request, so a fresh Leaving comes after the new login and needs its
  // own Cleared.
  EXPECT_EQ(Told(), (std::vector<ClusterVerdict>{{1, Kind::Leaving, "", 0}}));
  session.Cleared(1, now);
  Pump();
  EXPECT_EQ(written, "DL1ABC-7\r\nDX 14230.0 F4XYZ SSTV\r\n");
}

}  // namespace
}  // namespace spotwright
