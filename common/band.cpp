#include "common/band.h"

#include <array>

namespace spotwright {
namespace {

struct Band {
  std::uint64_t low_hz;
  std::uint64_t high_hz;
  std::string_view name;
};

constexpr std::uint64_t kHz = 1'000;
constexpr std::uint64_t kMHz = 1'000'000;

constexpr std::array kBands{
    Band{135'700, 137'800, "2200m"},           Band{472 * kHz, 479 * kHz, "630m"},
    Band{1'800 * kHz, 2'000 * kHz, "160m"},    Band{3'500 * kHz, 4'000 * kHz, "80m"},
    Band{5'060 * kHz, 5'450 * kHz, "60m"},     Band{7'000 * kHz, 7'300 * kHz, "40m"},
    Band{10'100 * kHz, 10'150 * kHz, "30m"},   Band{14'000 * kHz, 14'350 * kHz, "20m"},
    Band{18'068 * kHz, 18'168 * kHz, "17m"},   Band{21'000 * kHz, 21'450 * kHz, "15m"},
    Band{24'890 * kHz, 24'990 * kHz, "12m"},   Band{28'000 * kHz, 29'700 * kHz, "10m"},
    Band{50 * kMHz, 54 * kMHz, "6m"},          Band{70 * kMHz, 71 * kMHz, "4m"},
    Band{144 * kMHz, 148 * kMHz, "2m"},        Band{219 * kMHz, 225 * kMHz, "1.25m"},
    Band{420 * kMHz, 450 * kMHz, "70cm"},      Band{902 * kMHz, 928 * kMHz, "33cm"},
    Band{1'240 * kMHz, 1'300 * kMHz, "23cm"},  Band{2'300 * kMHz, 2'450 * kMHz, "13cm"},
    Band{3'300 * kMHz, 3'500 * kMHz, "9cm"},   Band{5'650 * kMHz, 5'925 * kMHz, "6cm"},
    Band{10'000 * kMHz, 10'500 * kMHz, "3cm"}, Band{24'000 * kMHz, 24'250 * kMHz, "1.2cm"},
};

}  // namespace

std::optional<std::string_view> AmateurBand(std::uint64_t hertz) {
  for (const Band& band : kBands) {
    if (hertz >= band.low_hz && hertz <= band.high_hz) return band.name;
  }
  return std::nullopt;
}

}  // namespace spotwright
