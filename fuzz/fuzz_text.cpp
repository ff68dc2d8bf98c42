/*
 * Turns raw fuzz bytes into UTF-16 text, and cuts or tests such text for the fuzz targets; the
 * functions share no state, so they can be called in any order.
 */
#include "fuzz_text.h"

#include "core/text.h"

namespace spotwright::fuzz {

std::u16string TextFromBytes(const std::uint8_t* data, std::size_t size) {
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    std::u16string units;
    // An odd byte at the end is dropped: FF FE 41 00 42 has size 5, so the loop stops at i = 4 and
    // gives just "A".
    for (std::size_t i = 2; i + 1 < size; i += 2) {
      units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    }
    return units;
  }
  return FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
}

std::vector<std::u16string> SplitAt(std::u16string_view text, char16_t separator) {
  std::vector<std::u16string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    // Even an empty text gives one empty part, so callers may read element 0 unchecked.
    parts.emplace_back(text.substr(start, end == std::u16string_view::npos ? end : end - start));
    if (end == std::u16string_view::npos) return parts;
    start = end + 1;
  }
}

std::vector<std::u16string> SplitLines(std::u16string_view text) { return SplitAt(text, u'\n'); }

bool HasUnpairedSurrogate(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        // Steps over the low half, which the next round would otherwise take for a lone one.
        ++i;
      } else {
        return true;
      }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

std::optional<std::string> AsciiOf(std::u16string_view text) {
  std::string ascii;
  for (const char16_t unit : text) {
    if (unit > 0x7F) return std::nullopt;
    ascii += static_cast<char>(unit);
  }
  return ascii;
}

}  // namespace spotwright::fuzz
