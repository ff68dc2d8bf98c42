// The main window's place on the screen, as the settings file keeps it.
//
// Portable: window_placement_win.* implements it over the window's HWND; tests use a fake.
// Every rectangle and point is in screen pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace spotwright {

struct ScreenPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const ScreenRect&) const = default;
};

struct ScreenSize {
  int width = 0;
  int height = 0;
};

// What the system keeps of a window's placement.
struct Placement {
  std::uint32_t flags = 0;     // WPF_* flags
  std::uint32_t show_cmd = 0;  // SW_* show state
  ScreenPoint min_position;    // where the window sits when minimised
  ScreenPoint max_position;    // where the window sits when maximised
  ScreenRect normal;           // the window's rectangle in its normal (restored) state
};

// One display: its whole area and the part of it not taken by task bars.
struct Monitor {
  ScreenRect bounds;
  ScreenRect work_area;
};

class WindowPlacement {
 public:
  virtual ~WindowPlacement() = default;

  virtual Placement Current() const = 0;
  // Sets the flags, the minimised and maximised positions and the normal rectangle; the
  // window's show state (hidden, normal, minimised) stays as it is.
  virtual void Apply(const Placement& placement) = 0;

  // Whether the application as a whole is minimised (its window is iconic).
  virtual bool IsApplicationMinimized() const = 0;
  // The screen's pixels per inch (96 at 100 %).
  virtual int ScreenPixelsPerInch() const = 0;
  // The primary screen's size in pixels.
  virtual ScreenSize PrimaryScreenSize() const = 0;
  // The displays attached now.
  virtual std::vector<Monitor> Monitors() const = 0;
};

}  // namespace spotwright
