// How the settings file writes and reads its values: quoting, booleans, integers, the
// four-number positions and the keys that carry the screen resolution.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace spotwright {

// A value that both begins and ends with a double quote, or both with a single quote, comes
// back wrapped in one more pair of double quotes; anything else comes back unchanged. The
// profile functions strip one enclosing pair when they read, so the wrapped value reads back
// as it was written.
std::u16string WrapQuoted(std::u16string_view value);

// What the profile functions do to a stored value when they read it: one pair of matching
// double or single quotes enclosing the whole value (at least two characters) is removed.
std::u16string UnwrapQuoted(std::u16string_view value);

// "True" or "False", the form a check box is stored in.
std::u16string BoolText(bool value);
// "True" or "False" in any letter case (blanks around ignored); nullopt for anything else.
std::optional<bool> ParseBool(std::u16string_view text);

// A decimal integer with an optional sign, blanks around ignored; nullopt when the text is
// anything else or does not fit in 32 bits.
std::optional<std::int32_t> ParseInt(std::u16string_view text);
std::u16string IntText(std::int64_t value);

using FourInts = std::array<std::int32_t, 4>;

// The four numbers of a position value, split at commas and blanks; each number that is
// missing or not a number takes its place's value from `defaults`. Numbers past the fourth
// are ignored.
FourInts ParseFourInts(std::u16string_view text, const FourInts& defaults);
// "%d,%d,%d,%d".
std::u16string FourIntsText(const FourInts& values);

// The key of a value kept per screen resolution, e.g. "NormPos(1920x1080)".
std::u16string KeyForScreen(std::u16string_view key, int width, int height);

}  // namespace spotwright
