/*
 * Runs a spot through a destination's gates in a fixed order and returns the first reason found,
 * or nothing when it may go. The checks change no state: recording a spot is a separate call. For
 * DX Summit and the cluster node, the later answer, matched by the number given at the send,
 * decides whether the hold stays. The callsign and band gates are shared by the destinations,
 * while each has its own repeat guards, which take their time from one clock.
 */
#include "spots/spot_checks.h"

#include <algorithm>

#include "core/text.h"
#include "core/utc_text.h"
#include "spots/number_format.h"
#include "spots/own_station.h"
#include "spots/spot_outcome.h"

namespace spotwright {
namespace {

// "16:15 UTC".
std::string ClockUtc(std::int64_t unix_time) {
  return IsoUtcText(unix_time).substr(11, 5) + " UTC";
}

// The repeat guard's key of a spot, also for one a switched-off gate let through.
std::string GuardCall(const Spot& spot) {
  // Lookups and records both build their key here, so they meet even for a text that is no
  // callsign.
  return spot.heard_call ? *spot.heard_call : ToUtf8(spot.callsign);
}
std::string GuardBand(const Spot& spot) {
  // Off every band the key is the exact kilohertz text, such as "14400 kHz", so a spot on another
  // frequency is not held by it.
  return spot.band ? *spot.band : ToUtf8(spot.frequency_kilohertz) + " kHz";
}

}  // namespace

std::string NoBandReason(long double hertz) {
  // Typing 14230 gives 14230000000 Hz; a thousandth of that is 14230000 Hz, on 20m, so the kHz
  // wording is chosen.
  const std::string megahertz = ToUtf8(FormatGeneral(hertz / 1000000));
  // A number a thousand times too large for a band, and on one as kilohertz: typed in kHz.
  if (BandOfHertz(hertz / 1000)) return megahertz + " looks like kHz; MMSSTV's Freq box holds MHz";
  return megahertz + " MHz is on no amateur band (the Freq field is in MHz)";
}

SkipReason CheckOwnStation(const Spot& spot) {
  if (const auto problem = MyCallProblem(spot.my_call)) {
    return *problem + ": nothing goes out under it; correct My Call in the main window";
  }
  return std::nullopt;
}

SkipReason CheckHeardStation(const Spot& spot, const SpottingSettings& settings) {
  if (!spot.heard_call && settings.check_callsign) {
    return "the Callsign field does not hold a callsign";
  }
  if (spot.heard_call) {
    // Compares the calls without their additions: VK2XYZ/P heard under My Call VK2XYZ is refused.
    // my_call_normalized has a value whenever my_base has one.
    if (spot.my_base && spot.my_base == spot.heard_base) {
      return *spot.heard_call + " is your own call (My Call " + *spot.my_call_normalized + ")";
    }
    if (std::find(settings.never_spot.begin(), settings.never_spot.end(), *spot.heard_base) !=
        settings.never_spot.end()) {
      return *spot.heard_call + " is on the never-spot list of the spotting settings";
    }
  }
  if (!spot.band && settings.check_bands) return NoBandReason(spot.hertz);
  return std::nullopt;
}

std::string GatesOffNote(const Spot& spot, const SpottingSettings& settings) {
  const bool callsign_off = !spot.heard_call && !settings.check_callsign;
  const bool bands_off = !spot.band && !settings.check_bands;
  if (!callsign_off && !bands_off) return {};
  return std::string(" (let through with the ") +
         (callsign_off && bands_off ? "callsign and band checks"
          : callsign_off            ? "callsign check"
                                    : "band check") +
         " off)";
}

SkipReason SpotChecks::ForPskReporter(const Spot& spot) const {
  if (auto reason = CheckOwnStation(spot)) return reason;
  if (auto reason = CheckHeardStation(spot, settings_)) return reason;
  return RepeatForPskReporter(spot);
}

SkipReason SpotChecks::RepeatForPskReporter(const Spot& spot) const {
  // Without both a call and a band there is no key, so such a spot is not held back here; the DX
  // Summit guard falls back on the texts instead.
  if (!spot.heard_call || !spot.band) return std::nullopt;
  if (const auto last = psk_guard_.LastSpotted(*spot.heard_call, *spot.band, clock_())) {
    return AlreadyReported(*last);
  }
  return std::nullopt;
}

std::string SpotChecks::AlreadyReported(std::int64_t at) {
  return "already reported at " + IsoUtcText(at).substr(11, 5) + "Z";
}

std::optional<std::int64_t> SpotChecks::LastReportedToPskReporter(const Spot& spot) const {
  if (!spot.heard_call || !spot.band) return std::nullopt;
  return psk_seen_.LastSpotted(*spot.heard_call, *spot.band, clock_());
}

void SpotChecks::ReportedToPskReporter(const Spot& spot) {
  if (!spot.heard_call || !spot.band) return;
  // One report goes into two guards: the short one blocks repeats, the long one only supplies the
  // time for the words of a refusal.
  psk_guard_.Spotted(*spot.heard_call, *spot.band, clock_());
  psk_seen_.Spotted(*spot.heard_call, *spot.band, clock_());
}

void SpotChecks::SetSettings(SpottingSettings settings) {
  settings_ = std::move(settings);
  // Read from settings_, since the parameter has been moved from. The PSK Reporter guards keep
  // their fixed spans.
  guard_.SetMinutes(settings_.repeat_minutes);
  cluster_guard_.SetMinutes(settings_.repeat_minutes);
}

void SpotChecks::RememberJournal(const std::vector<JournalRow>& rows) {
  guard_.Remember(rows, clock_());
  psk_guard_.RememberPskReports(rows, clock_());
  psk_seen_.RememberPskReports(rows, clock_());
  cluster_guard_.Remember(rows, clock_(), "DX cluster", DxClusterJournalOutcomeCountsForRepeats);
}

SkipReason SpotChecks::ForDxCluster(const Spot& spot) const {
  if (auto reason = ForDxClusterBesidesRepeats(spot)) return reason;
  if (const auto last = cluster_guard_.LastSpotted(GuardCall(spot), GuardBand(spot), clock_())) {
    return GuardCall(spot) + " was spotted to the DX cluster on " + GuardBand(spot) + " at " +
           ClockUtc(*last) + ", less than " + std::to_string(cluster_guard_.minutes()) +
           " minutes ago (RepeatMinutes in Spotwright.ini)";
  }
  return std::nullopt;
}

SkipReason SpotChecks::ForDxClusterBesidesRepeats(const Spot& spot) const {
  if (auto reason = CheckHeardStation(spot, settings_)) return reason;
  // Refuses an empty My Call too, and ensures that my_base has a value for the loop below.
  if (!spot.my_base) return "My Call is not a callsign; the DX cluster needs it to log in";
  // Also with the callsign check off: any part of the text that is My Call's callsign proper.
  const std::string heard = ToUtf8(spot.callsign);
  // Cuts the text at each slash: F/VK2XYZ/P gives F, VK2XYZ and P, and the middle one matches My
  // Call VK2XYZ. The last part sets start past the size, which ends the loop.
  for (std::size_t start = 0; start <= heard.size();) {
    std::size_t end = heard.find('/', start);
    if (end == std::string::npos) end = heard.size();
    std::string part = heard.substr(start, end - start);
    for (char& c : part) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (part == *spot.my_base) {
      return heard + " holds your own call (My Call); the node would keep it to itself";
    }
    start = end + 1;
  }
  // Holds even with the callsign check off. It comes after the loop so that the operator's own
  // call is the reason given first.
  if (!spot.heard_call) return "the Callsign field holds no callsign the DX cluster takes";
  return std::nullopt;
}

void SpotChecks::SentToDxCluster(const Spot& spot, std::uint64_t number) {
  // One reading serves both the guard and the held entry, so a later Release passes exactly the
  // time that was recorded.
  const std::int64_t now = clock_();
  cluster_guard_.Spotted(GuardCall(spot), GuardBand(spot), now);
  cluster_held_[number] = {GuardCall(spot), GuardBand(spot), now};
}

void SpotChecks::DxClusterAnswered(std::uint64_t number, ClusterVerdict::Kind kind) {
  // Neither kind settles the spot: the hold and its entry stay, so that a later verdict still
  // finds them.
  if (kind == ClusterVerdict::Kind::Waiting || kind == ClusterVerdict::Kind::Leaving) return;
  const auto found = cluster_held_.find(number);
  if (found == cluster_held_.end()) return;
  if (!DxClusterCountsForRepeats(kind)) {
    cluster_guard_.Release(found->second.call, found->second.band, found->second.at);
  }
  // Removed whether or not the hold was released, so a second verdict for the same number finds
  // nothing and changes nothing.
  cluster_held_.erase(found);
}

SkipReason SpotChecks::ForDxSummit(const Spot& spot) const {
  if (auto reason = ForDxSummitBesidesRepeats(spot)) return reason;
  return RepeatForDxSummit(spot);
}

SkipReason SpotChecks::ForDxSummitBesidesRepeats(const Spot& spot) const {
  if (auto reason = CheckOwnStation(spot)) return reason;
  if (auto reason = CheckHeardStation(spot, settings_)) return reason;
  if (spot.my_call.empty()) {
    return "My Call is empty; DX Summit needs it as the spotter: type it in the main window";
  }
  return std::nullopt;
}

SkipReason SpotChecks::RepeatForDxSummit(const Spot& spot) const {
  if (const auto last = guard_.LastSpotted(GuardCall(spot), GuardBand(spot), clock_())) {
    return GuardCall(spot) + " was spotted on " + GuardBand(spot) + " at " + ClockUtc(*last) +
           ", less than " + std::to_string(guard_.minutes()) +
           " minutes ago (Repeat minutes in the spotting settings)";
  }
  return std::nullopt;
}

void SpotChecks::SentToDxSummit(const Spot& spot, std::uint64_t number) {
  const std::int64_t now = clock_();
  guard_.Spotted(GuardCall(spot), GuardBand(spot), now);
  held_[number] = {GuardCall(spot), GuardBand(spot), now};
}

std::optional<std::u16string> SpotChecks::StuckFrequency() const {
  if (!bad_frequency_told_) return std::nullopt;
  // The stored text is the callsign, a line break and the frequency, so VK2XYZ with "14,230" gives
  // back "14,230". The cut is at the first break: the callsign must hold none.
  return bad_frequency_told_->substr(bad_frequency_told_->find(u'\n') + 1);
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
  // Only the last pair told is kept. With none kept the comparison fails and the pair is told;
  // going back to an earlier pair tells it again.
  if (bad_frequency_told_ == told) return false;
  bad_frequency_told_ = std::move(told);
  return true;
}

}  // namespace spotwright
