/*
 * Subclasses a window so that chosen messages are written to a line log on their way to the
 * window's own procedure. RecordMessages allocates one Recording per window and hands it to
 * RecordingProc as reference data; the same pointer is kept as a window property, where LabelOf
 * finds it. From then on the recording lives as long as the window: WM_NCDESTROY detaches both
 * links and frees it.
 */
#include "logbook/message_recorder_win.h"

#include <commctrl.h>
#include <windowsx.h>

namespace spotwright::standins {
namespace {

constexpr UINT_PTR kRecorderId = 0x5354;  // "ST"
// The window property that leads from a recorded window to its recording (comctl32's
// GetWindowSubclass is not exported by name, so it cannot serve).
constexpr wchar_t kRecordingProperty[] = L"Spotwright.StandinRecording";

struct Recording {
  std::wstring label;
  LineLog* log;
  // Gates TB_GETITEMRECT. Its number lies in the WM_USER range, where another window class may
  // give it a different meaning and an lParam that points to no RECT.
  bool is_tool_bar;
};

std::wstring MouseLine(const Recording& recording, const wchar_t* name, WPARAM wparam,
                       LPARAM lparam) {
  // The GET_X/Y macros keep the sign of each 16-bit half, so an lParam of 0x0004FFFF is logged as
  // x=-1 y=4, not x=65535.
  return recording.label + L" " + name + L" wParam=" + std::to_wstring(wparam) + L" x=" +
         std::to_wstring(GET_X_LPARAM(lparam)) + L" y=" + std::to_wstring(GET_Y_LPARAM(lparam));
}

std::wstring RectText(const RECT& rect) {
  return std::to_wstring(rect.left) + L"," + std::to_wstring(rect.top) + L"," +
         std::to_wstring(rect.right) + L"," + std::to_wstring(rect.bottom);
}

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                               DWORD_PTR reference) {
  auto* recording = reinterpret_cast<Recording*>(reference);
  switch (message) {
    case WM_LBUTTONDOWN:
      recording->log->Write(MouseLine(*recording, L"WM_LBUTTONDOWN", wparam, lparam));
      break;
    case WM_LBUTTONUP:
      recording->log->Write(MouseLine(*recording, L"WM_LBUTTONUP", wparam, lparam));
      break;
    case WM_CLOSE:
      recording->log->Write(recording->label + L" WM_CLOSE visible=" +
                            (IsWindowVisible(hwnd) ? L"1" : L"0"));
      break;
    case TB_GETITEMRECT:
      if (recording->is_tool_bar) {
        // Answer first: the rectangle is only there once the tool bar has written it.
        const LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
        std::wstring line = recording->label + L" TB_GETITEMRECT index=" + std::to_wstring(wparam) +
                            L" result=" + std::to_wstring(result);
        if (result != 0 && lparam != 0) {
          line += L" rect=" + RectText(*reinterpret_cast<const RECT*>(lparam));
        }
        recording->log->Write(line);
        // Returns here because a break would send the message through the tool bar a second time.
        return result;
      }
      break;
    case WM_NCDESTROY:
      // WM_NCDESTROY is the window's last message, so nothing needs the recording afterwards; the
      // final DefSubclassProc call uses only the message's own arguments.
      RemoveWindowSubclass(hwnd, &RecordingProc, kRecorderId);
      RemovePropW(hwnd, kRecordingProperty);
      delete recording;
      break;
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

}  // namespace

void RecordMessages(HWND window, std::wstring label, LineLog& log, bool is_tool_bar) {
  auto* recording = new Recording{std::move(label), &log, is_tool_bar};
  if (!SetWindowSubclass(window, &RecordingProc, kRecorderId,
                         reinterpret_cast<DWORD_PTR>(recording))) {
    // Without the subclass no WM_NCDESTROY would reach RecordingProc to free the recording, so it
    // is freed here and the window stays unrecorded.
    delete recording;
    return;
  }
  SetPropW(window, kRecordingProperty, recording);
}

std::wstring LabelOf(HWND window) {
  if (const auto* recording = static_cast<const Recording*>(GetPropW(window, kRecordingProperty))) {
    return recording->label;
  }
  wchar_t class_name[256] = {};
  GetClassNameW(window, class_name, 256);
  return class_name;
}

}  // namespace spotwright::standins
