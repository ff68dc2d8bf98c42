// Reading another program's tooltip for one of its windows: the common tooltip control answers
// TTM_ENUMTOOLS and TTM_GETTEXT only with addresses in its own process, so a block is made
// there for the tool's description and the text, filled by the control and read back.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace spotwright::wintool {

// The text of the tip shown for `tool` (a tool registered by window handle) by any tooltip
// control of the tool's process; nullopt when none has a tip for it. `failed` is set when the
// process could not be reached or a tooltip did not answer.
std::optional<std::wstring> QueryToolTipText(HWND tool, bool& failed);

}  // namespace spotwright::wintool
