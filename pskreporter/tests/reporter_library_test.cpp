// The library's four calls with its real thread, over a transport that records datagrams.
#include "core/reporter_library.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>

#include "ipfix_test_decoder.h"
#include "test_records.h"

namespace spotwright::psk {
namespace {

using namespace std::chrono_literals;
using testing::Local;
using testing::Record;
using testing::Remote;

// What the fake transports of a test saw; outlives them (a detached thread may hold the last one).
struct Network {
  bool WaitForDatagrams(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return datagrams.size() >= count; });
  }
  bool WaitForLookups(int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return lookups >= count; });
  }
  bool WaitUntilTransportsGone(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return transports_alive == 0; });
  }
  std::vector<testing::Datagram> Decoded() {
    const std::lock_guard lock(mutex);
    testing::IpfixTestDecoder decoder;
    std::vector<testing::Datagram> out;
    for (const Bytes& bytes : datagrams) out.push_back(decoder.Decode(bytes));
    return out;
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Bytes> datagrams;
  std::string host;
  std::string port;
  int lookups = 0;
  int failing_lookups = 0;  // the first this many lookups find nothing
  std::chrono::milliseconds lookup_time{0};
  int transports_alive = 0;
};

class FakeTransport : public Transport {
 public:
  explicit FakeTransport(std::shared_ptr<Network> network) : network_(std::move(network)) {
    const std::lock_guard lock(network_->mutex);
    ++network_->transports_alive;
  }
  ~FakeTransport() override {
    const std::lock_guard lock(network_->mutex);
    --network_->transports_alive;
    network_->changed.notify_all();
  }
  bool Resolve(const std::string& host, const std::string& port) override {
    std::this_thread::sleep_for(network_->lookup_time);
    const std::lock_guard lock(network_->mutex);
    network_->host = host;
    network_->port = port;
    ++network_->lookups;
    network_->changed.notify_all();
    return network_->lookups > network_->failing_lookups;
  }
  void Send(const Bytes& datagram) override {
    const std::lock_guard lock(network_->mutex);
    network_->datagrams.push_back(datagram);
    network_->changed.notify_all();
  }

 private:
  std::shared_ptr<Network> network_;
};

class ReporterLibraryTest : public ::testing::Test {
 protected:
  ~ReporterLibraryTest() override {
    library.Uninitialize();
    EXPECT_TRUE(network->WaitUntilTransportsGone(10s));
  }
  Status Start() { return library.Initialize(u"127.0.0.1", u"14739"); }
  static std::vector<std::string> Senders(const std::vector<testing::Datagram>& datagrams) {
    std::vector<std::string> calls;
    for (const auto& d : datagrams) {
      for (const auto& s : d.senders) calls.push_back(s.text.at("senderCallsign"));
    }
    return calls;
  }

  std::shared_ptr<Network> network = std::make_shared<Network>();
  ReporterLibrary library{[n = network] { return std::make_unique<FakeTransport>(n); }};
};

TEST_F(ReporterLibraryTest, FirstReportLeavesAtOnceOnTheLibrarysThread) {
  ASSERT_EQ(Start(), Status::kOk);
  EXPECT_EQ(library.SeenCallsign(Remote(u"K1ABC"), Local(), 1), Status::kOk);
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
  const auto now = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                                  std::chrono::system_clock::now().time_since_epoch())
                                                  .count());
  EXPECT_NEAR(static_cast<double>(d.senders.at(0).number.at("flowStartSeconds")), static_cast<double>(now), 10);
}

TEST_F(ReporterLibraryTest, MalformedCallsAreRefusedAndNeverReachADatagram) {
  const std::optional<std::u16string> unterminated;  // what a copy without closing NUL gives
  const std::u16string none;
  EXPECT_EQ(library.SeenCallsign(Remote(u"K1ABC"), Local(), 1), Status::kNotStarted);
  EXPECT_EQ(library.Tickle(), Status::kNotStarted);
  ASSERT_EQ(Start(), Status::kOk);

  const struct {
    const char* name;
    std::optional<std::u16string> remote;
    std::optional<std::u16string> local;
    std::uint32_t flags;
    Status status;
  } calls[] = {
      {"no local record seen yet", Remote(u"K1ABC"), none, 1, Status::kNoLocalRecord},
      {"unterminated local record", Remote(u"K1ABC"), unterminated, 1, Status::kBadLocalRecord},
      {"local callsign is junk", Remote(u"K1ABC"), Local(u"MY CALL"), 1, Status::kBadLocalRecord},
      {"unterminated remote record", unterminated, Local(), 1, Status::kBadRemoteRecord},
      {"empty remote record", none, Local(), 1, Status::kBadRemoteRecord},
      {"remote without MODE", Record({u"CALL", u"K2ABC", u"FREQ", u"14230000"}), Local(), 1,
       Status::kBadRemoteRecord},
      {"remote without CALL", Record({u"MODE", u"SSTV"}), Local(), 1, Status::kBadRemoteRecord},
      {"remote callsign is junk", Remote(u"?"), Local(), 1, Status::kBadRemoteRecord},
      {"remote with an empty CALL", Record({u"CALL"}) + Remote(u"K3ABC"), Local(), 1, Status::kBadRemoteRecord},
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
  EXPECT_EQ(library.Uninitialize(), Status::kNotStarted);

  const auto decoded = network->Decoded();
  EXPECT_EQ(Senders(decoded), (std::vector<std::string>{"K5ABC", "K6ABC", "K7ABC"}));
  for (const auto& d : decoded) {
    ASSERT_EQ(d.receivers.size(), 1u);
    EXPECT_EQ(d.receivers[0].text.at("receiverCallsign"), "DL1ABC");
  }
  EXPECT_EQ(decoded.back().senders.back().number.count("frequency"), 0u);
}

TEST_F(ReporterLibraryTest, InitializeChecksThePortAndDefaultsEmptyArguments) {
  const struct {
    std::optional<std::u16string> port;
    Status status;
  } ports[] = {
      {u"0", Status::kBadPort}, {u"65536", Status::kBadPort}, {u"47a9", Status::kBadPort},
      {u" 4739", Status::kBadPort}, {std::nullopt, Status::kBadPort},
  };
  for (const auto& p : ports) {
    EXPECT_EQ(library.Initialize(u"127.0.0.1", p.port), p.status);
    EXPECT_EQ(library.Tickle(), Status::kNotStarted);
  }
  EXPECT_EQ(library.Initialize(std::nullopt, u"4739"), Status::kBadHost);

  ASSERT_EQ(library.Initialize(u"", u""), Status::kOk);
  EXPECT_EQ(library.Initialize(u"127.0.0.1", u"14739"), Status::kAlreadyStarted);
  ASSERT_TRUE(network->WaitForLookups(1, 5s));
  EXPECT_EQ(network->host, "report.pskreporter.info");
  EXPECT_EQ(network->port, "4739");
}

TEST_F(ReporterLibraryTest, EachStartIsANewRunWithItsOwnSequenceAndTemplates) {
  ASSERT_EQ(Start(), Status::kOk);
  library.SeenCallsign(Remote(u"K1ABC"), Local(), 1);
  library.Uninitialize();
  ASSERT_EQ(Start(), Status::kOk);
  EXPECT_EQ(library.SeenCallsign(Remote(u"K1ABC"), std::u16string(), 1), Status::kNoLocalRecord);  // forgotten
  EXPECT_EQ(library.SeenCallsign(Remote(u"K1ABC"), Local(), 1), Status::kOk);           // not a repeat
  library.Uninitialize();

  const auto decoded = network->Decoded();
  ASSERT_EQ(decoded.size(), 2u);
  EXPECT_EQ(decoded[1].sequence, 0u);
  EXPECT_FALSE(decoded[1].templates.empty());
  EXPECT_NE(decoded[0].observation_domain, decoded[1].observation_domain);
}

TEST_F(ReporterLibraryTest, UnresolvedCollectorKeepsReportsUntilTheLookupWorks) {
  network->failing_lookups = 1;
  ASSERT_EQ(Start(), Status::kOk);
  ASSERT_TRUE(network->WaitForLookups(1, 5s));
  EXPECT_EQ(library.SeenCallsign(Remote(u"K1ABC"), Local(), 1), Status::kOk);
  EXPECT_EQ(library.Tickle(), Status::kOk);
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(network->Decoded().empty());

  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(library.Uninitialize(), Status::kOk);  // looks the collector up again, then flushes
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2500ms);
  EXPECT_EQ(Senders(network->Decoded()), std::vector<std::string>{"K1ABC"});
}

TEST_F(ReporterLibraryTest, SlowLookupBlocksNeitherReportsNorTheStopForLong) {
  network->lookup_time = 4s;
  ASSERT_EQ(Start(), Status::kOk);
  auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(library.SeenCallsign(Remote(u"K1ABC"), Local(), 1), Status::kOk);
  EXPECT_EQ(library.Tickle(), Status::kOk);
  EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);

  before = std::chrono::steady_clock::now();
  EXPECT_EQ(library.Uninitialize(), Status::kOk);
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2500ms);
  // The lookup ends later on the thread left behind, which then sends what was queued.
  EXPECT_TRUE(network->WaitForDatagrams(1, 10s));
  EXPECT_EQ(Senders(network->Decoded()), std::vector<std::string>{"K1ABC"});
}

}  // namespace
}  // namespace spotwright::psk
