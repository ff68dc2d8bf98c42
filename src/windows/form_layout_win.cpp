#include "windows/form_layout_win.h"

#include <windowsx.h>

#include <algorithm>
#include <string>
#include <vector>

#include "windows/caption_fit.h"
#include "windows/window_procedure_win.h"
#include "windows/dpi_win.h"
#include "common/wide_text_win.h"
#include "common/window_text_win.h"

namespace spotwright {

namespace {

// The gradient behind the controls: silver at the top to grey at the bottom.
constexpr COLORREF kGradientTop = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kGradientBottom = RGB(0x80, 0x80, 0x80);

// Every caption is in the window's one font, 8 points at every DPI.
constexpr int kCaptionPoints = 8;
// Beside a check box's caption (96-DPI pixels): the box with its gap before the text, and
// room after it; and the least space kept between a grown box and its neighbour.
constexpr int kCheckMarkAndGap = 17;
constexpr int kAfterCaption = 2;
constexpr int kNeighbourGap = 2;
// A caption is narrowed to no less than this share of its face's width.
constexpr int kNarrowestPercent = 80;

int Scale(int value, UINT dpi) { return MulDiv(value, static_cast<int>(dpi), 96); }

ControlRect RectInParent(HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right, rect.bottom};
}

SIZE TextExtent(HDC dc, HGDIOBJ font, const std::wstring& text) {
  const ScopedSelection selected(dc, font);
  SIZE extent = {};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  return extent;
}

void PaintGradient(HWND window, HDC dc) {
  RECT client;
  GetClientRect(window, &client);
  TRIVERTEX vertices[2] = {
      {client.left, client.top, static_cast<COLOR16>(GetRValue(kGradientTop) << 8),
       static_cast<COLOR16>(GetGValue(kGradientTop) << 8),
       static_cast<COLOR16>(GetBValue(kGradientTop) << 8), 0},
      {client.right, client.bottom, static_cast<COLOR16>(GetRValue(kGradientBottom) << 8),
       static_cast<COLOR16>(GetGValue(kGradientBottom) << 8),
       static_cast<COLOR16>(GetBValue(kGradientBottom) << 8), 0}};
  GRADIENT_RECT rect = {0, 1};
  GradientFill(dc, vertices, 2, &rect, 1, GRADIENT_FILL_RECT_V);
}

std::wstring CaptionOf(HWND window) { return Wide(StoredWindowText(window)); }

BOOL CALLBACK NoteFaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

bool FaceInstalled(HDC dc, const std::wstring& face_name) {
  LOGFONTW wanted = {};
  wanted.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(wanted.lfFaceName, face_name.c_str(), LF_FACESIZE);
  bool found = false;
  EnumFontFamiliesExW(dc, &wanted, NoteFaceFound, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

// A font as high as `font` in which `caption` is at most `room` wide: the condensed or narrow
// face of the family `font` is drawn in where the system has one (Wine's stand-in for Tahoma,
// DejaVu Sans, has DejaVu Sans Condensed), else that face itself made narrower, just as far as
// needed and to no less than kNarrowestPercent of its width. None when neither fits.
GdiObject NarrowerFont(HDC dc, HGDIOBJ font, const LOGFONTW& face, const std::wstring& caption,
                       int room) {
  wchar_t drawn_in[LF_FACESIZE] = {};
  TEXTMETRICW metrics = {};
  {
    const ScopedSelection selected(dc, font);
    GetTextFaceW(dc, LF_FACESIZE, drawn_in);
    GetTextMetricsW(dc, &metrics);
  }
  for (const wchar_t* narrower : {L" Condensed", L" Narrow"}) {
    const std::wstring name = std::wstring(drawn_in) + narrower;
    if (name.size() >= LF_FACESIZE || !FaceInstalled(dc, name)) continue;
    LOGFONTW condensed = face;
    lstrcpynW(condensed.lfFaceName, name.c_str(), LF_FACESIZE);
    GdiObject candidate(CreateFontIndirectW(&condensed));
    if (candidate && TextExtent(dc, candidate.get(), caption).cx <= room) return candidate;
  }
  const int average = static_cast<int>(metrics.tmAveCharWidth);
  for (int width = average - 1; width >= std::max(1, average * kNarrowestPercent / 100); --width) {
    LOGFONTW narrow = face;
    narrow.lfWidth = width;
    GdiObject candidate(CreateFontIndirectW(&narrow));
    if (candidate && TextExtent(dc, candidate.get(), caption).cx <= room) return candidate;
  }
  return GdiObject();
}

}  // namespace

// The gradient panel: paints itself (and what paints over it) and passes its children's
// notifications to the window.
LRESULT FormLayout::HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND: PaintGradient(hwnd, reinterpret_cast<HDC>(wparam)); return 1;
    case WM_PRINTCLIENT: PaintGradient(hwnd, reinterpret_cast<HDC>(wparam)); return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      if (panel_painter_)
        RunGuarded([&] { panel_painter_(dc); },
                   [this](const std::string& text) { ReportError(text); });
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      if (panel_double_click_) panel_double_click_({GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      return 0;
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: return SendMessageW(GetParent(hwnd), message, wparam, lparam);
    default: return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

void FormLayout::CreateControls(HWND window, HINSTANCE instance, MessageBoxes& boxes) {
  window_ = window;
  boxes_ = &boxes;
  WNDCLASSEXW panel_class = {};
  panel_class.style = CS_DBLCLKS;
  panel_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  RegisterGuardedClass<FormLayout>(instance, reinterpret_cast<const wchar_t*>(kPanelClass.data()),
                                   panel_class);
  panel_ = CreateWindowExW(0, reinterpret_cast<const wchar_t*>(kPanelClass.data()), L"RzPanel1",
                           WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window_, nullptr, instance, this);
  for (const ControlSpec& spec : kFormControls) {
    const wchar_t* system_class = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE;  // no control is a tab stop
    DWORD ex_style = 0;
    switch (spec.kind) {
      case ControlKind::Label: style |= SS_LEFT | SS_NOPREFIX; break;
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
        // A grown box may reach under a neighbour below its caption: it leaves that alone.
        style |= BS_AUTOCHECKBOX | WS_CLIPSIBLINGS;
        break;
    }
    HWND control = CreateWindowExW(
        ex_style, system_class, Wide(spec.caption).c_str(), style, 0, 0, 0, 0, panel_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)), instance, nullptr);
    controls_[spec.id] = control;
  }
  LayoutForDpi(DpiOfWindow(window_));
}

int FormLayout::CheckBoxWidth(HDC dc, HGDIOBJ font, const std::wstring& caption) const {
  return Scale(kCheckMarkAndGap, dpi_) + TextExtent(dc, font, caption).cx +
         Scale(kAfterCaption, dpi_);
}

void FormLayout::LayoutForDpi(UINT dpi) {
  dpi_ = dpi;
  LOGFONTW face = MessageFontForDpi(dpi);
  face.lfHeight = -PointsToPixels(kCaptionPoints, static_cast<int>(dpi));
  face.lfWidth = 0;
  face.lfWeight = FW_NORMAL;
  lstrcpynW(face.lfFaceName, L"Tahoma", LF_FACESIZE);
  // The controls take the new fonts before the old ones are freed (at the end).
  GdiObject font(CreateFontIndirectW(&face));
  face.lfWeight = FW_BOLD;
  GdiObject bold_font(CreateFontIndirectW(&face));
  face.lfWeight = FW_NORMAL;

  SetWindowPos(panel_, nullptr, 0, 0, Scale(kClientWidth, dpi), Scale(kClientHeight, dpi),
               SWP_NOZORDER | SWP_NOACTIVATE);
  const ScopedDc panel_dc(panel_);
  HDC dc = panel_dc.get();
  for (const ControlSpec& spec : kFormControls) {
    HWND control = Control(spec.id);
    HGDIOBJ control_font = spec.station_field ? bold_font.get() : font.get();
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(control_font), FALSE);
    int width = Scale(spec.width, dpi);
    int height = Scale(spec.height, dpi);
    if (spec.kind == ControlKind::Label) {
      // Labels size themselves to their caption.
      const SIZE extent = TextExtent(dc, control_font, CaptionOf(control));
      width = extent.cx + Scale(2, dpi);
      height = extent.cy;
    }
    SetWindowPos(control, nullptr, Scale(spec.left, dpi), Scale(spec.top, dpi), width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  std::vector<GdiObject> narrow_fonts;
  for (const ControlSpec& spec : kFormControls) {
    if (spec.kind != ControlKind::CheckBox) continue;
    if (GdiObject narrow = FitCheckBox(Control(spec.id), dc, font.get(), face)) {
      narrow_fonts.push_back(std::move(narrow));
    }
  }
  font_ = std::move(font);
  bold_font_ = std::move(bold_font);
  narrow_fonts_ = std::move(narrow_fonts);

  const int client_width = Scale(kClientWidth, dpi);
  const int client_height = Scale(kClientHeight, dpi);
  RECT frame = {0, 0, client_width, client_height};
  AdjustFrameForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), 0, dpi);
  SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Where the frame turned out other than computed (its metrics still those of another DPI),
  // correct by the difference, so the client area is exactly the layout's.
  RECT client;
  GetClientRect(window_, &client);
  if (client.right != client_width || client.bottom != client_height) {
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left + client_width - client.right,
                 frame.bottom - frame.top + client_height - client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(window_, nullptr, TRUE);
}

// Widens a check box to the right until its caption fits, into the space free beside it: up to
// the nearest control to its right that shares its rows (touching it at most), and `gap` short
// of one that shares the caption's rows. Where even that room is too narrow (a face wider than
// Windows' Tahoma, as Wine's stand-ins are), the caption is drawn in the same face made
// narrower, just as far as it needs and no narrower than kNarrowestPercent of its width, at the
// window's font height: a caption whole and as high as the others is better read than one cut
// or drawn smaller.
GdiObject FormLayout::FitCheckBox(HWND box, HDC dc, HGDIOBJ font, const LOGFONTW& face) const {
  const std::wstring caption = CaptionOf(box);
  const ControlRect rect = RectInParent(box);
  const int wanted = CheckBoxWidth(dc, font, caption);
  if (wanted <= rect.right - rect.left) return GdiObject();

  std::vector<ControlRect> others;
  for (const auto& [id, control] : controls_) {
    if (control != box) others.push_back(RectInParent(control));
  }
  RECT client;
  GetClientRect(panel_, &client);
  const int gap = Scale(kNeighbourGap, dpi_);
  const ControlRect caption_rows = CaptionRows(rect, TextExtent(dc, font, caption).cy);
  const int right = std::min(WidestRight(caption_rows, others, client.right, gap),
                             WidestRight(rect, others, client.right, 0));
  const int room = right - rect.left;
  SetWindowPos(box, nullptr, 0, 0, std::min(wanted, room), rect.bottom - rect.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (wanted <= room) return GdiObject();

  const int caption_room = room - (wanted - TextExtent(dc, font, caption).cx);
  GdiObject narrow_font = NarrowerFont(dc, font, face, caption, caption_room);
  if (!narrow_font) return GdiObject();
  SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(narrow_font.get()), FALSE);
  return narrow_font;
}

void FormLayout::OnDpiChanged(UINT dpi, const RECT& suggested) {
  LayoutForDpi(dpi);
  // Sized for its client area by the layout; placed where the system suggests.
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormLayout::RepaintLabel(ControlId id) {
  HWND label = Control(id);
  RECT before;
  GetWindowRect(label, &before);
  MapWindowPoints(nullptr, panel_, reinterpret_cast<POINT*>(&before), 2);
  const SIZE extent = TextExtent(ScopedDc(label).get(), font_.get(), CaptionOf(label));
  SetWindowPos(label, nullptr, 0, 0, extent.cx + Scale(2, dpi_), extent.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(panel_, &before, TRUE);
  InvalidateRect(label, nullptr, TRUE);
}

}  // namespace spotwright
