// The amateur bands of all three IARU regions together, widened to the national bands of the
// countries that have wider ones: the one band table of the program and PSKReporter.dll.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace spotwright {

// One band: its lowest and highest frequency, both inside it.
struct AmateurBandEdges {
  std::uint64_t low_hz;
  std::uint64_t high_hz;
  std::string_view name;
};

// Every band of the table, lowest first, none touching the next (README.md lists them).
std::span<const AmateurBandEdges> AmateurBands();

// The band's name ("20m", "2m", "3cm") when `hertz` lies inside an amateur band, edges
// included; nothing otherwise.
std::optional<std::string_view> AmateurBand(std::uint64_t hertz);

}  // namespace spotwright
