/*
 * Checks the messages for a wrong My Call or My Grid: both problem functions trim their input,
 * accept a blank field, and return either nothing or a text that names the value.
 */
#include "spots/own_station.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace spotwright {
namespace {

TEST(OwnStationTest, MyCallMustBeACallsignAndALetterOForAZeroIsNamed) {
  EXPECT_EQ(MyCallProblem(u"DL0SWT"), std::nullopt);
  EXPECT_EQ(MyCallProblem(u" g0abc/p "), std::nullopt);
  EXPECT_EQ(MyCallProblem(u""), std::nullopt);  // not filled in yet: not judged here
  EXPECT_EQ(MyCallProblem(u"DLOSWT"),
            "My Call DLOSWT is not a callsign (the letter O where a zero belongs?)");
  EXPECT_EQ(MyCallProblem(u"TEST"), "My Call TEST is not a callsign");
}

TEST(OwnStationTest, MyGridMustBeAFourOrSixCharacterLocator) {
  struct Case {
    const char16_t* grid;
    bool locator;
  };
  // Letters may be of either case, but the first pair ends at R and the last at X, so RR99xx
  // passes while SO31 and JO31ly fail. Nothing is trimmed here: a trailing space fails, though
  // MyGridProblem accepts it.
  const std::vector<Case> cases = {
      {u"JO31", true},   {u"jo31LE", true}, {u"RR99xx", true}, {u"AA00aa", true},
      {u"JO6", false},   {u"JO3", false},   {u"JO31l", false}, {u"JO31le12", false},
      {u"SO31", false},  {u"JS31", false},  {u"JO3A", false},  {u"JO31ly", false},
      {u"JO31 ", false}, {u"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsFourOrSixLocator(c.grid), c.locator) << std::u16string(c.grid).size();
  }
  EXPECT_EQ(MyGridProblem(u"JO6"),
            "My Grid JO6 is not a 4- or 6-character locator (such as JO31 or JO31le)");
  EXPECT_EQ(MyGridProblem(u" JO31 "), std::nullopt);
  EXPECT_EQ(MyGridProblem(u""), std::nullopt);
}

}  // namespace
}  // namespace spotwright
