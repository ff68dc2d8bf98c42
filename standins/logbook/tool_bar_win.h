// A real comctl32 tool bar (class TToolBar) with text buttons of different widths, placed
// like any child control (it neither aligns nor sizes itself to its parent).
#pragma once

#include <windows.h>

#include <span>
#include <string>

namespace spotwright::standins {

// Button i carries `labels[i % labels.size()]` and the command id `first_command_id + i`.
HWND CreateTextToolBar(HWND parent, const RECT& bounds, int button_count,
                       std::span<const wchar_t* const> labels, UINT first_command_id);

// The text of the button with command id `command_id`; empty when there is none.
std::wstring ButtonText(HWND tool_bar, UINT command_id);

// TB_GETITEMRECT asked in-process: "result=1 rect=l,t,r,b" or "result=0".
std::wstring DescribeButtonRect(HWND tool_bar, int index);

}  // namespace spotwright::standins
