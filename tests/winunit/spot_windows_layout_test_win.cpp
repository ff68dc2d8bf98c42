// The spot history window and the spotting settings dialog laid out in this process, at 96 and
// at 144 DPI (the second as a change of DPI tells it), with the fonts the system has: every
// caption and line of text fits its control, the controls lie inside the window and apart
// (the servers' group box holds its own), and each window has one font. And every window,
// the main one too, fits the work area of each screen and DPI an operator may have: 1280 x 800
// at 96, 120 and 144 DPI, 1024 x 768 at 96 and 120, 2560 x 1600 at 192 (these tests run on a
// 1280 x 800 screen: there the windows also lie within its work area).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "history/spot_history.h"
#include "journal/journal_tail.h"
#include "recording_window_win.h"
#include "windows/form_layout_win.h"
#include "windows/history_window_win.h"
#include "windows/key_route_win.h"
#include "windows/spotting_settings_dialog_win.h"

namespace spotwright::wintest {
namespace {

std::wstring TextOf(HWND control) {
  wchar_t text[1024] = {};
  GetWindowTextW(control, text, 1024);
  std::wstring caption = text;
  std::erase(caption, L'&');
  return caption;
}

RECT RectInParent(HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The height `text` takes in the control's font, broken into lines of its width.
SIZE TextIn(HWND control, const std::wstring& text, bool wrap) {
  HDC dc = GetDC(control);
  const HGDIOBJ before =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT rect = RectInParent(control);
  rect = {0, 0, wrap ? rect.right - rect.left : 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
            DT_CALCRECT | DT_NOPREFIX | (wrap ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, before);
  ReleaseDC(control, dc);
  return {rect.right, rect.bottom};
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

BOOL CALLBACK AddChild(HWND child, LPARAM children) {
  reinterpret_cast<std::vector<HWND>*>(children)->push_back(child);
  return TRUE;
}

bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

// Every visible control of `window`: its text fits, it lies in the client area, no two overlap
// but in a group box, and all have the window's one font.
void ExpectNothingCut(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(window, AddChild, reinterpret_cast<LPARAM>(&children));
  RECT client;
  GetClientRect(window, &client);
  std::set<LRESULT> fonts;
  std::vector<std::pair<HWND, RECT>> placed;
  for (HWND child : children) {
    if (GetParent(child) != window || !IsWindowVisible(child)) continue;
    const RECT rect = RectInParent(child);
    const std::wstring kind = ClassOf(child);
    const std::wstring text = TextOf(child);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    SCOPED_TRACE(std::string(kind.begin(), kind.end()) + " " +
                 std::string(text.begin(), text.end()));
    fonts.insert(SendMessageW(child, WM_GETFONT, 0, 0));
    EXPECT_TRUE(Inside(rect, client)) << "outside the window";
    EXPECT_GT(rect.right - rect.left, 0);
    EXPECT_GT(rect.bottom - rect.top, 0);
    const LONG button_type = style & BS_TYPEMASK;
    if (kind == L"Button" && button_type == BS_GROUPBOX) {
      EXPECT_LE(TextIn(child, text, false).cx, rect.right - rect.left);
      for (const auto& [other, other_rect] : placed) {
        EXPECT_TRUE(!Overlap(rect, other_rect) || Inside(other_rect, rect));
      }
      continue;  // it holds others
    }
    if (kind == L"Button") {
      SIZE ideal = {};
      ASSERT_TRUE(SendMessageW(child, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)));
      EXPECT_LE(ideal.cx, rect.right - rect.left) << "caption cut";
      EXPECT_LE(TextIn(child, text, false).cy, rect.bottom - rect.top);
    } else if (kind == L"Static") {
      const SIZE wrapped = TextIn(child, text, true);
      EXPECT_LE(wrapped.cy, rect.bottom - rect.top) << "lines cut";
      EXPECT_LE(wrapped.cx, rect.right - rect.left);
    } else if (kind == L"Edit") {
      EXPECT_LT(TextIn(child, L"Xg", false).cy, rect.bottom - rect.top);
    }
    for (const auto& [other, other_rect] : placed) {
      const bool group = ClassOf(other) == L"Button" &&
                         (GetWindowLongW(other, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
      if (group) {
        EXPECT_TRUE(!Overlap(rect, other_rect) || Inside(rect, other_rect));
      } else {
        EXPECT_FALSE(Overlap(rect, other_rect)) << "overlaps " << ClassOf(other).size();
      }
    }
    placed.emplace_back(child, rect);
  }
  EXPECT_EQ(fonts.size(), 1u) << "more than one font";
}

// A change of DPI as the system tells it, the window kept where it is.
void ChangeDpi(HWND window, UINT dpi) {
  RECT rect;
  GetWindowRect(window, &rect);
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&rect));
}

class Owner {
 public:
  Owner() {
    static bool registered = false;
    if (!registered) {
      RegisterRecordingClass(L"SpotWindowsTestOwner");
      registered = true;
    }
    window_ = CreateWindowExW(0, L"SpotWindowsTestOwner", L"Spotwright", WS_OVERLAPPEDWINDOW, 100,
                              100, 300, 250, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~Owner() { DestroyWindow(window_); }
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;
  HWND get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

class SpotWindowsAtDpi : public ::testing::TestWithParam<UINT> {};

TEST_P(SpotWindowsAtDpi, TheHistoryWindowCutsNothing) {
  Owner owner;
  MessageBoxes boxes;
  SpotHistory history;
  history.SetNotice(
      u"The journal was switched off when Spotwright started: only this session's spots are "
      u"shown.");
  history.TakeJournal(
      ParseJournalTail("2026-12-27T14:00:00Z,VK2XYZ,14230,DX Summit,failed: timed out\r\n", true));
  HistoryLayout kept;
  HistoryWindow window(GetModuleHandleW(nullptr), owner.get(), boxes, history, {});
  window.Open(kept);
  HWND shown = FindWindowW(L"SpotwrightHistory", nullptr);
  ASSERT_NE(shown, nullptr);
  if (GetParam() != 96) ChangeDpi(shown, GetParam());
  ExpectNothingCut(shown);
  // Made as small as it may be, it still cuts nothing.
  SetWindowPos(shown, nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER);
  ExpectNothingCut(shown);
  DestroyWindow(shown);
}

TEST_P(SpotWindowsAtDpi, TheSettingsDialogCutsNothingWhateverItNames) {
  Owner owner;
  MessageBoxes boxes;
  SpottingSettingsDialog dialog(GetModuleHandleW(nullptr), owner.get(), boxes,
                                [](const SpottingSettingsFields&) { return true; });
  SpottingSettingsFields fields;
  fields.never_spot = u"G4XYZ\r\nQRZ?\r\nTEST\r\nCQ\r\nDE";  // four lines named at once
  fields.repeat_minutes = u"forty";
  fields.web_host = u"psk reporter";
  bool checked = false;
  PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
  // Looked at from inside its modal loop, through the keys' route every loop takes.
  SetKeyRoute([&](MSG&) {
    if (checked) return false;
    checked = true;
    HWND shown = FindWindowW(L"SpotwrightSpottingSettings", nullptr);
    EXPECT_NE(shown, nullptr);
    EXPECT_FALSE(IsWindowEnabled(owner.get())) << "the dialog is not modal";
    if (GetParam() != 96) ChangeDpi(shown, GetParam());
    ExpectNothingCut(shown);
    dialog.Abandon();
    return true;
  });
  dialog.Run(fields);
  SetKeyRoute({});
  EXPECT_TRUE(checked);
  EXPECT_TRUE(IsWindowEnabled(owner.get()));
  EXPECT_FALSE(dialog.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Dpi, SpotWindowsAtDpi, ::testing::Values(96u, 144u));

// A screen an operator may have, and the DPI Windows gives it: the work area is the screen
// without a task bar along its bottom (40 pixels at 96 DPI, scaled as Windows scales it).
struct Screen {
  int width, height;
  UINT dpi;
};

void PrintTo(const Screen& screen, std::ostream* out) {
  *out << screen.width << "x" << screen.height << " at " << screen.dpi << " DPI";
}

RECT WorkAreaOf(const Screen& screen) {
  return {0, 0, screen.width, screen.height - MulDiv(40, static_cast<int>(screen.dpi), 96)};
}

RECT RealWorkArea(HWND window) {
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcWork;
}

// Fits a screen of that size: no wider or higher than its work area; and on the screen these
// tests run on (1280 x 800), inside its work area.
void ExpectFits(HWND window, const Screen& screen) {
  RECT rect;
  GetWindowRect(window, &rect);
  const RECT work = WorkAreaOf(screen);
  EXPECT_LE(rect.right - rect.left, work.right - work.left) << "wider than the work area";
  EXPECT_LE(rect.bottom - rect.top, work.bottom - work.top) << "higher than the work area";
  if (screen.width == GetSystemMetrics(SM_CXSCREEN) &&
      screen.height == GetSystemMetrics(SM_CYSCREEN)) {
    EXPECT_TRUE(Inside(rect, RealWorkArea(window))) << "not within the work area";
  }
}

class SpotWindowsOnScreen : public ::testing::TestWithParam<Screen> {};

TEST_P(SpotWindowsOnScreen, TheSettingsDialogFitsTheWorkArea) {
  const Screen screen = GetParam();
  Owner owner;
  MessageBoxes boxes;
  SpottingSettingsDialog dialog(GetModuleHandleW(nullptr), owner.get(), boxes,
                                [](const SpottingSettingsFields&) { return true; });
  SpottingSettingsFields fields;
  // Every field named as wrong at once: the dialog at its tallest.
  fields.never_spot = u"QRZ?";
  fields.repeat_minutes = u"forty";
  fields.report_host = u"psk reporter";
  fields.web_host = u"psk reporter";
  fields.dx_summit_host = u"dx summit";
  bool checked = false;
  PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
  SetKeyRoute([&](MSG&) {
    if (checked) return false;
    checked = true;
    HWND shown = FindWindowW(L"SpotwrightSpottingSettings", nullptr);
    if (screen.dpi != 96) ChangeDpi(shown, screen.dpi);
    ExpectFits(shown, screen);
    ExpectNothingCut(shown);
    dialog.Abandon();
    return true;
  });
  dialog.Run(fields);
  SetKeyRoute({});
  EXPECT_TRUE(checked);
}

TEST_P(SpotWindowsOnScreen, TheHistoryWindowKeptForALargerScreenFitsTheWorkArea) {
  const Screen screen = GetParam();
  Owner owner;
  MessageBoxes boxes;
  SpotHistory history;
  HistoryWindow window(GetModuleHandleW(nullptr), owner.get(), boxes, history, {});
  // Kept at (240, 180), 1400 x 900 at 96 DPI, on a larger screen than any here.
  HistoryLayout kept;
  kept.window = ScreenRect{240, 180, 240 + 1400, 180 + 900};
  window.Open(kept);
  HWND shown = FindWindowW(L"SpotwrightHistory", nullptr);
  ASSERT_NE(shown, nullptr);
  if (screen.dpi != 96) {
    // Windows suggests the window's size at the new DPI.
    RECT rect;
    GetWindowRect(shown, &rect);
    rect.right = rect.left + MulDiv(rect.right - rect.left, static_cast<int>(screen.dpi), 96);
    rect.bottom = rect.top + MulDiv(rect.bottom - rect.top, static_cast<int>(screen.dpi), 96);
    SendMessageW(shown, WM_DPICHANGED, MAKEWPARAM(screen.dpi, screen.dpi),
                 reinterpret_cast<LPARAM>(&rect));
  }
  // Fitted into the work area it has (a real one: the window takes its size from it).
  RECT rect;
  GetWindowRect(shown, &rect);
  EXPECT_TRUE(Inside(rect, RealWorkArea(shown))) << "not within the work area";
  // Made as small as it may be, it fits every screen at its DPI.
  MINMAXINFO limits = {};
  SendMessageW(shown, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  const RECT work = WorkAreaOf(screen);
  EXPECT_LE(limits.ptMinTrackSize.x, work.right - work.left);
  EXPECT_LE(limits.ptMinTrackSize.y, work.bottom - work.top);
  DestroyWindow(shown);
}

TEST_P(SpotWindowsOnScreen, TheMainWindowFitsTheWorkArea) {
  const Screen screen = GetParam();
  Owner owner;  // stands for the main window: its frame's style, laid out at that DPI
  MessageBoxes boxes;
  SetWindowLongW(owner.get(), GWL_STYLE, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
  FormLayout layout;
  layout.CreateControls(owner.get(), GetModuleHandleW(nullptr), boxes);
  layout.LayoutForDpi(screen.dpi);
  ExpectFits(owner.get(), screen);
}

INSTANTIATE_TEST_SUITE_P(Screens, SpotWindowsOnScreen,
                         ::testing::Values(Screen{1280, 800, 96}, Screen{1280, 800, 120},
                                           Screen{1280, 800, 144}, Screen{1024, 768, 96},
                                           Screen{1024, 768, 120}, Screen{2560, 1600, 192}));

}  // namespace
}  // namespace spotwright::wintest
