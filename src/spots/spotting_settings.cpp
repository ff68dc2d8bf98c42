/*
 * Turns the section's text into typed settings, replacing what cannot be used with a default or
 * leaving it out, so reading never reports an error.
 */
#include "spots/spotting_settings.h"

#include "common/callsign.h"
#include "core/settings_values.h"
#include "core/text.h"

namespace spotwright {

SpottingSettings ReadSpottingSettings(ProfileFile& profile) {
  constexpr std::u16string_view kSection = u"Spotting";
  SpottingSettings settings;

  const std::u16string list = profile.ReadString(kSection, u"NeverSpot", u"");
  std::size_t start = 0;
  // With <= an empty list or a trailing comma yields one last blank entry, which is no callsign
  // and is dropped.
  while (start <= list.size()) {
    std::size_t comma = list.find(u',', start);
    if (comma == std::u16string::npos) comma = list.size();
    const std::u16string entry = Trim(std::u16string_view(list).substr(start, comma - start));
    if (const auto base = BaseCallsign(ToUtf8(entry))) settings.never_spot.push_back(*base);
    start = comma + 1;
  }

  const auto minutes = ParseInt(profile.ReadString(kSection, u"RepeatMinutes", u""));
  if (minutes && *minutes >= 0 && *minutes <= SpottingSettings::kMaxRepeatMinutes) {
    settings.repeat_minutes = *minutes;
  }
  // An empty optional is unequal to false, so a missing or unreadable value leaves the gate on.
  settings.check_callsign = ParseBool(profile.ReadString(kSection, u"CheckCallsign", u"")) != false;
  settings.check_bands = ParseBool(profile.ReadString(kSection, u"CheckBands", u"")) != false;
  settings.comment = Trim(profile.ReadString(kSection, u"Comment", u""));
  return settings;
}

}  // namespace spotwright
