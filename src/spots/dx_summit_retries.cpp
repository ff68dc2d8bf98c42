#include "spots/dx_summit_retries.h"

#include <algorithm>

#include "spots/spot_outcome.h"

namespace spotwright {

bool RetryingDxSummit::SendSpot(const HttpAddress& address, std::uint64_t spot) {
  return SendSpotAgain(address, spot, clock_());
}

bool RetryingDxSummit::SendSpotAgain(const HttpAddress& address, std::uint64_t spot,
                                     std::int64_t first_due) {
  const std::int64_t now = clock_();
  // A spot cannot have fallen due later than now: one that says so (a clock set back, a damaged
  // outbox) is news for ten minutes from now, not for ever.
  first_due = std::min(first_due, now);
  if (NextDue()) {
    // The spots waiting for their next try go at once, in their order, and this one after them:
    // a new spot is the moment to find out whether the host is back.
    for (auto& [number, pending] : spots_) {
      if (pending.next_try) pending.next_try = now;
    }
    spots_[spot] = {address, first_due, 0, now};
    return false;
  }
  spots_[spot] = {address, first_due, 1, std::nullopt};
  return client_.SendSpot(address, spot);
}

RetryingDxSummit::Verdict RetryingDxSummit::Answered(const DxSummitAnswer& answer) {
  const auto found = spots_.find(answer.spot);
  if (found == spots_.end()) return {};
  Pending& pending = found->second;
  const int tries = pending.tries;
  if (!DxSummitWorthRetrying(answer.result)) {
    spots_.erase(found);
    return {true, tries, false, 0};
  }
  const std::int64_t pause = kPauses[std::min<std::size_t>(
      static_cast<std::size_t>(std::max(tries, 1)) - 1, kPauses.size() - 1)];
  const std::int64_t next = clock_() + pause;
  // With instant answers and prompt sending, tries go out 0, 30, 90, 210 and 450 seconds after
  // first_due; the next would come at 690, past 600, so the spot is given up.
  if (next > pending.first_due + kNewsSeconds) {
    spots_.erase(found);
    return {true, tries, true, 0};
  }
  pending.next_try = next;
  return {false, tries, false, pause};
}

std::vector<RetryingDxSummit::Sent> RetryingDxSummit::SendDue() {
  const std::int64_t now = clock_();
  std::vector<Sent> sent;
  for (auto& [spot, pending] : spots_) {
    if (!pending.next_try) continue;
    // A spot not due yet holds back those after it.
    if (*pending.next_try > now) break;
    pending.next_try.reset();
    ++pending.tries;
    sent.push_back({spot, pending.tries, client_.SendSpot(pending.address, spot)});
  }
  return sent;
}

std::optional<std::int64_t> RetryingDxSummit::NextDue() const {
  // The first waiting spot in order goes first, and those after it only with it or later.
  for (const auto& [spot, pending] : spots_) {
    if (pending.next_try) return pending.next_try;
  }
  return std::nullopt;
}

}  // namespace spotwright
