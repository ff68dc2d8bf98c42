// Records the messages a window receives that matter to Spotwright's tests, one line each in
// the logbook's event record, and then lets the window handle them as usual. The line starts
// with the window's label (its class name, or e.g. "TToolBar(before-panel)" for a decoy):
//   <label> WM_LBUTTONDOWN wParam=1 x=53 y=4
//   <label> WM_LBUTTONUP wParam=0 x=53 y=4
//   <label> WM_CLOSE visible=1
//   <label> TB_GETITEMRECT index=2 result=1 rect=l,t,r,b     (tool bars only; result=0 alone
//                                                             when the tool bar refused)
#pragma once

#include <windows.h>

#include <string>

#include "shared/line_log_win.h"

namespace spotwright::standins {

// Starts recording `window` under `label` into `log`, which must outlive the window.
void RecordMessages(HWND window, std::wstring label, LineLog& log, bool is_tool_bar = false);

// The label `window` is recorded under; its class name when it is not recorded.
std::wstring LabelOf(HWND window);

}  // namespace spotwright::standins
