// UTF-16 to UTF-8 for the texts the program hands us, and cutting UTF-8 to a byte budget.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace spotwright::psk {

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// The longest prefix of `text` of at most `max_bytes` bytes that ends on a character boundary.
std::string_view CutUtf8(std::string_view text, std::size_t max_bytes);

}  // namespace spotwright::psk
