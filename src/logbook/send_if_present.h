// Messages to windows of other programs that may have gone: a missing window (0) receives
// nothing, and the caller carries on with its next step.
#pragma once

#include <cstdint>

#include "desktop/desktop.h"

namespace spotwright {

// Sends unless `window` is 0 (then nothing is delivered).
inline Sent SendIfPresent(Desktop& desktop, WindowHandle window, std::uint32_t message,
                          std::uintptr_t wparam, std::intptr_t lparam) {
  return window == 0 ? Sent{} : desktop.Send(window, message, wparam, lparam);
}

// A left click as the logbook takes it from a user, unless `window` is 0: the button-down, then
// the button-up only when the button-down was delivered, with the same patience. A button-up
// on its own, or one given up on sooner, would leave the control holding the mouse or a dialog
// half changed. True when the whole click was delivered.
inline bool SendClickIfPresent(Desktop& desktop, WindowHandle window, std::uintptr_t down_wparam,
                               std::uintptr_t up_wparam, std::intptr_t point) {
  const Sent down = SendIfPresent(desktop, window, msg::kLButtonDown, down_wparam, point);
  if (!down.delivered) return false;
  return desktop.SendWithPatience(window, msg::kLButtonUp, up_wparam, point, down.patience_ms)
      .delivered;
}

// Posts unless `window` is 0.
inline void PostIfPresent(Desktop& desktop, WindowHandle window, std::uint32_t message,
                          std::uintptr_t wparam, std::intptr_t lparam) {
  if (window != 0) desktop.Post(window, message, wparam, lparam);
}

}  // namespace spotwright
