/*
 * Keeps a worker thread that sends queued reports when they fall due, and lets other threads
 * queue, wake and stop it. They meet in one Shared block, where a mutex guards the policy, the
 * link and the flags. Add and Wake set woken and signal the worker, which delivers, sleeps until
 * the next due time and delivers again. Stop sets stop_requested, which leads to a last flushing
 * delivery and then to done.
 */
#include "core/reporting_thread.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "core/clock.h"
#include "core/collector_link.h"

namespace spotwright::psk {
namespace {

// Even with nothing due the thread looks around this often.
constexpr std::int64_t kLongestSleepSeconds = 60;

// Spacing is measured on the steady clock, so a change of the system time does not shift it; the
// system clock gives the time stamps.
class SteadyClock : public Clock {
 public:
  std::int64_t SecondsSinceStart() const override {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                            start_)
        .count();
  }
  std::uint32_t UnixSeconds() const override {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
  }
  std::chrono::steady_clock::time_point At(std::int64_t seconds_since_start) const {
    return start_ + std::chrono::seconds(seconds_since_start);
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

// Members are built in the order they are declared: link and policy are built from transport,
// clock and outcomes, so those must come first. The sink captures this, so the block must stay at
// one address.
struct ReportingThread::Shared {
  Shared(std::unique_ptr<Transport> transport_in, std::string host, std::string port,
         std::uint32_t observation_domain, std::shared_ptr<OutcomeLog> outcomes_in)
      : transport(std::move(transport_in)),
        outcomes(std::move(outcomes_in)),
        link(clock, *transport, std::move(host), std::move(port)),
        policy(
            clock, [this](const Bytes& datagram) { return link.Send(datagram); },
            observation_domain, *outcomes) {}

  const std::unique_ptr<Transport> transport;
  const std::shared_ptr<OutcomeLog> outcomes;
  SteadyClock clock;

  std::mutex mutex;  // guards everything below
  std::condition_variable wake;
  std::condition_variable finished;
  CollectorLink link;
  SendPolicy policy;
  bool woken = false;
  bool stop_requested = false;
  bool done = false;
};

// The thread gets its own shared pointer to the block, so shared_ must be set before thread_
// starts.
ReportingThread::ReportingThread(std::unique_ptr<Transport> transport, std::string host,
                                 std::string port, std::uint32_t observation_domain,
                                 std::shared_ptr<OutcomeLog> outcomes)
    : shared_(std::make_shared<Shared>(std::move(transport), std::move(host), std::move(port),
                                       observation_domain, std::move(outcomes))),
      thread_(&ReportingThread::Run, shared_) {}

ReportingThread::~ReportingThread() { Stop(std::chrono::seconds(2)); }

Taken ReportingThread::Add(const std::optional<Receiver>& receiver, HeardStation station,
                           std::uint32_t report) {
  Taken taken = Taken::kRepeated;
  {
    const std::lock_guard lock(shared_->mutex);
    const std::uint32_t now = shared_->clock.UnixSeconds();
    // A report handed over again later (after the program stopped) keeps the time it was heard.
    if (station.heard_at == 0) station.heard_at = now;
    taken = shared_->policy.Add(receiver, station, report);
    if (taken != Taken::kRepeated) {
      // Noted under the same lock as the queueing, so the worker cannot take the lock in between
      // and end the report before its first outcome.
      shared_->outcomes->Taken(
          report, taken == Taken::kHeld ? OutcomeState::kHeld : OutcomeState::kQueued, now);
    }
    shared_->woken = true;
  }
  shared_->wake.notify_one();
  return taken;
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
  // The wait gives up the mutex, which the worker needs to finish.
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
  while (!shared->stop_requested) {
    const std::optional<std::int64_t> due =
        shared->link.Deliver(shared->policy, /*flush=*/false, lock);
    const std::int64_t now = shared->clock.SecondsSinceStart();
    // With now at 100, a due time of 120 wakes at 120, while 300 or none wakes at 160.
    const std::int64_t wake_at =
        std::min(due.value_or(now + kLongestSleepSeconds), now + kLongestSleepSeconds);
    // The flags are checked before sleeping, so a wake that came while the worker was not waiting
    // is not lost.
    shared->wake.wait_until(lock, shared->clock.At(wake_at),
                            [&] { return shared->woken || shared->stop_requested; });
    shared->woken = false;
  }
  // Stopping: nothing that can go is left behind.
  shared->link.Deliver(shared->policy, /*flush=*/true, lock);
  shared->done = true;
  shared->finished.notify_all();
}

}  // namespace spotwright::psk
