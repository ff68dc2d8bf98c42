// The one callsign rule of the program and PSKReporter.dll: the ITU structure of an amateur
// call (prefix, digits, suffix) with optional parts before or after a "/".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace spotwright {

// The call in capitals when `text` is a callsign, else nothing. A callsign is one to three
// parts joined by "/", of ASCII letters and digits only (lower case is taken), exactly one of
// them the callsign proper:
//   - a prefix of 1 to 3 letters and digits with at least one letter ("K", "4X", "3DA"),
//   - 1 to 4 digits ("1", "70", "100"),
//   - a suffix of 1 to 4 letters ("A", "ABC");
// every other part has 1 to 4 letters or digits: a country prefix in front ("F/", "VE3/") or a
// portable mark behind ("/P", "/MM", "/QRP"). So W1AW, F/G0ABC, VK2XYZ/MM, GB70ABC and TM100X
// are callsigns; TEST, QRZ?, CQ, 123, "K1 ABC", K1ABC/ and =K1ABC are not.
std::optional<std::string> NormalizeCallsign(std::string_view text);

// The callsign proper of a callsign, in capitals: G0ABC for G0ABC, G0ABC/P and F/G0ABC. When
// more than one part has its shape (VP2E/K1ABC), the longest is taken, on equal length the one
// with the longer suffix, then the first: VP2E/K1ABC gives K1ABC. Nothing when `text` is no
// callsign.
std::optional<std::string> BaseCallsign(std::string_view text);

}  // namespace spotwright
