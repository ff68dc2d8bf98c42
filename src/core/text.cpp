/*
 * Trims and widens short texts; a text of blanks alone trims to an empty string, since the two
 * ends never cross.
 */
#include "core/text.h"

namespace spotwright {

std::u16string Trim(std::u16string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && text[first] <= u' ') ++first;
  while (last > first && text[last - 1] <= u' ') --last;
  return std::u16string(text.substr(first, last - first));
}

std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

}  // namespace spotwright
