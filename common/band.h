// The amateur bands of all three IARU regions together, the one band table of the program and
// PSKReporter.dll.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace spotwright {

// The band's name ("20m", "2m", "3cm") when `hertz` lies inside an amateur band, edges
// included; nothing otherwise.
std::optional<std::string_view> AmateurBand(std::uint64_t hertz);

}  // namespace spotwright
