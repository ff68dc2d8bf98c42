// The spot history window, "Spotwright - Spot history": a report-view list of the spots, one
// line per spot and destination, newest first, following the outcomes as they change; filters
// (all, failed or refused, skipped) and a callsign search; and three actions, each on a button,
// in the list's context menu and on a key: "Spot again" (Ctrl+R), "Copy" (Ctrl+C) and "Open
// journal folder" (Ctrl+O). Resizable and owned by the main window; its size, place and column
// widths are handed back when it closes, to be kept. Lives on the window's thread.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "common/handles_win.h"
#include "history/history_layout.h"
#include "history/spot_history.h"
#include "windows/message_boxes_win.h"

namespace spotwright {

class HistoryWindow {
 public:
  struct Actions {
    std::function<void(const HistoryLine& line, HWND over)> spot_again;
    std::function<void()> open_journal_folder;
    // When the window closes: its layout, to be kept.
    std::function<void(const HistoryLayout& layout)> keep_layout;
  };

  static constexpr std::u16string_view kCaption = u"Spotwright - Spot history";
  static constexpr std::u16string_view kClass = u"SpotwrightHistory";

  HistoryWindow(HINSTANCE instance, HWND owner, MessageBoxes& boxes, const SpotHistory& history,
                Actions actions);
  ~HistoryWindow();
  HistoryWindow(const HistoryWindow&) = delete;
  HistoryWindow& operator=(const HistoryWindow&) = delete;

  // Shows the window, laid out as `layout` keeps it (made anew when it was closed), or brings
  // the open one forward. Throws UserError when it cannot be made.
  void Open(const HistoryLayout& layout);
  bool IsOpen() const { return window_ != nullptr; }
  // The history changed: the list follows, keeping the selection.
  void Refresh();
  // Hands the layout back and closes the window.
  void Close();
  // The window's keys, and the keyboard's way through its controls; true when `message` was
  // taken.
  bool PreTranslate(MSG& message);

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void ReportError(const std::string& text) { boxes_.Error(text); }

 private:
  void CreateControls();
  void LayOut();
  void UseDpi(UINT dpi);
  void FillList();
  void UpdateButtons();
  std::vector<const HistoryLine*> SelectedLines() const;
  HistoryFilter Filter() const;
  void OnCommand(int id, int notification);
  LRESULT OnNotify(const NMHDR& header);
  void OnContextMenu(LPARAM position);
  void SpotAgain();
  void Copy();
  void KeepLayout();
  int MinimumWidth() const;

  HINSTANCE instance_;
  HWND owner_;
  MessageBoxes& boxes_;
  const SpotHistory& history_;
  Actions actions_;
  HWND window_ = nullptr;
  UINT dpi_ = 96;
  GdiObject font_;
  HWND list_ = nullptr;
  HWND search_ = nullptr;
  bool filling_ = false;  // the list is being filled: its changes are not the operator's
  std::array<int, kHistoryColumnCount> columns96_{};
};

}  // namespace spotwright
