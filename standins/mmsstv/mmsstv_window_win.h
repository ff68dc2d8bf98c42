// The stand-in's main window, shaped like MMSSTV's where Spotwright looks:
//
//   TMmsstv "MMSSTV (stand-in)"
//     TGroupBox "History"   decoy: same kinds of fields, other texts
//     TGroupBox "Logging"   decoy: a title that merely starts with "Log"
//     TGroupBox "Log"       the first TGroupBox titled exactly "Log"; its children in order:
//       TStaticText "Freq", TComboBox#1 frequency, TEdit#1 DECOY1, TComboBox#2 DECOY-CB2,
//       TEdit#2 DECOY2, TStaticText "RST", TComboBox#3 report, TEdit#3 DECOY3,
//       TComboBox#4 DECOY-CB4, TEdit#4 DECOY4, TStaticText "Call", TEdit#5 callsign,
//       TEdit#6 DECOY6
//
// The fields are the system EDIT and COMBOBOX (drop-down, so WM_GETTEXT and WM_SETTEXT reach
// the text) under Delphi's class names, so another process can read and set them with window
// messages just as with the real program.
#pragma once

#include <windows.h>

#include "common/handles_win.h"
#include "mmsstv/mmsstv_options_win.h"

namespace spotwright::standins {

class MmsstvWindow {
 public:
  // Registers TMmsstv and the control classes; false when one failed.
  static bool RegisterClasses();

  explicit MmsstvWindow(const MmsstvOptions& options) : options_(options) {}

  // Creates and shows the window and its children; nullptr on failure.
  HWND Create();

  LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  struct Field {
    const wchar_t* window_class;
    const wchar_t* text;
    int x, y, width;
  };

  void CreateChildren(HWND main);
  HWND CreateGroup(HWND main, const wchar_t* title, const RECT& bounds);
  void CreateFields(HWND group, const Field* fields, std::size_t count);

  MmsstvOptions options_;
  GdiFont font_;
};

}  // namespace spotwright::standins
