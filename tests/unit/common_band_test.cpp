#include "common/band.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace spotwright {
namespace {

struct BandCase {
  std::uint64_t hertz;
  std::optional<std::string_view> band;
};

TEST(BandTest, OnlyFrequenciesInsideABandHaveOne) {
  const BandCase cases[] = {
      {14'000'000, "20m"},
      {14'350'000, "20m"},
      {13'999'999, std::nullopt},
      {14'350'001, std::nullopt},
      {3'845'000, "80m"},
      {7'171'000, "40m"},
      {28'680'000, "10m"},
      {145'500'000, "2m"},
      {10'489'540'000, "3cm"},
      {14'230'000'000, std::nullopt},  // 14230 typed into a field of megahertz
      {14'230'000, "20m"},
      {0, std::nullopt},
      {1'000'000'000, std::nullopt},
      {135'700, "2200m"},
      {24'250'000'000, "1.2cm"},
      {24'250'000'001, std::nullopt},
  };
  for (const BandCase& c : cases) EXPECT_EQ(AmateurBand(c.hertz), c.band) << c.hertz;
}

}  // namespace
}  // namespace spotwright
