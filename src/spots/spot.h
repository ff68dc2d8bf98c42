// One spot as it goes out: the form read once, at the send, into what each destination, the
// ledger and the journal take. Nothing of it changes between the destinations.
#pragma once

#include <string>

#include "core/form.h"

namespace spotwright {

struct Spot {
  std::u16string callsign;  // the station heard, trimmed
  std::u16string my_call;   // trimmed
  std::u16string my_grid;   // trimmed
  // My Call, My Grid and the callsign were all filled in (before trimming): only then does the
  // PSK Reporter unit take a new description of our station.
  bool describes_our_station = false;
  std::u16string frequency_hertz;      // what PSK Reporter gets, e.g. "14230500"
  std::u16string frequency_kilohertz;  // what DX Summit and the journal get, e.g. "14230.5"
  long double hertz = 0;

  bool operator==(const Spot&) const = default;
};

// Reads the spot from the form. edFreq is read as megahertz; a text that is not a number
// throws UserError ("'14,230' is not a valid floating point value").
Spot ReadSpot(const Form& form);

}  // namespace spotwright
