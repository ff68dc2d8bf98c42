/*
 * Trims and checks the two typed station fields: each check returns a finished line of text for a
 * problem, or nothing when the field is empty or passes.
 */
#include "spots/own_station.h"

#include "common/callsign.h"
#include "core/text.h"

namespace spotwright {
namespace {

bool Between(char16_t c, char16_t low, char16_t high) { return c >= low && c <= high; }
char16_t Upper(char16_t c) { return Between(c, u'a', u'z') ? static_cast<char16_t>(c - 32) : c; }

}  // namespace

std::optional<std::string> MyCallProblem(std::u16string_view typed) {
  const std::u16string my_call = Trim(typed);
  if (my_call.empty()) return std::nullopt;
  const std::string text = ToUtf8(my_call);
  if (NormalizeCallsign(text)) return std::nullopt;
  std::string problem = "My Call " + text + " is not a callsign";
  std::string zeros = text;
  // Every O is replaced at once, and the hint appears only if the whole result then passes the
  // same check: DLOSWT becomes DL0SWT.
  for (char& c : zeros) {
    if (c == 'O' || c == 'o') c = '0';
  }
  if (zeros != text && NormalizeCallsign(zeros)) {
    problem += " (the letter O where a zero belongs?)";
  }
  return problem;
}

bool IsFourOrSixLocator(std::u16string_view grid) {
  if (grid.size() != 4 && grid.size() != 6) return false;
  for (std::size_t i = 0; i < grid.size(); ++i) {
    const char16_t c = Upper(grid[i]);
    // The range depends on the position: in JO31le, J and O must lie in A-R, 3 and 1 in 0-9, l and
    // e (as capitals) in A-X.
    const bool fits = i < 2   ? Between(c, u'A', u'R')
                      : i < 4 ? Between(c, u'0', u'9')
                              : Between(c, u'A', u'X');
    if (!fits) return false;
  }
  return true;
}

std::optional<std::string> MyGridProblem(std::u16string_view typed) {
  const std::u16string my_grid = Trim(typed);
  if (my_grid.empty() || IsFourOrSixLocator(my_grid)) return std::nullopt;
  return "My Grid " + ToUtf8(my_grid) +
         " is not a 4- or 6-character locator (such as JO31 or JO31le)";
}

}  // namespace spotwright
