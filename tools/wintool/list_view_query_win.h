// Reading and selecting the rows of another program's list view (report view): the messages
// that carry an LVITEMW or LVCOLUMNW take an address in the list view's own process, so a block
// is made there for the description and the text, filled by the list view and read back.
#pragma once

#include <windows.h>

#include <string>

namespace spotwright::wintool {

// {"columns":[...],"rows":[[...],...],"selected":[index,...]}; empty when the process could not
// be reached, "timeout" when the list view did not answer.
std::string QueryListView(HWND list_view);

// Makes row `index` the only selected row, and the focused one; -1 selects none. "true" or
// "false" (the list view's answer); empty or "timeout" as above.
std::string SelectListViewRow(HWND list_view, int index);

}  // namespace spotwright::wintool
