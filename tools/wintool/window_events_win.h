// Waiting for other programs' windows without polling fast: a condition on them is checked
// again whenever a window anywhere is created, shown, hidden, renamed or destroyed.
#pragma once

#include <windows.h>

#include <functional>

namespace spotwright::wintool {

// Calls `done` until it returns true or `timeout_ms` passed; returns its last answer. Between
// calls the thread sleeps until a window event arrives (WinEvents, delivered out of context to
// this thread), and at most kRecheckMs: Wine 8 passes only EVENT_OBJECT_CREATE to other
// processes (no show, hide, rename or destroy), so there the re-check notices those.
bool WaitForWindows(const std::function<bool()>& done, DWORD timeout_ms);

inline constexpr DWORD kRecheckMs = 100;

}  // namespace spotwright::wintool
