#include "core/send_policy.h"

#include <utility>

#include "core/band.h"
#include "core/datagram_builder.h"

namespace spotwright::psk {

SendPolicy::SendPolicy(const Clock& clock, DatagramSink sink, std::uint32_t observation_domain)
    : clock_(clock), sink_(std::move(sink)), observation_domain_(observation_domain) {}

bool SendPolicy::Add(const Receiver& receiver, const HeardStation& station) {
  const std::int64_t now = clock_.SecondsSinceStart();
  ForgetOldRepeats(now);
  const std::string key = station.callsign + " " + BandKey(station.frequency_hz);
  if (!taken_.insert(key).second) return false;
  taken_order_.emplace_back(now, key);
  queue_.push_back({receiver, station});
  if (queue_.size() > kMaxQueuedReports) queue_.pop_front();
  return true;
}

void SendPolicy::Poll() {
  const std::int64_t now = clock_.SecondsSinceStart();
  for (;;) {
    const bool spacing_allows = datagrams_sent_ == 0 || now >= last_sent_at_ + kSpacingSeconds;
    if (!SendNext(/*only_if_full=*/!spacing_allows)) break;
  }
}

void SendPolicy::Flush() {
  while (SendNext(/*only_if_full=*/false)) {
  }
}

std::optional<std::int64_t> SendPolicy::NextDue() const {
  if (queue_.empty()) return std::nullopt;
  if (datagrams_sent_ == 0) return 0;
  return last_sent_at_ + kSpacingSeconds;
}

bool SendPolicy::SendNext(bool only_if_full) {
  if (queue_.empty()) return false;
  const std::int64_t now = clock_.SecondsSinceStart();
  const bool with_templates = TemplatesDue(now);
  const Receiver& receiver = queue_.front().receiver;
  DatagramBuilder builder(with_templates, receiver);
  std::size_t taken = 0;
  bool full = false;
  while (taken < queue_.size() && queue_[taken].receiver == receiver) {
    if (!builder.TryAdd(queue_[taken].station)) {
      full = true;
      break;
    }
    ++taken;
  }
  if (only_if_full && !full) return false;

  Bytes datagram = builder.Finish(clock_.UnixSeconds(), data_records_sent_, observation_domain_);
  data_records_sent_ += builder.data_record_count();
  ++datagrams_sent_;
  last_sent_at_ = now;
  if (with_templates) templates_sent_at_ = now;
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(taken));
  sink_(std::move(datagram));
  return true;
}

bool SendPolicy::TemplatesDue(std::int64_t now) const {
  return datagrams_sent_ < kTemplateDatagrams || now >= templates_sent_at_ + kTemplateRefreshSeconds;
}

void SendPolicy::ForgetOldRepeats(std::int64_t now) {
  while (!taken_order_.empty() && now >= taken_order_.front().first + kRepeatWindowSeconds) {
    taken_.erase(taken_order_.front().second);
    taken_order_.pop_front();
  }
}

}  // namespace spotwright::psk
