/*
 * Checks the conversions between the text of the settings file and the values used in memory:
 * quoted strings, booleans, 32-bit integers, groups of four numbers, and key names that carry a
 * screen size. Most tests walk a table of text and expected result. The writing and reading
 * functions are also run one after the other, since a saved value has to come back unchanged.
 */
#include "core/settings_values.h"

#include <gtest/gtest.h>

#include "core/text.h"

namespace spotwright {
namespace {

struct QuoteCase {
  std::u16string typed;
  std::u16string written;
};

// What a save writes for a (trimmed) value, and that reading it back the way the profile
// functions do gives the value again.
TEST(SettingsValues, QuotesAreWrappedSoThatReadingGivesTheValueBack) {
  const QuoteCase cases[] = {
      {u"", u""},
      {u"K1ABC", u"K1ABC"},
      {u"\"K1ABC\"", u"\"\"K1ABC\"\""},
      {u"'K1ABC'", u"\"'K1ABC'\""},
      {u"\"", u"\"\"\""},
      {u"'", u"\"'\""},
      {u"\"K1ABC'", u"\"K1ABC'"},  // mixed quotes enclose nothing
      {u"\"K1ABC", u"\"K1ABC"},
      {u"K1\"ABC\"", u"K1\"ABC\""},  // quotes must enclose the whole value
      {u"\"\"", u"\"\"\"\""},
      {u"\"Привет\"", u"\"\"Привет\"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.typed));
    EXPECT_EQ(WrapQuoted(c.typed), c.written);
    // Without the extra pair, a value that itself has enclosing quotes would lose them on reading;
    // one that UnwrapQuoted would not touch is written bare.
    EXPECT_EQ(UnwrapQuoted(WrapQuoted(c.typed)), c.typed);
  }
}

// One pair goes and no more, so a doubly quoted call comes back with its own quotes. A lone quote
// has no partner and stays.
TEST(SettingsValues, ReadingStripsOnePairOfMatchingQuotes) {
  const QuoteCase cases[] = {
      // {stored, read}
      {u"\"C:\\MMSSTV\\MMSSTV.EXE\"", u"C:\\MMSSTV\\MMSSTV.EXE"},
      {u"'K1ABC'", u"K1ABC"},
      {u"\"\"K1ABC\"\"", u"\"K1ABC\""},
      {u"\"K1ABC'", u"\"K1ABC'"},
      {u"\"", u"\""},
      {u"\"\"", u""},
      {u"K1ABC", u"K1ABC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.typed));
    EXPECT_EQ(UnwrapQuoted(c.typed), c.written);
  }
}

// Blanks around the word are ignored, but quotes are not removed here, so a quoted value has to be
// unwrapped first. Anything else gives nullopt rather than false, which lets a caller tell a bad
// value from a real False.
TEST(SettingsValues, BooleansAreTrueOrFalseInAnyCase) {
  const std::pair<std::u16string, std::optional<bool>> cases[] = {
      {u"True", true},
      {u"true", true},
      {u"TRUE", true},
      {u" tRuE ", true},
      {u"False", false},
      {u"false", false},
      {u"FALSE", false},
      {u"yes", std::nullopt},
      {u"1", std::nullopt},
      {u"", std::nullopt},
      {u"Truee", std::nullopt},
      {u"T", std::nullopt},
      {u"\"True\"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(ToUtf8(text));
    EXPECT_EQ(ParseBool(text), expected);
  }
  EXPECT_EQ(BoolText(true), u"True");
  EXPECT_EQ(BoolText(false), u"False");
}

// The lowest value is spelled -2147483647 - 1 because 2147483648 does not fit in an int literal
// before the minus is applied. One step beyond either end gives nullopt, not a clamped number.
TEST(SettingsValues, IntegersAreDecimalAndFitIn32Bits) {
  const std::pair<std::u16string, std::optional<std::int32_t>> cases[] = {
      {u"0", 0},
      {u"96", 96},
      {u" -7 ", -7},
      {u"+12", 12},
      {u"2147483647", 2147483647},
      {u"-2147483648", -2147483647 - 1},
      {u"2147483648", std::nullopt},
      {u"-2147483649", std::nullopt},
      {u"99999999999999999999999", std::nullopt},
      {u"", std::nullopt},
      {u"-", std::nullopt},
      {u"12a", std::nullopt},
      {u"1 2", std::nullopt},
      {u"0x10", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(ToUtf8(text));
    EXPECT_EQ(ParseInt(text), expected);
  }
}

// A run of commas and blanks is one separator, so an empty place is not skipped over to a default.
// A word that is no number does use up its place: in "x,20,y,40" the first and third keep the
// defaults 1 and 3. Words after the fourth are ignored.
TEST(SettingsValues, FourNumbersSplitAtCommasAndBlanksWithDefaultsForMissingOnes) {
  const FourInts defaults = {1, 2, 3, 4};
  const std::pair<std::u16string, FourInts> cases[] = {
      {u"10,20,30,40", {10, 20, 30, 40}},
      {u"10 20 30 40", {10, 20, 30, 40}},
      {u" 10 , 20,,30  40 ", {10, 20, 30, 40}},
      {u"-10,-20,-30,-40", {-10, -20, -30, -40}},
      {u"10,20", {10, 20, 3, 4}},
      {u"", {1, 2, 3, 4}},
      {u",,,", {1, 2, 3, 4}},
      {u"x,20,y,40", {1, 20, 3, 40}},
      {u"10,20,30,40,50,60", {10, 20, 30, 40}},
      {u"10;20,30,40", {1, 30, 40, 4}},  // "10;20" is one word, not a number
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(ToUtf8(text));
    EXPECT_EQ(ParseFourInts(text, defaults), expected);
  }
}

TEST(SettingsValues, FourNumbersAreWrittenWithCommas) {
  EXPECT_EQ(FourIntsText({-32000, -32000, -1, -1}), u"-32000,-32000,-1,-1");
  // The defaults passed here are empty, so the four numbers have to come from the text.
  EXPECT_EQ(ParseFourInts(FourIntsText({5, -6, 7, -8}), {}), (FourInts{5, -6, 7, -8}));
}

TEST(SettingsValues, ResolutionKeysNameWidthThenHeight) {
  EXPECT_EQ(KeyForScreen(u"NormPos", 1920, 1080), u"NormPos(1920x1080)");
  EXPECT_EQ(KeyForScreen(u"MinMaxPos", 800, 600), u"MinMaxPos(800x600)");
}

}  // namespace
}  // namespace spotwright
