// The program's number format on arbitrary text (fuzz_text.h: UTF-8, or UTF-16 after an FF FE
// mark), one number a line; the input's first eight bytes also serve as the bits of a double.
//
// - ParseFloat takes exactly the decimal numbers a plain reference grammar takes, with the value
//   the C library's strtod gives them in the "C" locale, and refuses everything else with a
//   UserError naming the text.
// - FormatGeneral writes only digits, ".", "E", "+" and "-" (never "," or anything of a locale),
//   at most 15 significant digits and no trailing zeros, scientific notation only for values
//   that need 16 digits before the point or are below 0.00001, and the text reads back through
//   ParseFloat as the value rounded to 15 significant digits.

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/text.h"
#include "core/user_error.h"
#include "fuzz_check.h"
#include "fuzz_text.h"
#include "spots/number_format.h"

namespace {

using spotwright::fuzz::AsciiOf;
using spotwright::fuzz::Require;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// sign? digits* ("." digits*)? with a digit somewhere in the mantissa, then (e|E sign? digits+)?
bool ReferenceGrammar(std::string_view text) {
  enum State {
    kStart,
    kSign,
    kWhole,
    kPoint,
    kFraction,
    kE,
    kExponentSign,
    kExponent
  } state = kStart;
  bool mantissa_digit = false;
  for (const char c : text) {
    if (IsDigit(c)) {
      if (state == kStart || state == kSign || state == kWhole)
        state = kWhole, mantissa_digit = true;
      else if (state == kPoint || state == kFraction)
        state = kFraction, mantissa_digit = true;
      else
        state = kExponent;
    } else if (c == '+' || c == '-') {
      if (state == kStart)
        state = kSign;
      else if (state == kE)
        state = kExponentSign;
      else
        return false;
    } else if (c == '.') {
      if (state == kStart || state == kSign || state == kWhole)
        state = kPoint;
      else
        return false;
    } else if (c == 'e' || c == 'E') {
      if (!mantissa_digit || state == kE || state == kExponentSign || state == kExponent)
        return false;
      state = kE;
    } else {
      return false;
    }
  }
  return mantissa_digit && state != kE && state != kExponentSign;
}

struct Strtod {
  double value;
  bool out_of_range;
};

Strtod ReferenceValue(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return {value, errno == ERANGE};
}

// The text's shape: "-"? then digits with an optional fraction that does not end in "0", or a
// mantissa "d" or "d.ddd" (not ending in "0"), "E", a sign and an exponent without leading zeros.
// Returns the count of significant digits, or nothing when the shape is wrong.
std::optional<std::size_t> SignificantDigitsOfGeneral(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  const std::size_t e = text.find('E');
  std::string_view mantissa = text.substr(0, e);
  if (e != std::string_view::npos) {
    const std::string_view exponent = text.substr(e + 1);
    if (exponent.size() < 2 || (exponent[0] != '+' && exponent[0] != '-')) return std::nullopt;
    if (exponent[1] == '0') return std::nullopt;
    for (const char c : exponent.substr(1)) {
      if (!IsDigit(c)) return std::nullopt;
    }
    if (mantissa.empty() || mantissa[0] == '0' || (mantissa.size() > 1 && mantissa[1] != '.'))
      return std::nullopt;
  }
  const std::size_t point = mantissa.find('.');
  if (point != std::string_view::npos && (point + 1 == mantissa.size() || mantissa.back() == '0'))
    return std::nullopt;
  if (mantissa.empty() || mantissa[0] == '.') return std::nullopt;
  if (mantissa.size() > 1 && mantissa[0] == '0' && mantissa[1] != '.') return std::nullopt;
  std::string digits;
  for (const char c : mantissa) {
    if (IsDigit(c))
      digits += c;
    else if (c != '.')
      return std::nullopt;
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos)
    return digits == "0" ? std::optional<std::size_t>(1) : std::nullopt;
  digits = digits.substr(first);
  // Trailing zeros of a whole number are places, not digits.
  if (point == std::string_view::npos) digits = digits.substr(0, digits.find_last_not_of('0') + 1);
  return digits.size();
}

void CheckFormat(double value) {
  const std::u16string formatted = spotwright::FormatGeneral(value);
  if (std::isnan(value)) return Require(formatted == u"NAN", "not a number is written NAN");
  if (std::isinf(value))
    return Require(formatted == (value < 0 ? u"-INF" : u"INF"), "infinities are named");

  const std::optional<std::string> ascii = AsciiOf(formatted);
  Require(ascii.has_value(), "the general format is ASCII");
  Require(ascii->find_first_not_of("0123456789.E+-") == std::string::npos,
          "the general format holds digits, '.', 'E' and signs only");
  const std::optional<std::size_t> significant = SignificantDigitsOfGeneral(*ascii);
  Require(significant.has_value(), "the general format has its shape");
  Require(*significant <= 15, "the general format has at most 15 significant digits");

  char rounded_text[64];
  std::snprintf(rounded_text, sizeof rounded_text, "%.14e", value == 0 ? 0.0 : value);
  const Strtod rounded = ReferenceValue(rounded_text);
  const int exponent = std::atoi(std::strchr(rounded_text, 'e') + 1);
  Require((ascii->find('E') != std::string::npos) == (exponent >= 15 || exponent < -5),
          "scientific notation exactly from 16 digits before the point or below 0.00001");
  if (rounded.out_of_range && std::isinf(rounded.value)) {
    // Within half a unit of the 15th digit of the largest double, the rounded value lies beyond
    // the double range; the text must still be that rounded value.
    Require(std::strtold(ascii->c_str(), nullptr) == std::strtold(rounded_text, nullptr),
            "the general format is the value rounded to 15 significant digits");
    return;
  }
  long double read_back = 0;
  try {
    read_back = spotwright::ParseFloat(formatted);
  } catch (const spotwright::UserError&) {
    Require(false, "the general format reads back through ParseFloat");
  }
  Require(static_cast<double>(read_back) == rounded.value,
          "the general format reads back as the value to 15 digits");
}

void CheckParse(std::u16string_view text) {
  const std::optional<std::string> ascii = AsciiOf(text);
  const bool grammatical = ascii && ReferenceGrammar(*ascii);
  const Strtod reference = grammatical ? ReferenceValue(*ascii) : Strtod{0, false};
  try {
    const double value = static_cast<double>(spotwright::ParseFloat(text));
    Require(grammatical, "ParseFloat takes only decimal numbers");
    Require(std::isfinite(value), "ParseFloat gives finite values");
    Require(value == reference.value, "ParseFloat reads the value strtod reads");
    CheckFormat(value);
  } catch (const spotwright::UserError& error) {
    // what() is a C string: a text holding a NUL shows up to there.
    const std::string message =
        "'" + spotwright::ToUtf8(text) + "' is not a valid floating point value";
    Require(std::string_view(error.what()) == std::string_view(message.c_str()),
            "ParseFloat's message names the text");
    Require(!grammatical || reference.out_of_range,
            "ParseFloat refuses only what is not a number in range");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const std::u16string& line :
       spotwright::fuzz::SplitLines(spotwright::fuzz::TextFromBytes(data, size))) {
    CheckParse(line);
  }
  if (size >= sizeof(double)) {
    double bits = 0;
    std::memcpy(&bits, data, sizeof bits);
    CheckFormat(bits);
  }
  return 0;
}
