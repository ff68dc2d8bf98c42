/*
 * Resolves a parsed window path from left to right: the first step picks a top-level window, and
 * each later step picks a direct child of the window found so far. The walk stops with nullptr at
 * the first step that matches nothing.
 */
#include "wintool/window_finder_win.h"

#include <vector>

#include "wintool/window_access_win.h"
#include "wintool/window_path.h"

namespace spotwright::wintool {
namespace {

bool Matches(HWND window, const PathStep& step) {
  // The class is checked first because it needs no message to the window, whereas reading the
  // title may wait for a slow one.
  if (step.window_class != L"*" && !SameClassName(ClassNameOf(window), step.window_class)) {
    return false;
  }
  if (!step.title) return true;
  const auto text = TextOf(window);
  return text && *text == *step.title;
}

HWND NthMatch(const std::vector<HWND>& candidates, const PathStep& step) {
  int remaining = step.index;
  for (HWND candidate : candidates) {
    // Only matches count down: with index 2 the first match leaves 1 and the second reaches 0 and
    // is returned.
    if (Matches(candidate, step) && --remaining == 0) return candidate;
  }
  return nullptr;
}

HWND HandleStep(const PathStep& step) {
  HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(*step.handle));
  return IsWindow(window) ? window : nullptr;
}

HWND FindTopLevel(const PathStep& step) {
  if (step.handle) return HandleStep(step);
  if (step.index == 1 && !step.title && step.window_class != L"*") {
    return FindWindowW(step.window_class.c_str(), nullptr);
  }
  return NthMatch(TopLevelWindows(), step);
}

}  // namespace

HWND ResolveWindow(std::wstring_view argument) {
  const auto steps = ParseWindowPath(argument);
  if (!steps) return nullptr;
  HWND window = FindTopLevel(steps->front());
  for (std::size_t i = 1; window != nullptr && i < steps->size(); ++i) {
    const PathStep& step = (*steps)[i];
    if (step.handle) {
      HWND child = HandleStep(step);
      // A handle inside a path must still be a child of the window before it; an existing window
      // elsewhere is rejected.
      window = child != nullptr && GetParent(child) == window ? child : nullptr;
    } else {
      window = NthMatch(ChildrenOf(window), step);
    }
  }
  return window;
}

}  // namespace spotwright::wintool
