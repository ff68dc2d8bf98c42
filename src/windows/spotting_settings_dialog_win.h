// The spotting settings dialog, "Spotwright - Spotting settings": a modal dialog over the main
// window with every setting that only the settings file held before, each explained in a line
// (spots/spotting_settings_fields.h): the never-spot list, the repeat minutes, the gate
// switches (only callsigns, only frequencies on a band), the journal's switch, the [Servers]
// hosts in a group marked as advanced, and the DX cluster node in a group of its own. A field that is not valid is
// named beside it as it is typed, and OK saves nothing until every field is; Cancel (or Esc)
// changes nothing. The dialog is a window of our own (the one guarded procedure) with its own
// modal loop; the main window is disabled while it runs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "common/handles_win.h"
#include "spots/spotting_settings_fields.h"
#include "windows/message_boxes_win.h"

namespace spotwright {

class SpottingSettingsDialog {
 public:
  static constexpr std::u16string_view kCaption = u"Spotwright - Spotting settings";
  static constexpr std::u16string_view kClass = u"SpotwrightSpottingSettings";

  // Saves the valid fields the operator confirmed; false when the file could not be written.
  using Save = std::function<bool(const SpottingSettingsFields& edited)>;

  SpottingSettingsDialog(HINSTANCE instance, HWND owner, MessageBoxes& boxes, Save save);
  ~SpottingSettingsDialog();
  SpottingSettingsDialog(const SpottingSettingsDialog&) = delete;
  SpottingSettingsDialog& operator=(const SpottingSettingsDialog&) = delete;

  // Shows `shown` and runs until OK saved the fields or the dialog was cancelled; true when
  // saved. The keys of the program's other windows keep their way (key_route_win.h). Throws
  // UserError when the dialog cannot be made.
  bool Run(const SpottingSettingsFields& shown);
  bool IsOpen() const { return window_ != nullptr; }
  // Ends the dialog at once, as Cancel does, from inside its own loop (Spotwright closes).
  void Abandon();
  void BringForward() const;
  // The keyboard's way through the dialog's controls, Enter and Esc: true when taken.
  bool PreTranslate(MSG& message) {
    return window_ != nullptr && IsDialogMessageW(window_, &message) != FALSE;
  }

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void ReportError(const std::string& text) { boxes_.Error(text); }

 private:
  void CreateControls();
  void CreateClusterControls();
  void Fill(const SpottingSettingsFields& fields);
  SpottingSettingsFields Fields() const;
  // Names the fields that are not valid beside them; true when every field is valid.
  bool ShowProblems();
  void LayOut();
  void UseDpi(UINT dpi);
  void PlaceWithinWorkArea(int left, int top, HWND monitor_of);
  void OnOk();
  void Finish();

  HINSTANCE instance_;
  HWND owner_;
  MessageBoxes& boxes_;
  Save save_;
  HWND window_ = nullptr;
  UINT dpi_ = 96;
  GdiObject font_;
  bool done_ = false;
  bool saved_ = false;
  std::u16string stored_password_;  // protected, as the file keeps it
};

}  // namespace spotwright
