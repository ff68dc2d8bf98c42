/*
 * Creates an unowned top-level window that runs on the shared passive procedure, with recording
 * attached before it can be shown.
 */
#include "logbook/rig_window_win.h"

#include "logbook/message_recorder_win.h"
#include "logbook/passive_window_win.h"
#include "shared/window_classes_win.h"

namespace spotwright::standins {

bool RegisterRigWindowClass() { return RegisterPlainClass(L"TfmOmniRig", &PassiveWindowProc); }

HWND CreateRigWindow(bool visible, LineLog& log) {
  HWND rig = CreateWindowExW(0, L"TfmOmniRig", L"OmniRig: IC-7300 on COM3 (stand-in)",
                             WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 600, 340, 320, 110, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
  if (rig == nullptr) return nullptr;
  RecordMessages(rig, L"TfmOmniRig", log);
  // Shown without activation, so the current foreground window keeps the focus. When not shown,
  // the window still exists and can receive WM_CLOSE.
  if (visible) ShowWindow(rig, SW_SHOWNOACTIVATE);
  return rig;
}

}  // namespace spotwright::standins
