#include "core/send_policy.h"

#include <gtest/gtest.h>

#include "core/datagram_builder.h"
#include "fake_clock.h"
#include "ipfix_test_decoder.h"

namespace spotwright::psk {
namespace {

using testing::FakeClock;

const Receiver kHome{"DL1ABC", "JO62qm", "Spotwright 1.0.0.6"};
const Receiver kPortable{"DL1ABC/P", "JO50", "Spotwright 1.0.0.6"};

HeardStation Heard(const std::string& call, std::uint64_t hz = 14230000) {
  return HeardStation{call, "SSTV", hz, 1, 0};
}

std::string Call(int n) { return "K" + std::to_string(n) + "ABC"; }

class SendPolicyTest : public ::testing::Test {
 protected:
  // Decodes every datagram as a collector would, keeping templates between datagrams.
  std::vector<testing::Datagram> Decoded() {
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

  FakeClock clock;
  std::vector<Bytes> sent;
  SendPolicy policy{clock, [this](Bytes d) { sent.push_back(std::move(d)); }, 0x1234};
};

TEST_F(SendPolicyTest, FirstReportGoesOutAtOnceThenOneDatagramPerFiveMinutes) {
  EXPECT_EQ(policy.NextDue(), std::nullopt);
  policy.Add(kHome, Heard("K1ABC"));
  EXPECT_EQ(policy.NextDue(), 0);
  policy.Poll();
  ASSERT_EQ(sent.size(), 1u);

  clock.now = 10;
  policy.Add(kHome, Heard("K2ABC"));
  clock.now = 20;
  policy.Add(kHome, Heard("K3ABC"));
  EXPECT_EQ(policy.NextDue(), 300);
  for (clock.now = 10; clock.now < 300; clock.now += 10) policy.Poll();
  EXPECT_EQ(sent.size(), 1u);

  clock.now = 300;
  policy.Poll();
  policy.Poll();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(SendersOf(Decoded()[1]), (std::vector<std::string>{"K2ABC", "K3ABC"}));
  EXPECT_EQ(policy.NextDue(), std::nullopt);
}

TEST_F(SendPolicyTest, TemplatesInTheFirstThreeDatagramsThenHourly) {
  for (int i = 0; i < 17; ++i) {
    clock.now = i * kSpacingSeconds;  // one datagram every 5 minutes
    policy.Add(kHome, Heard(Call(i)));
    policy.Poll();
  }
  ASSERT_EQ(sent.size(), 17u);
  std::vector<int> with_templates;
  const auto decoded = Decoded();
  for (int i = 0; i < 17; ++i) {
    if (!decoded[i].templates.empty()) with_templates.push_back(i);
  }
  // Third template datagram at 600 s; the next one is due an hour later, at 4200 s (index 14).
  EXPECT_EQ(with_templates, (std::vector<int>{0, 1, 2, 14}));
}

TEST_F(SendPolicyTest, SequenceCountsDataRecordsSentBeforeAndDomainStays) {
  policy.Add(kHome, Heard("K1ABC"));
  policy.Poll();  // receiver and 1 sender
  clock.now = 300;
  for (const char* call : {"K2ABC", "K3ABC", "K4ABC"}) policy.Add(kHome, Heard(call));
  policy.Poll();  // receiver and 3 senders
  clock.now = 600;
  policy.Add(kHome, Heard("K5ABC"));
  policy.Poll();
  const auto decoded = Decoded();
  ASSERT_EQ(decoded.size(), 3u);
  EXPECT_EQ(decoded[0].sequence, 0u);
  EXPECT_EQ(decoded[1].sequence, 2u);
  EXPECT_EQ(decoded[2].sequence, 6u);
  for (const auto& d : decoded) EXPECT_EQ(d.observation_domain, 0x1234u);
  EXPECT_EQ(decoded[2].export_time, 1'700'000'600u);
}

TEST_F(SendPolicyTest, RepeatsWithinAnHourOnTheSameBandAreDropped) {
  const struct {
    std::int64_t at;
    const char* call;
    std::uint64_t hz;
    bool queued;
  } steps[] = {
      {0, "K1ABC", 14230000, true},
      {60, "K1ABC", 14230000, false},      // same band, same frequency
      {120, "K1ABC", 14100000, false},     // same band, other frequency
      {180, "K1ABC", 21340000, true},      // another band is news
      {240, "K1ABC/P", 14230000, true},    // another callsign
      {3599, "K1ABC", 14230000, false},    // still within the hour
      {3600, "K1ABC", 14230000, true},     // an hour later
      {3700, "K1ABC", 21340000, false},    // 3520 s after the 15 m report: the window runs per band
      {3780, "K1ABC", 21340000, true},
  };
  for (const auto& step : steps) {
    clock.now = step.at;
    EXPECT_EQ(policy.Add(kHome, Heard(step.call, step.hz)), step.queued) << step.call << " at " << step.at;
  }
}

TEST_F(SendPolicyTest, FlushSendsEverythingQueuedAtOnce) {
  policy.Flush();
  EXPECT_TRUE(sent.empty());
  policy.Add(kHome, Heard("K1ABC"));
  policy.Poll();
  clock.now = 30;
  policy.Add(kHome, Heard("K2ABC"));
  policy.Add(kPortable, Heard("K3ABC"));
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
  policy.Add(kHome, Heard("K1ABC"));
  policy.Add(kPortable, Heard("K2ABC"));
  policy.Add(kPortable, Heard("K3ABC"));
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
  policy.Add(kHome, Heard("K1ABC"));
  policy.Poll();  // the first datagram of the run
  clock.now = 20;
  std::vector<std::string> added;
  for (int i = 0; i < 50; ++i) {
    added.push_back("VE3/DL" + std::to_string(10 + i) + "XYZ/P");
    policy.Add(kHome, Heard(added.back()));
  }
  policy.Poll();  // within the spacing: only full datagrams leave
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_GT(sent[1].size(), kMaxDatagramBytes - 40);
  EXPECT_GT(policy.queued(), 0u);
  policy.Flush();

  std::vector<std::string> delivered;
  for (std::size_t i = 1; i < sent.size(); ++i) {
    EXPECT_LE(sent[i].size(), kMaxDatagramBytes);
  }
  const auto decoded = Decoded();
  for (std::size_t i = 1; i < decoded.size(); ++i) {
    for (const auto& call : SendersOf(decoded[i])) delivered.push_back(call);
  }
  EXPECT_EQ(delivered, added);
  EXPECT_EQ(sent.size(), 3u);
}

TEST_F(SendPolicyTest, QueueKeepsTheNewestReportsWhenItOverflows) {
  const int count = static_cast<int>(kMaxQueuedReports) + 1;
  for (int i = 0; i < count; ++i) policy.Add(kHome, Heard(Call(i)));
  EXPECT_EQ(policy.queued(), kMaxQueuedReports);
  policy.Poll();
  EXPECT_EQ(SendersOf(Decoded().at(0)).at(0), Call(1));
}

}  // namespace
}  // namespace spotwright::psk
