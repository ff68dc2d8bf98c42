// Delivers what the send policy releases to the collector. The collector's name is looked up when
// a datagram is due (again after kAddressLifetimeSeconds, and after a failure), its addresses are
// tried in turn, IPv4 first, and the one that works is kept. When the name does not resolve or no
// address takes the datagram, the reports stay queued and the next try waits, the wait doubling
// from kFirstRetrySeconds up to kLongestRetrySeconds. Templates are sent again whenever datagrams
// go to another address (or from another socket), since the collector may not know us there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/send_policy.h"
#include "core/transport.h"

namespace spotwright::psk {

inline constexpr std::int64_t kAddressLifetimeSeconds = 60 * 60;
inline constexpr std::int64_t kFirstRetrySeconds = 60;
inline constexpr std::int64_t kLongestRetrySeconds = 15 * 60;

class CollectorLink {
 public:
  CollectorLink(const Clock& clock, Transport& transport, std::string host, std::string port);

  // The send policy's sink: sends to the address being tried.
  bool Send(const Bytes& datagram);
  // Sends what `policy` releases now, or everything it holds that can go when `flush` (retry wait
  // aside). `lock` holds the mutex guarding the policy and is let go during a name lookup.
  // Returns when to come back (seconds since start), if anything waits for the network.
  std::optional<std::int64_t> Deliver(SendPolicy& policy, bool flush,
                                      std::unique_lock<std::mutex>& lock);

 private:
  bool LookUp(std::unique_lock<std::mutex>& lock, std::int64_t now);
  std::optional<std::int64_t> Failed(SendPolicy& policy, FailedDetail detail, std::int64_t now);

  const Clock& clock_;
  Transport& transport_;
  const std::string host_;
  const std::string port_;
  std::vector<CollectorAddress>
      addresses_;  // IPv4 first; empty until looked up and after a failure
  std::size_t trying_ = 0;
  std::optional<CollectorAddress> last_used_;
  std::int64_t looked_up_at_ = 0;
  std::optional<std::int64_t> retry_at_;
  std::int64_t retry_wait_ = kFirstRetrySeconds;
};

}  // namespace spotwright::psk
