// When reports go out, following the collector's etiquette:
// - one datagram per kSpacingSeconds at most, timed from the library's start, unless a datagram is
//   full; the first report after start goes out at once;
// - templates in the first kTemplateDatagrams datagrams, then again every kTemplateRefreshSeconds;
// - a callsign already taken on the same band within kRepeatWindowSeconds is not queued again;
// - a datagram carries the reports of one receiver (reports queued with another local record wait
//   for the next datagram);
// - Flush sends everything queued, spacing aside.
// No threads and no sockets: time comes from the Clock and datagrams go to the sink.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <optional>
#include <string>
#include <utility>

#include "core/byte_writer.h"
#include "core/clock.h"
#include "core/station.h"

namespace spotwright::psk {

inline constexpr std::int64_t kSpacingSeconds = 5 * 60;
inline constexpr std::int64_t kTemplateRefreshSeconds = 60 * 60;
inline constexpr int kTemplateDatagrams = 3;
inline constexpr std::int64_t kRepeatWindowSeconds = 60 * 60;
// While the collector cannot be reached reports pile up; beyond this the oldest are dropped.
inline constexpr std::size_t kMaxQueuedReports = 10'000;

using DatagramSink = std::function<void(Bytes datagram)>;

class SendPolicy {
 public:
  SendPolicy(const Clock& clock, DatagramSink sink, std::uint32_t observation_domain);

  // Queues a report; false when it repeats a callsign on the same band within the repeat window.
  bool Add(const Receiver& receiver, const HeardStation& station);
  // Sends what is due now: full datagrams always, otherwise one datagram once the spacing allows.
  void Poll();
  // Sends everything queued.
  void Flush();
  // Seconds since start at which Poll will next send, if anything is queued.
  std::optional<std::int64_t> NextDue() const;
  std::size_t queued() const { return queue_.size(); }

 private:
  struct Pending {
    Receiver receiver;
    HeardStation station;
  };
  // Sends one datagram from the head of the queue, or nothing when `only_if_full` and it is not full.
  bool SendNext(bool only_if_full);
  bool TemplatesDue(std::int64_t now) const;
  void ForgetOldRepeats(std::int64_t now);

  const Clock& clock_;
  DatagramSink sink_;
  std::uint32_t observation_domain_;
  std::deque<Pending> queue_;
  // Callsign-and-band keys taken within the repeat window, oldest first (times only grow).
  std::set<std::string> taken_;
  std::deque<std::pair<std::int64_t, std::string>> taken_order_;
  std::uint32_t data_records_sent_ = 0;
  int datagrams_sent_ = 0;
  std::int64_t last_sent_at_ = 0;
  std::int64_t templates_sent_at_ = 0;
};

}  // namespace spotwright::psk
