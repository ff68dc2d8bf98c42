// The collector link with a scripted name service and network, on a clock moved by hand.
#include "core/collector_link.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <tuple>

#include "fake_clock.h"
#include "ipfix_test_decoder.h"

namespace spotwright::psk {
namespace {

using testing::FakeClock;

// The second byte is the address's number, which the tests read back as system_form[1]. The first
// byte keeps V4(1) and V6(1) apart where only system_form serves as the key.
CollectorAddress V4(std::uint8_t n) { return {false, Bytes{4, n}}; }
CollectorAddress V6(std::uint8_t n) { return {true, Bytes{6, n}}; }

// Answers lookups from a script (the last answer repeats) and refuses datagrams to some addresses.
class ScriptedTransport : public Transport {
 public:
  // An empty script stands for a name that does not resolve. The clock pointer must be set before
  // the first lookup, since it is read here.
  std::vector<CollectorAddress> Lookup(const std::string&, const std::string&) override {
    lookup_times.push_back(clock->now);
    std::vector<CollectorAddress> answer =
        answers.empty() ? std::vector<CollectorAddress>() : answers.front();
    if (answers.size() > 1) answers.pop_front();
    return answer;
  }
  bool Send(const CollectorAddress& to, const Bytes& datagram) override {
    // A refused datagram is not recorded, so `sent` holds just what an address took.
    if (refused.count(to.system_form) > 0) return false;
    sent.emplace_back(to, datagram);
    return true;
  }

  const FakeClock* clock = nullptr;
  std::deque<std::vector<CollectorAddress>> answers;
  std::set<Bytes> refused;
  std::vector<std::int64_t> lookup_times;
  std::vector<std::pair<CollectorAddress, Bytes>> sent;
};

const Receiver kHome{"DL1ABC", "JO31ab", "Spotwright 1.0.0.6"};

class CollectorLinkTest : public ::testing::Test {
 protected:
  CollectorLinkTest() { transport.clock = &clock; }

  // Reports are numbered from 1, and the queued outcome is written here by the fixture, not by the
  // link. That is why the expected outcome lists begin with {kQueued, 0}.
  void Report(const std::string& call) {
    const std::uint32_t report = ++reports;
    policy.Add(kHome, HeardStation{call, "SSTV", 14230000, 1, clock.UnixSeconds()}, report);
    outcomes.Taken(report, OutcomeState::kQueued, clock.UnixSeconds());
  }
  // Moves the clock, then calls Deliver with the mutex held and the lock passed along. The tests
  // read the result as the clock time at which to call again, or nullopt when nothing waits.
  std::optional<std::int64_t> DeliverAt(std::int64_t now, bool flush = false) {
    clock.now = now;
    std::unique_lock lock(mutex);
    return link.Deliver(policy, flush, lock);
  }
  // Every datagram read by a strict collector at its address (each address knows only the
  // templates sent to it): the senders in order, with the address's number.
  std::vector<std::pair<int, std::string>> Delivered() {
    // One decoder per address, created on first use. A data set whose templates went only to
    // another address makes Decode throw, so a link that forgot to repeat them fails the test
    // here.
    std::map<Bytes, testing::IpfixTestDecoder> collectors;
    std::vector<std::pair<int, std::string>> out;
    for (const auto& [to, bytes] : transport.sent) {
      for (const auto& s : collectors[to.system_form].Decode(bytes).senders) {
        out.emplace_back(to.system_form[1], s.text.at("senderCallsign"));
      }
    }
    return out;
  }
  std::vector<bool> WithTemplates() {
    std::vector<bool> out;
    // Uses fresh decoders, so the datagrams can be read both here and by Delivered without one
    // affecting the other.
    std::map<Bytes, testing::IpfixTestDecoder> collectors;
    for (const auto& [to, bytes] : transport.sent)
      out.push_back(!collectors[to.system_form].Decode(bytes).templates.empty());
    return out;
  }
  // Reads until the log is empty, so a second call in the same test would show only outcomes added
  // since.
  std::map<std::uint32_t, std::vector<std::pair<OutcomeState, std::uint32_t>>> Outcomes() {
    std::map<std::uint32_t, std::vector<std::pair<OutcomeState, std::uint32_t>>> out;
    while (const auto o = outcomes.Read()) out[o->report].emplace_back(o->state, o->detail);
    return out;
  }

  FakeClock clock;
  ScriptedTransport transport;
  OutcomeLog outcomes;
  std::mutex mutex;
  // The order of these members matters: the link refers to the clock and transport above it, and
  // the policy below sends through the link. Deliver is in turn handed the policy, so the two work
  // as a pair.
  CollectorLink link{clock, transport, "report.example", "4739"};
  SendPolicy policy{clock, [this](const Bytes& d) { return link.Send(d); }, 7, outcomes};
  std::uint32_t reports = 0;
};

using enum OutcomeState;
constexpr auto kUnresolved = static_cast<std::uint32_t>(FailedDetail::kUnresolved);
constexpr auto kUnreachable = static_cast<std::uint32_t>(FailedDetail::kUnreachable);

TEST_F(CollectorLinkTest, NothingIsLookedUpUntilADatagramIsDue) {
  transport.answers = {{V4(1)}};
  EXPECT_EQ(DeliverAt(0), std::nullopt);
  EXPECT_TRUE(transport.lookup_times.empty());
  Report("K1ABC");
  DeliverAt(5);
  EXPECT_EQ(transport.lookup_times, std::vector<std::int64_t>{5});
}

// The first failure waits 60 seconds and the second 120, hence lookups at 0, 60 and 180. K1ABC and
// K2ABC live through two failed lookups, yet each report shows kUnresolved once. K3ABC joins
// during the wait and leaves with the others, in order.
TEST_F(CollectorLinkTest, NameThatResolvesOnlyLaterLosesNothing) {
  transport.answers = {{}, {}, {V4(1)}};
  Report("K1ABC");
  Report("K2ABC");
  EXPECT_EQ(DeliverAt(0), 60);
  Report("K3ABC");
  EXPECT_EQ(DeliverAt(30), 60);  // waiting: no lookup
  EXPECT_EQ(DeliverAt(60), 180);
  EXPECT_TRUE(transport.sent.empty());
  DeliverAt(180);
  EXPECT_EQ(transport.lookup_times, (std::vector<std::int64_t>{0, 60, 180}));
  EXPECT_EQ(Delivered(),
            (std::vector<std::pair<int, std::string>>{{1, "K1ABC"}, {1, "K2ABC"}, {1, "K3ABC"}}));
  const std::vector<std::pair<OutcomeState, std::uint32_t>> waited{
      {kQueued, 0}, {kFailed, kUnresolved}, {kSent, 0}};
  EXPECT_EQ(Outcomes(),
            (std::map<std::uint32_t, std::vector<std::pair<OutcomeState, std::uint32_t>>>{
                {1, waited}, {2, waited}, {3, waited}}));
  EXPECT_EQ(policy.queued(), 0u);
}

// The waits are 60, 120, 240 and 480 seconds, which gives 60, 180, 420 and 900. The next doubling
// would be 960, but the wait stops growing at 900. Steps of 10 seconds hit each of these times
// exactly.
TEST_F(CollectorLinkTest, RetryWaitDoublesUpToItsLongest) {
  Report("K1ABC");  // the name never resolves
  for (std::int64_t t = 0; t <= 4600; t += 10) DeliverAt(t);
  EXPECT_EQ(transport.lookup_times,
            (std::vector<std::int64_t>{0, 60, 180, 420, 900, 1800, 2700, 3600, 4500}));
  EXPECT_EQ(Outcomes().at(1).size(), 2u);  // queued, then unresolved noted once
}

TEST_F(CollectorLinkTest, ASuccessStartsTheRetryWaitAfresh) {
  transport.answers = {{}, {}, {V4(1)}};
  Report("K1ABC");
  EXPECT_EQ(DeliverAt(0), 60);
  EXPECT_EQ(DeliverAt(60), 180);  // the wait has doubled
  DeliverAt(180);
  ASSERT_EQ(Delivered(), (std::vector<std::pair<int, std::string>>{{1, "K1ABC"}}));

  // The collector stops taking datagrams: the next failure waits the first wait again.
  transport.refused = {V4(1).system_form};
  Report("K2ABC");
  // Too early for the next datagram, so this must only return when it is due. If it already tried
  // and failed here, the wait would have doubled by the next call and the last check would not
  // hold.
  const std::optional<std::int64_t> due = DeliverAt(200);
  ASSERT_TRUE(due);
  EXPECT_EQ(DeliverAt(*due), *due + kFirstRetrySeconds);
}

TEST_F(CollectorLinkTest, FlushAtTheStopTriesDespiteTheRetryWait) {
  transport.answers = {{}, {V4(1)}};
  Report("K1ABC");
  DeliverAt(0);
  // The failure at 0 set the next try to 60, so at 10 only the flush can cause the second lookup.
  DeliverAt(10, /*flush=*/true);
  EXPECT_EQ(Delivered(), (std::vector<std::pair<int, std::string>>{{1, "K1ABC"}}));
}

// IPv4 addresses come first wherever the lookup lists them, and within IPv4 the listed order is
// kept. The queue must be empty afterwards even when earlier addresses refused, because one
// acceptance is enough.
TEST_F(CollectorLinkTest, AddressesTriedIPv4FirstUntilOneTakesTheDatagram) {
  const struct {
    const char* name;
    std::vector<CollectorAddress> answer;
    std::set<Bytes> refused;
    std::vector<int> sent_to;  // address numbers
  } cases[] = {
      {"IPv4 before IPv6", {V6(1), V4(2), V4(3)}, {}, {2}},
      {"next IPv4 when one refuses", {V6(1), V4(2), V4(3)}, {V4(2).system_form}, {3}},
      {"IPv6 when every IPv4 refuses",
       {V6(1), V4(2), V4(3)},
       {V4(2).system_form, V4(3).system_form},
       {1}},
      {"only IPv6", {V6(4)}, {}, {4}},
  };
  for (const auto& c : cases) {
    // Each case gets its own transport, link and policy, so an address in use or a retry wait does
    // not carry over from the case before.
    ScriptedTransport scripted;
    scripted.clock = &clock;
    scripted.answers = {c.answer};
    scripted.refused = c.refused;
    CollectorLink own_link{clock, scripted, "report.example", "4739"};
    OutcomeLog log;
    SendPolicy own_policy{clock, [&](const Bytes& d) { return own_link.Send(d); }, 7, log};
    own_policy.Add(kHome, HeardStation{"K1ABC", "SSTV", 14230000, 1, 0}, 1);
    clock.now = 0;
    std::unique_lock lock(mutex);
    own_link.Deliver(own_policy, false, lock);
    std::vector<int> sent_to;
    for (const auto& [to, bytes] : scripted.sent) sent_to.push_back(to.system_form[1]);
    EXPECT_EQ(sent_to, c.sent_to) << c.name;
    EXPECT_EQ(own_policy.queued(), 0u) << c.name;
  }
}

// When both addresses refuse, the retry asks the name service again instead of reusing the old
// list, and so finds address 3. The outcome says kUnreachable, not kUnresolved, because the name
// did resolve.
TEST_F(CollectorLinkTest, NoAddressTakingTheDatagramLeavesItQueuedAndLooksUpAgain) {
  transport.answers = {{V4(1), V6(2)}, {V4(3)}};
  transport.refused = {V4(1).system_form, V6(2).system_form};
  Report("K1ABC");
  EXPECT_EQ(DeliverAt(0), 60);
  EXPECT_EQ(policy.queued(), 1u);
  DeliverAt(60);
  EXPECT_EQ(transport.lookup_times, (std::vector<std::int64_t>{0, 60}));
  EXPECT_EQ(Delivered(), (std::vector<std::pair<int, std::string>>{{3, "K1ABC"}}));
  EXPECT_EQ(Outcomes().at(1), (std::vector<std::pair<OutcomeState, std::uint32_t>>{
                                  {kQueued, 0}, {kFailed, kUnreachable}, {kSent, 0}}));
}

TEST_F(CollectorLinkTest, NameLookedUpAgainHourlyAndAChangedAddressFollowed) {
  // Still listed after an hour: the address in use is kept; an hour later only a new one.
  transport.answers = {{V4(1)}, {V4(2), V4(1)}, {V4(2)}};
  // The expected values imply a spacing of 300 seconds: datagram 12 falls on 3600 and datagram 24
  // on 7200, the two later lookups. Datagrams 0 to 23 therefore go to address 1 and the last six
  // to address 2.
  for (int i = 0; i < 30; ++i) {
    Report("K" + std::to_string(i) + "ABC");
    DeliverAt(i * kSpacingSeconds);
  }
  EXPECT_EQ(transport.lookup_times, (std::vector<std::int64_t>{0, 3600, 7200}));
  std::vector<int> sent_to;
  for (const auto& [to, bytes] : transport.sent) sent_to.push_back(to.system_form[1]);
  std::vector<int> expected(24, 1);
  expected.resize(30, 2);
  EXPECT_EQ(sent_to, expected);
  EXPECT_EQ(Delivered().size(), 30u);  // each address decoded strictly with what was sent to it
}

// The first three datagrams to an address carry templates and later ones do not. Moving to address
// 2 starts that count again, even though address 1 had already finished its three.
TEST_F(CollectorLinkTest, DatagramsToAnotherAddressCarryTheTemplatesAgain) {
  transport.answers = {{V4(1), V4(2)}};
  std::vector<int> sent_to;
  for (int i = 0; i < 10; ++i) {
    if (i == 5)
      transport.refused = {V4(1).system_form};  // the first address stops taking datagrams
    Report("K" + std::to_string(i) + "ABC");
    DeliverAt(i * kSpacingSeconds);
  }
  for (const auto& [to, bytes] : transport.sent) sent_to.push_back(to.system_form[1]);
  EXPECT_EQ(sent_to, (std::vector<int>{1, 1, 1, 1, 1, 2, 2, 2, 2, 2}));
  EXPECT_EQ(WithTemplates(),
            (std::vector<bool>{true, true, true, false, false, true, true, true, false, false}));
  // Address 2 comes from the first answer, so the refusal needs no new lookup, and the run ends at
  // 2700 seconds, before the hourly one.
  EXPECT_EQ(transport.lookup_times, std::vector<std::int64_t>{0});
}

}  // namespace
}  // namespace spotwright::psk
