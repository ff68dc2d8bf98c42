// The windows that let the operator see and steer spotting without opening a file: the spot
// history and the spotting settings dialog. Both open from the main window's system menu and
// from keys (Ctrl+H, Ctrl+comma); the history also from a double-click on the outcome mark.
// The history follows the ledger from the start, whether its window is open or not. The close
// closes both windows before its steps; nothing opens once it has begun.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "core/profile.h"
#include "desktop/desktop.h"
#include "history/spot_history.h"
#include "spots/spotting.h"
#include "windows/form_layout_win.h"
#include "windows/history_window_win.h"
#include "windows/message_boxes_win.h"
#include "windows/spot_outcome_view_win.h"
#include "windows/spotting_settings_dialog_win.h"

namespace spotwright {

// How much of the journal's end the history reads at start-up: room for its 1,000 lines.
inline constexpr std::size_t kHistoryTailBytes = 512 * 1024;

class SpotWindows {
 public:
  // The system menu's items (WM_SYSCOMMAND's identifiers, below the system's own).
  static constexpr UINT kHistoryCommand = 0x0110;
  static constexpr UINT kSettingsCommand = 0x0120;

  // What the windows act on, besides the main window and its boxes.
  struct Parts {
    Spotting& spotting;  // "spot again"; the ledger the history follows
    SpotHistory& history;
    ProfileFile& profile;  // Spotwright.ini: the settings and the history's layout
    Desktop& desktop;      // the journal's folder opened
    FormLayout& layout;    // the outcome mark's double-click
    const SpotOutcomeView& outcome_view;
    std::u16string journal_path;
    std::function<void()> settings_saved;  // the dialog saved: the new settings taken
  };

  SpotWindows(HINSTANCE instance, HWND main, MessageBoxes& boxes, Parts parts);
  SpotWindows(const SpotWindows&) = delete;
  SpotWindows& operator=(const SpotWindows&) = delete;

  // At FormCreate: the journal's earlier spots read (when it is on), the ledger followed, the
  // system menu's items added and the mark's double-click taken.
  void Start(bool journal_on);

  // WM_SYSCOMMAND: true when it was one of ours.
  bool OnSysCommand(WPARAM command);
  // The keys of the main window, the history window and the dialog, before a loop dispatches
  // them (the main window routes every loop's keys here, key_route_win.h); true when `message`
  // was taken.
  bool PreTranslate(MSG& message);

  void OpenHistory();
  void OpenSettings();
  // The close begins: both windows close, the history keeping its layout.
  void CloseAll();

 private:
  bool PreTranslateUnguarded(MSG& message);
  void SpotAgain(const HistoryLine& line, HWND over);
  void OpenJournalFolder();
  void KeepLayout(const HistoryLayout& layout);
  void BeforeOpening();

  HINSTANCE instance_;
  HWND main_;
  MessageBoxes& boxes_;
  Parts parts_;
  std::unique_ptr<HistoryWindow> history_;
  SpottingSettingsDialog* settings_ = nullptr;  // while it runs
  bool closing_ = false;
};

}  // namespace spotwright
