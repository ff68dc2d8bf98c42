// The logbook's rig window (class TfmOmniRig): a plain top-level window that closes on
// WM_CLOSE; its WM_CLOSE is recorded with whether it was visible then.
#pragma once

#include <windows.h>

#include "shared/line_log_win.h"

namespace spotwright::standins {

bool RegisterRigWindowClass();
HWND CreateRigWindow(bool visible, LineLog& log);

}  // namespace spotwright::standins
