// Checks of single values before they go out: junk is never sent as a callsign or locator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/callsign.h"

namespace spotwright::psk {

// The heard station's callsign by the program's own rule (common/callsign.h), returned in
// upper case (the whole string, prefixes and suffixes kept).
using spotwright::NormalizeCallsign;

// The reporting station's name as the network takes it: 1 to 32 printable ASCII characters
// without blanks, such as a callsign with a suffix ("DL1ABC-1") or a listener's name; letters
// returned in upper case.
std::optional<std::string> NormalizeReceiverName(std::string_view text);

// A Maidenhead locator of 4, 6, 8 or 10 characters, returned as "FN42hn", or nothing.
std::optional<std::string> NormalizeLocator(std::string_view text);

// Hertz written as decimal digits with an optional fraction ("14230000", "14230500.5"), rounded to
// the nearest hertz. Zero, signs, blanks, exponents and anything above 10^12 Hz are not frequencies.
std::optional<std::uint64_t> ParseFrequencyHz(std::string_view text);

// When a station was heard, as the optional TIME field of the remote record gives it: Unix
// seconds in decimal digits, 1 to 4294967295 (what flowStartSeconds holds). Signs, blanks, a
// fraction or anything larger is not a time.
std::optional<std::uint32_t> ParseUnixSeconds(std::string_view text);

// The informationSource byte for the caller's flags: the source from the low bits (1 automatic,
// 2 log, 3 manual; anything else is refused) plus the 0x80 test bit. The tentative bit 0x40 has
// no counterpart in the report and is not sent.
std::optional<std::uint8_t> InformationSourceFromFlags(std::uint32_t flags);

}  // namespace spotwright::psk
