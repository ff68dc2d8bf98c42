// A port number as the settings and the library's callers write it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace spotwright {

// 1 to 65535 in at most five decimal digits, nothing else (no sign, no blanks); nullopt for
// any other text.
std::optional<std::uint16_t> ParsePort(std::u16string_view text);
std::optional<std::uint16_t> ParsePort(std::string_view text);

}  // namespace spotwright
