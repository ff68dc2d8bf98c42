// Messages to windows of other programs that may have gone: a missing window (0) receives
// nothing, and the caller carries on with its next step.
#pragma once

#include <cstdint>

#include "desktop/desktop.h"

namespace spotwright {

// Sends unless `window` is 0; returns the answer, or 0 when nothing was sent.
inline std::intptr_t SendIfPresent(Desktop& desktop, WindowHandle window, std::uint32_t message,
                                   std::uintptr_t wparam, std::intptr_t lparam) {
  return window == 0 ? 0 : desktop.Send(window, message, wparam, lparam);
}

// Posts unless `window` is 0.
inline void PostIfPresent(Desktop& desktop, WindowHandle window, std::uint32_t message,
                          std::uintptr_t wparam, std::intptr_t lparam) {
  if (window != 0) desktop.Post(window, message, wparam, lparam);
}

}  // namespace spotwright
