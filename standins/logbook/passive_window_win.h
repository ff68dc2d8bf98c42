// Window procedure of the logbook's plain containers (TPanel, TRzPageControl, TRzTabSheet,
// TsToolBar) and of its rig window (TfmOmniRig): shows the window's text so a screenshot is
// readable, passes control notifications on to the parent (so a check box's click reaches the
// setup dialog), and closes on WM_CLOSE like any window.
#pragma once

#include <windows.h>

namespace spotwright::standins {

LRESULT CALLBACK PassiveWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace spotwright::standins
