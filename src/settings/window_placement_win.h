// The main window's placement on Windows.
#pragma once

#include <windows.h>

#include "settings/window_placement.h"

namespace spotwright {

// Works on a window it does not own. Throws UserError with the system's message when the
// system refuses to give or take the window's placement.
class WindowPlacementWin : public WindowPlacement {
 public:
  explicit WindowPlacementWin(HWND window) : window_(window) {}

  Placement Current() const override;
  void Apply(const Placement& placement) override;
  bool IsApplicationMinimized() const override;
  int ScreenPixelsPerInch() const override;
  ScreenSize PrimaryScreenSize() const override;
  std::vector<Monitor> Monitors() const override;

 private:
  HWND window_;
};

}  // namespace spotwright
