/*
 * Serves simple windows with one shared procedure that paints the caption text inside the client
 * area and relays control notifications. A child hands WM_COMMAND and WM_NOTIFY to its parent, so
 * nested containers pass a click up level by level, and the parent's result comes back the same
 * way; a top-level window swallows them.
 */
#include "logbook/passive_window_win.h"

#include <string>

namespace spotwright::standins {
namespace {

void PaintCaption(HWND hwnd) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  const int length = GetWindowTextLengthW(hwnd);
  // One extra character leaves room for the terminator; the resize then trims the string to what
  // was really copied.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
  RECT client;
  GetClientRect(hwnd, &client);
  if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) {
    DrawEdge(dc, &client, EDGE_ETCHED, BF_RECT);
  }
  InflateRect(&client, -6, -4);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client, DT_LEFT | DT_TOP);
  EndPaint(hwnd, &paint);
}

}  // namespace

LRESULT CALLBACK PassiveWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: PaintCaption(hwnd); return 0;
    case WM_COMMAND:
    case WM_NOTIFY:
      if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) {
        return SendMessageW(GetParent(hwnd), message, wparam, lparam);
      }
      return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace spotwright::standins
