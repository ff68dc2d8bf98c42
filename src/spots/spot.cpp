/*
 * Builds a Spot either from field texts and a number of hertz, or from the texts of a spot that
 * went out before. Both ways fill in the texts and the hertz first and then run the same step that
 * derives the plain calls and the band, so the gates compare like with like. A fact that cannot be
 * derived stays empty and is no error here.
 */
#include "spots/spot.h"

#include "common/band.h"
#include "common/callsign.h"
#include "core/text.h"
#include "core/user_error.h"
#include "spots/number_format.h"

namespace spotwright {

std::optional<std::string> BandOfHertz(long double hertz) {
  const auto band = AmateurBandRounded(hertz);
  if (!band) return std::nullopt;
  return std::string(*band);
}

namespace {

// The facts the gates compare, from the texts and the hertz.
void WorkOutFacts(Spot& spot) {
  const std::string heard = ToUtf8(spot.callsign);
  spot.heard_call = NormalizeCallsign(heard);
  // The base is set only beside a normalized call. CheckHeardStation counts on that: it tests
  // heard_call and then dereferences heard_base.
  if (spot.heard_call) spot.heard_base = BaseCallsign(heard);
  const std::string mine = ToUtf8(spot.my_call);
  spot.my_call_normalized = NormalizeCallsign(mine);
  if (spot.my_call_normalized) spot.my_base = BaseCallsign(mine);
  spot.band = BandOfHertz(spot.hertz);
}

}  // namespace

Spot SpotOfTexts(std::u16string callsign, std::u16string my_call, std::u16string my_grid,
                 std::u16string frequency_hertz, std::u16string frequency_kilohertz) {
  Spot spot;
  try {
    spot.hertz = ParseFloat(frequency_hertz);
  } catch (const UserError&) {
    spot.hertz = 0;
  }
  // Must come before the moves below, after which the parameters no longer reliably hold their
  // texts.
  spot.describes_our_station = !my_call.empty() && !my_grid.empty() && !callsign.empty();
  spot.callsign = std::move(callsign);
  spot.my_call = std::move(my_call);
  spot.my_grid = std::move(my_grid);
  spot.frequency_hertz = std::move(frequency_hertz);
  spot.frequency_kilohertz = std::move(frequency_kilohertz);
  WorkOutFacts(spot);
  return spot;
}

Spot ReadSpot(const Form& form) {
  // Parsed first, so that a bad text throws before any spot is built; "14.2305" gives 14230500 Hz.
  const long double hertz = ParseFloat(Trim(form.EditText(Edit::Freq))) * 1000000;
  Spot spot = MakeSpot(form.EditText(Edit::Callsign), form.EditText(Edit::MyCall),
                       form.EditText(Edit::MyGrid), hertz);
  spot.rst = Trim(form.EditText(Edit::Rst));
  return spot;
}

Spot MakeSpot(std::u16string_view callsign, std::u16string_view my_call,
              std::u16string_view my_grid, long double hertz) {
  Spot spot;
  spot.hertz = hertz;
  spot.callsign = Trim(callsign);
  spot.my_call = Trim(my_call);
  spot.my_grid = Trim(my_grid);
  spot.describes_our_station = !my_call.empty() && !my_grid.empty() && !callsign.empty();
  spot.frequency_hertz = FormatGeneral(spot.hertz);
  spot.frequency_kilohertz = FormatGeneral(spot.hertz / 1000);
  WorkOutFacts(spot);
  return spot;
}

}  // namespace spotwright
