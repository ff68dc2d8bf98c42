// The [Spotting] section of the settings file, read at start-up and again when the spotting
// settings dialog has saved it (which alone writes it, spots/spotting_settings_fields.h): calls
// never to spot, how long DX Summit waits before the same station on the same band again, and
// the two gates an operator may switch off.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/profile.h"

namespace spotwright {

struct SpottingSettings {
  static constexpr std::int32_t kDefaultRepeatMinutes = 30;
  static constexpr std::int32_t kMaxRepeatMinutes = 24 * 60;

  // NeverSpot: the callsigns proper (see BaseCallsign) of the calls never to spot.
  std::vector<std::string> never_spot;
  // RepeatMinutes: 0 switches the repeat guard off.
  std::int32_t repeat_minutes = kDefaultRepeatMinutes;
  // CheckCallsign, CheckBands: the gates that let only callsigns, and only frequencies on an
  // amateur band, go to either destination; only "False" switches one off.
  bool check_callsign = true;
  bool check_bands = true;
  // Comment: what a spot says to the destinations that carry a comment (spots/spot_comment.h);
  // blank, or one that breaks the comment's rule, is "SSTV".
  std::u16string comment;
};

// NeverSpot is a comma-separated list of calls ("G4XYZ, M0ABC/P"); an entry that is no
// callsign is left out. RepeatMinutes is a whole number from 0 to 1440; anything else (missing,
// blank, a word, negative, larger) gives 30. CheckCallsign and CheckBands are on unless they
// read False. Comment is taken as it is written (trimmed); the spot applies its rule.
SpottingSettings ReadSpottingSettings(ProfileFile& profile);

}  // namespace spotwright
