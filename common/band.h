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

// The whole hertz nearest to `hertz` (a half rounds up) when it is from 0 up to below 1e13
// (10 THz, above every band and well within 64 bits); nothing otherwise, NaN included.
// A frequency typed in megahertz comes out a hair off: 10.1 MHz as a double times 1000000 is
// 10099999.99999999964, which must still be 10100000 and not 10099999.
std::optional<std::uint64_t> NearestHertz(long double hertz);

// AmateurBand of NearestHertz(hertz): the band of a frequency computed in floating point.
std::optional<std::string_view> AmateurBandRounded(long double hertz);

}  // namespace spotwright
