// The logbook's main window:
//
//   TfmEditNewQso "Logbook (stand-in)"        menu bar: see logbook_menu_win.h
//     TButton "Save QSO"                      decoy first child
//     TToolBar (5 buttons)                    decoy: comes before the panel
//     TPanel "QSO entry"                      (left out with --no-panel)
//     TToolBar (--buttons N, default 5)       the first TToolBar after the panel
//
// It records the commands it receives and what they change:
//   TfmEditNewQso WM_COMMAND id=1303 item="Start OmniRig"
//   TfmEditNewQso WM_COMMAND id=2003 item="Lookup" from=TToolBar    (a tool-bar button)
//   TfmEditNewQso WM_COMMAND id=0 item=?                            (no such item)
//   TfmEditNewQso rig-control start=1 close=0                       (check marks after a change)
#pragma once

#include <windows.h>

#include "common/handles_win.h"
#include "logbook/logbook_menu_win.h"
#include "logbook/logbook_options_win.h"
#include "logbook/setup_dialog_win.h"
#include "shared/line_log_win.h"

namespace spotwright::standins {

class MainWindow {
 public:
  static bool RegisterClasses();

  MainWindow(const LogbookOptions& options, LineLog& log)
      : options_(options), log_(log), setup_(log, options.omnirig_box_checked) {}

  // Creates and shows the window; records the tool bars' button-2 rectangles as they report
  // them ("start TToolBar TB_GETITEMRECT index=2 result=1 rect=l,t,r,b"). With --setup-open,
  // opens the setup dialog too ("TfmGlobalSetup opened"). nullptr on failure.
  HWND Create();
  HWND ToolBar() const { return tool_bar_; }

  LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  void CreateChildren(HWND main);
  void OnCommand(WPARAM wparam, LPARAM lparam);
  void MarkRigControl(bool started);

  const LogbookOptions& options_;
  LineLog& log_;
  SetupDialog setup_;
  LogbookMenu menu_;
  GdiFont font_;
  HWND window_ = nullptr;
  HWND decoy_tool_bar_ = nullptr;
  HWND tool_bar_ = nullptr;
};

}  // namespace spotwright::standins
