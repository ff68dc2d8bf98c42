// TfrmMain: the program's one window, its controls, timers and handlers.
//
// The window procedure only dispatches: each handler runs inside Dispatch, which catches what
// it throws once and shows its text in the error box (windows/guarded.h). The handlers' decisions live in the
// portable parts (sstv/, spots/, logbook/, app/), reached through the Form and Desktop
// interfaces.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/form.h"
#include "windows/form_layout.h"
#include "windows/form_layout_win.h"
#include "app/form_timers.h"
#include "app/close_budget.h"
#include "app/close_sequence.h"
#include "app/close_step_form.h"
#include "core/program_state.h"
#include "desktop/desktop_win.h"
#include "common/handles_win.h"
#include "windows/close_worker_win.h"

namespace spotwright {

class MainWindowServices;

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

 private:
  enum class Handler {
    FormCreate,
    FormShow,
    FormClose,
    SettingsRestore,
    SettingsSave,
    TimerTimer,
    SendSpotTimerTimer,
    edCallsignChange,
    Button1Click,
    cbOmnirigClick,
    btMMSSTVPathClick
  };

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

  // Runs one handler; an error it raises goes to the error box and the rest is skipped.
  void Dispatch(Handler handler, const std::function<void()>& body);
  void ShowError(const std::string& message_utf8);

  void OnCommand(int control_id, int notification);
  void OnTimer(UINT_PTR timer_id);
  void OnClose();
  void OnSessionEnd();
  // The close steps, once; false when they ran or are running already.
  bool RunCloseSteps();
  // What the close steps use, made when the first of them begins.
  struct Closing;
  Closing& BeginClosing();
  void RunCloseStep(CloseStep step, const std::function<void()>& work);
  void FinishCloseStep(CloseStep step);
  // While the close steps run, Windows shows the operator why Spotwright holds up a log-off.
  void BlockShutdown(bool blocking);

  // The handlers.
  void FormCreate();
  void FormShow();
  void TimerTimer();
  void SendSpotTimerTimer();
  void edCallsignChange();
  void Button1Click();
  void cbOmnirigClick();
  void btMMSSTVPathClick();

  HWND Control(ControlId id) const;
  static ControlId EditControl(Edit edit);
  static ControlId CheckBoxControl(CheckBox box);
  static UINT_PTR TimerId(Timer timer);

  HINSTANCE instance_ = nullptr;
  HWND hwnd_ = nullptr;
  FormLayout layout_;

  FormTimers timers_;
  CloseSequence close_;
  std::shared_ptr<Closing> closing_;  // shared with the close steps' own threads
  bool blocking_shutdown_ = false;
  bool session_ending_ = false;
  bool destroyed_ = false;
  bool settings_restored_ = false;
  std::set<Handler> error_boxes_open_;

  Win32Desktop desktop_;
  ProgramState state_;
  std::unique_ptr<MainWindowServices> services_;
};

}  // namespace spotwright
