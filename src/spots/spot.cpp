#include "spots/spot.h"

#include "core/text.h"
#include "spots/number_format.h"

namespace spotwright {

Spot ReadSpot(const Form& form) {
  const std::u16string callsign = form.EditText(Edit::Callsign);
  const std::u16string my_call = form.EditText(Edit::MyCall);
  const std::u16string my_grid = form.EditText(Edit::MyGrid);
  Spot spot;
  spot.hertz = ParseFloat(Trim(form.EditText(Edit::Freq))) * 1000000;
  spot.callsign = Trim(callsign);
  spot.my_call = Trim(my_call);
  spot.my_grid = Trim(my_grid);
  spot.describes_our_station = !my_call.empty() && !my_grid.empty() && !callsign.empty();
  spot.frequency_hertz = FormatGeneral(spot.hertz);
  spot.frequency_kilohertz = FormatGeneral(spot.hertz / 1000);
  return spot;
}

}  // namespace spotwright
