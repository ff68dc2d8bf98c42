// The one command Spotwright sends a node for a spot: "DX <kHz> <CALL> <comment>" and CR LF, the
// frequency in kilohertz with one decimal and a "." whatever the locale, the whole line at most
// 512 bytes. The comment is the operator's choice within the cluster's custom for SSTV spots.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace spotwright {

inline constexpr std::size_t kMaxClusterCommentChars = 30;  // what nodes show of a comment
inline constexpr std::size_t kMaxNodeLineBytes = 512;

// The comment as it goes: the operator's text (UTF-16) trimmed, with blanks run together and
// every character that is no printable ASCII left out; "SSTV " put in front unless it begins
// with "SSTV" (in any case, written "SSTV"); then cut to 30 characters and trimmed again. A blank
// text gives "SSTV".
std::string ClusterComment(std::u16string_view operators_text);

// The frequency in kilohertz with one decimal, rounded to the nearest 100 Hz: 14230000 Hz gives
// "14230.0", 14230550 Hz "14230.6". Nothing for a frequency that is not positive or not below
// 100 GHz.
std::optional<std::string> KilohertzText(long double hertz);

// "DX 14230.0 F4XYZ/P SSTV\r\n" for a station `call` (a callsign as NormalizeCallsign gives it),
// or nothing when the frequency cannot be written or the call is no callsign with at most two
// "/", or the line would pass 512 bytes.
std::optional<std::string> DxCommand(long double hertz, std::string_view call,
                                     std::string_view comment);

}  // namespace spotwright
