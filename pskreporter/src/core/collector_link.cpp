/*
 * Drives delivery from one loop: Deliver asks the policy when something is due, refreshes the
 * address list if needed, then lets the policy poll or flush once per address. The policy hands
 * its datagrams back to Send, which goes to the address at trying_, so that index must be set
 * before the policy runs. Success resets the retry wait; running out of addresses lengthens it.
 */
#include "core/collector_link.h"

#include <algorithm>
#include <utility>

namespace spotwright::psk {

CollectorLink::CollectorLink(const Clock& clock, Transport& transport, std::string host,
                             std::string port)
    : clock_(clock), transport_(transport), host_(std::move(host)), port_(std::move(port)) {}

bool CollectorLink::Send(const Bytes& datagram) {
  if (trying_ >= addresses_.size()) return false;
  const CollectorAddress& to = addresses_[trying_];
  if (!transport_.Send(to, datagram)) return false;
  last_used_ = to;
  return true;
}

std::optional<std::int64_t> CollectorLink::Deliver(SendPolicy& policy, bool flush,
                                                   std::unique_lock<std::mutex>& lock) {
  std::int64_t now = clock_.SecondsSinceStart();
  const std::optional<std::int64_t> due = policy.NextDue();
  if (!due) return std::nullopt;
  // With reports due at 100 and a retry at 160, a call at 110 returns 160.
  if (!flush && retry_at_ && now < *retry_at_) return std::max(*due, *retry_at_);
  if (!flush && now < *due) return due;

  if (addresses_.empty() || now >= looked_up_at_ + kAddressLifetimeSeconds) {
    if (!LookUp(lock, now))
      return Failed(policy, FailedDetail::kUnresolved, clock_.SecondsSinceStart());
    // The lookup may have taken a while, so the time is read again.
    now = clock_.SecondsSinceStart();
  }
  for (; trying_ < addresses_.size(); ++trying_) {
    // Must precede Poll or Flush, which produce the datagrams. An empty last_used_ differs from
    // every address, so the first delivery renews too.
    if (last_used_ != addresses_[trying_]) policy.RenewTemplates();
    if (flush ? policy.Flush() : policy.Poll()) {
      retry_at_.reset();
      retry_wait_ = kFirstRetrySeconds;
      return policy.NextDue();
    }
  }
  addresses_.clear();
  return Failed(policy, FailedDetail::kUnreachable, now);
}

bool CollectorLink::LookUp(std::unique_lock<std::mutex>& lock, std::int64_t now) {
  lock.unlock();
  std::vector<CollectorAddress> found = transport_.Lookup(host_, port_);
  lock.lock();
  std::stable_partition(found.begin(), found.end(),
                        [](const CollectorAddress& a) { return !a.ipv6; });
  addresses_ = std::move(found);
  looked_up_at_ = now;
  // Keep to the address in use while the collector still has it: no new templates needed there.
  const auto in_use = std::find(addresses_.begin(), addresses_.end(), last_used_);
  // Moves only the address in use to the front: A, B, C with C in use becomes C, A, B.
  if (in_use != addresses_.end()) std::rotate(addresses_.begin(), in_use, in_use + 1);
  trying_ = 0;
  return !addresses_.empty();
}

std::optional<std::int64_t> CollectorLink::Failed(SendPolicy& policy, FailedDetail detail,
                                                  std::int64_t now) {
  policy.NoteWaiting(detail);
  retry_at_ = now + retry_wait_;
  // Successive failures wait 60, 120, 240, 480 and then 900 seconds.
  retry_wait_ = std::min(retry_wait_ * 2, kLongestRetrySeconds);
  return retry_at_;
}

}  // namespace spotwright::psk
