// One spot as it goes out: the form read once, at the send, into what each destination, the
// gates, the ledger and the journal take. Nothing of it changes between the destinations, and
// its facts (the calls in their plain forms, the band) are worked out here once, so that the
// gates only compare them.
#pragma once

#include <optional>
#include <string>

#include "core/form.h"

namespace spotwright {

struct Spot {
  std::u16string callsign;  // the station heard, trimmed
  std::u16string my_call;   // trimmed
  std::u16string my_grid;   // trimmed
  std::u16string rst;       // the report, trimmed (read with the form)
  // What goes with the spot where a destination carries a comment (spots/spot_comment.h).
  std::u16string comment = u"SSTV";
  // My Call, My Grid and the callsign were all filled in (before trimming): only then does the
  // PSK Reporter unit take a new description of our station.
  bool describes_our_station = false;
  std::u16string frequency_hertz;      // what PSK Reporter gets, e.g. "14230500"
  std::u16string frequency_kilohertz;  // what DX Summit and the journal get, e.g. "14230.5"
  long double hertz = 0;

  // The facts the gates compare; empty where the text is no callsign or the frequency is on
  // no amateur band.
  std::optional<std::string> heard_call;  // "VK2XYZ/P", as NormalizeCallsign gives it
  std::optional<std::string> heard_base;  // "VK2XYZ", the callsign proper
  std::optional<std::string> my_call_normalized;
  std::optional<std::string> my_base;
  std::optional<std::string> band;  // "20m"

  bool operator==(const Spot&) const = default;
};

// Reads the spot from the form. edFreq is read as megahertz; a text that is not a number
// throws UserError ("'14,230' is not a valid floating point value").
Spot ReadSpot(const Form& form);

// The spot of a station heard on `hertz`, from the texts as the fields hold them (untrimmed);
// what ReadSpot makes of the form.
Spot MakeSpot(std::u16string_view callsign, std::u16string_view my_call,
              std::u16string_view my_grid, long double hertz);
// A spot that went out before with these texts (one from before Spotwright stopped), its facts
// worked out as ReadSpot works them out; a hertz text that is no number gives 0 Hz (no band).
Spot SpotOfTexts(std::u16string callsign, std::u16string my_call, std::u16string my_grid,
                 std::u16string frequency_hertz, std::u16string frequency_kilohertz);

// The amateur band of a frequency in hertz, rounded to the nearest hertz (AmateurBandRounded);
// nothing off every band, and for NaN.
std::optional<std::string> BandOfHertz(long double hertz);

}  // namespace spotwright
