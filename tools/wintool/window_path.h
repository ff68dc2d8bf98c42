// How wintool's arguments name a window:
//   123456                         a window handle, decimal
//   TMmsstv                        the top-level window of that class (FindWindowW)
//   TMmsstv/TGroupBox:Log/TEdit#5  then, step by step, a direct child: "Class", "Class:Title"
//                                  (exact title), either followed by "#n" for the n-th match
//                                  (from 1) in the children's order; "*" matches any class.
//                                  The first step may also be a handle or "Class:Title#n"
//                                  among the top-level windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spotwright::wintool {

struct PathStep {
  std::wstring window_class;                 // "*": any class
  std::optional<std::wstring> title;         // exact window text, when given
  int index = 1;                             // the n-th match, from 1
  std::optional<unsigned long long> handle;  // the step is a handle
};

// Splits a window path into steps; nullopt when a step is empty or its index is not a
// positive number.
std::optional<std::vector<PathStep>> ParseWindowPath(std::wstring_view path);

// A decimal or 0x-hexadecimal number, optionally negative; nullopt when the text is not one.
std::optional<long long> ParseNumber(std::wstring_view text);

}  // namespace spotwright::wintool
