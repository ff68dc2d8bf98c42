// Text helpers shared by every part of the program. All texts are UTF-16.
#pragma once

#include <string>
#include <string_view>

#include "common/utf8.h"  // ToUtf8, FromUtf8

namespace spotwright {

// Removes leading and trailing characters up to and including the space (blanks and
// control characters).
std::u16string Trim(std::u16string_view text);

// A UTF-16 literal-ish helper for ASCII texts, e.g. Ascii("SSTV").
std::u16string Ascii(std::string_view text);

}  // namespace spotwright
