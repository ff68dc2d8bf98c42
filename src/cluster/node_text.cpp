/*
 * Builds the text in one pass, holding a blank back until another character follows, so none is
 * left at the end.
 */
#include "cluster/node_text.h"

namespace spotwright {

std::string PlainNodeText(std::string_view line) {
  std::string text;
  bool blank = false;
  for (const char byte : line) {
    if (byte == ' ' || byte == '\t') {
      blank = !text.empty();
      continue;
    }
    if (blank) text.push_back(' ');
    blank = false;
    const bool printable = byte > ' ' && byte < 0x7f;
    text.push_back(printable ? byte : '?');
    // Stops once the text is known to be too long; exactly 120 characters stay whole.
    if (text.size() > kMaxNodeTextChars) break;
  }
  if (text.size() > kMaxNodeTextChars) {
    text.resize(kMaxNodeTextChars - 3);
    text += "...";
  }
  return text;
}

}  // namespace spotwright
