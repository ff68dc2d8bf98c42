#include "spots/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>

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

// Digits beyond these change the rounding only the way one more non-zero digit does: the
// number halfway between two neighbouring doubles never has more than 769 significant digits.
constexpr std::size_t kMostSignificantDigits = 800;
// A number whose first significant digit stands further than this from the point is outside the
// double range (above 10^308, or below 10^-324 and so rounded to zero) whatever digits follow.
constexpr std::int64_t kFurthestPoint = 1000;
constexpr std::int64_t kLargestExponentRead = 100'000'000'000'000'000;

// A decimal number as its significant digits d1 d2 ... dn (d1 and dn not zero; none for zero)
// and the place of the point: the number is 0.d1d2...dn × 10^point.
struct Digits {
  bool negative = false;
  std::string digits;
  std::int64_t point = 0;
};

// The digits of a text that IsDecimalNumber accepted.
Digits SignificantDigits(std::u16string_view text) {
  Digits result;
  std::size_t i = 0;
  if (text[i] == u'+' || text[i] == u'-') result.negative = text[i++] == u'-';
  std::int64_t point = 0;
  bool after_point = false;
  bool dropped_non_zero = false;
  for (; i < text.size() && (IsDigit(text[i]) || text[i] == u'.'); ++i) {
    const char16_t c = text[i];
    if (c == u'.') {
      after_point = true;
      continue;
    }
    if (result.digits.empty() && c == u'0') {
      if (after_point) --point;  // a leading zero after the point
      continue;
    }
    if (!after_point) ++point;
    if (result.digits.size() < kMostSignificantDigits) {
      result.digits += static_cast<char>(c);
    } else if (c != u'0') {
      dropped_non_zero = true;
    }
  }
  if (dropped_non_zero) result.digits += '1';
  while (!result.digits.empty() && result.digits.back() == '0') result.digits.pop_back();
  if (i < text.size()) {  // the exponent
    ++i;
    bool negative_exponent = false;
    if (text[i] == u'+' || text[i] == u'-') negative_exponent = text[i++] == u'-';
    std::int64_t exponent = 0;
    for (; i < text.size(); ++i) {
      // Read no further than 10^18: no text has enough digits to bring the point back from there.
      if (exponent < kLargestExponentRead) exponent = exponent * 10 + (text[i] - u'0');
    }
    point += negative_exponent ? -exponent : exponent;
  }
  result.point = std::clamp<std::int64_t>(point, -kFurthestPoint, kFurthestPoint);
  return result;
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
  const Digits digits = SignificantDigits(text);
  if (digits.digits.empty()) return digits.negative ? -0.0 : 0.0;
  // strtod rounds correctly (on Windows MinGW's own, linked in, not the system's) and is given
  // no decimal point, the one character of the text it would take from the C locale.
  const auto exponent = digits.point - static_cast<std::int64_t>(digits.digits.size());
  const std::string number =
      (digits.negative ? "-" : "") + digits.digits + "e" + std::to_string(exponent);
  const double value = std::strtod(number.c_str(), nullptr);
  // Beyond the double range: too large, or so small that it rounds to zero.
  if (std::isinf(value) || value == 0) ThrowNotANumber(text);
  return value;
}

}  // namespace spotwright
