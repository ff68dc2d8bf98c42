// TfrmMain: the program's one window, its controls, timers and handlers.
//
// The window procedure only dispatches (window_procedure_win.h): each message goes to a one-line
// handler, and what a handler throws goes to the error box. The handlers' decisions live in the
// portable parts (sstv/, spots/, logbook/, app/), reached through the Form and Desktop
// interfaces; the parts they use are made in program_parts_win.h, and the close runs in
// window_close_win.h.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "app/form_timers.h"
#include "core/form.h"
#include "core/program_state.h"
#include "desktop/desktop_win.h"
#include "windows/form_layout.h"
#include "windows/form_layout_win.h"
#include "windows/message_boxes_win.h"
#include "windows/ui_tasks_win.h"
#include "windows/window_close_win.h"

namespace spotwright {

class ProgramParts;

class MainWindow : public Form {
 public:
  MainWindow();
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window and runs FormCreate. Throws UserError when the window cannot be made.
  void Create(HINSTANCE instance);
  // Puts the stored settings back, shows the window and runs the show sequence.
  void Show(int show_command);

  HWND hwnd() const { return hwnd_; }

  // Form.
  std::u16string EditText(Edit edit) const override;
  void SetEditText(Edit edit, std::u16string_view text) override;
  std::u16string AsHeld(Edit edit, std::u16string_view text) const override;
  bool IsChecked(CheckBox box) const override;
  void SetChecked(CheckBox box, bool checked) override;
  void SetSpotCountText(std::u16string_view text) override;
  bool IsTimerEnabled(Timer timer) const override;
  void EnableTimer(Timer timer, bool enabled) override;
  void RequestClose() override;
  void WaitWithMessages(std::uint32_t ms) override;
  void ShowWarning(std::u16string_view text) override;
  std::optional<std::u16string> RunOpenDialog() override;

  // The window's messages (window_procedure_win.h).
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void ReportError(const std::string& text) { boxes_.Error(text); }

 private:
  void OnCommand(int control_id, int notification);
  void OnTimer(UINT_PTR timer_id);
  void OnClose();
  void OnSessionEnd();
  void OnDestroy();

  // The handlers.
  void FormCreate();
  void FormShow();
  void TimerTimer();
  void SendSpotTimerTimer();
  void edCallsignChange();
  void Button1Click();
  void cbOmnirigClick();
  void btMMSSTVPathClick();

  HWND Control(ControlId id) const { return layout_.Control(id); }

  HINSTANCE instance_ = nullptr;
  HWND hwnd_ = nullptr;
  FormLayout layout_;
  FormTimers timers_;
  bool destroyed_ = false;
  bool settings_restored_ = false;

  MessageBoxes boxes_;
  std::unique_ptr<UiTasks> tasks_;  // made with the window
  std::unique_ptr<WindowClose> close_;
  Win32Desktop desktop_;
  ProgramState state_;
  std::unique_ptr<ProgramParts> parts_;
};

}  // namespace spotwright
