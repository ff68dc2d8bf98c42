#include "cluster/cluster_link_win.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "common/handles_win.h"
#include "common/run_async.h"
#include "common/wide_text_win.h"

namespace spotwright {

namespace {

constexpr std::int64_t kConnectWaitMs = 10'000;
constexpr std::int64_t kLongestWaitMs = 250;  // how soon a new spot or the close is noticed
constexpr DWORD kSendWaitMs = 5'000;
constexpr std::int64_t kByeWaitMs = 1'000;  // for the node to close after "bye"

struct SocketTraits {
  using Handle = SOCKET;
  static Handle Invalid() { return INVALID_SOCKET; }
  static void Close(Handle s) { closesocket(s); }
};
using Socket = UniqueHandle<SocketTraits>;

}  // namespace

struct ClusterLink::Shared {
  Shared(NodeAddress node_address, NodeCredentials credentials, Tell tell_verdicts)
      : node(std::move(node_address)),
        session(std::move(credentials)),
        tell(std::move(tell_verdicts)) {}

  const NodeAddress node;
  ClusterSession session;  // the link's thread alone uses it
  const Tell tell;
  Socket socket;

  std::mutex lock;  // guards what follows
  std::vector<ClusterSpot> added;
  std::vector<std::uint64_t> cleared;
  bool stop = false;
  bool ended = false;
  std::vector<std::uint64_t> unsent;
  UniqueHandle<KernelHandleTraits> ended_event{CreateEventW(nullptr, TRUE, FALSE, nullptr)};

  void Run();
  bool Stopping() {
    std::lock_guard<std::mutex> guard(lock);
    return stop;
  }
  void TakeAdded(std::int64_t now) {
    std::vector<ClusterSpot> spots;
    std::vector<std::uint64_t> may_go;
    {
      std::lock_guard<std::mutex> guard(lock);
      spots.swap(added);
      may_go.swap(cleared);
    }
    for (ClusterSpot& spot : spots) session.Add(std::move(spot), now);
    for (const std::uint64_t id : may_go) session.Cleared(id, now);
  }
  void Connect();
  void Flush();
  void Drop(const char* reason) {
    socket.reset();
    session.Dropped(NowMs(), reason);
  }
  void TellVerdicts() {
    std::vector<ClusterVerdict> verdicts = session.TakeVerdicts();
    if (!verdicts.empty()) tell(std::move(verdicts));
  }
  void WaitForBytes(std::int64_t wait_ms);
  void SayBye();
};

// Resolves and connects without blocking past the connect's wait or the close.
void ClusterLink::Shared::Connect() {
  session.Connecting();
  ADDRINFOW hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  ADDRINFOW* found = nullptr;
  const std::wstring host = Wide(node.host);
  const std::string digits = std::to_string(node.port);
  const std::wstring port(digits.begin(), digits.end());
  if (GetAddrInfoW(host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) {
    session.Dropped(NowMs(), "host name not resolved");
    return;
  }
  const char* failure = "could not connect (refused or unreachable)";
  for (const ADDRINFOW* address = found; address != nullptr && !socket;
       address = address->ai_next) {
    Socket attempt(::socket(address->ai_family, address->ai_socktype, address->ai_protocol));
    if (!attempt) continue;
    u_long non_blocking = 1;
    ioctlsocket(attempt.get(), FIONBIO, &non_blocking);
    if (connect(attempt.get(), address->ai_addr, static_cast<int>(address->ai_addrlen)) != 0 &&
        WSAGetLastError() != WSAEWOULDBLOCK) {
      continue;
    }
    const std::int64_t deadline = NowMs() + kConnectWaitMs;
    while (!Stopping()) {
      fd_set writable;
      fd_set failed;
      FD_ZERO(&writable);
      FD_ZERO(&failed);
      FD_SET(attempt.get(), &writable);
      FD_SET(attempt.get(), &failed);
      timeval wait{0, static_cast<long>(kLongestWaitMs * 1000)};
      if (select(0, nullptr, &writable, &failed, &wait) > 0) {
        if (FD_ISSET(attempt.get(), &writable)) {
          non_blocking = 0;
          ioctlsocket(attempt.get(), FIONBIO, &non_blocking);
          const DWORD send_wait = kSendWaitMs;
          setsockopt(attempt.get(), SOL_SOCKET, SO_SNDTIMEO,
                     reinterpret_cast<const char*>(&send_wait), sizeof send_wait);
          socket = std::move(attempt);
        }
        break;
      }
      if (NowMs() >= deadline) {
        failure = "could not connect (timed out)";
        break;
      }
    }
  }
  FreeAddrInfoW(found);
  if (socket) {
    session.Connected(NowMs());
  } else {
    session.Dropped(NowMs(), failure);
  }
}

void ClusterLink::Shared::Flush() {
  const std::string bytes = session.TakeOutgoing();
  std::size_t at = 0;
  while (socket && at < bytes.size()) {
    const int sent = send(socket.get(), bytes.data() + at, static_cast<int>(bytes.size() - at), 0);
    if (sent <= 0) {
      Drop("the line to the node broke");
      return;
    }
    at += static_cast<std::size_t>(sent);
  }
}

void ClusterLink::Shared::WaitForBytes(std::int64_t wait_ms) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(socket.get(), &readable);
  timeval wait{static_cast<long>(wait_ms / 1000), static_cast<long>(wait_ms % 1000 * 1000)};
  if (select(0, &readable, nullptr, nullptr, &wait) <= 0) return;
  char buffer[4096];
  const int got = recv(socket.get(), buffer, sizeof buffer, 0);
  if (got == 0) {
    Drop("the node closed the line");
  } else if (got < 0) {
    Drop("the line to the node broke");
  } else {
    session.Received(std::string_view(buffer, static_cast<std::size_t>(got)), NowMs());
  }
}

// "bye", then a moment for the node to close the line itself.
void ClusterLink::Shared::SayBye() {
  if (!socket) return;
  const std::string bye = session.Bye();
  if (!bye.empty()) send(socket.get(), bye.data(), static_cast<int>(bye.size()), 0);
  shutdown(socket.get(), SD_SEND);
  const std::int64_t deadline = NowMs() + kByeWaitMs;
  char buffer[512];
  for (std::int64_t now = NowMs(); now < deadline; now = NowMs()) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket.get(), &readable);
    const std::int64_t left = deadline - now;
    timeval wait{0, static_cast<long>(std::min<std::int64_t>(left, 999) * 1000)};
    if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
    if (recv(socket.get(), buffer, sizeof buffer, 0) <= 0) break;
  }
  socket.reset();
}

void ClusterLink::Shared::Run() {
  WSADATA data;
  const bool winsock = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  while (winsock && !Stopping()) {
    TakeAdded(NowMs());
    if (const auto at = session.ConnectAt(); at && NowMs() >= *at) Connect();
    Flush();
    if (socket && session.WantsClose()) Drop("closed by Spotwright");
    const std::int64_t now = NowMs();
    const auto next = session.NextTick();
    std::int64_t wait = kLongestWaitMs;
    if (next) wait = std::clamp<std::int64_t>(*next - now, 0, kLongestWaitMs);
    if (const auto at = session.ConnectAt()) wait = std::clamp<std::int64_t>(*at - now, 0, wait);
    if (socket) {
      WaitForBytes(wait);
    } else {
      Sleep(static_cast<DWORD>(wait));
    }
    session.Tick(NowMs());
    Flush();
    TellVerdicts();
  }
  TakeAdded(NowMs());
  SayBye();
  TellVerdicts();
  if (winsock) WSACleanup();
  std::lock_guard<std::mutex> guard(lock);
  unsent = session.Unsent();
  ended = true;
  SetEvent(ended_event.get());
}

ClusterLink::ClusterLink(NodeAddress node, NodeCredentials credentials, Tell tell)
    : shared_(std::make_shared<Shared>(std::move(node), std::move(credentials), std::move(tell))) {
  started_ = RunAsync([shared = shared_] {
    try {
      shared->Run();
    } catch (...) {
      // Nothing of it may cross the thread's start; what it owed stays without a verdict, as
      // at a close that ran out of time.
      SetEvent(shared->ended_event.get());
    }
  });
}

ClusterLink::~ClusterLink() {
  std::lock_guard<std::mutex> guard(shared_->lock);
  shared_->stop = true;
}

void ClusterLink::Add(ClusterSpot spot) {
  std::lock_guard<std::mutex> guard(shared_->lock);
  shared_->added.push_back(std::move(spot));
}

void ClusterLink::Cleared(std::uint64_t id) {
  std::lock_guard<std::mutex> guard(shared_->lock);
  shared_->cleared.push_back(id);
}

std::optional<std::vector<std::uint64_t>> ClusterLink::Close(std::uint32_t budget_ms) {
  {
    std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->stop = true;
  }
  if (!started_) return std::vector<std::uint64_t>{};
  if (WaitForSingleObject(shared_->ended_event.get(), budget_ms) != WAIT_OBJECT_0)
    return std::nullopt;
  std::lock_guard<std::mutex> guard(shared_->lock);
  if (!shared_->ended) return std::nullopt;
  return shared_->unsent;
}

std::int64_t ClusterLink::NowMs() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  constexpr std::uint64_t kTicksTo1970 = 116'444'736'000'000'000ULL;  // 100 ns ticks
  return static_cast<std::int64_t>((ticks - kTicksTo1970) / 10'000);
}

}  // namespace spotwright
