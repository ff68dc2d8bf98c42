/*
 * Checks how a frequency in hertz becomes an amateur band name, and the rounding that comes first
 * when the frequency was typed in megahertz. Whole hertz go straight to AmateurBand, which is held
 * against single examples and against a separately written list of edges, while AmateurBands gives
 * the table itself for checks of its order and size. NearestHertz is tried alone, and the last
 * test takes typed text through ParseFloat, scaling and AmateurBandRounded. The tests share only
 * constant data, so their order does not matter.
 */
#include "common/band.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/text.h"
#include "spots/number_format.h"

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

// The edges as README.md lists them, written out here on their own so that a moved edge in the
// table shows.
struct Edges {
  std::string_view name;
  std::uint64_t low_hz;
  std::uint64_t high_hz;
};

constexpr Edges kEdges[] = {
    {"2200m", 135'700, 137'800},
    {"630m", 472'000, 479'000},
    {"160m", 1'800'000, 2'000'000},
    {"80m", 3'500'000, 4'000'000},
    {"60m", 5'060'000, 5'450'000},
    {"40m", 7'000'000, 7'300'000},
    {"30m", 10'100'000, 10'150'000},
    {"20m", 14'000'000, 14'350'000},
    {"17m", 18'068'000, 18'168'000},
    {"15m", 21'000'000, 21'450'000},
    {"12m", 24'890'000, 24'990'000},
    {"10m", 28'000'000, 29'700'000},
    {"8m", 40'000'000, 40'700'000},
    {"6m", 50'000'000, 54'000'000},
    {"4m", 69'900'000, 71'000'000},
    {"2m", 144'000'000, 148'000'000},
    {"1.25m", 219'000'000, 225'000'000},
    {"70cm", 420'000'000, 450'000'000},
    {"33cm", 902'000'000, 928'000'000},
    {"23cm", 1'240'000'000, 1'300'000'000},
    {"13cm", 2'300'000'000, 2'450'000'000},
    {"9cm", 3'300'000'000, 3'500'000'000},
    {"6cm", 5'650'000'000, 5'925'000'000},
    {"3cm", 10'000'000'000, 10'500'000'000},
    {"1.2cm", 24'000'000'000, 24'250'000'000},
    {"6mm", 47'000'000'000, 47'200'000'000},
    {"4mm", 76'000'000'000, 81'000'000'000},
    {"2.5mm", 122'250'000'000, 123'000'000'000},
    {"2mm", 134'000'000'000, 141'000'000'000},
    {"1mm", 241'000'000'000, 250'000'000'000},
};

// Both edges belong to their band, so 14'350'000 is still 20m and 14'350'001 is nothing. Expecting
// no band one hertz outside also requires a gap between neighbours: two bands that touched would
// fail here. The lowest edge is 135'700, so subtracting one cannot wrap the unsigned value.
TEST(BandTest, EveryBandHoldsBothEdgesAndNotOneHertzBeyond) {
  for (const Edges& band : kEdges) {
    EXPECT_EQ(AmateurBand(band.low_hz), band.name) << band.name << " low edge";
    EXPECT_EQ(AmateurBand(band.high_hz), band.name) << band.name << " high edge";
    EXPECT_EQ(AmateurBand(band.low_hz - 1), std::nullopt) << band.name << " below";
    EXPECT_EQ(AmateurBand(band.high_hz + 1), std::nullopt) << band.name << " above";
  }
  // No band in the table that the list above lacks.
  EXPECT_EQ(AmateurBands().size(), std::size(kEdges));
  // The largest value the type can hold lies far above the last edge and must find no band either.
  EXPECT_EQ(AmateurBand(std::numeric_limits<std::uint64_t>::max()), std::nullopt);
}

TEST(BandTest, TheTableIsSortedWithoutOverlapsOrTwiceANameAndNoEmptyBand) {
  std::set<std::string_view> names;
  const AmateurBandEdges* previous = nullptr;
  for (const AmateurBandEdges& band : AmateurBands()) {
    EXPECT_LT(band.low_hz, band.high_hz) << band.name;
    if (previous != nullptr) {
      // Strictly greater, because edges are inclusive: if a band started on the hertz where the
      // previous one ends, that hertz would be on two bands.
      EXPECT_GT(band.low_hz, previous->high_hz) << previous->name << " then " << band.name;
    }
    EXPECT_TRUE(names.insert(band.name).second) << band.name << " twice";
    previous = &band;
  }
}

// A half goes up, not to the even neighbour: 2.5 gives 3. Negative input is refused even where
// rounding would reach zero, as with -0.0001, yet negative zero counts as 0. Results stop short of
// 1e13, and infinity and NaN give nothing.
TEST(BandTest, NearestHertzRoundsHalvesUpAndRefusesWhatIsNoFrequency) {
  const struct {
    long double hertz;
    std::optional<std::uint64_t> whole;
  } cases[] = {
      {0, 0},
      {-0.0L, 0},
      {0.4999L, 0},
      {2.5L, 3},
      {14'229'999.4999L, 14'229'999},
      {14'229'999.5L, 14'230'000},
      {9'999'999'999'999.4L, 9'999'999'999'999},
      {1e13L, std::nullopt},
      {-0.0001L, std::nullopt},
      {-7e6L, std::nullopt},
      {1e300L, std::nullopt},
      {std::numeric_limits<long double>::infinity(), std::nullopt},
      {std::numeric_limits<long double>::quiet_NaN(), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(NearestHertz(c.hertz), c.whole) << c.hertz;
}

// Megahertz typed into the Freq field, turned into hertz as the program does: most decimal
// fractions come out a hair below the whole hertz they stand for.
TEST(BandTest, TypedMegahertzAtABandEdgeIsOnTheBand) {
  const struct {
    const char16_t* megahertz;
    std::optional<std::string_view> band;
    bool truncation_differs;  // cutting the fraction off would give another answer
  } cases[] = {
      {u"10.1", "30m", true},
      {u"5.06", "60m", true},
      {u"0.472", "630m", true},
      {u"0.1357", "2200m", true},
      {u"7.3", "40m", false},
      {u"29.7", "10m", false},
      {u"69.9", "4m", false},
      {u"40.7", "8m", false},
      {u"10.0999999", "30m", true},  // 10099999.9 Hz: nearer 10100000
      {u"10.0999994", std::nullopt, false},
      {u"7.3000004", "40m", false},
      {u"7.3000006", std::nullopt, true},
  };
  for (const auto& c : cases) {
    // The product keeps its fraction, so that the rounding is left to AmateurBandRounded.
    const long double hertz = ParseFloat(c.megahertz) * 1000000;
    EXPECT_EQ(AmateurBandRounded(hertz), c.band) << ToUtf8(c.megahertz);
    // The cast drops the fraction. For 10.0999999 it gives 10'099'999, below the 30m edge, where
    // rounding gives 10'100'000. For 7.3000006 it gives 7'300'000, still 40m, where rounding steps
    // off the band.
    EXPECT_EQ(AmateurBand(static_cast<std::uint64_t>(hertz)) != c.band, c.truncation_differs)
        << ToUtf8(c.megahertz);
  }
}

}  // namespace
}  // namespace spotwright
