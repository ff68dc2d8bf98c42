/*
 * Reads a text value from the user's registry and turns it into a flag in the program state.
 * Parsing reports bad text by throwing, and ReadLogbookFlag turns that into a returned error, so a
 * UserError from parsing does not reach its caller.
 */
#include "logbook/logbook_flag.h"

#include <algorithm>

#include "core/text.h"

namespace spotwright {

namespace {

bool IsDecimalInteger(std::u16string_view text) {
  // At most one sign is taken off, and a digit must follow: "-" alone is no integer and ends up as
  // an error.
  if (!text.empty() && (text.front() == u'+' || text.front() == u'-')) text.remove_prefix(1);
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

bool EqualsIgnoringAsciiCase(std::u16string_view text, std::u16string_view word) {
  const auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; };
  // The sizes are compared first because std::equal reads as many characters of word as text has.
  return text.size() == word.size() &&
         std::equal(text.begin(), text.end(), word.begin(),
                    [&](char16_t a, char16_t b) { return lower(a) == lower(b); });
}

}  // namespace

bool ParseBooleanText(std::u16string_view text) {
  // "-0" and "000" are false, "+10" is true. No number is built, so a long text cannot overflow.
  if (IsDecimalInteger(text)) {
    // Any non-zero digit makes the number non-zero, however long the text.
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= u'1' && c <= u'9'; });
  }
  if (EqualsIgnoringAsciiCase(text, u"true")) return true;
  if (EqualsIgnoringAsciiCase(text, u"false")) return false;
  throw UserError("'" + ToUtf8(text) + "' is not a valid boolean value");
}

std::optional<UserError> ReadLogbookFlag(Desktop& desktop, ProgramState& state) {
  // Set before anything can return, so each early exit, and a throw from the parser, leaves it
  // false.
  state.ShowOmniRigInLogbook = false;
  const std::optional<std::u16string> text =
      desktop.ReadUserRegistryString(kLogbookSettingsKey, kShowOmniRigValue);
  if (!text || text->empty()) return std::nullopt;
  try {
    state.ShowOmniRigInLogbook = ParseBooleanText(*text);
  } catch (const UserError& error) {
    return error;
  }
  return std::nullopt;
}

}  // namespace spotwright
