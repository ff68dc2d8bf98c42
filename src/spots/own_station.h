// The operator's own station as he types it in the main window: My Call goes out as the receiver
// of every PSK Reporter report and as the spotter of every DX Summit spot, so it is his identity
// on the networks; My Grid is the receiver's locator. Both are checked where he types them, and
// each spot is checked by the same rule.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace spotwright {

// Why My Call cannot go out, in a line for its tooltip and the spots' rows; nothing when it is a
// callsign, and nothing for an empty field (a field not filled in yet: PSK Reporter waits for it,
// DX Summit says it needs it). E.g. "My Call DLOSWT is not a callsign (the letter O where a zero
// belongs?)".
std::optional<std::string> MyCallProblem(std::u16string_view my_call);

// Whether `grid` is a Maidenhead locator of 4 or 6 characters (JO31, JO31le; either case).
bool IsFourOrSixLocator(std::u16string_view grid);

// Why My Grid is not used, in a line for its tooltip; nothing when it is such a locator or empty.
std::optional<std::string> MyGridProblem(std::u16string_view my_grid);

}  // namespace spotwright
