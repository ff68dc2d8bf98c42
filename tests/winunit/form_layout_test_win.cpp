// The main window's layout at 96, 120 and 144 DPI, laid out in this process with the fonts
// the system has (under Wine: Wine's own Tahoma, wider than Windows'): every caption is whole
// and as high as the window's font, a check box grows only into the free space beside it, no
// control overlaps another beyond what the table has, and the table's places stay.
#include "windows/form_layout_win.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/handles_win.h"
#include "windows/caption_fit.h"
#include "recording_window_win.h"

namespace spotwright::wintest {
namespace {

RECT RectInPanel(HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::wstring CaptionOf(HWND control) {
  wchar_t text[256] = {};
  GetWindowTextW(control, text, 256);
  return text;
}

SIZE TextExtentIn(HWND control) {
  const ScopedDc dc(control);
  const ScopedSelection font(dc.get(),
                             reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  const std::wstring caption = CaptionOf(control);
  SIZE extent = {};
  GetTextExtentPoint32W(dc.get(), caption.c_str(), static_cast<int>(caption.size()), &extent);
  return extent;
}

int FontPixels(HWND control) {
  LOGFONTW face = {};
  GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(face),
             &face);
  return face.lfHeight < 0 ? -face.lfHeight : face.lfHeight;
}

class LaidOutForm {
 public:
  explicit LaidOutForm(UINT dpi) {
    static bool registered = false;
    if (!registered) {
      RegisterRecordingClass(L"LayoutTestWindow");
      registered = true;
    }
    window_ = CreateWindowExW(0, L"LayoutTestWindow", L"Spotwright",
                              WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 0, 0, 300,
                              250, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    layout.CreateControls(window_, GetModuleHandleW(nullptr), boxes_);
    layout.LayoutForDpi(dpi);
  }
  ~LaidOutForm() { DestroyWindow(window_); }
  LaidOutForm(const LaidOutForm&) = delete;
  LaidOutForm& operator=(const LaidOutForm&) = delete;

  HWND window() const { return window_; }
  MessageBoxes boxes_;
  FormLayout layout;

 private:
  HWND window_ = nullptr;
};

int Scale(int value, UINT dpi) { return MulDiv(value, static_cast<int>(dpi), 96); }

class FormLayoutAtDpi : public ::testing::TestWithParam<UINT> {};

TEST_P(FormLayoutAtDpi, EveryCaptionIsInTheOneFontAndBoxesGrowIntoTheFreeSpaceBesideIt) {
  const UINT dpi = GetParam();
  LaidOutForm form(dpi);
  const int eight_points = MulDiv(8, static_cast<int>(dpi), 72);
  RECT panel;
  GetClientRect(form.layout.panel(), &panel);
  const int gap = MulDiv(2, static_cast<int>(dpi), 96);
  for (const ControlSpec& spec : kFormControls) {
    HWND control = form.layout.Control(spec.id);
    const RECT rect = RectInPanel(control);
    SCOPED_TRACE(std::string(spec.name.begin(), spec.name.end()));
    // The table's places stay.
    EXPECT_EQ(rect.left, MulDiv(spec.left, static_cast<int>(dpi), 96));
    EXPECT_EQ(rect.top, MulDiv(spec.top, static_cast<int>(dpi), 96));
    const int width = rect.right - rect.left;
    if (spec.kind == ControlKind::CheckBox) {
      // As high as the window's one font: never a smaller one (a caption that does not fit in
      // the room beside it is drawn narrower, not lower).
      EXPECT_EQ(FontPixels(control), eight_points);
      EXPECT_LE(TextExtentIn(control).cy, rect.bottom - rect.top);
      // The control's own idea of the size its caption needs: the box is that wide.
      SIZE ideal = {};
      ASSERT_TRUE(SendMessageW(control, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)));
      EXPECT_LE(ideal.cx, width) << "caption cut";
      EXPECT_LE(rect.right, panel.right - gap);
    } else if (spec.kind != ControlKind::Edit) {
      EXPECT_LE(TextExtentIn(control).cx, width) << "caption cut";
      EXPECT_EQ(FontPixels(control), eight_points);
    }
  }
  // No two controls overlap, but in the rows where the table itself has them overlap (the
  // check boxes, 17 pixels high 16 apart, share a row).
  for (const ControlSpec& one : kFormControls) {
    for (const ControlSpec& other : kFormControls) {
      if (&one >= &other) continue;
      const RECT a = RectInPanel(form.layout.Control(one.id));
      const RECT b = RectInPanel(form.layout.Control(other.id));
      RECT shared = {};
      if (!IntersectRect(&shared, &a, &b)) continue;
      const auto designed = [&](const ControlSpec& spec) {
        return RECT{Scale(spec.left, dpi), Scale(spec.top, dpi), Scale(spec.left + spec.width, dpi),
                    Scale(spec.top + spec.height, dpi)};
      };
      const RECT design_a = designed(one);
      const RECT design_b = designed(other);
      RECT designed_shared = {};
      EXPECT_TRUE(one.width > 0 && other.width > 0 &&
                  IntersectRect(&designed_shared, &design_a, &design_b) &&
                  shared.top >= designed_shared.top && shared.bottom <= designed_shared.bottom)
          << std::string(one.name.begin(), one.name.end()) << " overlaps "
          << std::string(other.name.begin(), other.name.end());
    }
  }
  // The window is sized for its client area exactly.
  RECT client;
  GetClientRect(form.window(), &client);
  EXPECT_EQ(client.right, MulDiv(kClientWidth, static_cast<int>(dpi), 96));
  EXPECT_EQ(client.bottom, MulDiv(kClientHeight, static_cast<int>(dpi), 96));
}

TEST(FormLayout, AChangeOfDpiLaysOutAnewSizedForTheClientAreaAtTheSuggestedPlace) {
  LaidOutForm form(96);
  HWND box = form.layout.Control(ControlId::cbPSKReporter);
  const HGDIOBJ font_before = reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0));
  // The system's suggestion: a place, and a size the layout does not take as it is.
  const RECT suggested = {100, 80, 100 + 500, 80 + 400};

  form.layout.OnDpiChanged(144, suggested);

  RECT window;
  GetWindowRect(form.window(), &window);
  EXPECT_EQ(window.left, 100);
  EXPECT_EQ(window.top, 80);
  RECT client;
  GetClientRect(form.window(), &client);
  EXPECT_EQ(client.right, MulDiv(kClientWidth, 144, 96));
  EXPECT_EQ(client.bottom, MulDiv(kClientHeight, 144, 96));
  EXPECT_EQ(FontPixels(box), MulDiv(8, 144, 72));
  EXPECT_NE(reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)), font_before);
  // Every control holds a font that still exists.
  for (const ControlSpec& spec : kFormControls) {
    LOGFONTW face = {};
    EXPECT_NE(GetObjectW(reinterpret_cast<HGDIOBJ>(
                             SendMessageW(form.layout.Control(spec.id), WM_GETFONT, 0, 0)),
                         sizeof(face), &face),
              0);
  }
}

INSTANTIATE_TEST_SUITE_P(Dpi, FormLayoutAtDpi, ::testing::Values(96u, 120u, 144u));

}  // namespace
}  // namespace spotwright::wintest
