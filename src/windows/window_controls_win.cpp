/*
 * Builds child controls with no size, then gives them fonts, measures their captions and places
 * them. MeasureText does the measuring for both width functions, which read the caption back from
 * the control through ControlText. Only constants and `least96` are scaled by DPI here; measured
 * text is already in pixels of the font passed in, so font and `dpi` must belong together.
 */
#include "windows/window_controls_win.h"

#include <algorithm>
#include <vector>

#include "windows/caption_fit.h"
#include "windows/dpi_win.h"

namespace spotwright {

namespace {

// Beside a check box's caption, at 96 DPI: the box with its gap, and room after the text.
constexpr int kCheckMarkAndGap = 17;
constexpr int kAfterCaption = 4;
// A push button's caption keeps this much from each side, at 96 DPI.
constexpr int kButtonPadding = 12;

BOOL CALLBACK SetFontOfChild(HWND child, LPARAM font) noexcept {
  // The control does not take ownership of the font, so it must outlive its use there.
  SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
  return TRUE;
}

}  // namespace

// MulDiv rounds to the nearest integer: 17 at 144 DPI is 25.5 and gives 26.
int ScaleToDpi(int value, UINT dpi) { return MulDiv(value, static_cast<int>(dpi), 96); }

GdiObject WindowFontForDpi(UINT dpi) {
  LOGFONTW face = MessageFontForDpi(dpi);
  // A negative height asks for character height, not cell height: 9 points at 96 DPI are 12
  // pixels, so -12.
  if (face.lfHeight == 0) face.lfHeight = -PointsToPixels(9, static_cast<int>(dpi));
  return GdiObject(CreateFontIndirectW(&face));
}

HWND MakeControl(HWND parent, const wchar_t* window_class, std::wstring_view text, DWORD style,
                 int id, DWORD ex_style) {
  const std::wstring caption(text);
  // For a child window the menu argument carries the control's id. It stays 0 by 0 until
  // PlaceControl.
  return CreateWindowExW(ex_style, window_class, caption.c_str(), WS_CHILD | WS_VISIBLE | style, 0,
                         0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)),
                         nullptr);
}

SIZE MeasureText(HWND window, HGDIOBJ font, std::wstring_view text, int wrap_width) {
  const ScopedDc dc(window);
  const ScopedSelection selected(dc.get(), font);
  // A space stands in for empty text so that the result still has a line's height.
  const std::wstring shown = text.empty() ? std::wstring(L" ") : std::wstring(text);
  RECT rect = {0, 0, wrap_width > 0 ? wrap_width : 0, 0};
  // DT_NOPREFIX counts "&" as a visible character, which is why the width functions strip it
  // first.
  const UINT flags =
      DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | (wrap_width > 0 ? DT_WORDBREAK : DT_SINGLELINE);
  DrawTextW(dc.get(), shown.c_str(), static_cast<int>(shown.size()), &rect, flags);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

std::wstring ControlText(HWND control) {
  std::vector<wchar_t> text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  // The length query may overestimate, so the copied count decides the string's end.
  const int length = GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
  return std::wstring(text.data(), static_cast<std::size_t>(std::max(length, 0)));
}

void SetChildrenFont(HWND window, HGDIOBJ font) {
  EnumChildWindows(window, SetFontOfChild, reinterpret_cast<LPARAM>(font));
}

void PlaceControl(HWND control, int left, int top, int width, int height) {
  // Keeping the z-order also keeps the Tab order among siblings.
  SetWindowPos(control, nullptr, left, top, std::max(width, 0), std::max(height, 0),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

int ButtonWidth(HWND button, HGDIOBJ font, UINT dpi, int least96) {
  // The access key's "&" takes no room.
  std::wstring caption = ControlText(button);
  caption.erase(std::remove(caption.begin(), caption.end(), L'&'), caption.end());
  const int needed =
      static_cast<int>(MeasureText(button, font, caption).cx) + 2 * ScaleToDpi(kButtonPadding, dpi);
  // At 144 DPI, a 60-pixel caption needs 60 + 2 * 18 = 96, but a `least96` of 75 gives 113, which
  // wins.
  return std::max(ScaleToDpi(least96, dpi), needed);
}

int CheckBoxWidth(HWND box, HGDIOBJ font, UINT dpi) {
  std::wstring caption = ControlText(box);
  caption.erase(std::remove(caption.begin(), caption.end(), L'&'), caption.end());
  return ScaleToDpi(kCheckMarkAndGap, dpi) + static_cast<int>(MeasureText(box, font, caption).cx) +
         ScaleToDpi(kAfterCaption, dpi);
}

}  // namespace spotwright
