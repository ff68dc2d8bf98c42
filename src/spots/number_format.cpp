#include "spots/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "core/text.h"
#include "core/user_error.h"

namespace spotwright {

namespace {

constexpr int kSignificantDigits = 15;
// Below 10^-5 (exponent -6 and less) a value is written in scientific notation.
constexpr int kSmallestFixedExponent = -5;

// The value rounded to 15 significant digits: its digits without trailing zeros and the
// decimal exponent of the first digit (value = 0.d1d2d3... × 10^(exponent + 1)).
struct RoundedDigits {
  std::string digits;
  int exponent = 0;
};

RoundedDigits RoundToSignificantDigits(double magnitude) {
  // "d.dddddddddddddde±x", rounded correctly by the C library's printf (on Windows MinGW's own,
  // linked in, not the system's). Its decimal point is the C locale's: only the digits are read.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*e", kSignificantDigits - 1, magnitude);
  const std::string_view text(buffer);
  const std::size_t e = text.find('e');

  RoundedDigits rounded;
  for (char c : text.substr(0, e)) {
    if (c >= '0' && c <= '9') rounded.digits += c;
  }
  while (rounded.digits.size() > 1 && rounded.digits.back() == '0') rounded.digits.pop_back();
  const std::string_view exponent = text.substr(e + 1);
  std::from_chars(exponent.data() + (exponent.front() == '+' ? 1 : 0),
                  exponent.data() + exponent.size(), rounded.exponent);
  return rounded;
}

std::string Scientific(const RoundedDigits& rounded) {
  std::string text(1, rounded.digits.front());
  if (rounded.digits.size() > 1) text += "." + rounded.digits.substr(1);
  text += rounded.exponent < 0 ? "E-" : "E+";
  text += std::to_string(std::abs(rounded.exponent));
  return text;
}

std::string Fixed(const RoundedDigits& rounded) {
  const std::string& digits = rounded.digits;
  if (rounded.exponent < 0) {
    return "0." + std::string(static_cast<std::size_t>(-rounded.exponent - 1), '0') + digits;
  }
  const auto whole_digits = static_cast<std::size_t>(rounded.exponent) + 1;
  if (digits.size() <= whole_digits) return digits + std::string(whole_digits - digits.size(), '0');
  return digits.substr(0, whole_digits) + "." + digits.substr(whole_digits);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Whether the text is sign, digits, optional fraction, optional exponent and nothing else.
bool IsDecimalNumber(std::u16string_view text) {
  std::size_t i = 0;
  auto skip_digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  std::size_t mantissa_digits = skip_digits();
  if (i < text.size() && text[i] == u'.') {
    ++i;
    mantissa_digits += skip_digits();
  }
  if (mantissa_digits == 0) return false;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    if (skip_digits() == 0) return false;
  }
  return i == text.size();
}

[[noreturn]] void ThrowNotANumber(std::u16string_view text) {
  throw UserError("'" + ToUtf8(text) + "' is not a valid floating point value");
}

}  // namespace

std::u16string FormatGeneral(long double value) {
  const double number = static_cast<double>(value);
  if (std::isnan(number)) return u"NAN";
  if (std::isinf(number)) return number < 0 ? u"-INF" : u"INF";
  if (number == 0) return u"0";

  const RoundedDigits rounded = RoundToSignificantDigits(std::fabs(number));
  const bool scientific =
      rounded.exponent >= kSignificantDigits || rounded.exponent < kSmallestFixedExponent;
  const std::string text =
      (number < 0 ? "-" : "") + (scientific ? Scientific(rounded) : Fixed(rounded));
  return Ascii(text);
}

long double ParseFloat(std::u16string_view text) {
  if (!IsDecimalNumber(text)) ThrowNotANumber(text);
  // Checked above to be ASCII; std::from_chars takes no "+" sign.
  std::string ascii = ToUtf8(text);
  if (ascii.front() == '+') ascii.erase(0, 1);
  double value = 0;
  const auto result =
      std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, std::chars_format::general);
  if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size()) ThrowNotANumber(text);
  return value;
}

}  // namespace spotwright
