/*
 * Keeps the latest time for a callsign on a band and tells whether a new spot comes too close to
 * it. Spotted records a time, LastSpotted compares it with the present window, and Release takes
 * it back. The Remember functions feed journal rows through Spotted, so remembered spots and new
 * ones share one map and one rule.
 */
#include "spots/repeat_guard.h"

#include "common/callsign.h"
#include "core/text.h"
#include "core/user_error.h"
#include "spots/number_format.h"
#include "spots/spot.h"
#include "spots/spot_outcome.h"

namespace spotwright {
namespace {

std::string Key(std::string_view call, std::string_view band) {
  return std::string(call) + " " + std::string(band);
}

// Text that is not a number gives no band, so a bad journal row is skipped instead of ending the
// load; "14025.5" is looked up as 14025500 Hz.
std::optional<std::string> BandOfKilohertz(const std::string& kilohertz) {
  try {
    return BandOfHertz(ParseFloat(Ascii(kilohertz)) * 1000);
  } catch (const UserError&) {
    return std::nullopt;
  }
}

constexpr std::int64_t kRememberedSeconds = std::int64_t{RepeatGuard::kLongestMinutes} * 60;

}  // namespace

bool RepeatGuard::Within(std::int64_t at, std::int64_t now, std::int64_t seconds) {
  // The limit itself is outside: with 1800 seconds, a distance of 1799 either way still counts,
  // 1800 does not.
  return (now >= at ? now - at : at - now) < seconds;
}

std::optional<std::int64_t> RepeatGuard::LastSpotted(std::string_view call, std::string_view band,
                                                     std::int64_t now) const {
  if (!on()) return std::nullopt;
  const auto found = last_.find(Key(call, band));
  if (found == last_.end() || !Within(found->second, now, window_seconds_)) return std::nullopt;
  return found->second;
}

void RepeatGuard::Spotted(std::string_view call, std::string_view band, std::int64_t at) {
  // The old ones go, so the guard stays as small as the stations of the last day.
  for (auto it = last_.begin(); it != last_.end();) {
    it = Within(it->second, at, kRememberedSeconds) ? std::next(it) : last_.erase(it);
  }
  auto [place, added] = last_.try_emplace(Key(call, band), at);
  if (!added && at > place->second) place->second = at;
}

void RepeatGuard::Release(std::string_view call, std::string_view band, std::int64_t at) {
  const auto found = last_.find(Key(call, band));
  // Only the exact time erases the entry, so releasing an earlier request leaves a later spot's
  // hold in place.
  if (found != last_.end() && found->second == at) last_.erase(found);
}

void RepeatGuard::Remember(const std::vector<JournalRow>& rows, std::int64_t now) {
  Remember(rows, now, "DX Summit", JournalOutcomeCountsForRepeats);
}

void RepeatGuard::Remember(const std::vector<JournalRow>& rows, std::int64_t now,
                           std::string_view destination, bool (*counts)(std::string_view outcome)) {
  for (const JournalRow& row : rows) {
    if (row.destination != destination || !counts(row.outcome)) continue;
    if (!Within(row.unix_time, now, kRememberedSeconds)) continue;
    const auto call = NormalizeCallsign(row.callsign);
    const auto band = BandOfKilohertz(row.frequency_khz);
    if (call && band) Spotted(*call, *band, row.unix_time);
  }
}

void RepeatGuard::RememberPskReports(const std::vector<JournalRow>& rows, std::int64_t now) {
  Remember(rows, now, "PSK Reporter",
           [](std::string_view outcome) { return outcome.rfind("sent", 0) == 0; });
}

}  // namespace spotwright
