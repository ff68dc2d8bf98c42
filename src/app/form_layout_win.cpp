/*
 * Builds the window's controls from the layout table and fits them to a DPI. CreateControls makes
 * the panel and its children without size or place, then calls LayoutForDpi, which sets fonts and
 * sizes and can run again for another DPI. RepaintLabel later refits a single label to a changed
 * caption. The controls are children of the panel, not of the window, so PanelProc hands their
 * messages up to the window's procedure.
 */
#include "app/form_layout_win.h"

#include <string>
#include <vector>

#include "app/dpi_win.h"
#include "desktop/wide_text_win.h"

namespace spotwright {

namespace {

// The gradient behind the controls: silver at the top to grey at the bottom.
constexpr COLORREF kGradientTop = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kGradientBottom = RGB(0x80, 0x80, 0x80);

// Table sizes are pixels at 96 DPI. MulDiv rounds to the nearest: 11 at 144 DPI is 16.5 and
// becomes 17.
int Scale(int value, UINT dpi) { return MulDiv(value, static_cast<int>(dpi), 96); }

void PaintGradient(HWND window, HDC dc) {
  RECT client;
  GetClientRect(window, &client);
  // A COLOR16 channel has 16 bits, so each 8-bit colour value goes into the high byte: 0xC0
  // becomes 0xC000.
  TRIVERTEX vertices[2] = {
      {client.left, client.top, static_cast<COLOR16>(GetRValue(kGradientTop) << 8),
       static_cast<COLOR16>(GetGValue(kGradientTop) << 8),
       static_cast<COLOR16>(GetBValue(kGradientTop) << 8), 0},
      {client.right, client.bottom, static_cast<COLOR16>(GetRValue(kGradientBottom) << 8),
       static_cast<COLOR16>(GetGValue(kGradientBottom) << 8),
       static_cast<COLOR16>(GetBValue(kGradientBottom) << 8), 0}};
  // These are indexes into vertices, naming the upper left and lower right corners.
  GRADIENT_RECT rect = {0, 1};
  GradientFill(dc, vertices, 2, &rect, 1, GRADIENT_FILL_RECT_V);
}

std::wstring CaptionOf(HWND window) {
  // One more than the length, for the closing NUL; an empty caption or a failed read gives an
  // empty string.
  std::vector<wchar_t> text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1);
  const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  return std::wstring(text.data(), length > 0 ? length : 0);
}

}  // namespace

void FormLayout::RegisterPanelClass(HINSTANCE instance) {
  WNDCLASSEXW panel_class = {};
  panel_class.cbSize = sizeof(panel_class);
  panel_class.lpfnWndProc = PanelProc;
  panel_class.hInstance = instance;
  panel_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  panel_class.lpszClassName = reinterpret_cast<const wchar_t*>(kPanelClass.data());
  RegisterClassExW(&panel_class);
}

// The gradient panel: paints itself and passes its children's notifications to the window.
LRESULT CALLBACK FormLayout::PanelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      PaintGradient(hwnd, reinterpret_cast<HDC>(wparam));
      // Nonzero tells Windows that the background is done, so it does not stay marked for erasing.
      return 1;
    // Themed child controls use this message to have the panel draw what lies behind them, into
    // the DC they pass in wparam.
    case WM_PRINTCLIENT:
      PaintGradient(hwnd, reinterpret_cast<HDC>(wparam));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint sends WM_ERASEBKGND when the background needs erasing, which draws the
      // gradient, and marks the area valid; without this pair WM_PAINT would keep coming.
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // The result must go back as well: for the WM_CTLCOLOR messages it is the brush for the
      // control's background.
      return SendMessageW(GetParent(hwnd), message, wparam, lparam);
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

void FormLayout::CreateControls(HWND window, HINSTANCE instance) {
  window_ = window;
  panel_ = CreateWindowExW(0, reinterpret_cast<const wchar_t*>(kPanelClass.data()), L"RzPanel1",
                           WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window_, nullptr, instance, nullptr);
  for (const ControlSpec& spec : kFormControls) {
    const wchar_t* system_class = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE;  // no control is a tab stop
    DWORD ex_style = 0;
    switch (spec.kind) {
      case ControlKind::Label:
        style |= SS_LEFT | SS_NOPREFIX;
        break;
      case ControlKind::Edit:
        system_class = L"EDIT";
        style |= ES_AUTOHSCROLL | (spec.station_field ? ES_CENTER | ES_UPPERCASE : ES_LEFT);
        ex_style = WS_EX_CLIENTEDGE;
        break;
      case ControlKind::Button:
        system_class = L"BUTTON";
        style |= BS_PUSHBUTTON;
        break;
      case ControlKind::CheckBox:
        system_class = L"BUTTON";
        style |= BS_AUTOCHECKBOX;
        break;
    }
    // For a child window the menu argument is the control's id, which WM_COMMAND later carries.
    HWND control = CreateWindowExW(
        ex_style, system_class, Wide(spec.caption).c_str(), style, 0, 0, 0, 0, panel_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)), instance, nullptr);
    controls_[spec.id] = control;
  }
  // Has to follow the loop, because Control throws for an id that is not in the map yet.
  LayoutForDpi(DpiOfWindow(window_));
}

void FormLayout::LayoutForDpi(UINT dpi) {
  dpi_ = dpi;
  LOGFONTW face = MessageFontForDpi(dpi);
  // A negative height asks for the height of the characters without the internal leading: -11 at
  // 96 DPI, -22 at 192.
  face.lfHeight = -Scale(11, dpi);  // 8 points at 96 DPI
  wcscpy_s(face.lfFaceName, L"Tahoma");
  font_.reset(CreateFontIndirectW(&face));
  face.lfWeight = FW_BOLD;
  bold_font_.reset(CreateFontIndirectW(&face));

  SetWindowPos(panel_, nullptr, 0, 0, Scale(kClientWidth, dpi), Scale(kClientHeight, dpi),
               SWP_NOZORDER | SWP_NOACTIVATE);
  HDC dc = GetDC(panel_);
  for (const ControlSpec& spec : kFormControls) {
    HWND control = Control(spec.id);
    HGDIOBJ font = spec.station_field ? bold_font_.get() : font_.get();
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    int width = Scale(spec.width, dpi);
    int height = Scale(spec.height, dpi);
    if (spec.kind == ControlKind::Label) {
      // Labels size themselves to their caption.
      HGDIOBJ old = SelectObject(dc, font);
      // Measured in the font the label was just given, since bold text runs wider than plain.
      SIZE extent = {};
      const std::wstring caption = CaptionOf(control);
      GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
      SelectObject(dc, old);
      width = extent.cx + Scale(2, dpi);
      height = extent.cy;
    }
    SetWindowPos(control, nullptr, Scale(spec.left, dpi), Scale(spec.top, dpi), width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ReleaseDC(panel_, dc);

  // Starts as the client area and is widened by the frame; the outer size is then the difference
  // of the edges, as left and top need not stay 0.
  RECT frame = {0, 0, Scale(kClientWidth, dpi), Scale(kClientHeight, dpi)};
  AdjustFrameForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), 0, dpi);
  SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(window_, nullptr, TRUE);
}

void FormLayout::RepaintLabel(ControlId id) {
  HWND label = Control(id);
  // Taken before the resize, so that when a caption gets shorter the whole area of the longer one
  // is still repainted.
  RECT before;
  GetWindowRect(label, &before);
  // The two points are the rectangle's corners, turned from screen into panel coordinates for
  // InvalidateRect below.
  MapWindowPoints(nullptr, panel_, reinterpret_cast<POINT*>(&before), 2);
  HDC dc = GetDC(label);
  HGDIOBJ old = SelectObject(dc, font_.get());
  const std::wstring caption = CaptionOf(label);
  SIZE extent = {};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  SetWindowPos(label, nullptr, 0, 0, extent.cx + Scale(2, dpi_), extent.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(panel_, &before, TRUE);
  InvalidateRect(label, nullptr, TRUE);
}

}  // namespace spotwright
