#include "spots/spot_checks.h"

#include <algorithm>

#include "common/band.h"
#include "common/callsign.h"
#include "core/text.h"
#include "core/utc_text.h"
#include "spots/number_format.h"

namespace spotwright {
namespace {

constexpr long double kHighestHertz = 1e13L;  // above every band, within 64 bits

std::optional<std::string_view> BandOf(const Spot& spot) {
  if (!(spot.hertz >= 1 && spot.hertz < kHighestHertz)) return std::nullopt;  // NaN too
  return AmateurBand(static_cast<std::uint64_t>(spot.hertz + 0.5L));
}

// "16:15 UTC".
std::string ClockUtc(std::int64_t unix_time) {
  return IsoUtcText(unix_time).substr(11, 5) + " UTC";
}

}  // namespace

SkipReason CheckHeardStation(const Spot& spot, const SpottingSettings& settings) {
  const std::string heard_text = ToUtf8(spot.callsign);
  const auto heard = NormalizeCallsign(heard_text);
  if (!heard) return "the Callsign field does not hold a callsign";
  const std::string heard_base = *BaseCallsign(heard_text);
  if (const auto mine = BaseCallsign(ToUtf8(spot.my_call)); mine && *mine == heard_base) {
    return *heard + " is your own call (My Call " + *NormalizeCallsign(ToUtf8(spot.my_call)) + ")";
  }
  if (std::find(settings.never_spot.begin(), settings.never_spot.end(), heard_base) !=
      settings.never_spot.end()) {
    return *heard + " is on the NeverSpot list of Spotwright.ini";
  }
  if (!BandOf(spot)) {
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
  if (!NormalizeCallsign(ToUtf8(spot.my_call))) {
    return "My Call is not a callsign; DX Summit needs it as the spotter";
  }
  const std::string call = *NormalizeCallsign(ToUtf8(spot.callsign));
  const std::string_view band = *BandOf(spot);
  if (const auto last = guard_.LastSpotted(call, band, clock_())) {
    return call + " was spotted on " + std::string(band) + " at " + ClockUtc(*last) +
           ", less than " + std::to_string(guard_.minutes()) +
           " minutes ago (RepeatMinutes in Spotwright.ini)";
  }
  return std::nullopt;
}

void SpotChecks::SentToDxSummit(const Spot& spot) {
  const auto call = NormalizeCallsign(ToUtf8(spot.callsign));
  const auto band = BandOf(spot);
  if (call && band) guard_.Spotted(*call, *band, clock_());
}

bool SpotChecks::FirstBadFrequency(std::u16string_view callsign, std::u16string_view frequency) {
  std::u16string told = std::u16string(callsign) + u'\n' + std::u16string(frequency);
  if (bad_frequency_told_ == told) return false;
  bad_frequency_told_ = std::move(told);
  return true;
}

}  // namespace spotwright
