/*
 * Checks the two directions between numbers and text: FormatGeneral, which writes at most 15
 * significant digits, and ParseFloat, which reads decimal text to the nearest double or throws a
 * UserError quoting the text. Most tests walk a table of cases, and the last one sends text
 * through both functions. One test changes the locale of the whole process and has to put it back
 * before it ends, or the tests after it would run under it.
 */
#include "spots/number_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <string>

#include "core/text.h"
#include "core/user_error.h"

namespace spotwright {
namespace {

// The value is a long double so that a case can hold a product such as 14.2305 * 1000000 with
// whatever extra precision the platform gives it.
struct FormatCase {
  long double value;
  const char* expected;
};

// Rounding to 15 digits comes before the choice of form: 999999999999999.9 becomes 1E+15, while
// 999999999999999 is written in full. In the halfway cases the 15th digit is followed by a lone 5,
// so 0 stays 0 and 1 goes up to 2.
TEST(NumberFormatTest, FormatGeneralWritesTheShortestTextOfFifteenDigits) {
  const FormatCase cases[] = {
      {14230000.0L, "14230000"},
      {14230.0L, "14230"},
      {14.230L * 1000000, "14230000"},
      // 14.2305 is not exact in binary: the product is a hair below 14230500.
      {static_cast<long double>(14.2305) * 1000000, "14230500"},
      {static_cast<long double>(14.2305) * 1000000 / 1000, "14230.5"},
      {0.0L, "0"},
      {-0.0L, "0"},
      {-7.0L, "-7"},
      {-14230.5L, "-14230.5"},
      {100.0L, "100"},
      {0.1L, "0.1"},
      {static_cast<long double>(0.1) + static_cast<long double>(0.2), "0.3"},
      {1.0L / 3, "0.333333333333333"},
      {2.0L / 3, "0.666666666666667"},
      {123.456L, "123.456"},
      {100000000000000.0L, "100000000000000"},  // 15 digits before the point
      {999999999999999.0L, "999999999999999"},
      {1e15L, "1E+15"},               // 16 digits: scientific
      {999999999999999.9L, "1E+15"},  // rounds up to 16 digits
      {123456789012345678901.0L, "1.23456789012346E+20"},
      {-2.5e17L, "-2.5E+17"},
      {0.00001L, "0.00001"},  // the smallest written in full
      {0.000012345L, "0.000012345"},
      {0.0000099999L, "9.9999E-6"},
      {1.5e-6L, "1.5E-6"},
      {-1.5e-6L, "-1.5E-6"},
      {1e-300L, "1E-300"},
      // Exactly halfway at the 15th digit: to the even digit.
      {1000000000000005.0L, "1E+15"},
      {1000000000000015.0L, "1.00000000000002E+15"},
      {4.9406564584124654e-324L, "4.94065645841247E-324"},  // the smallest double
      {1.7976931348623157e308L, "1.79769313486232E+308"},   // the largest
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToUtf8(FormatGeneral(c.value)), c.expected)
        << "value " << static_cast<double>(c.value);
  }
}

// These words are for output only: ParseFloat is expected to refuse "inf", "-inf" and "nan".
TEST(NumberFormatTest, FormatGeneralNamesValuesThatAreNotFiniteNumbers) {
  EXPECT_EQ(FormatGeneral(std::numeric_limits<long double>::infinity()), u"INF");
  EXPECT_EQ(FormatGeneral(-std::numeric_limits<long double>::infinity()), u"-INF");
  EXPECT_EQ(FormatGeneral(std::numeric_limits<long double>::quiet_NaN()), u"NAN");
}

struct ParseCase {
  const char16_t* text;
  long double expected;
};

// Digits may be missing on one side of the point, as in ".5" and "5.", but not on both: "." alone
// is among the refused texts.
TEST(NumberFormatTest, ParseFloatReadsDecimalNumbers) {
  const ParseCase cases[] = {
      {u"14.230", 14.23L}, {u"1e3", 1000}, {u"1E3", 1000}, {u"2.5e+2", 250},  {u"1E-3", 0.001L},
      {u"-7", -7},         {u"0", 0},      {u".5", 0.5},   {u"5.", 5},        {u"+1", 1},
      {u"-.5", -0.5},      {u"007", 7},    {u"5.e1", 50},  {u"144.5", 144.5},
  };
  for (const auto& c : cases) {
    // This comparison allows a few units in the last place, so the table checks which forms are
    // read. Exact rounding is left to the next test.
    EXPECT_DOUBLE_EQ(static_cast<double>(ParseFloat(c.text)), static_cast<double>(c.expected))
        << ToUtf8(c.text);
  }
}

TEST(NumberFormatTest, ParseFloatRoundsToTheNearestDoubleHoweverLongTheText) {
  struct LongCase {
    std::u16string text;
    long double expected;
  };
  // With this many zeros neither the digits nor the exponent can be judged alone. A 1 and 900
  // zeros is far beyond a double, yet with e-900 it is 1; "0.", 900 zeros and a 1 is 1e-901, which
  // e901 brings back to 1.
  const std::u16string hundreds_of_zeros(900, u'0');
  const LongCase cases[] = {
      // 2^53 + 1 lies halfway between two doubles: to the even one, unless any digit is above.
      {u"9007199254740993", 9007199254740992.0L},
      {u"9007199254740993.000000000001", 9007199254740994.0L},
      {u"9007199254740993." + hundreds_of_zeros + u"1", 9007199254740994.0L},
      {u"9007199254740993." + hundreds_of_zeros, 9007199254740992.0L},
      {u"1" + hundreds_of_zeros + u"e-900", 1},
      {u"0." + hundreds_of_zeros + u"1e901", 1},
      {u"0000.0001e4", 1},
      {u"0e999999999999999999999999", 0},
      {u"-0.000", 0},
      {u"1.7976931348623157e308", 1.7976931348623157e308L},
      {u"1.7976931348623158e308", 1.7976931348623157e308L},  // rounds down to the largest
      {u"2.2250738585072014e-308", 2.2250738585072014e-308L},
      {u"1e-310", 1e-310L},                   // below the normal doubles
      {u"3e-324", 4.9406564584124654e-324L},  // rounds up to the smallest
  };
  for (const auto& c : cases) {
    // Compares exactly, since one step between neighbouring doubles is the very thing tested. The
    // text is cut to 40 bytes to keep the long cases out of the message.
    EXPECT_EQ(static_cast<double>(ParseFloat(c.text)), static_cast<double>(c.expected))
        << ToUtf8(c.text).substr(0, 40);
  }
  // Zero and minus zero compare equal, so the sign needs a check of its own.
  EXPECT_TRUE(std::signbit(ParseFloat(u"-0")));
  EXPECT_FALSE(std::signbit(ParseFloat(u"+0")));
}

// A number that is not zero must not turn into infinity or zero unnoticed. 2.4e-324 is less than
// half the smallest double, about 2.47e-324, and is refused, while 3e-324 is above it and is
// accepted by the test before. The last case comes to 1e400.
TEST(NumberFormatTest, ParseFloatRefusesNumbersBeyondTheDoubleRange) {
  const std::u16string hundreds_of_zeros(900, u'0');
  const std::u16string cases[] = {
      u"1.7976931348623159e308",
      u"1e309",
      u"-1e309",
      u"1e-400",
      u"2.4e-324",  // rounds to zero
      u"1e99999999999999999999999",
      u"1e-99999999999999999999999",
      u"0." + hundreds_of_zeros + u"1e-300",
      u"1" + hundreds_of_zeros + u"e-500",
  };
  for (const auto& text : cases) {
    EXPECT_THROW(ParseFloat(text), UserError) << ToUtf8(text).substr(0, 40);
  }
}

// The whole text has to be a number: spaces around it, a unit after it, grouping commas and
// hexadecimal are refused. Numbers out of range give the same message.
TEST(NumberFormatTest, ParseFloatRefusesEverythingElseNamingTheText) {
  const char16_t* const cases[] = {
      u"",    u" ",   u"14,230", u"1,000.5", u"inf", u"-inf",  u"nan",    u"infinity", u"0x1A",
      u"1e",  u"e3",  u".",      u"-",       u"+",   u"1.2.3", u"1 2",    u" 1",       u"1 ",
      u"1e+", u"--1", u"+-1",    u"1d3",     u"abc", u"1e400", u"-1e400", u"\uFF11",   u"14.230MHz",
  };
  for (const char16_t* text : cases) {
    const std::string expected = "'" + ToUtf8(text) + "' is not a valid floating point value";
    // Caught by hand because the message is compared too. ADD_FAILURE, unlike FAIL, lets the loop
    // go on to the other texts.
    try {
      ParseFloat(text);
      ADD_FAILURE() << "accepted '" << ToUtf8(text) << "'";
    } catch (const UserError& error) {
      EXPECT_EQ(error.what(), expected);
    }
  }
}

TEST(NumberFormatTest, ParseFloatKeepsNonAsciiTextInTheMessageAsUtf8) {
  try {
    ParseFloat(u"14\u00B723");
    FAIL() << "accepted a middle dot";
  } catch (const UserError& error) {
    // The literal is split because a hex escape takes in every hex digit that follows, so "23"
    // would become part of \xB7.
    EXPECT_STREQ(error.what(),
                 "'14\xC2\xB7"
                 "23' is not a valid floating point value");
  }
}

// A locale that writes "1.234,5": neither texts nor parsing may follow it.
class CommaDecimal : public std::numpunct<char> {
 protected:
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The character with the value 3 asks for groups of three digits, so a stream would write
  // 1234567.25 as 1.234.567,25.
  std::string do_grouping() const override { return "\3"; }
};

TEST(NumberFormatTest, TheSystemLocaleChangesNothing) {
  // The new locale takes over the facet and deletes it with its last user, so nothing here deletes
  // it.
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  // Copied into a string because later setlocale calls may overwrite the text behind the returned
  // pointer.
  const std::string previous_c = std::setlocale(LC_ALL, nullptr);
  // Where a German locale is installed, the C library's functions would write "," too
  // (named the POSIX way, the Windows way, or the old Windows way).
  bool german = false;
  for (const char* name : {"de_DE.UTF-8", "de-DE", "German"}) {
    if (!german) german = std::setlocale(LC_ALL, name) != nullptr;
  }

  EXPECT_EQ(FormatGeneral(static_cast<long double>(14.2305) * 1000), u"14230.5");
  EXPECT_EQ(FormatGeneral(1234567.25L), u"1234567.25");
  EXPECT_DOUBLE_EQ(static_cast<double>(ParseFloat(u"14.2305")), 14.2305);
  EXPECT_THROW(ParseFloat(u"14,2305"), UserError);

  // The checks above go on after a failure, so these lines are still reached; an ASSERT in their
  // place would return with the changed locale still set.
  std::setlocale(LC_ALL, previous_c.c_str());
  std::locale::global(previous);
  if (!german) GTEST_LOG_(INFO) << "no German locale here: only the C++ locale was changed";
}

TEST(NumberFormatTest, ParsedMegahertzGoesBackToTheSameTextInHertzAndKilohertz) {
  struct Case {
    const char16_t* megahertz;
    const char16_t* hertz;
    const char16_t* kilohertz;
  };
  const Case cases[] = {
      {u"14.230", u"14230000", u"14230"}, {u"14.2305", u"14230500", u"14230.5"},
      {u"7.0385", u"7038500", u"7038.5"}, {u"144.5", u"144500000", u"144500"},
      {u"28.680", u"28680000", u"28680"}, {u"3.7301234", u"3730123.4", u"3730.1234"},
      {u"0.000001", u"1", u"0.001"},      {u"0", u"0", u"0"},
  };
  for (const auto& c : cases) {
    // The product is not rounded here; FormatGeneral's 15 digits bring 14.2305 MHz back to
    // 14230500. Kilohertz come from the same unrounded product and not from the hertz text.
    const long double hertz = ParseFloat(c.megahertz) * 1000000;
    EXPECT_EQ(FormatGeneral(hertz), c.hertz) << ToUtf8(c.megahertz);
    EXPECT_EQ(FormatGeneral(hertz / 1000), c.kilohertz) << ToUtf8(c.megahertz);
  }
}

}  // namespace
}  // namespace spotwright
