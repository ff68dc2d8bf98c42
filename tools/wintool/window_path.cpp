/*
 * Parses the text that names a window into steps, and numbers into integers. ParseWindowPath cuts
 * at each slash and hands the pieces to ParseStep, which recognises a handle or splits off index,
 * title and class. One bad piece rejects the whole path, so a returned list has at least one step.
 */
#include "wintool/window_path.h"

namespace spotwright::wintool {
namespace {

bool AllDigits(std::wstring_view text) {
  if (text.empty()) return false;
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
  }
  return true;
}

std::optional<PathStep> ParseStep(std::wstring_view text) {
  if (text.empty()) return std::nullopt;
  PathStep step;
  if (AllDigits(text)) {
    const auto handle = ParseNumber(text);
    // Zero is refused, as it is no window. Only plain digits get here: "0x10" in a path is taken
    // as a class name.
    if (!handle || *handle <= 0) return std::nullopt;
    step.handle = static_cast<unsigned long long>(*handle);
    return step;
  }
  // "#n" at the end counts matches; a '#' that starts the text belongs to a class such as
  // "#32770".
  const auto hash = text.rfind(L'#');
  // The index is cut off before the title is looked for, so "TGroupBox:Log#2" gives title "Log"
  // and index 2. With "#32770#2" the last '#' counts, leaving class "#32770". A tail that is not
  // all digits, as in "Edit:a#b", stays in the title.
  if (hash != std::wstring_view::npos && hash > 0 && AllDigits(text.substr(hash + 1))) {
    const auto index = ParseNumber(text.substr(hash + 1));
    if (!index || *index < 1 || *index > 100000) return std::nullopt;
    step.index = static_cast<int>(*index);
    text = text.substr(0, hash);
  }
  // The first colon splits, so a title may contain more of them. "Edit:" asks for an empty title,
  // unlike "Edit", which accepts any.
  const auto colon = text.find(L':');
  if (colon != std::wstring_view::npos) {
    step.title = std::wstring(text.substr(colon + 1));
    text = text.substr(0, colon);
  }
  if (text.empty()) return std::nullopt;
  step.window_class = std::wstring(text);
  return step;
}

}  // namespace

std::optional<std::vector<PathStep>> ParseWindowPath(std::wstring_view path) {
  std::vector<PathStep> steps;
  for (;;) {
    // A slash always separates, so a title cannot contain one. A trailing slash leaves an empty
    // last step, which is rejected.
    const auto slash = path.find(L'/');
    auto step = ParseStep(path.substr(0, slash));
    if (!step) return std::nullopt;
    steps.push_back(std::move(*step));
    if (slash == std::wstring_view::npos) return steps;
    path = path.substr(slash + 1);
  }
}

std::optional<long long> ParseNumber(std::wstring_view text) {
  bool negative = false;
  if (!text.empty() && text.front() == L'-') {
    negative = true;
    text.remove_prefix(1);
  }
  int base = 10;
  // The prefix needs a digit after it; a bare "0x" stays decimal and fails at the 'x'. "-0x1F"
  // gives 1 * 16 + 15 = 31, then -31.
  if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty() || text.size() > 20) return std::nullopt;
  unsigned long long value = 0;
  for (const wchar_t c : text) {
    unsigned digit;
    if (c >= L'0' && c <= L'9') {
      digit = static_cast<unsigned>(c - L'0');
    } else if (base == 16 && c >= L'a' && c <= L'f') {
      digit = static_cast<unsigned>(c - L'a' + 10);
    } else if (base == 16 && c >= L'A' && c <= L'F') {
      digit = static_cast<unsigned>(c - L'A' + 10);
    } else {
      return std::nullopt;
    }
    if (digit >= static_cast<unsigned>(base)) return std::nullopt;
    value = value * static_cast<unsigned>(base) + digit;
  }
  const auto signed_value = static_cast<long long>(value);
  return negative ? -signed_value : signed_value;
}

}  // namespace spotwright::wintool
