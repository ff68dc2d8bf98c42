#include "spots/spot_checks.h"

#include <algorithm>

#include "core/text.h"
#include "core/utc_text.h"
#include "spots/number_format.h"
#include "spots/spot_outcome.h"

namespace spotwright {
namespace {

// "16:15 UTC".
std::string ClockUtc(std::int64_t unix_time) {
  return IsoUtcText(unix_time).substr(11, 5) + " UTC";
}

}  // namespace

SkipReason CheckHeardStation(const Spot& spot, const SpottingSettings& settings) {
  if (!spot.heard_call) return "the Callsign field does not hold a callsign";
  if (spot.my_base && spot.my_base == spot.heard_base) {
    return *spot.heard_call + " is your own call (My Call " + *spot.my_call_normalized + ")";
  }
  if (std::find(settings.never_spot.begin(), settings.never_spot.end(), *spot.heard_base) !=
      settings.never_spot.end()) {
    return *spot.heard_call + " is on the NeverSpot list of Spotwright.ini";
  }
  if (!spot.band) {
    return ToUtf8(FormatGeneral(spot.hertz / 1000000)) +
           " MHz is on no amateur band (the Freq field is in MHz)";
  }
  return std::nullopt;
}

SkipReason SpotChecks::ForPskReporter(const Spot& spot) const {
  return CheckHeardStation(spot, settings_);
}

SkipReason SpotChecks::ForDxSummit(const Spot& spot) const {
  if (auto reason = CheckHeardStation(spot, settings_)) return reason;
  if (spot.my_call.empty()) return "My Call is empty; DX Summit needs it as the spotter";
  if (!spot.my_call_normalized) {
    return "My Call is not a callsign; DX Summit needs it as the spotter";
  }
  if (const auto last = guard_.LastSpotted(*spot.heard_call, *spot.band, clock_())) {
    return *spot.heard_call + " was spotted on " + *spot.band + " at " + ClockUtc(*last) +
           ", less than " + std::to_string(guard_.minutes()) +
           " minutes ago (RepeatMinutes in Spotwright.ini)";
  }
  return std::nullopt;
}

void SpotChecks::SentToDxSummit(const Spot& spot, std::uint64_t number) {
  if (!spot.heard_call || !spot.band) return;
  const std::int64_t now = clock_();
  guard_.Spotted(*spot.heard_call, *spot.band, now);
  held_[number] = {*spot.heard_call, *spot.band, now};
}

void SpotChecks::DxSummitAnswered(std::uint64_t number, const HttpResult& result) {
  const auto found = held_.find(number);
  if (found == held_.end()) return;
  if (!CountsForRepeats(DxSummitArrival(result))) {
    guard_.Release(found->second.call, found->second.band, found->second.at);
  }
  held_.erase(found);
}
bool SpotChecks::FirstBadFrequency(std::u16string_view callsign, std::u16string_view frequency) {
  std::u16string told = std::u16string(callsign) + u'\n' + std::u16string(frequency);
  if (bad_frequency_told_ == told) return false;
  bad_frequency_told_ = std::move(told);
  return true;
}

}  // namespace spotwright
