// The library's four calls with its real thread, over a transport that records datagrams.
#include "core/reporter_library.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <thread>

#include "ipfix_test_decoder.h"
#include "test_records.h"

namespace spotwright::psk {
namespace {

using namespace std::chrono_literals;
using testing::Local;
using testing::Record;
using testing::Remote;

// A made-up address: family 4 or 6 and a number.
CollectorAddress Address(int family, std::uint8_t number) {
  // Any family other than 6 gives false for the first member, so 4 is just the readable choice.
  return CollectorAddress{family == 6, Bytes{number}};
}

// What the fake transports of a test saw; outlives them (a detached thread may hold the last one).
struct Network {
  // Returns whether the count was reached, even when the time runs out at that very moment. The
  // count is the total since the test began, over all runs of the library, because the list is
  // never cleared. The wait gives up the mutex, so Send can add a datagram meanwhile.
  bool WaitForDatagrams(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return datagrams.size() >= count; });
  }
  // Failed lookups count too. Lookup raises the counter before it returns, so a test that wakes
  // here can't assume the library has already acted on the result.
  bool WaitForLookups(int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return lookups >= count; });
  }
  // Tells when the library's threads have let go of their transports, including a thread that a
  // stop left behind.
  bool WaitUntilTransportsGone(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return transports_alive == 0; });
  }
  // Starts a new decoder and replays every datagram from the first. Later datagrams may carry no
  // templates, so the decoder must have met the earlier ones, in order, to read them.
  std::vector<testing::Datagram> Decoded() {
    const std::lock_guard lock(mutex);
    testing::IpfixTestDecoder decoder;
    std::vector<testing::Datagram> out;
    for (const Bytes& bytes : datagrams) out.push_back(decoder.Decode(bytes));
    return out;
  }

  // Guards the members below between the test and the library's thread. The exception is
  // lookup_time, which Lookup reads without it, so a test sets that before it starts the library.
  std::mutex mutex;
  std::condition_variable changed;
  // Filled together with sent_to in Send, so both lists have the same length and matching indexes.
  std::vector<Bytes> datagrams;
  std::vector<CollectorAddress> sent_to;  // for each datagram
  std::string host;
  std::string port;
  int lookups = 0;
  // Compared with the running total in lookups, which goes on across restarts. With 1, the first
  // lookup fails (1 <= 1) and the second succeeds (2 > 1).
  int failing_lookups = 0;  // the first this many lookups find nothing
  std::vector<CollectorAddress> addresses{Address(4, 1)};
  std::chrono::milliseconds lookup_time{0};
  int transports_alive = 0;
};

// Stands in for the network below the library: it answers lookups from the shared Network and
// stores datagrams instead of sending them. It holds shared ownership because the thread using it
// can outlive the stop that abandoned it.
class FakeTransport : public Transport {
 public:
  explicit FakeTransport(std::shared_ptr<Network> network) : network_(std::move(network)) {
    const std::lock_guard lock(network_->mutex);
    ++network_->transports_alive;
  }
  // The lock is a local of this body, so it is released before network_ is destroyed. The mutex
  // therefore still exists at the unlock, even when this is the last owner of the Network.
  ~FakeTransport() override {
    const std::lock_guard lock(network_->mutex);
    --network_->transports_alive;
    network_->changed.notify_all();
  }
  std::vector<CollectorAddress> Lookup(const std::string& host, const std::string& port) override {
    // Sleeps before taking the mutex. With the lock held, a slow lookup would also block the
    // test's own waits on the Network.
    std::this_thread::sleep_for(network_->lookup_time);
    const std::lock_guard lock(network_->mutex);
    network_->host = host;
    network_->port = port;
    // Host and port are stored before the counter rises, all under one lock, so a test woken by
    // WaitForLookups finds the values of that lookup.
    ++network_->lookups;
    network_->changed.notify_all();
    if (network_->lookups <= network_->failing_lookups) return {};
    return network_->addresses;
  }
  // Reports success every time; the tests produce failure through Lookup, by letting the name go
  // unresolved.
  bool Send(const CollectorAddress& to, const Bytes& datagram) override {
    const std::lock_guard lock(network_->mutex);
    network_->datagrams.push_back(datagram);
    network_->sent_to.push_back(to);
    network_->changed.notify_all();
    return true;
  }

 private:
  std::shared_ptr<Network> network_;
};

// Gives each test a library wired to its own Network. Teardown stops the library whether or not
// the test did; a second stop only returns kNotStarted, which is ignored here. It then waits for
// the last transport to go, so no thread of one test runs on into the next.
class ReporterLibraryTest : public ::testing::Test {
 protected:
  ~ReporterLibraryTest() override {
    library.Uninitialize();
    // Must exceed the 4 s lookup of the slow test, whose thread is still asleep when the stop
    // returns.
    EXPECT_TRUE(network->WaitUntilTransportsGone(10s));
  }
  Status Start() { return library.Initialize(u"127.0.0.1", u"14739"); }
  // Flattens the callsigns in the order of sending, so tests can compare contents without
  // depending on how reports were split into datagrams.
  static std::vector<std::string> Senders(const std::vector<testing::Datagram>& datagrams) {
    std::vector<std::string> calls;
    for (const auto& d : datagrams) {
      for (const auto& s : d.senders) calls.push_back(s.text.at("senderCallsign"));
    }
    return calls;
  }

  // Has to be declared before library, whose initializer copies this pointer into the factory.
  // Every transport the factory makes shares this one Network, so the datagrams of successive runs
  // collect in a single list.
  std::shared_ptr<Network> network = std::make_shared<Network>();
  ReporterLibrary library{[n = network] { return std::make_unique<FakeTransport>(n); }};
};

TEST_F(ReporterLibraryTest, FirstReportLeavesAtOnceOnTheLibrarysThread) {
  ASSERT_EQ(Start(), Status::kOk);
  EXPECT_EQ(library.SeenCallsign(Remote(u"K1ABC"), Local(), 1), Status::kOk);
  // Waiting before the stop is the point of the test: the stop flushes the queue, and without this
  // wait a datagram sent only then would pass as well.
  ASSERT_TRUE(network->WaitForDatagrams(1, 5s));
  EXPECT_EQ(network->host, "127.0.0.1");
  EXPECT_EQ(network->port, "14739");
  EXPECT_EQ(library.Uninitialize(), Status::kOk);

  const auto decoded = network->Decoded();
  ASSERT_EQ(decoded.size(), 1u);  // nothing was left for the stop
  const auto& d = decoded[0];
  EXPECT_EQ(d.receivers.at(0).text.at("receiverCallsign"), "DL1ABC");
  EXPECT_EQ(d.receivers.at(0).text.at("receiverLocator"), "JO62qm");
  EXPECT_EQ(d.receivers.at(0).text.at("decoderSoftware"), "Spotwright 1.0.0.6");
  EXPECT_EQ(d.senders.at(0).text.at("senderCallsign"), "K1ABC");
  EXPECT_EQ(d.senders.at(0).text.at("mode"), "SSTV");
  EXPECT_EQ(d.senders.at(0).number.at("frequency"), 14230000u);
  EXPECT_EQ(d.senders.at(0).number.at("informationSource"), 1u);
  const auto now =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
  // The report has no TIME, so it is stamped when it is taken; 10 s leaves room for a slow
  // machine.
  EXPECT_NEAR(static_cast<double>(d.senders.at(0).number.at("flowStartSeconds")),
              static_cast<double>(now), 10);
}

// A report handed over again after the program stopped carries the time it was heard: its
// flowStartSeconds, read by the strict reader, is that time, while a report without TIME in the
// same datagram is heard now, and the outcome of taking it is dated now as well.
TEST_F(ReporterLibraryTest, TimeHeardGoesOutAsFlowStartSeconds) {
  const std::uint32_t heard = 1798386372;  // 2026-12-27T15:46:12Z
  std::vector<ReportOutcome> outcomes;
  ASSERT_EQ(Start(), Status::kOk);
  ASSERT_EQ(library.SeenCallsign(Record({u"CALL", u"K1ABC", u"MODE", u"SSTV", u"FREQ", u"14230000",
                                         u"TIME", u"1798386372"}),
                                 Local(), 1),
            Status::kOk);
  // The empty local record reuses the receiver given with the first report.
  ASSERT_EQ(library.SeenCallsign(Remote(u"G0ABC"), u"", 1), Status::kOk);
  ASSERT_EQ(library.Uninitialize(), Status::kOk);
  while (const auto outcome = library.ReadOutcome()) outcomes.push_back(*outcome);

  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  std::map<std::string, std::uint64_t> heard_at;
  // Collects senders across all datagrams, since the library's thread may send K1ABC before G0ABC
  // is queued, or both together. The size check below then catches a missing report.
  for (const auto& datagram : network->Decoded()) {
    for (const auto& sender : datagram.senders) {
      heard_at[sender.text.at("senderCallsign")] = sender.number.at("flowStartSeconds");
    }
  }
  ASSERT_EQ(heard_at.size(), 2u);
  EXPECT_EQ(heard_at.at("K1ABC"), heard);
  EXPECT_NEAR(static_cast<double>(heard_at.at("G0ABC")), static_cast<double>(now), 10);
  ASSERT_FALSE(outcomes.empty());
  // The log keeps the order of events, so its first entry is the taking of report 1. Its time is
  // the present although the report itself carries an earlier one.
  EXPECT_EQ(outcomes[0].report, 1u);
  EXPECT_EQ(outcomes[0].state, OutcomeState::kQueued);
  EXPECT_NEAR(static_cast<double>(outcomes[0].unix_time), static_cast<double>(now), 10);
}

TEST_F(ReporterLibraryTest, MalformedCallsAreRefusedAndNeverReachADatagram) {
  // The two differ in meaning: a missing string is an error in either record, while an empty local
  // record means "use the last receiver", or hold the report if there is none yet.
  const std::optional<std::u16string> unterminated;  // what a copy without closing NUL gives
  const std::u16string none;
  EXPECT_EQ(library.SeenCallsign(Remote(u"K1ABC"), Local(), 1), Status::kNotStarted);
  EXPECT_EQ(library.Tickle(), Status::kNotStarted);
  ASSERT_EQ(Start(), Status::kOk);

  // The calls run in this order on one library, so rows depend on those before them. The first
  // must come before any good local record, or K1ABC would be queued and not held. The next two
  // use K1ABC again and still give kBadLocalRecord, so the local record is judged before repeats.
  // K5ABC repeats because 14100000 and 14230000 lie in the same band.
  const struct {
    const char* name;
    std::optional<std::u16string> remote;
    std::optional<std::u16string> local;
    std::uint32_t flags;
    Status status;
  } calls[] = {
      {"no local record seen yet: held", Remote(u"K1ABC"), none, 1, Status::kOk},
      {"unterminated local record", Remote(u"K1ABC"), unterminated, 1, Status::kBadLocalRecord},
      {"local callsign is junk", Remote(u"K1ABC"), Local(u"MY CALL"), 1, Status::kBadLocalRecord},
      {"unterminated remote record", unterminated, Local(), 1, Status::kBadRemoteRecord},
      {"empty remote record", none, Local(), 1, Status::kBadRemoteRecord},
      {"remote without MODE", Record({u"CALL", u"K2ABC", u"FREQ", u"14230000"}), Local(), 1,
       Status::kBadRemoteRecord},
      {"remote without CALL", Record({u"MODE", u"SSTV"}), Local(), 1, Status::kBadRemoteRecord},
      {"remote callsign is junk", Remote(u"?"), Local(), 1, Status::kBadRemoteRecord},
      {"remote with an empty CALL", Record({u"CALL"}) + Remote(u"K3ABC"), Local(), 1,
       Status::kBadRemoteRecord},
      {"no information source", Remote(u"K4ABC"), Local(), 0, Status::kBadFlags},
      {"good", Remote(u"K5ABC"), Local(), 1, Status::kOk},
      {"repeat on the band", Remote(u"K5ABC", u"14100000"), Local(), 1, Status::kRepeated},
      {"empty local uses the last one", Remote(u"K6ABC"), none, 0x81, Status::kOk},
      {"FREQ not a number: sent without", Remote(u"K7ABC", u"fourteen"), Local(), 1, Status::kOk},
  };
  for (const auto& call : calls) {
    EXPECT_EQ(library.SeenCallsign(call.remote, call.local, call.flags), call.status) << call.name;
  }
  EXPECT_EQ(library.Tickle(), Status::kOk);
  EXPECT_EQ(library.Uninitialize(), Status::kOk);
  // A stop without a running library is refused, not ignored.
  EXPECT_EQ(library.Uninitialize(), Status::kNotStarted);

  const auto decoded = network->Decoded();
  // K1ABC was held by the first call and leaves ahead of the others once a receiver is known. None
  // of the refused callsigns may appear.
  EXPECT_EQ(Senders(decoded), (std::vector<std::string>{"K1ABC", "K5ABC", "K6ABC", "K7ABC"}));
  for (const auto& d : decoded) {
    ASSERT_EQ(d.receivers.size(), 1u);
    EXPECT_EQ(d.receivers[0].text.at("receiverCallsign"), "DL1ABC");
  }
  ASSERT_FALSE(decoded.empty());
  // K7ABC is the last sender; its unreadable FREQ must be absent from the data record, not sent as
  // 0.
  EXPECT_EQ(decoded.back().senders.back().number.count("frequency"), 0u);
}

TEST_F(ReporterLibraryTest, InitializeChecksThePortAndDefaultsEmptyArguments) {
  // Valid ports run from 1 to 65535, in digits only. Each refused start must leave the library
  // stopped, which the Tickle after it shows.
  const struct {
    std::optional<std::u16string> port;
    Status status;
  } ports[] = {
      {u"0", Status::kBadPort},     {u"65536", Status::kBadPort},     {u"47a9", Status::kBadPort},
      {u" 4739", Status::kBadPort}, {std::nullopt, Status::kBadPort},
  };
  for (const auto& p : ports) {
    EXPECT_EQ(library.Initialize(u"127.0.0.1", p.port), p.status);
    EXPECT_EQ(library.Tickle(), Status::kNotStarted);
  }
  // A missing host is an error, whereas the empty host and port below select the defaults.
  EXPECT_EQ(library.Initialize(std::nullopt, u"4739"), Status::kBadHost);

  ASSERT_EQ(library.Initialize(u"", u""), Status::kOk);
  // The refused second start must not replace the running settings: the lookup checked below still
  // has to show the default host and port.
  EXPECT_EQ(library.Initialize(u"127.0.0.1", u"14739"), Status::kAlreadyStarted);
  library.SeenCallsign(Remote(u"K1ABC"), Local(), 1);  // the name is looked up when a report is due
  ASSERT_TRUE(network->WaitForLookups(1, 5s));
  EXPECT_EQ(network->host, "report.pskreporter.info");
  EXPECT_EQ(network->port, "4739");
}

TEST_F(ReporterLibraryTest, EachStartIsANewRunWithItsOwnSequenceAndTemplates) {
  ASSERT_EQ(Start(), Status::kOk);
  library.SeenCallsign(Remote(u"K1ABC"), Local(), 1);
  library.Uninitialize();
  ASSERT_EQ(Start(), Status::kOk);
  // A new run forgets the receiver of the previous one, so this report is held until the next call
  // brings DL2XYZ.
  EXPECT_EQ(library.SeenCallsign(Remote(u"K2ABC"), std::u16string(), 1),
            Status::kOk);  // held: local forgotten
  EXPECT_EQ(library.SeenCallsign(Remote(u"K1ABC"), Local(u"DL2XYZ"), 1),
            Status::kOk);  // not a repeat
  library.Uninitialize();

  const auto decoded = network->Decoded();
  // One datagram for each run: the first stop flushed K1ABC, and the second run sends the held
  // K2ABC together with the new K1ABC.
  ASSERT_EQ(decoded.size(), 2u);
  EXPECT_EQ(decoded[1].receivers.at(0).text.at("receiverCallsign"), "DL2XYZ");
  EXPECT_EQ(Senders({decoded[1]}), (std::vector<std::string>{"K2ABC", "K1ABC"}));
  EXPECT_EQ(decoded[1].sequence, 0u);
  EXPECT_FALSE(decoded[1].templates.empty());
  // A sequence that begins again at 0 goes with a new observation domain, because IPFIX counts the
  // sequence separately for each domain.
  EXPECT_NE(decoded[0].observation_domain, decoded[1].observation_domain);
}

TEST_F(ReporterLibraryTest, UnresolvedCollectorKeepsReportsUntilTheLookupWorks) {
  network->failing_lookups = 1;
  ASSERT_EQ(Start(), Status::kOk);
  EXPECT_EQ(library.SeenCallsign(Remote(u"K1ABC"), Local(), 1), Status::kOk);
  EXPECT_EQ(library.Tickle(), Status::kOk);
  ASSERT_TRUE(network->WaitForLookups(1, 5s));
  // Gives the library's thread time to act on the failed lookup, so that the empty list below
  // means something.
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(network->Decoded().empty());

  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(library.Uninitialize(), Status::kOk);  // looks the collector up again, then flushes
  // The second lookup succeeds at once, so the stop should need only a fraction of this limit.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2500ms);
  EXPECT_EQ(Senders(network->Decoded()), std::vector<std::string>{"K1ABC"});
}

TEST_F(ReporterLibraryTest, SlowLookupBlocksNeitherReportsNorTheStopForLong) {
  // Longer than the 2500 ms allowed for the stop below, so a stop that waited for the lookup to
  // end would fail the test.
  network->lookup_time = 4s;
  ASSERT_EQ(Start(), Status::kOk);
  auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(library.SeenCallsign(Remote(u"K1ABC"), Local(), 1), Status::kOk);
  EXPECT_EQ(library.Tickle(), Status::kOk);
  // Both calls must return while the lookup is still asleep, which shows that they do not wait for
  // the library's thread.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);

  before = std::chrono::steady_clock::now();
  EXPECT_EQ(library.Uninitialize(), Status::kOk);
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2500ms);
  // The lookup ends later on the thread left behind, which then sends what was queued.
  EXPECT_TRUE(network->WaitForDatagrams(1, 10s));
  EXPECT_EQ(Senders(network->Decoded()), std::vector<std::string>{"K1ABC"});
}

using Steps = std::vector<std::pair<OutcomeState, std::uint32_t>>;

// Every outcome read, by report number, in the order they came.
std::map<std::uint32_t, Steps> ReadOutcomes(ReporterLibrary& library) {
  // Reading removes outcomes from the log, so a second call returns an empty map. Grouping by
  // number keeps the order of steps within a report but not between reports; the time check covers
  // the whole log.
  std::map<std::uint32_t, Steps> by_report;
  std::int64_t last_time = 0;
  while (const auto outcome = library.ReadOutcome()) {
    EXPECT_GE(outcome->unix_time, last_time);
    last_time = outcome->unix_time;
    by_report[outcome->report].emplace_back(outcome->state, outcome->detail);
  }
  return by_report;
}

using enum OutcomeState;
// The meaning of detail depends on the state: a Status for kRefused, a FailedDetail for kFailed,
// and 0 for the held, queued and sent steps checked here.
std::uint32_t Code(Status status) { return static_cast<std::uint32_t>(status); }
std::uint32_t Code(FailedDetail detail) { return static_cast<std::uint32_t>(detail); }

TEST_F(ReporterLibraryTest, EveryCallIsNumberedAndItsOutcomesCanBeRead) {
  EXPECT_EQ(library.ReadOutcome(), std::nullopt);
  // A call refused before the start uses up a number all the same, so the next one is 2.
  library.SeenCallsign(Remote(u"K1ABC"), Local(), 1);  // 1: not started
  ASSERT_EQ(Start(), Status::kOk);
  EXPECT_EQ(library.SeenCallsign(Remote(u"K2ABC"), std::u16string(), 1), Status::kOk);  // 2: held
  EXPECT_EQ(library.SeenCallsign(Remote(u"K3ABC"), Local(), 0), Status::kBadFlags);     // 3
  EXPECT_EQ(library.SeenCallsign(Remote(u"K4ABC"), Local(), 1), Status::kOk);           // 4: queued
  EXPECT_EQ(library.SeenCallsign(Remote(u"K4ABC"), Local(), 1), Status::kRepeated);     // 5
  ASSERT_TRUE(network->WaitForDatagrams(1, 5s));
  EXPECT_EQ(library.Uninitialize(), Status::kOk);

  const auto outcomes = ReadOutcomes(library);  // still there after the stop
  // A held report goes straight from kHeld to kSent, with no kQueued step when its receiver
  // arrives. A refused report ends with its single entry.
  EXPECT_EQ(outcomes, (std::map<std::uint32_t, Steps>{
                          {1, {{kRefused, Code(Status::kNotStarted)}}},
                          {2, {{kHeld, 0}, {kSent, 0}}},
                          {3, {{kRefused, Code(Status::kBadFlags)}}},
                          {4, {{kQueued, 0}, {kSent, 0}}},
                          {5, {{kRefused, Code(Status::kRepeated)}}},
                      }));
  EXPECT_EQ(library.ReadOutcome(), std::nullopt);
}

TEST_F(ReporterLibraryTest, WhatTheStopCouldNotSendEndsAsStoppedAndNumbersGoOnAcrossRuns) {
  ASSERT_EQ(Start(), Status::kOk);
  EXPECT_EQ(library.SeenCallsign(Remote(u"K1ABC"), std::u16string(), 1),
            Status::kOk);  // 1: held for good
  library.Uninitialize();

  // Compared with the lookups of both runs together, so it is set far above any number this test
  // can reach.
  network->failing_lookups = 1000;  // the collector's name never resolves
  ASSERT_EQ(Start(), Status::kOk);
  EXPECT_EQ(library.SeenCallsign(Remote(u"K2ABC"), Local(), 1), Status::kOk);  // 2
  ASSERT_TRUE(network->WaitForLookups(1, 5s));
  library.Uninitialize();

  EXPECT_TRUE(network->Decoded().empty());
  // Read only after the second stop, so the log has to survive a restart. Report 2 shows
  // kUnresolved once, however many lookups failed, and kStopped closes both reports.
  EXPECT_EQ(ReadOutcomes(library), (std::map<std::uint32_t, Steps>{
                                       {1, {{kHeld, 0}, {kFailed, Code(FailedDetail::kStopped)}}},
                                       {2,
                                        {{kQueued, 0},
                                         {kFailed, Code(FailedDetail::kUnresolved)},
                                         {kFailed, Code(FailedDetail::kStopped)}}},
                                   }));
}

}  // namespace
}  // namespace spotwright::psk
