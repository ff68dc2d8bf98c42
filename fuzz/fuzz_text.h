// Turns fuzz input into the program's UTF-16 texts. Seed files are plain UTF-8 so they stay
// readable; an input starting with the UTF-16LE byte order mark FF FE is taken unit by unit
// instead, which is how the fuzzer reaches unpaired surrogates and other units UTF-8 can not carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spotwright::fuzz {

std::u16string TextFromBytes(const std::uint8_t* data, std::size_t size);

// The text cut at every '\n' (an input of N line feeds gives N + 1 lines).
std::vector<std::u16string> SplitLines(std::u16string_view text);

// The text cut at every `separator`.
std::vector<std::u16string> SplitAt(std::u16string_view text, char16_t separator);

// Whether the text holds a high surrogate not followed by a low one, or a low one on its own.
bool HasUnpairedSurrogate(std::u16string_view text);

// The text as 8-bit characters when it is all ASCII; nothing otherwise.
std::optional<std::string> AsciiOf(std::u16string_view text);

}  // namespace spotwright::fuzz
