// A node's text as Spotwright shows and journals it: plain printable ASCII on one line, blanks
// run together, cut to a sane length. The node is a stranger, so its words are only ever shown,
// never acted on (the journal adds its own guard against cells a spreadsheet would take for a
// formula).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace spotwright {

inline constexpr std::size_t kMaxNodeTextChars = 120;

// Every byte that is no printable ASCII becomes "?", blanks (space, tab) run together into one
// space, the ends are trimmed, and a text longer than 120 characters is cut to 117 and "...".
std::string PlainNodeText(std::string_view line);

}  // namespace spotwright
