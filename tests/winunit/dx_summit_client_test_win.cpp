// The DX Summit client's WinHTTP requests against a web host on 127.0.0.1 that this test plays:
// one that answers at a trickle, one whose answer never ends, and one that holds every request
// until it is let go.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <winhttp.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "spots/dx_summit_client_win.h"

namespace spotwright::wintest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A listening socket on 127.0.0.1 and a free port; each connection is handed to `serve` on a
// thread of its own with the request's first line.
class LocalWebHost {
 public:
  using Serve = std::function<void(SOCKET, const std::string& request_line)>;

  explicit LocalWebHost(Serve serve) : serve_(std::move(serve)) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    listen(listener_, 16);
    accepting_ = std::thread([this] { Accept(); });
  }
  ~LocalWebHost() {
    stopping_ = true;
    closesocket(listener_);
    accepting_.join();
    for (std::thread& connection : connections_) connection.join();
    WSACleanup();
  }
  LocalWebHost(const LocalWebHost&) = delete;
  LocalWebHost& operator=(const LocalWebHost&) = delete;

  std::uint16_t port() const { return port_; }
  bool stopping() const { return stopping_; }
  std::vector<std::string> RequestLines() {
    std::lock_guard lock(mutex_);
    return request_lines_;
  }
  // Waits until `count` requests have come in, or 10 s.
  bool WaitForRequests(std::size_t count) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, 10s, [&] { return request_lines_.size() >= count; });
  }

 private:
  void Accept() {
    for (;;) {
      const SOCKET connection = accept(listener_, nullptr, nullptr);
      if (connection == INVALID_SOCKET) return;
      connections_.emplace_back([this, connection] {
        const std::string line = ReadRequest(connection);
        {
          std::lock_guard lock(mutex_);
          request_lines_.push_back(line);
        }
        arrived_.notify_all();
        serve_(connection, line);
        closesocket(connection);
      });
    }
  }
  // Reads the request up to its blank line; returns its first line.
  static std::string ReadRequest(SOCKET connection) {
    std::string request;
    char byte;
    while (request.find("\r\n\r\n") == std::string::npos && recv(connection, &byte, 1, 0) == 1) {
      request += byte;
    }
    return request.substr(0, request.find("\r\n"));
  }

  Serve serve_;
  SOCKET listener_ = INVALID_SOCKET;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread accepting_;
  std::vector<std::thread> connections_;  // only the accepting thread adds, before the join
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> request_lines_;
};

bool Send(SOCKET connection, const std::string& text) {
  return send(connection, text.data(), static_cast<int>(text.size()), 0) ==
         static_cast<int>(text.size());
}

// The answers the client delivers, with when each came.
class Answers {
 public:
  DxSummitDelivery Delivery() {
    return [this](const DxSummitAnswer& answer) {
      std::lock_guard lock(mutex_);
      answers_.push_back({answer, Clock::now()});
      came_.notify_all();
    };
  }
  bool WaitFor(std::size_t count, std::chrono::seconds longest) {
    std::unique_lock lock(mutex_);
    return came_.wait_for(lock, longest, [&] { return answers_.size() >= count; });
  }
  struct Timed {
    DxSummitAnswer answer;
    Clock::time_point when;
  };
  std::vector<Timed> All() {
    std::lock_guard lock(mutex_);
    return answers_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable came_;
  std::vector<Timed> answers_;
};

HttpAddress SpotAddress(std::uint16_t port, int spot) {
  return {u"127.0.0.1", port, u"/SendSpot.aspx?spot=" + std::u16string(1, u'0' + spot)};
}

TEST(DxSummitClientTest, AnAnswerTricklingInIsCutOffWhenTheWholeRequestTimeIsUp) {
  // The status line, then a byte of a header line every 200 ms: each read gets something well
  // within the phase's limit, so only a limit on the whole request ends this. The client goes
  // right after the answer, while WinHTTP may still be closing the request: again and again.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    LocalWebHost host([&](SOCKET connection, const std::string&) {
      Send(connection, "HTTP/1.0 200 OK\r\nX-Slow: ");
      for (int bytes = 0; bytes < 150 && !host.stopping(); ++bytes) {
        if (!Send(connection, "a")) return;
        Sleep(200);
      }
    });
    Answers answers;
    const auto start = Clock::now();
    {
      WinHttpDxSummitClient client(answers.Delivery(), 2s);
      EXPECT_TRUE(client.SendSpot(SpotAddress(host.port(), 1), 1));
      ASSERT_TRUE(answers.WaitFor(1, 20s));
    }
    const Answers::Timed answer = answers.All().front();
    EXPECT_EQ(answer.answer.spot, 1u);
    EXPECT_EQ(answer.answer.result.status, 0u);
    EXPECT_EQ(answer.answer.result.error, static_cast<std::uint32_t>(ERROR_WINHTTP_TIMEOUT));
    // The request had left: the spot may have arrived.
    EXPECT_TRUE(answer.answer.result.sent);
    EXPECT_GE(answer.when - start, 1900ms);
    EXPECT_LT(answer.when - start, 8s);
    Sleep(300);  // nothing more comes of it
    EXPECT_EQ(answers.All().size(), 1u);
  }
}

TEST(DxSummitClientTest, AnAnswerWhoseBodyNeverEndsIsTakenAfterItsFirstPart) {
  std::atomic<long long> body_sent{0};
  LocalWebHost host([&](SOCKET connection, const std::string&) {
    Send(connection, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n");
    const std::string chunk(4096, 'x');
    while (!host.stopping() && Send(connection, chunk)) body_sent += chunk.size();
  });
  Answers answers;
  const auto start = Clock::now();
  {
    WinHttpDxSummitClient client(answers.Delivery(), 60s);
    client.SendSpot(SpotAddress(host.port(), 1), 1);
    ASSERT_TRUE(answers.WaitFor(1, 90s));
  }
  const Answers::Timed answer = answers.All().front();
  EXPECT_EQ(answer.answer.result.status, 200u);
  // Taken once its first 64 KiB were read, long before the request's time was up.
  EXPECT_LT(answer.when - start, 20s);
}

TEST(DxSummitClientTest, FourRequestsAreOutAtOnceAndTheRestGoInTheOrderTheyCame) {
  // Each request is held until the test lets one more be answered.
  std::mutex mutex;
  std::condition_variable let_go_changed;
  int may_answer = 0;
  const auto let_one_go = [&] {
    {
      std::lock_guard lock(mutex);
      ++may_answer;
    }
    let_go_changed.notify_all();
  };
  LocalWebHost host([&](SOCKET connection, const std::string&) {
    {
      std::unique_lock lock(mutex);
      let_go_changed.wait_for(lock, 30s, [&] { return may_answer > 0; });
      --may_answer;
    }
    Send(connection, "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nOK");
  });
  Answers answers;
  {
    WinHttpDxSummitClient client(answers.Delivery(), 60s);
    std::vector<bool> went_at_once;
    for (int spot = 1; spot <= 6; ++spot) {
      went_at_once.push_back(client.SendSpot(SpotAddress(host.port(), spot), spot));
    }
    EXPECT_EQ(went_at_once, (std::vector<bool>{true, true, true, true, false, false}));
    ASSERT_TRUE(host.WaitForRequests(4));
    Sleep(500);  // a fifth would have come by now
    EXPECT_EQ(host.RequestLines().size(), 4u);

    // Each answer lets the next waiting spot go, the earliest first.
    let_one_go();
    ASSERT_TRUE(host.WaitForRequests(5));
    EXPECT_EQ(host.RequestLines()[4], "GET /SendSpot.aspx?spot=5 HTTP/1.0");
    let_one_go();
    ASSERT_TRUE(host.WaitForRequests(6));
    EXPECT_EQ(host.RequestLines()[5], "GET /SendSpot.aspx?spot=6 HTTP/1.0");
    for (int more = 0; more < 4; ++more) let_one_go();
    ASSERT_TRUE(answers.WaitFor(6, 30s));
  }
  for (const Answers::Timed& answer : answers.All()) EXPECT_EQ(answer.answer.result.status, 200u);
}

TEST(DxSummitClientTest, AClientThatGoesWhileRequestsAreOutClosesThemAndTellsNothingMore) {
  // The host holds every request until the test lets it answer. (Wine's WinHTTP keeps the
  // connection of a request closed while it waits for the answer until the answer comes;
  // Windows drops it at once.)
  std::atomic<bool> let_go{false};
  LocalWebHost host([&](SOCKET connection, const std::string&) {
    while (!let_go && !host.stopping()) Sleep(20);
    Send(connection, "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nOK");
  });
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::size_t before = host.RequestLines().size();
    Answers answers;
    const auto start = Clock::now();
    {
      WinHttpDxSummitClient client(answers.Delivery(), 60s);
      for (int spot = 1; spot <= 6; ++spot) client.SendSpot(SpotAddress(host.port(), spot), spot);
      ASSERT_TRUE(host.WaitForRequests(before + 4));
    }
    // Gone within its grace, without a word about the requests it closed.
    EXPECT_LT(Clock::now() - start, 5s);
    // Their answers come after all, and WinHTTP is done with them: still no word, and the two
    // that waited never leave, though there is room for them now.
    let_go = true;
    Sleep(1000);
    EXPECT_TRUE(answers.All().empty());
    EXPECT_EQ(host.RequestLines().size(), before + 4);
    let_go = false;
  }
}

TEST(DxSummitClientTest, ARequestThatGetsNoThreadIsFailedAtOnceAndNeverLeaves) {
  LocalWebHost host([](SOCKET connection, const std::string&) {
    Send(connection, "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nOK");
  });
  // The requests' thread cannot be had for the first spot; it can for the next one.
  auto calls = std::make_shared<std::atomic<int>>(0);
  const ThreadStarter start_thread = [calls](std::function<void()> work) {
    return (*calls)++ != 0 && RunAsync(std::move(work));
  };
  Answers answers;
  {
    WinHttpDxSummitClient client(answers.Delivery(), 60s, start_thread);
    EXPECT_TRUE(client.SendSpot(SpotAddress(host.port(), 7), 7));
    // Without the thread the outcome is there before SendSpot returns.
    ASSERT_EQ(answers.All().size(), 1u);
    EXPECT_EQ(answers.All().front().answer.spot, 7u);
    EXPECT_EQ(answers.All().front().answer.result.status, 0u);
    EXPECT_EQ(answers.All().front().answer.result.error, kNoThreadForRequest);
    EXPECT_FALSE(answers.All().front().answer.result.sent);

    EXPECT_TRUE(client.SendSpot(SpotAddress(host.port(), 8), 8));
    ASSERT_TRUE(answers.WaitFor(2, 10s));
  }
  EXPECT_EQ(answers.All()[1].answer.spot, 8u);
  EXPECT_EQ(answers.All()[1].answer.result.status, 200u);
  EXPECT_EQ(host.RequestLines(), (std::vector<std::string>{"GET /SendSpot.aspx?spot=8 HTTP/1.0"}));
}

TEST(DxSummitClientTest, AHostThatRefusesOrRedirectsIsToldApart) {
  // A port nothing listens on: refused, surely not sent.
  SOCKET probe = INVALID_SOCKET;
  std::uint16_t closed_port = 0;
  {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int size = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    closed_port = ntohs(address.sin_port);
    closesocket(probe);
  }
  LocalWebHost elsewhere([](SOCKET connection, const std::string&) {
    Send(connection, "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nOK");
  });
  const std::string location =
      "http://127.0.0.1:" + std::to_string(elsewhere.port()) + "/SendSpot.aspx?spot=9";
  LocalWebHost bouncing([&](SOCKET connection, const std::string&) {
    Send(connection,
         "HTTP/1.0 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n");
  });
  Answers answers;
  {
    WinHttpDxSummitClient client(answers.Delivery(), 20s);
    client.SendSpot(SpotAddress(closed_port, 1), 1);
    client.SendSpot(SpotAddress(bouncing.port(), 2), 2);
    ASSERT_TRUE(answers.WaitFor(2, 30s));
  }
  std::map<std::uint64_t, HttpResult> results;
  for (const Answers::Timed& answer : answers.All()) {
    results[answer.answer.spot] = answer.answer.result;
  }
  EXPECT_EQ(results[1].status, 0u);
  EXPECT_EQ(results[1].error, static_cast<std::uint32_t>(ERROR_WINHTTP_CANNOT_CONNECT));
  EXPECT_FALSE(results[1].sent);
  EXPECT_EQ(results[2].status, 302u);
  Sleep(300);
  EXPECT_TRUE(elsewhere.RequestLines().empty());
  WSACleanup();
}

}  // namespace
}  // namespace spotwright::wintest
