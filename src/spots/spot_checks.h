// Whether a spot goes to each destination, or is skipped, with the reason in plain words:
// only callsigns, never the operator's own call nor one of [Spotting] NeverSpot, only
// frequencies on an amateur band, and nothing at all under a My Call that is no callsign; DX Summit
// also needs My Call as its spotter and gets the same station on the same band only once in a
// while (the repeat guard). PSK Reporter gets a station on a band at most once in 5 minutes, also
// across a restart (learnt from the journal as DX Summit's guard is), beside the library's own
// rule (once an hour per station and band). The DX cluster node has the gates of DX Summit, a
// repeat guard of its own, and never gets a station that holds the operator's callsign proper
// (the node would keep such a spot to itself without a word).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "cluster/cluster_session.h"
#include "spots/dx_summit_client.h"
#include "spots/repeat_guard.h"
#include "spots/spot.h"
#include "spots/spotting_settings.h"

namespace spotwright {

// Nothing: send. Else why not, e.g. "14230 looks like kHz; MMSSTV's Freq box holds MHz".
using SkipReason = std::optional<std::string>;

// Why a frequency on no band is not spotted: "14230 looks like kHz; MMSSTV's Freq box holds MHz"
// when it would be on a band as kilohertz, else "0.5 MHz is on no amateur band (the Freq field is
// in MHz)".
std::string NoBandReason(long double hertz);

// My Call must be a callsign for anything to go out under it (an empty one is each
// destination's own matter: PSK Reporter waits for it, DX Summit needs it).
SkipReason CheckOwnStation(const Spot& spot);

// The checks both destinations make. With a gate switched off, a spot it would have stopped goes
// on; a text that is no callsign is then not compared with My Call or NeverSpot either.
SkipReason CheckHeardStation(const Spot& spot, const SpottingSettings& settings);

// What a journal row of a spot says after its outcome when a switched-off gate let it through:
// " (let through with the callsign check off)", or nothing.
std::string GatesOffNote(const Spot& spot, const SpottingSettings& settings);

class SpotChecks {
 public:
  using Clock = std::function<std::int64_t()>;  // seconds since 1970, UTC

  SpotChecks(SpottingSettings settings, Clock clock)
      : settings_(std::move(settings)),
        clock_(std::move(clock)),
        guard_(settings_.repeat_minutes),
        cluster_guard_(settings_.repeat_minutes) {}

  // The settings changed while Spotwright runs: the next spot is checked by them.
  void SetSettings(SpottingSettings settings);
  const SpottingSettings& settings() const { return settings_; }

  SkipReason ForPskReporter(const Spot& spot) const;
  // "already reported at 12:03Z" while PSK Reporter got the station on the band less than
  // 5 minutes ago.
  SkipReason RepeatForPskReporter(const Spot& spot) const;
  // The library took a report of `spot`.
  void ReportedToPskReporter(const Spot& spot);
  // When PSK Reporter last got the station on the band (within the day), for the words of the
  // library's refusal of a repeat.
  std::optional<std::int64_t> LastReportedToPskReporter(const Spot& spot) const;
  static std::string AlreadyReported(std::int64_t at);
  // Every gate of DX Summit: those of ForDxSummitBesidesRepeats, then the repeat guard.
  SkipReason ForDxSummit(const Spot& spot) const;
  SkipReason ForDxSummitBesidesRepeats(const Spot& spot) const;
  // Why the repeat guard holds the spot back from DX Summit, if it does (also a spot a
  // switched-off gate let through, by the texts it has).
  SkipReason RepeatForDxSummit(const Spot& spot) const;
  // A DX Summit request was made for `spot` (number `number`): the guard holds the station on
  // its band from now, while the request waits to go as well.
  void SentToDxSummit(const Spot& spot, std::uint64_t number);
  // What became of request `number`: one that surely did not reach the cluster, or that the
  // host would not take, holds the station no longer.
  void DxSummitAnswered(std::uint64_t number, const HttpResult& result);

  // Every gate of the DX cluster node: DX Summit's besides its repeats, the station holding My
  // Call's callsign proper (never let through), then the node's own repeat guard.
  SkipReason ForDxCluster(const Spot& spot) const;
  SkipReason ForDxClusterBesidesRepeats(const Spot& spot) const;
  // A spot went to the node's session (number `number`): the node's guard holds the station.
  void SentToDxCluster(const Spot& spot, std::uint64_t number);
  // What became of it: one the node surely did not get, or refused, holds the station no longer.
  void DxClusterAnswered(std::uint64_t number, ClusterVerdict::Kind kind);

  // At start-up: the rows of the journal's end (see RepeatGuard::Remember).
  void RememberJournal(const std::vector<JournalRow>& rows);

  // A frequency that is not a number is told in a box once for each callsign and frequency text:
  // true the first time, false for the retries that follow while neither changes.
  bool FirstBadFrequency(std::u16string_view callsign, std::u16string_view frequency);
  // The frequency read (or no spot waits for it any more): the next bad one is told again.
  void FrequencyRead() { bad_frequency_told_.reset(); }
  // The frequency text a spot waits for while it is no number; nothing when none waits.
  std::optional<std::u16string> StuckFrequency() const;

 private:
  SpottingSettings settings_;
  Clock clock_;
  RepeatGuard guard_;
  static constexpr std::int32_t kPskRepeatMinutes = 5;
  RepeatGuard psk_guard_{kPskRepeatMinutes};
  RepeatGuard psk_seen_{RepeatGuard::kLongestMinutes};
  // The requests the guard holds a station for, until their answer: call, band and time.
  struct Held {
    std::string call;
    std::string band;
    std::int64_t at = 0;
  };
  std::map<std::uint64_t, Held> held_;
  RepeatGuard cluster_guard_;
  std::map<std::uint64_t, Held> cluster_held_;
  std::optional<std::u16string> bad_frequency_told_;
};

}  // namespace spotwright
