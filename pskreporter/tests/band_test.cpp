/*
 * Checks BandKey against a table of frequencies inside bands, on their edges and one hertz
 * outside. Outside a band the key is the megahertz rounded down, so 13999999 gives "13MHz";
 * 4294967296 would become 0 if cut to 32 bits.
 */
#include "core/band.h"

#include <gtest/gtest.h>

namespace spotwright::psk {
namespace {

TEST(BandKey, Cases) {
  const struct {
    std::optional<std::uint64_t> hz;
    const char* band;
  } cases[] = {
      {14000000, "20m"},     {14350000, "20m"},       {14230000, "20m"},      {3845000, "80m"},
      {28680000, "10m"},     {145500000, "2m"},       {10368100000, "3cm"},   {13999999, "13MHz"},
      {14350001, "14MHz"},   {4294967296, "4294MHz"}, {std::nullopt, "none"}, {40680000, "8m"},
      {40700001, "40MHz"},   {69950000, "4m"},        {69899999, "69MHz"},    {47088000000, "6mm"},
      {248000000000, "1mm"},
  };
  for (const auto& c : cases) EXPECT_EQ(BandKey(c.hz), c.band) << c.band;
}

}  // namespace
}  // namespace spotwright::psk
