#include "core/reporting_thread.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/send_policy.h"

namespace spotwright::psk {
namespace {

// Even with nothing due the thread looks around this often.
constexpr std::int64_t kLongestSleepSeconds = 60;

class SteadyClock : public Clock {
 public:
  std::int64_t SecondsSinceStart() const override {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_).count();
  }
  std::uint32_t UnixSeconds() const override {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
  }
  std::chrono::steady_clock::time_point At(std::int64_t seconds_since_start) const {
    return start_ + std::chrono::seconds(seconds_since_start);
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

struct ReportingThread::Shared {
  Shared(std::unique_ptr<Transport> transport_in, std::string host_in, std::string port_in,
         std::uint32_t observation_domain)
      : transport(std::move(transport_in)),
        host(std::move(host_in)),
        port(std::move(port_in)),
        policy(clock, [this](Bytes datagram) { outbox.push_back(std::move(datagram)); }, observation_domain) {}

  // Sends the datagrams the policy released, without holding the lock.
  void SendOutbox(std::unique_lock<std::mutex>& lock) {
    std::vector<Bytes> sending;
    sending.swap(outbox);
    lock.unlock();
    for (const Bytes& datagram : sending) transport->Send(datagram);
    lock.lock();
  }

  // Looks the collector up without holding the lock.
  bool Resolve(std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    const bool resolved = transport->Resolve(host, port);
    lock.lock();
    return resolved;
  }

  const std::unique_ptr<Transport> transport;
  const std::string host;
  const std::string port;
  SteadyClock clock;

  std::mutex mutex;  // guards everything below
  std::condition_variable wake;
  std::condition_variable finished;
  SendPolicy policy;
  std::vector<Bytes> outbox;
  bool woken = false;
  bool stop_requested = false;
  bool done = false;
};

ReportingThread::ReportingThread(std::unique_ptr<Transport> transport, std::string host, std::string port,
                                 std::uint32_t observation_domain)
    : shared_(std::make_shared<Shared>(std::move(transport), std::move(host), std::move(port), observation_domain)),
      thread_(&ReportingThread::Run, shared_) {}

ReportingThread::~ReportingThread() { Stop(std::chrono::seconds(2)); }

bool ReportingThread::Add(const Receiver& receiver, HeardStation station) {
  bool queued = false;
  {
    const std::lock_guard lock(shared_->mutex);
    station.heard_at = shared_->clock.UnixSeconds();
    queued = shared_->policy.Add(receiver, station);
    shared_->woken = true;
  }
  shared_->wake.notify_one();
  return queued;
}

void ReportingThread::Wake() {
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->woken = true;
  }
  shared_->wake.notify_one();
}

void ReportingThread::Stop(std::chrono::milliseconds budget) {
  if (!thread_.joinable()) return;
  std::unique_lock lock(shared_->mutex);
  shared_->stop_requested = true;
  shared_->wake.notify_one();
  const bool done = shared_->finished.wait_for(lock, budget, [this] { return shared_->done; });
  lock.unlock();
  if (done) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

void ReportingThread::Run(std::shared_ptr<Shared> shared) {
  std::unique_lock lock(shared->mutex);
  bool resolved = false;
  std::int64_t resolve_at = 0;
  while (!shared->stop_requested) {
    std::int64_t now = shared->clock.SecondsSinceStart();
    if (!resolved && now >= resolve_at) {
      resolved = shared->Resolve(lock);
      now = shared->clock.SecondsSinceStart();
      if (!resolved) resolve_at = now + kResolveRetrySeconds;
    }
    std::int64_t wake_at = now + kLongestSleepSeconds;
    if (resolved) {
      shared->policy.Poll();
      shared->SendOutbox(lock);
      if (const auto due = shared->policy.NextDue()) wake_at = std::min(wake_at, *due);
    } else {
      wake_at = std::min(wake_at, resolve_at);
    }
    shared->wake.wait_until(lock, shared->clock.At(wake_at),
                            [&] { return shared->woken || shared->stop_requested; });
    shared->woken = false;
  }

  // Stopping: nothing queued is left behind.
  if (shared->policy.queued() > 0) {
    if (!resolved) resolved = shared->Resolve(lock);
    if (resolved) {
      shared->policy.Flush();
      shared->SendOutbox(lock);
    }
  }
  shared->done = true;
  shared->finished.notify_all();
}

}  // namespace spotwright::psk
