#include "common/band.h"

#include <array>

namespace spotwright {
namespace {

constexpr std::uint64_t kHz = 1'000;
constexpr std::uint64_t kMHz = 1'000'000;
constexpr std::uint64_t kGHz = 1'000'000'000;

constexpr long double kHighestHertz = 1e13L;

// Where the regions differ, a band runs from the lowest edge any of them, or any country with a
// national band there, has to the highest (80 m to 4000 kHz and 40 m to 7300 kHz as in Region
// 2, say). The 8 m and 4 m bands are national ones only. README.md lists the same edges.
constexpr std::array kBands{
    AmateurBandEdges{135'700, 137'800, "2200m"},
    AmateurBandEdges{472 * kHz, 479 * kHz, "630m"},
    AmateurBandEdges{1'800 * kHz, 2'000 * kHz, "160m"},
    AmateurBandEdges{3'500 * kHz, 4'000 * kHz, "80m"},
    AmateurBandEdges{5'060 * kHz, 5'450 * kHz, "60m"},  // WRC-15's 5351.5-5366.5 and national
    AmateurBandEdges{7'000 * kHz, 7'300 * kHz, "40m"},
    AmateurBandEdges{10'100 * kHz, 10'150 * kHz, "30m"},
    AmateurBandEdges{14'000 * kHz, 14'350 * kHz, "20m"},
    AmateurBandEdges{18'068 * kHz, 18'168 * kHz, "17m"},
    AmateurBandEdges{21'000 * kHz, 21'450 * kHz, "15m"},
    AmateurBandEdges{24'890 * kHz, 24'990 * kHz, "12m"},
    AmateurBandEdges{28'000 * kHz, 29'700 * kHz, "10m"},
    AmateurBandEdges{40'000 * kHz, 40'700 * kHz, "8m"},  // national
    AmateurBandEdges{50 * kMHz, 54 * kMHz, "6m"},
    AmateurBandEdges{69'900 * kHz, 71 * kMHz, "4m"},  // national
    AmateurBandEdges{144 * kMHz, 148 * kMHz, "2m"},
    AmateurBandEdges{219 * kMHz, 225 * kMHz, "1.25m"},
    AmateurBandEdges{420 * kMHz, 450 * kMHz, "70cm"},
    AmateurBandEdges{902 * kMHz, 928 * kMHz, "33cm"},
    AmateurBandEdges{1'240 * kMHz, 1'300 * kMHz, "23cm"},
    AmateurBandEdges{2'300 * kMHz, 2'450 * kMHz, "13cm"},
    AmateurBandEdges{3'300 * kMHz, 3'500 * kMHz, "9cm"},
    AmateurBandEdges{5'650 * kMHz, 5'925 * kMHz, "6cm"},
    AmateurBandEdges{10 * kGHz, 10'500 * kMHz, "3cm"},
    AmateurBandEdges{24 * kGHz, 24'250 * kMHz, "1.2cm"},
    AmateurBandEdges{47 * kGHz, 47'200 * kMHz, "6mm"},
    AmateurBandEdges{76 * kGHz, 81 * kGHz, "4mm"},
    AmateurBandEdges{122'250 * kMHz, 123 * kGHz, "2.5mm"},
    AmateurBandEdges{134 * kGHz, 141 * kGHz, "2mm"},
    AmateurBandEdges{241 * kGHz, 250 * kGHz, "1mm"},
};

}  // namespace

std::span<const AmateurBandEdges> AmateurBands() { return kBands; }

std::optional<std::string_view> AmateurBand(std::uint64_t hertz) {
  for (const AmateurBandEdges& band : kBands) {
    if (hertz >= band.low_hz && hertz <= band.high_hz) return band.name;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> NearestHertz(long double hertz) {
  if (!(hertz >= 0 && hertz < kHighestHertz)) return std::nullopt;  // NaN too
  return static_cast<std::uint64_t>(hertz + 0.5L);
}

std::optional<std::string_view> AmateurBandRounded(long double hertz) {
  const std::optional<std::uint64_t> whole = NearestHertz(hertz);
  if (!whole) return std::nullopt;
  return AmateurBand(*whole);
}

}  // namespace spotwright
