/*
 * Checks how a registry text becomes the ShowOmniRigInLogbook flag. ParseBooleanText throws a
 * UserError for a text it can't convert, while ReadLogbookFlag hands that error back as its result
 * and sets the flag to false. An absent value, an empty text and a key that can't be opened give
 * false without an error.
 */
#include "logbook/logbook_flag.h"

#include <gtest/gtest.h>

#include "core/text.h"
#include "fake_desktop.h"

namespace spotwright {
namespace {

using testing::FakeDesktop;

// The fake registry is indexed by the whole path down to the value, so this text must equal the
// one the reader asks for.
const std::u16string kRegistryName = u"Software\\Ledgerwood\\TfmEditNewQso\\IfShowOmniRig";

struct BooleanCase {
  std::u16string text;
  bool expected;
};

class BooleanTextTest : public ::testing::TestWithParam<BooleanCase> {};

TEST_P(BooleanTextTest, ConvertsAsTheLogbookWritesIt) {
  EXPECT_EQ(ParseBooleanText(GetParam().text), GetParam().expected);
}

// Words count in any letter case. Numbers count by value, with an optional sign: "-1" and a 2
// behind a long run of zeros are true, "-0" and "000" are false.
INSTANTIATE_TEST_SUITE_P(Table, BooleanTextTest,
                         ::testing::Values(BooleanCase{u"true", true}, BooleanCase{u"TRUE", true},
                                           BooleanCase{u"True", true}, BooleanCase{u"1", true},
                                           BooleanCase{u"-1", true}, BooleanCase{u"+7", true},
                                           BooleanCase{u"00000000000000000000002", true},
                                           BooleanCase{u"0", false}, BooleanCase{u"-0", false},
                                           BooleanCase{u"000", false}, BooleanCase{u"False", false},
                                           BooleanCase{u"fALSE", false}));

TEST(BooleanText, OtherTextsRaiseTheConversionErrorNamingTheText) {
  // The whole text must convert: a sign needs a digit, " 1" is not trimmed and "truee" is not cut
  // to "true". The last text checks that non-ASCII letters reach the message as UTF-8.
  for (const std::u16string text : {u"yes", u"-", u"1.5", u" 1", u"truee", u"\u00e9t\u00e9"}) {
    try {
      ParseBooleanText(text);
      // Reached only when nothing was thrown; without it, an accepted text would pass the test
      // unnoticed.
      ADD_FAILURE() << "no error for " << ToUtf8(text);
    } catch (const UserError& error) {
      EXPECT_EQ(std::string(error.what()), "'" + ToUtf8(text) + "' is not a valid boolean value");
    }
  }
}

struct FlagCase {
  std::optional<std::u16string> stored;  // nullopt: value absent
  bool expected_flag;
  std::optional<std::string> expected_error;
};

class LogbookFlagTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(LogbookFlagTest, StoresTheFlagAndReturnsOnlyRealErrors) {
  FakeDesktop desktop;
  if (GetParam().stored) desktop.registry[kRegistryName] = *GetParam().stored;
  ProgramState state;
  state.ShowOmniRigInLogbook = true;  // whatever was there before, the read decides

  const std::optional<UserError> error = ReadLogbookFlag(desktop, state);

  EXPECT_EQ(state.ShowOmniRigInLogbook, GetParam().expected_flag);
  // This must be an ASSERT, because the lines below dereference expected_error once an error is
  // present.
  ASSERT_EQ(error.has_value(), GetParam().expected_error.has_value());
  if (error) {
    EXPECT_EQ(std::string(error->what()), *GetParam().expected_error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LogbookFlagTest,
    ::testing::Values(FlagCase{u"true", true, std::nullopt}, FlagCase{u"1", true, std::nullopt},
                      FlagCase{u"-1", true, std::nullopt}, FlagCase{u"0", false, std::nullopt},
                      FlagCase{u"False", false, std::nullopt},
                      FlagCase{u"yes", false, "'yes' is not a valid boolean value"},
                      // The logbook not installed: no value, or an empty one, is no error.
                      FlagCase{std::nullopt, false, std::nullopt},
                      FlagCase{u"", false, std::nullopt}));

TEST(LogbookFlag, KeyThatCannotBeOpenedReadsAsFalseSilently) {
  FakeDesktop desktop;
  // The stored text would read as true, so a false flag can only come from the failed opening of
  // the key.
  desktop.registry[kRegistryName] = u"true";
  desktop.registry_key_fails = true;
  ProgramState state;

  EXPECT_FALSE(ReadLogbookFlag(desktop, state).has_value());
  EXPECT_FALSE(state.ShowOmniRigInLogbook);
}

}  // namespace
}  // namespace spotwright
