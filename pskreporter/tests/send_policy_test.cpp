/*
 * Checks when reports leave, how they are grouped into datagrams and what becomes of those that
 * cannot leave. SendPolicy runs here without threads or a network: the test sets the clock by
 * hand, adds reports, then calls Poll for what is due or Flush for everything that can go.
 * Datagrams land in a vector that is decoded as a collector would, with templates remembered from
 * one datagram to the next. The policy writes sent and failed outcomes to the log itself, while
 * the fixture writes the held and queued ones, as the policy's caller has to.
 */
#include "core/send_policy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "core/datagram_builder.h"
#include "fake_clock.h"
#include "ipfix_test_decoder.h"

namespace spotwright::psk {
namespace {

using testing::FakeClock;

// The two receivers differ in callsign and locator, so their reports can't share a datagram.
const Receiver kHome{"DL1ABC", "JO62qm", "Spotwright 1.0.0.6"};
const Receiver kPortable{"DL1ABC/P", "JO50", "Spotwright 1.0.0.6"};

HeardStation Heard(const std::string& call, std::uint64_t hz = 14230000) {
  return HeardStation{call, "SSTV", hz, 1, 0};
}

// Gives a different callsign for each n, so that the repeat check does not drop reports in tests
// about something else.
std::string Call(int n) { return "K" + std::to_string(n) + "ABC"; }

class SendPolicyTest : public ::testing::Test {
 protected:
  // Decodes every datagram as a collector would, keeping templates between datagrams.
  std::vector<testing::Datagram> Decoded() {
    // A new decoder each time, fed from the first datagram on, since later ones can be read only
    // with the templates sent earlier.
    testing::IpfixTestDecoder decoder;
    std::vector<testing::Datagram> out;
    for (const Bytes& bytes : sent) out.push_back(decoder.Decode(bytes));
    return out;
  }
  std::vector<std::string> SendersOf(const testing::Datagram& d) {
    std::vector<std::string> calls;
    for (const auto& s : d.senders) calls.push_back(s.text.at("senderCallsign"));
    return calls;
  }

  // Queues the next numbered report.
  Taken Add(const std::optional<Receiver>& receiver, const HeardStation& station) {
    // Numbers start at 1, and a repeated report uses one up without leaving an entry in the log.
    // Adding three reports of which the third is a repeat makes the next one number 4.
    const Taken taken = policy.Add(receiver, station, ++reports);
    if (taken != Taken::kRepeated) {
      outcomes.Taken(reports, taken == Taken::kHeld ? OutcomeState::kHeld : OutcomeState::kQueued,
                     0);
    }
    return taken;
  }
  // The outcomes not read yet, as (report, state, detail).
  std::vector<std::tuple<std::uint32_t, OutcomeState, std::uint32_t>> Outcomes() {
    // Empties the log, so a test that needs the entries more than once has to keep the result.
    std::vector<std::tuple<std::uint32_t, OutcomeState, std::uint32_t>> out;
    while (const auto o = outcomes.Read()) out.emplace_back(o->report, o->state, o->detail);
    return out;
  }

  // The policy reads this clock by reference, so setting clock.now moves its time at once. The
  // members it works with are declared before it and therefore outlive it.
  FakeClock clock;
  std::vector<Bytes> sent;
  bool sink_works = true;
  std::uint32_t reports = 0;
  OutcomeLog outcomes;
  SendPolicy policy{clock,
                    [this](const Bytes& d) {
                      // With sink_works false nothing is stored and the policy is told that the
                      // send failed.
                      if (sink_works) sent.push_back(d);
                      return sink_works;
                    },
                    0x1234, outcomes};
};

TEST_F(SendPolicyTest, FirstReportGoesOutAtOnceThenOneDatagramPerFiveMinutes) {
  EXPECT_EQ(policy.NextDue(), std::nullopt);
  Add(kHome, Heard("K1ABC"));
  EXPECT_EQ(policy.NextDue(), 0);
  policy.Poll();
  ASSERT_EQ(sent.size(), 1u);

  clock.now = 10;
  Add(kHome, Heard("K2ABC"));
  clock.now = 20;
  Add(kHome, Heard("K3ABC"));
  // Counted from the datagram sent at 0, not from the reports added at 10 and 20: 0 + 300.
  EXPECT_EQ(policy.NextDue(), 300);
  for (clock.now = 10; clock.now < 300; clock.now += 10) policy.Poll();
  EXPECT_EQ(sent.size(), 1u);

  clock.now = 300;
  policy.Poll();
  // The second Poll in the same second finds an empty queue and must send nothing.
  policy.Poll();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(SendersOf(Decoded()[1]), (std::vector<std::string>{"K2ABC", "K3ABC"}));
  EXPECT_EQ(policy.NextDue(), std::nullopt);
}

TEST_F(SendPolicyTest, TemplatesInTheFirstThreeDatagramsThenHourly) {
  for (int i = 0; i < 17; ++i) {
    // Each report is added exactly when the next slot opens, so every Poll sends one datagram and
    // the index in sent equals i.
    clock.now = i * kSpacingSeconds;  // one datagram every 5 minutes
    Add(kHome, Heard(Call(i)));
    policy.Poll();
  }
  ASSERT_EQ(sent.size(), 17u);
  std::vector<int> with_templates;
  const auto decoded = Decoded();
  for (int i = 0; i < 17; ++i) {
    if (!decoded[i].templates.empty()) with_templates.push_back(i);
  }
  // Three datagrams from the start, then three from 3600 s (index 12), an hour after the first.
  EXPECT_EQ(with_templates, (std::vector<int>{0, 1, 2, 12, 13, 14}));
}

TEST_F(SendPolicyTest, TemplatesAgainInThreeDatagramsAfterRenewal) {
  std::vector<bool> with_templates;
  for (int i = 0; i < 10; ++i) {
    clock.now = i * kSpacingSeconds;
    // This is 1500 s into the run, well before the hourly templates, so those in datagrams 5 to 7
    // can come only from the renewal.
    if (i == 5) policy.RenewTemplates();  // e.g. a new collector address
    Add(kHome, Heard(Call(i)));
    policy.Poll();
  }
  for (const auto& d : Decoded()) with_templates.push_back(!d.templates.empty());
  EXPECT_EQ(with_templates,
            (std::vector<bool>{true, true, true, false, false, true, true, true, false, false}));
}

TEST_F(SendPolicyTest, LostDatagramStillLeavesTwoMoreWithTemplates) {
  // The sink accepts but the network loses the first datagram: the collector learns the templates
  // from the second.
  Add(kHome, Heard("K1ABC"));
  policy.Poll();
  sent.clear();
  clock.now = 300;
  Add(kHome, Heard("K2ABC"));
  policy.Poll();
  // This decoder never saw the first datagram, so it can read the second only if that carries the
  // templates itself.
  testing::IpfixTestDecoder collector;
  EXPECT_EQ(collector.Decode(sent.at(0)).senders.at(0).text.at("senderCallsign"), "K2ABC");
}

// The sequence is the number of data records sent before the datagram: 0, then 1 receiver + 1
// sender = 2, then 2 + 1 receiver + 3 senders = 6. Templates are not counted.
TEST_F(SendPolicyTest, SequenceCountsDataRecordsSentBeforeAndDomainStays) {
  Add(kHome, Heard("K1ABC"));
  policy.Poll();  // receiver and 1 sender
  clock.now = 300;
  for (const char* call : {"K2ABC", "K3ABC", "K4ABC"}) Add(kHome, Heard(call));
  policy.Poll();  // receiver and 3 senders
  clock.now = 600;
  Add(kHome, Heard("K5ABC"));
  policy.Poll();
  const auto decoded = Decoded();
  ASSERT_EQ(decoded.size(), 3u);
  EXPECT_EQ(decoded[0].sequence, 0u);
  EXPECT_EQ(decoded[1].sequence, 2u);
  EXPECT_EQ(decoded[2].sequence, 6u);
  for (const auto& d : decoded) EXPECT_EQ(d.observation_domain, 0x1234u);
  // The export time is Unix time: the fake clock's base of 1'700'000'000 plus the 600 s set above.
  EXPECT_EQ(decoded[2].export_time, 1'700'000'600u);
}

// The window belongs to a callsign and band together and ends at exactly 3600 s. It runs from the
// last report taken: the drops at 60, 120 and 3599 do not extend it, or the report at 3600 would
// be dropped too. Nothing is polled here, so a report counts from when it is taken, not from when
// it is sent.
TEST_F(SendPolicyTest, RepeatsWithinAnHourOnTheSameBandAreDropped) {
  const struct {
    std::int64_t at;
    const char* call;
    std::uint64_t hz;
    bool queued;
  } steps[] = {
      {0, "K1ABC", 14230000, true},
      {60, "K1ABC", 14230000, false},    // same band, same frequency
      {120, "K1ABC", 14100000, false},   // same band, other frequency
      {180, "K1ABC", 21340000, true},    // another band is news
      {240, "K1ABC/P", 14230000, true},  // another callsign
      {3599, "K1ABC", 14230000, false},  // still within the hour
      {3600, "K1ABC", 14230000, true},   // an hour later
      {3700, "K1ABC", 21340000, false},  // 3520 s after the 15 m report: the window runs per band
      {3780, "K1ABC", 21340000, true},
  };
  for (const auto& step : steps) {
    clock.now = step.at;
    EXPECT_EQ(Add(kHome, Heard(step.call, step.hz)) == Taken::kQueued, step.queued)
        << step.call << " at " << step.at;
  }
}

TEST_F(SendPolicyTest, FlushSendsEverythingQueuedAtOnce) {
  policy.Flush();
  EXPECT_TRUE(sent.empty());
  Add(kHome, Heard("K1ABC"));
  policy.Poll();
  clock.now = 30;
  Add(kHome, Heard("K2ABC"));
  Add(kPortable, Heard("K3ABC"));
  // Only 30 s after the first datagram, so Poll has to hold both reports back. Flush ignores the
  // spacing but still makes one datagram for each receiver.
  policy.Poll();
  EXPECT_EQ(sent.size(), 1u);
  policy.Flush();
  EXPECT_EQ(policy.queued(), 0u);
  const auto decoded = Decoded();
  ASSERT_EQ(decoded.size(), 3u);
  EXPECT_EQ(SendersOf(decoded[1]), std::vector<std::string>{"K2ABC"});
  EXPECT_EQ(SendersOf(decoded[2]), std::vector<std::string>{"K3ABC"});
}

TEST_F(SendPolicyTest, EveryDatagramCarriesTheReceiverOfItsReports) {
  Add(kHome, Heard("K1ABC"));
  Add(kPortable, Heard("K2ABC"));
  Add(kPortable, Heard("K3ABC"));
  // Only the reports for the receiver at the head of the queue leave. A change of receiver does
  // not open a second slot, so K2ABC and K3ABC wait until 300 s.
  policy.Poll();
  ASSERT_EQ(sent.size(), 1u);  // the report for the other receiver waits for the next slot
  clock.now = 300;
  policy.Poll();
  const auto decoded = Decoded();
  ASSERT_EQ(decoded.size(), 2u);
  ASSERT_EQ(decoded[0].receivers.size(), 1u);
  EXPECT_EQ(decoded[0].receivers[0].text.at("receiverCallsign"), "DL1ABC");
  EXPECT_EQ(SendersOf(decoded[0]), std::vector<std::string>{"K1ABC"});
  ASSERT_EQ(decoded[1].receivers.size(), 1u);
  EXPECT_EQ(decoded[1].receivers[0].text.at("receiverCallsign"), "DL1ABC/P");
  EXPECT_EQ(decoded[1].receivers[0].text.at("receiverLocator"), "JO50");
  EXPECT_EQ(SendersOf(decoded[1]), (std::vector<std::string>{"K2ABC", "K3ABC"}));
}

TEST_F(SendPolicyTest, FiftyReportsSplitAtTheCapFullDatagramsGoAtOnce) {
  // Long callsigns so that 50 reports cannot share one datagram.
  clock.now = 0;
  Add(kHome, Heard("K1ABC"));
  policy.Poll();  // the first datagram of the run
  clock.now = 20;
  std::vector<std::string> added;
  for (int i = 0; i < 50; ++i) {
    // Numbers 10 to 59 keep every callsign at 13 characters, so all the reports take the same
    // space.
    added.push_back("VE3/DL" + std::to_string(10 + i) + "XYZ/P");
    Add(kHome, Heard(added.back()));
  }
  policy.Poll();  // within the spacing: only full datagrams leave
  ASSERT_EQ(sent.size(), 2u);
  // Nearly full means that the datagram left because the cap was reached, not because the spacing
  // had passed.
  EXPECT_GT(sent[1].size(), kMaxDatagramBytes - 40);
  EXPECT_GT(policy.queued(), 0u);
  policy.Flush();

  std::vector<std::string> delivered;
  for (std::size_t i = 1; i < sent.size(); ++i) {
    EXPECT_LE(sent[i].size(), kMaxDatagramBytes);
  }
  const auto decoded = Decoded();
  // Index 0 is the K1ABC datagram from the start of the run, which is not among the 50.
  for (std::size_t i = 1; i < decoded.size(); ++i) {
    for (const auto& call : SendersOf(decoded[i])) delivered.push_back(call);
  }
  // Equal lists show that the split lost, doubled and reordered nothing.
  EXPECT_EQ(delivered, added);
  EXPECT_EQ(sent.size(), 3u);
}

TEST_F(SendPolicyTest, QueueAtItsBoundDropsTheOldestAndCountsThem) {
  // Two more than the queue holds, with no Poll in between, so exactly two must go. Numbers start
  // at 1 and Call at 0: reports 1 and 2 are Call(0) and Call(1), which leaves Call(2) at the head.
  const int count = static_cast<int>(kMaxQueuedReports) + 2;
  for (int i = 0; i < count; ++i) Add(kHome, Heard(Call(i)));
  EXPECT_EQ(policy.queued(), kMaxQueuedReports);
  EXPECT_EQ(policy.dropped(), 2u);
  const auto outcomes_so_far = Outcomes();
  const auto queue_full = static_cast<std::uint32_t>(FailedDetail::kQueueFull);
  EXPECT_EQ(std::count(outcomes_so_far.begin(), outcomes_so_far.end(),
                       std::make_tuple(1u, OutcomeState::kFailed, queue_full)),
            1);
  EXPECT_EQ(std::count(outcomes_so_far.begin(), outcomes_so_far.end(),
                       std::make_tuple(2u, OutcomeState::kFailed, queue_full)),
            1);
  EXPECT_EQ(std::count_if(outcomes_so_far.begin(), outcomes_so_far.end(),
                          [](const auto& o) { return std::get<1>(o) == OutcomeState::kFailed; }),
            2);
  policy.Poll();
  EXPECT_EQ(SendersOf(Decoded().at(0)).at(0), Call(2));
}

TEST_F(SendPolicyTest, HeldReportsGoOutWithTheFirstReceiverThatArrives) {
  EXPECT_EQ(Add(std::nullopt, Heard("K1ABC")), Taken::kHeld);
  EXPECT_EQ(Add(std::nullopt, Heard("K2ABC", 7171000)), Taken::kHeld);
  // A held report already counts for the repeat check, although it may never be sent.
  EXPECT_EQ(Add(std::nullopt, Heard("K1ABC")), Taken::kRepeated);
  EXPECT_EQ(policy.NextDue(), std::nullopt);
  // Even Flush can't send held reports, because every datagram needs a receiver.
  policy.Flush();
  EXPECT_TRUE(sent.empty());

  clock.now = 100;
  EXPECT_EQ(Add(kPortable, Heard("K3ABC")), Taken::kQueued);
  policy.Poll();
  ASSERT_EQ(sent.size(), 1u);
  const auto d = Decoded().at(0);
  EXPECT_EQ(d.receivers.at(0).text.at("receiverCallsign"), "DL1ABC/P");
  EXPECT_EQ(SendersOf(d), (std::vector<std::string>{"K1ABC", "K2ABC", "K3ABC"}));
  EXPECT_EQ(d.senders.at(1).number.at("frequency"), 7171000u);
  using O = OutcomeState;
  // Number 3 is missing because the repeat used it up. Reports 1 and 2 go from held to sent
  // without a queued step, and they leave ahead of report 4, whose receiver they take.
  EXPECT_EQ(Outcomes(), (std::vector<std::tuple<std::uint32_t, OutcomeState, std::uint32_t>>{
                            {1, O::kHeld, 0},
                            {2, O::kHeld, 0},
                            {4, O::kQueued, 0},
                            {1, O::kSent, 0},
                            {2, O::kSent, 0},
                            {4, O::kSent, 0}}));
}

TEST_F(SendPolicyTest, ReportsOfADatagramThatCouldNotBeSentStayAtTheHead) {
  Add(kHome, Heard("K1ABC"));
  Add(kHome, Heard("K2ABC"));
  sink_works = false;
  // A failed send writes no outcome of its own. The caller learns of it from the false result and
  // gives the reason through NoteWaiting.
  EXPECT_FALSE(policy.Poll());
  EXPECT_FALSE(policy.Flush());
  policy.NoteWaiting(FailedDetail::kUnreachable);
  policy.NoteWaiting(FailedDetail::kUnreachable);  // noted once while nothing changes
  EXPECT_EQ(policy.queued(), 2u);
  // The failed attempts do not start the five-minute spacing, so the reports stay due at once and
  // the Poll at 50 s can send them.
  EXPECT_EQ(policy.NextDue(), 0);

  clock.now = 50;
  sink_works = true;
  EXPECT_TRUE(policy.Poll());
  const auto decoded = Decoded();
  ASSERT_EQ(decoded.size(), 1u);
  EXPECT_EQ(decoded[0].sequence, 0u);  // nothing counted for the datagram that never left
  // The failed attempts must not use up the templates either, since no collector has received
  // them.
  EXPECT_FALSE(decoded[0].templates.empty());
  EXPECT_EQ(SendersOf(decoded[0]), (std::vector<std::string>{"K1ABC", "K2ABC"}));
  using O = OutcomeState;
  const auto unreachable = static_cast<std::uint32_t>(FailedDetail::kUnreachable);
  EXPECT_EQ(Outcomes(), (std::vector<std::tuple<std::uint32_t, OutcomeState, std::uint32_t>>{
                            {1, O::kQueued, 0},
                            {2, O::kQueued, 0},
                            {1, O::kFailed, unreachable},
                            {2, O::kFailed, unreachable},
                            {1, O::kSent, 0},
                            {2, O::kSent, 0}}));
}

}  // namespace
}  // namespace spotwright::psk
