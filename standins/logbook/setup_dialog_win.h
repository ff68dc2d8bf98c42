// The logbook's setup dialog, opened by its "Setup..." command:
//
//   TfmGlobalSetup "Setup"
//     TButton "Help"                       decoy: not the page control
//     TRzPageControl
//       TRzTabSheet "Interfaces"           the first tab sheet
//         TCheckBox "Rotator"              decoy: another text
//         TCheckBox "Omni-Rig"             the box Spotwright clicks
//         TsToolBar "Save  Cancel"
//       TRzTabSheet "General" (hidden)     with a TCheckBox "Omni-Rig" of its own
//
// Mouse messages to the page control, the tab sheet, the boxes and the tool bar are recorded,
// and so is the effect of a click on a box:
//   TfmGlobalSetup opened
//   TCheckBox BN_CLICKED text="Omni-Rig" checked=0
#pragma once

#include <windows.h>

#include "shared/line_log_win.h"

namespace spotwright::standins {

class SetupDialog {
 public:
  static bool RegisterClasses();

  SetupDialog(LineLog& log, bool omnirig_box_checked)
      : log_(log), omnirig_box_checked_(omnirig_box_checked) {}

  // Opens the dialog, or brings it to the front when it is open already.
  void Open(HWND owner, HFONT font);

  LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  void CreateChildren(HWND dialog);

  LineLog& log_;
  bool omnirig_box_checked_;
  HWND window_ = nullptr;
};

}  // namespace spotwright::standins
