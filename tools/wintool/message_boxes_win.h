// Message boxes and other dialogs (class "#32770") of any program, for the "messagebox" and
// "dismiss" commands.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace spotwright::wintool {

// The first visible top-level dialog whose title contains `title_part`; nullptr when none.
HWND FindDialog(std::wstring_view title_part);

// {"hwnd","title","text","buttons":[{"hwnd","id","text"}]}: "text" joins the dialog's static
// texts (icons left out) with line breaks.
std::string DescribeDialog(HWND dialog);

// Presses a button of the dialog: the one whose text (without '&') equals `button_text`, or
// when that is empty the default button (IDOK when the dialog names none), by posting the
// dialog the WM_COMMAND a click would send. Returns the pressed id, or 0 when no such button.
int PressDialogButton(HWND dialog, std::wstring_view button_text);

}  // namespace spotwright::wintool
