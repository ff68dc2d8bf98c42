#include "settings/window_placement_win.h"

#include <new>
#include <vector>

#include "common/handles_win.h"
#include "core/user_error.h"
#include "common/system_error_win.h"

namespace spotwright {

namespace {

ScreenRect FromRect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }
RECT ToRect(const ScreenRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

[[noreturn]] void ThrowLastError() { throw UserError(SystemErrorText(GetLastError())); }

WINDOWPLACEMENT PlacementOf(HWND window) {
  WINDOWPLACEMENT placement = {};
  // GetWindowPlacement fails unless the length is set beforehand.
  placement.length = sizeof(placement);
  if (!GetWindowPlacement(window, &placement)) ThrowLastError();
  return placement;
}

// The normal rectangle of a placement is in workspace coordinates (the work area's corner is
// the origin) for a window that is not a tool window: the distance between the corners of the
// work area and the whole area of the monitor the rectangle lies on.
POINT WorkspaceOffset(HWND window, const RECT& rect) {
  // With a 40-pixel task bar on the left of a monitor starting at 0, the offset is {40, 0}: a
  // stored left of 100 is 140 on the screen. Tool windows already use screen coordinates.
  if ((GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0) return {0, 0};
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info)) return {0, 0};
  return {info.rcWork.left - info.rcMonitor.left, info.rcWork.top - info.rcMonitor.top};
}

// Called by the system: nothing it throws may leave it (no memory ends the enumeration).
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM monitors) noexcept {
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(monitor, &info)) {
    try {
      reinterpret_cast<std::vector<Monitor>*>(monitors)->push_back(
          {FromRect(info.rcMonitor), FromRect(info.rcWork)});
    } catch (const std::bad_alloc&) {
      return FALSE;
    }
  }
  return TRUE;
}

}  // namespace

Placement WindowPlacementWin::Current() const {
  const WINDOWPLACEMENT system = PlacementOf(window_);
  Placement placement;
  placement.flags = system.flags;
  placement.show_cmd = system.showCmd;
  placement.min_position = {system.ptMinPosition.x, system.ptMinPosition.y};
  placement.max_position = {system.ptMaxPosition.x, system.ptMaxPosition.y};
  RECT rect = {};
  // A window snapped to a screen edge can differ from its stored normal rectangle, so the
  // rectangle on screen is preferred. A minimised or maximised window has to use the stored one.
  if (!IsIconic(window_) && !IsZoomed(window_) && GetWindowRect(window_, &rect)) {
    placement.normal = FromRect(rect);
  } else {
    rect = system.rcNormalPosition;
    const POINT offset = WorkspaceOffset(window_, rect);
    OffsetRect(&rect, offset.x, offset.y);
    placement.normal = FromRect(rect);
  }
  return placement;
}

void WindowPlacementWin::Apply(const Placement& placement) {
  WINDOWPLACEMENT system = PlacementOf(window_);
  // The system ignores ptMinPosition without WPF_SETMINPOSITION. Any other flag in the given
  // placement is dropped.
  system.flags = placement.flags & (WPF_SETMINPOSITION | WPF_RESTORETOMAXIMIZED);
  system.ptMinPosition = {placement.min_position.x, placement.min_position.y};
  system.ptMaxPosition = {placement.max_position.x, placement.max_position.y};
  RECT rect = ToRect(placement.normal);
  const POINT offset = WorkspaceOffset(window_, rect);
  OffsetRect(&rect, -offset.x, -offset.y);
  system.rcNormalPosition = rect;
  // Keep the show state: a hidden window stays hidden until its own show.
  if (!IsWindowVisible(window_)) {
    system.showCmd = SW_HIDE;
  } else if (IsIconic(window_)) {
    // This form, like SW_SHOWNOACTIVATE below, leaves the active window as it is.
    system.showCmd = SW_SHOWMINNOACTIVE;
  } else if (IsZoomed(window_)) {
    system.showCmd = SW_SHOWMAXIMIZED;
  } else {
    system.showCmd = SW_SHOWNOACTIVATE;
  }
  if (!SetWindowPlacement(window_, &system)) ThrowLastError();
}

bool WindowPlacementWin::IsApplicationMinimized() const { return IsIconic(window_) != FALSE; }

int WindowPlacementWin::ScreenPixelsPerInch() const {
  const ScopedDc screen(nullptr);
  // Without a screen DC the answer is 96, meaning 100 % scaling.
  return screen.get() != nullptr ? GetDeviceCaps(screen.get(), LOGPIXELSY)
                                 : USER_DEFAULT_SCREEN_DPI;
}

ScreenSize WindowPlacementWin::PrimaryScreenSize() const {
  return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

std::vector<Monitor> WindowPlacementWin::Monitors() const {
  std::vector<Monitor> monitors;
  // The call returns only after the last callback, so passing a pointer to the local vector is
  // sound.
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

}  // namespace spotwright
