// The settings file's value parsers and writers on arbitrary text (fuzz_text.h: UTF-8, or UTF-16
// after an FF FE mark). The input's first line is the text; the others only feed the defaults of
// the four-number parser.
//
// Round trips, as the settings file goes through them:
// - an edit's text is trimmed, wrapped and written; the profile functions drop the blanks around
//   it and one pair of enclosing quotes; the reader trims: the trimmed text comes back;
// - "True"/"False", integers and four-number positions read back as written.
// And against plain reference readers written here: ParseBool, ParseInt and ParseFourInts take
// exactly the texts the references take, with the same values.

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings_values.h"
#include "core/text.h"
#include "fuzz_check.h"
#include "fuzz_text.h"

namespace {

using spotwright::FourInts;
using spotwright::fuzz::AsciiOf;
using spotwright::fuzz::Require;

// What GetPrivateProfileString does to a stored value: blanks (spaces and tabs) around it go, then
// one pair of matching quotes enclosing it.
std::u16string AsTheProfileFunctionsRead(std::u16string_view stored) {
  const std::size_t first = stored.find_first_not_of(u" \t");
  if (first == std::u16string_view::npos) return u"";
  const std::size_t last = stored.find_last_not_of(u" \t");
  std::u16string_view value = stored.substr(first, last - first + 1);
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == u'"' || value.front() == u'\'')) {
    value = value.substr(1, value.size() - 2);
  }
  return std::u16string(value);
}

std::optional<bool> ReferenceBool(std::u16string_view text) {
  std::optional<std::string> ascii = AsciiOf(spotwright::Trim(text));
  if (!ascii) return std::nullopt;
  for (char& c : *ascii) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
  if (*ascii == "true") return true;
  if (*ascii == "false") return false;
  return std::nullopt;
}

std::optional<std::int32_t> ReferenceInt(std::u16string_view text) {
  std::optional<std::string> ascii = AsciiOf(spotwright::Trim(text));
  if (!ascii || ascii->empty()) return std::nullopt;
  // std::from_chars takes a '-' but no '+'; a sign after a sign is refused.
  std::string_view digits = *ascii;
  if (digits.front() == '+') {
    digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+' || digits.front() == '-') return std::nullopt;
  }
  std::int32_t value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
  if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return std::nullopt;
  return value;
}

FourInts ReferenceFourInts(std::u16string_view text, const FourInts& defaults) {
  FourInts values = defaults;
  std::size_t place = 0;
  std::size_t start = text.find_first_not_of(u", \t");
  while (place < values.size() && start != std::u16string_view::npos) {
    const std::size_t end = text.find_first_of(u", \t", start);
    const std::u16string_view word =
        text.substr(start, end == std::u16string_view::npos ? end : end - start);
    if (const auto number = ReferenceInt(word)) values[place] = *number;
    ++place;
    start = end == std::u16string_view::npos ? end : text.find_first_not_of(u", \t", end);
  }
  return values;
}

FourInts DefaultsFrom(const std::vector<std::u16string>& lines) {
  FourInts defaults{-1, -2, -3, -4};
  for (std::size_t i = 1; i < lines.size() && i <= defaults.size(); ++i) {
    if (const auto number = ReferenceInt(lines[i])) defaults[i - 1] = *number;
  }
  return defaults;
}

void CheckQuoting(std::u16string_view text) {
  Require(spotwright::UnwrapQuoted(spotwright::WrapQuoted(text)) == text,
          "unwrapping undoes wrapping");
  const std::u16string edit = spotwright::Trim(text);
  Require(spotwright::UnwrapQuoted(edit) == AsTheProfileFunctionsRead(edit),
          "UnwrapQuoted reads any value as the profile functions do");
  const std::u16string stored = spotwright::WrapQuoted(edit);
  Require(spotwright::UnwrapQuoted(stored) == AsTheProfileFunctionsRead(stored),
          "UnwrapQuoted reads a stored value as the profile functions do");
  Require(spotwright::Trim(AsTheProfileFunctionsRead(stored)) == edit,
          "an edit's trimmed text reads back");
}

void CheckNumbers(std::u16string_view text, const FourInts& defaults) {
  Require(spotwright::ParseBool(text) == ReferenceBool(text),
          "ParseBool agrees with the reference");
  const std::optional<std::int32_t> number = spotwright::ParseInt(text);
  Require(number == ReferenceInt(text), "ParseInt agrees with the reference");
  if (number)
    Require(spotwright::ParseInt(spotwright::IntText(*number)) == number, "an integer reads back");

  const FourInts four = spotwright::ParseFourInts(text, defaults);
  Require(four == ReferenceFourInts(text, defaults), "ParseFourInts agrees with the reference");
  Require(spotwright::ParseFourInts(spotwright::FourIntsText(four), {0, 0, 0, 0}) == four,
          "a position reads back");
  Require(spotwright::ParseFourInts(spotwright::FourIntsText(defaults), four) == defaults,
          "a position reads back whatever the defaults");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string input = spotwright::fuzz::TextFromBytes(data, size);
  const std::vector<std::u16string> lines = spotwright::fuzz::SplitLines(input);
  CheckQuoting(input);
  CheckNumbers(lines[0], DefaultsFrom(lines));
  Require(spotwright::ParseBool(spotwright::BoolText(!lines[0].empty())) == !lines[0].empty(),
          "a check box's state reads back");
  return 0;
}
