// When reports go out, following the collector's etiquette:
// - one datagram per kSpacingSeconds at most, timed from the library's start, unless a datagram is
//   full; the first report after start goes out at once;
// - templates in the first kTemplateDatagrams datagrams, then again in kTemplateDatagrams
//   consecutive datagrams every kTemplateRefreshSeconds, and after RenewTemplates (the collector
//   may see us from a new address or port);
// - a callsign already taken on the same band within kRepeatWindowSeconds is not queued again;
// - a report taken before any local information is known is held until the first report that
//   comes with it, and then goes out with that receiver;
// - a datagram carries the reports of one receiver (reports queued with another local record wait
//   for the next datagram);
// - a datagram the sink could not send leaves its reports queued, at the head, for the next try;
// - at most kMaxQueuedReports wait; beyond that the oldest are dropped and counted;
// - Flush sends everything queued, spacing aside.
// No threads and no sockets: time comes from the Clock and datagrams go to the sink.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "core/byte_writer.h"
#include "core/clock.h"
#include "core/outcome_log.h"
#include "core/station.h"

namespace spotwright::psk {

inline constexpr std::int64_t kSpacingSeconds = 5 * 60;
inline constexpr std::int64_t kTemplateRefreshSeconds = 60 * 60;
inline constexpr int kTemplateDatagrams = 3;
inline constexpr std::int64_t kRepeatWindowSeconds = 60 * 60;
// While the collector cannot be reached (or no local information is known) reports pile up;
// beyond this the oldest are dropped.
inline constexpr std::size_t kMaxQueuedReports = 10'000;

// Sends one datagram; false when it could not be sent.
using DatagramSink = std::function<bool(const Bytes& datagram)>;

enum class Taken { kQueued, kHeld, kRepeated };

class SendPolicy {
 public:
  SendPolicy(const Clock& clock, DatagramSink sink, std::uint32_t observation_domain,
             OutcomeLog& outcomes);

  // Queues report number `report`; without a receiver it is held. A receiver also ends the hold
  // of every report held so far. kRepeated when it repeats a callsign on the same band within the
  // repeat window (nothing is queued then).
  Taken Add(const std::optional<Receiver>& receiver, const HeardStation& station,
            std::uint32_t report);
  // Sends what is due now: full datagrams always, otherwise one datagram once the spacing allows.
  // False when the sink failed (the reports stay queued).
  bool Poll();
  // Sends everything that can go (held reports cannot). False when the sink failed.
  bool Flush();
  // Sends templates in the next kTemplateDatagrams datagrams.
  void RenewTemplates();
  // Notes `detail` (unresolved, unreachable) as the reason every sendable report still waits.
  void NoteWaiting(FailedDetail detail);
  // Seconds since start at which Poll will next send, if anything sendable is queued.
  std::optional<std::int64_t> NextDue() const;
  std::size_t queued() const { return queue_.size(); }
  // Reports dropped, oldest first, because the queue was at its bound.
  std::uint64_t dropped() const { return dropped_; }

 private:
  struct Pending {
    std::optional<Receiver> receiver;
    HeardStation station;
    std::uint32_t report = 0;
  };
  enum class Sent { kNothing, kSent, kFailed };
  // Sends one datagram from the head of the queue, or nothing when `only_if_full` and it is not full.
  Sent SendNext(bool only_if_full);
  bool Sendable() const { return !queue_.empty() && queue_.front().receiver.has_value(); }
  void ForgetOldRepeats(std::int64_t now);

  const Clock& clock_;
  DatagramSink sink_;
  std::uint32_t observation_domain_;
  OutcomeLog& outcomes_;
  std::deque<Pending> queue_;
  // Callsign-and-band keys taken within the repeat window, oldest first (times only grow).
  std::set<std::string> taken_;
  std::deque<std::pair<std::int64_t, std::string>> taken_order_;
  std::uint32_t data_records_sent_ = 0;
  int datagrams_sent_ = 0;
  std::int64_t last_sent_at_ = 0;
  int template_datagrams_left_ = kTemplateDatagrams;
  std::int64_t templates_renewed_at_ = 0;
  std::uint64_t dropped_ = 0;
};

}  // namespace spotwright::psk
