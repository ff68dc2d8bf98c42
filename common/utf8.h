// UTF-16 <-> UTF-8, the one conversion of the program and PSKReporter.dll.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace spotwright {

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::u16string FromUtf8(std::string_view text);

// The longest prefix of `text` of at most `max_bytes` bytes that ends on a character boundary.
std::string_view CutUtf8(std::string_view text, std::size_t max_bytes);

}  // namespace spotwright
