/*
 * Queues reports and packs them from the head of the queue into datagrams for the sink. Add
 * filters out repeats and hands a newly known receiver to held reports. Poll and Flush both loop
 * over SendNext, which builds one datagram, sends it and only then updates the counters and the
 * queue. There is no lock in here, so callers must keep calls from overlapping.
 */
#include "core/send_policy.h"

#include <utility>

#include "core/band.h"
#include "core/datagram_builder.h"

namespace spotwright::psk {

SendPolicy::SendPolicy(const Clock& clock, DatagramSink sink, std::uint32_t observation_domain,
                       OutcomeLog& outcomes)
    : clock_(clock),
      sink_(std::move(sink)),
      observation_domain_(observation_domain),
      outcomes_(outcomes) {}

Taken SendPolicy::Add(const std::optional<Receiver>& receiver, const HeardStation& station,
                      std::uint32_t report) {
  const std::int64_t now = clock_.SecondsSinceStart();
  ForgetOldRepeats(now);
  const std::string key = station.callsign + " " + BandKey(station.frequency_hz);
  // A repeat does not renew the entry: taken at 0 and repeated at 3000, the callsign is free again
  // at 3600.
  if (!taken_.insert(key).second) return Taken::kRepeated;
  taken_order_.emplace_back(now, key);
  if (receiver) {
    for (Pending& held : queue_) {
      if (!held.receiver) held.receiver = receiver;
    }
  }
  queue_.push_back({receiver, station, report});
  if (queue_.size() > kMaxQueuedReports) {
    outcomes_.Failed(queue_.front().report, FailedDetail::kQueueFull, clock_.UnixSeconds());
    queue_.pop_front();
    ++dropped_;
  }
  return receiver ? Taken::kQueued : Taken::kHeld;
}

bool SendPolicy::Poll() {
  const std::int64_t now = clock_.SecondsSinceStart();
  for (;;) {
    // After a datagram at 0, only full ones go out up to second 299; from 300 a partly filled one
    // may go too.
    const bool spacing_allows = datagrams_sent_ == 0 || now >= last_sent_at_ + kSpacingSeconds;
    const Sent sent = SendNext(/*only_if_full=*/!spacing_allows);
    if (sent != Sent::kSent) return sent != Sent::kFailed;
  }
}

bool SendPolicy::Flush() {
  for (;;) {
    const Sent sent = SendNext(/*only_if_full=*/false);
    if (sent != Sent::kSent) return sent != Sent::kFailed;
  }
}

void SendPolicy::RenewTemplates() {
  template_datagrams_left_ = kTemplateDatagrams;
  templates_renewed_at_ = clock_.SecondsSinceStart();
}

void SendPolicy::NoteWaiting(FailedDetail detail) {
  for (const Pending& pending : queue_) {
    // Held reports wait for a receiver, not for the network, so they are skipped.
    if (pending.receiver) outcomes_.Failed(pending.report, detail, clock_.UnixSeconds());
  }
}

std::optional<std::int64_t> SendPolicy::NextDue() const {
  if (!Sendable()) return std::nullopt;
  if (datagrams_sent_ == 0) return 0;
  return last_sent_at_ + kSpacingSeconds;
}

SendPolicy::Sent SendPolicy::SendNext(bool only_if_full) {
  if (!Sendable()) return Sent::kNothing;
  const std::int64_t now = clock_.SecondsSinceStart();
  // The hourly round of templates starts with the first datagram that actually leaves.
  const bool new_round =
      template_datagrams_left_ == 0 && now >= templates_renewed_at_ + kTemplateRefreshSeconds;
  // With a datagram every 300 seconds and no renewal from outside, those at 0, 300 and 600 carry
  // templates and later ones do not, until 3600 starts a new round.
  const bool with_templates = new_round || template_datagrams_left_ > 0;
  const Receiver& receiver = *queue_.front().receiver;
  DatagramBuilder builder(with_templates, receiver);
  std::size_t taken = 0;
  bool full = false;
  // Queue order is kept: with receivers A, A, B, A this datagram takes two reports at most.
  while (taken < queue_.size() && queue_[taken].receiver == receiver) {
    if (!builder.TryAdd(queue_[taken].station)) {
      full = true;
      break;
    }
    ++taken;
  }
  if (only_if_full && !full) return Sent::kNothing;

  const Bytes datagram =
      builder.Finish(clock_.UnixSeconds(), data_records_sent_, observation_domain_);
  // No counter or queue entry has changed yet, so the next try starts from the same record count
  // and template budget.
  if (!sink_(datagram)) return Sent::kFailed;
  data_records_sent_ += builder.data_record_count();
  ++datagrams_sent_;
  last_sent_at_ = now;
  // Must come before the decrement, so that this datagram counts as the first of the new three.
  if (new_round) RenewTemplates();
  if (with_templates) --template_datagrams_left_;
  for (std::size_t i = 0; i < taken; ++i) outcomes_.Sent(queue_[i].report, clock_.UnixSeconds());
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(taken));
  return Sent::kSent;
}

void SendPolicy::ForgetOldRepeats(std::int64_t now) {
  // Entries are in time order, so the loop can stop at the first one still inside the window.
  while (!taken_order_.empty() && now >= taken_order_.front().first + kRepeatWindowSeconds) {
    taken_.erase(taken_order_.front().second);
    taken_order_.pop_front();
  }
}

}  // namespace spotwright::psk
