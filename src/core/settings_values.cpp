/*
 * Converts settings between typed values and their stored text. The parsers report unusable text
 * as nullopt instead of throwing, and ParseFourInts relies on that to keep a default for just the
 * number that failed. Wrapping and unwrapping quotes are a pair and must change together.
 */
#include "core/settings_values.h"

#include <limits>

#include "core/text.h"

namespace spotwright {

namespace {

bool EnclosedBy(std::u16string_view value, char16_t quote, std::size_t min_length) {
  // The size test comes first because front() and back() need a non-empty text; callers must
  // therefore pass a minimum of at least 1.
  return value.size() >= min_length && value.front() == quote && value.back() == quote;
}

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

bool EqualsIgnoringCase(std::u16string_view text, std::u16string_view lower_ascii) {
  if (text.size() != lower_ascii.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (AsciiLower(text[i]) != lower_ascii[i]) return false;
  }
  return true;
}

bool IsSeparator(char16_t c) { return c == u',' || c == u' ' || c == u'\t'; }

}  // namespace

std::u16string WrapQuoted(std::u16string_view value) {
  // With a minimum of 1, a lone quote counts as enclosed: " is stored as three quotes, and
  // removing the outer pair gives it back.
  if (EnclosedBy(value, u'"', 1) || EnclosedBy(value, u'\'', 1)) {
    return u"\"" + std::u16string(value) + u"\"";
  }
  return std::u16string(value);
}

std::u16string UnwrapQuoted(std::u16string_view value) {
  // Two characters are the least that form a pair; with one, size() - 2 would wrap around.
  if (EnclosedBy(value, u'"', 2) || EnclosedBy(value, u'\'', 2)) {
    return std::u16string(value.substr(1, value.size() - 2));
  }
  return std::u16string(value);
}

std::u16string BoolText(bool value) { return value ? u"True" : u"False"; }

std::optional<bool> ParseBool(std::u16string_view text) {
  const std::u16string trimmed = Trim(text);
  if (EqualsIgnoringCase(trimmed, u"true")) return true;
  if (EqualsIgnoringCase(trimmed, u"false")) return false;
  return std::nullopt;
}

std::optional<std::int32_t> ParseInt(std::u16string_view text) {
  const std::u16string trimmed = Trim(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < trimmed.size() && (trimmed[i] == u'-' || trimmed[i] == u'+')) {
    negative = trimmed[i] == u'-';
    ++i;
  }
  if (i == trimmed.size()) return std::nullopt;
  std::int64_t magnitude = 0;
  for (; i < trimmed.size(); ++i) {
    if (trimmed[i] < u'0' || trimmed[i] > u'9') return std::nullopt;
    magnitude = magnitude * 10 + (trimmed[i] - u'0');
    // One more than the maximum is let through because -2147483648 has that magnitude. Testing
    // after each digit also stops long input before the 64-bit value can overflow.
    if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  // Without a minus sign, 2147483648 passes the loop and is turned down here.
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::u16string IntText(std::int64_t value) { return Ascii(std::to_string(value)); }

FourInts ParseFourInts(std::u16string_view text, const FourInts& defaults) {
  FourInts values = defaults;
  std::size_t place = 0;
  std::size_t i = 0;
  while (place < values.size()) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    if (i == text.size()) break;
    const std::size_t start = i;
    while (i < text.size() && !IsSeparator(text[i])) ++i;
    // A word that fails to parse still uses up its place: "10,x,30" with defaults 1,2,3,4 gives
    // 10,2,30,4.
    if (const auto number = ParseInt(text.substr(start, i - start))) values[place] = *number;
    ++place;
  }
  return values;
}

std::u16string FourIntsText(const FourInts& values) {
  std::u16string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i != 0) text += u',';
    text += IntText(values[i]);
  }
  return text;
}

std::u16string KeyForScreen(std::u16string_view key, int width, int height) {
  return std::u16string(key) + u"(" + IntText(width) + u"x" + IntText(height) + u")";
}

}  // namespace spotwright
