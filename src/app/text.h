// Text helpers shared by every part of the program. All texts are UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace spotwright {

// Removes leading and trailing characters up to and including the space (blanks and
// control characters).
std::u16string Trim(std::u16string_view text);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::u16string FromUtf8(std::string_view text);

// A UTF-16 literal-ish helper for ASCII texts, e.g. Ascii("SSTV").
std::u16string Ascii(std::string_view text);

}  // namespace spotwright
