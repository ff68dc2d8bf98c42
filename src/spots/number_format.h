// The one number format of the program: "." as decimal separator, no thousands separator,
// whatever the system's or the C library's locale says.
#pragma once

#include <string>
#include <string_view>

namespace spotwright {

// The general format: the shortest text with at most 15 significant digits, no trailing zeros,
// no decimal point for whole numbers. Scientific notation only when the rounded value has more
// than 15 digits before the point or is non-zero and below 0.00001 in size; it is written as
// mantissa, "E", sign and exponent without leading zeros: "1.5E-6", "1.23456789012346E+20".
// Values are handled at double precision (15 digits never need more); a value outside the
// double range, or not a number, is written "INF", "-INF" or "NAN".
std::u16string FormatGeneral(long double value);

// Reads a decimal number: optional sign, digits with an optional "." fraction (at least one
// digit in all), optional exponent "E"/"e" with optional sign and digits. Any other text (empty,
// blanks, "," as separator, "inf", "nan", hexadecimal) and values beyond the double range throw
// UserError("'<text>' is not a valid floating point value"). The caller trims.
long double ParseFloat(std::u16string_view text);

}  // namespace spotwright
