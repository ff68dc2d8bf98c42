#include "windows/main_window_win.h"

#include <commctrl.h>
#include <commdlg.h>

#include <vector>

#include "app/show_sequence.h"
#include "common/wide_text_win.h"
#include "common/window_text_win.h"
#include "core/text.h"
#include "core/user_error.h"
#include "logbook/logbook_flag.h"
#include "logbook/rig_control.h"
#include "spots/map_page.h"
#include "spots/spot_dispatcher.h"
#include "sstv/log_panel_reader.h"
#include "sstv/sstv_launcher.h"
#include "windows/key_route_win.h"
#include "windows/program_parts_win.h"
#include "windows/single_instance_win.h"
#include "windows/wait_with_messages_win.h"
#include "windows/window_procedure_win.h"

namespace spotwright {

namespace {

constexpr UINT kShowSequenceMessage = WM_APP + 1;
constexpr UINT_PTR kPollTimerId = 1;
constexpr UINT_PTR kSendSpotTimerId = 2;

ControlId EditControl(Edit edit) {
  switch (edit) {
    case Edit::MyCall: return ControlId::edMyCall;
    case Edit::MyGrid: return ControlId::edMyGrid;
    case Edit::Callsign: return ControlId::edCallsign;
    case Edit::Rst: return ControlId::edRST;
    case Edit::Freq: return ControlId::edFreq;
    case Edit::MmsstvPath: return ControlId::edMMSSTVVPath;
  }
  return ControlId::edMMSSTVVPath;
}

ControlId CheckBoxControl(CheckBox box) {
  switch (box) {
    case CheckBox::PskReporter: return ControlId::cbPSKReporter;
    case CheckBox::DxSummit: return ControlId::cbDXSummit;
    case CheckBox::Omnirig: return ControlId::cbOmnirig;
  }
  return ControlId::cbOmnirig;
}

UINT_PTR TimerId(Timer timer) { return timer == Timer::Poll ? kPollTimerId : kSendSpotTimerId; }

}  // namespace

MainWindow::MainWindow() = default;

MainWindow::~MainWindow() {
  // A library stop still running on its thread is inside the library, reached through the
  // parts: they stay for the few moments the process has left.
  if (close_ && close_->LibraryStopRunning()) static_cast<void>(parts_.release());
}

void MainWindow::Create(HINSTANCE instance) {
  instance_ = instance;
  tasks_ = std::make_unique<UiTasks>(instance, boxes_);
  close_ = std::make_unique<WindowClose>(*tasks_, boxes_);

  WNDCLASSEXW window_class = {};
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  window_class.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                       GetSystemMetrics(SM_CXSMICON),
                                                       GetSystemMetrics(SM_CYSMICON), 0));
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  const auto* class_name = reinterpret_cast<const wchar_t*>(kWindowClass.data());
  RegisterGuardedClass<MainWindow>(instance, class_name, window_class);

  // Fixed single border, system menu only: no minimise or maximise button.
  constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  RECT frame = {0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  hwnd_ = CreateWindowExW(0, class_name, reinterpret_cast<const wchar_t*>(kWindowCaption.data()),
                          kStyle, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                          frame.bottom - frame.top, nullptr, nullptr, instance, this);
  if (!hwnd_) throw UserError("Cannot create the main window.");
  RunGuarded([this] { FormCreate(); }, [this](const std::string& text) { ReportError(text); });
}

void MainWindow::Show(int show_command) {
  // The stored settings are put back before the show sequence runs.
  RunGuarded(
      [this] {
        settings_restored_ = true;
        parts_->storage.Restore();
      },
      [this](const std::string& text) { ReportError(text); });
  ShowWindow(hwnd_, show_command);
  UpdateWindow(hwnd_);
  MarkRunning(hwnd_);  // a later start may bring it forward from now on
  // The show sequence waits with messages; it starts from the loop so the window paints first.
  PostMessageW(hwnd_, kShowSequenceMessage, 0, 0);
}

LRESULT MainWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE:
      hwnd_ = window;
      boxes_.SetOwner(window);
      close_->SetWindow(window);
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_CREATE: layout_.CreateControls(window, instance_, boxes_); return 0;
    case WM_COMMAND: OnCommand(LOWORD(wparam), HIWORD(wparam)); return 0;
    case WM_CTLCOLORSTATIC: {
      // Labels and check boxes show the gradient through.
      auto* dc = reinterpret_cast<HDC>(wparam);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    case WM_TIMER: OnTimer(wparam); return 0;
    case kShowSequenceMessage: FormShow(); return 0;
    case WM_DPICHANGED:
      layout_.OnDpiChanged(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_SYSCOMMAND:
      if (parts_ && parts_->windows.OnSysCommand(wparam)) return 0;
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_CLOSE: OnClose(); return 0;
    case WM_QUERYENDSESSION:
      return TRUE;  // the session may end; the close steps run when it really does
    case WM_ENDSESSION:
      if (wparam) OnSessionEnd();
      return 0;
    case WM_DESTROY: OnDestroy(); return 0;
    default: return DefWindowProcW(window, message, wparam, lparam);
  }
}

// ---- Messages to handlers -------------------------------------------------------------------

void MainWindow::OnCommand(int control_id, int notification) {
  const bool clicked = notification == BN_CLICKED;
  switch (static_cast<ControlId>(control_id)) {
    case ControlId::edCallsign:
      if (notification == EN_CHANGE) edCallsignChange();
      break;
    case ControlId::Button1:
      if (clicked) Button1Click();
      break;
    case ControlId::cbOmnirig:
      if (clicked) cbOmnirigClick();
      break;
    case ControlId::btMMSSTVPath:
      if (clicked) btMMSSTVPathClick();
      break;
    default: break;
  }
}

void MainWindow::OnTimer(UINT_PTR timer_id) {
  if (destroyed_) return;
  if (timer_id == kPollTimerId) TimerTimer();
  if (timer_id == kSendSpotTimerId) SendSpotTimerTimer();
}

void MainWindow::OnClose() {
  // A start from now on waits for this Spotwright to end instead of bringing it forward.
  UnmarkRunning(hwnd_);
  // A close request while a close is running, or after, is ignored: the close steps run once.
  if (close_->Run() && !destroyed_) DestroyWindow(hwnd_);
}

// Windows ends the process once WM_ENDSESSION returns, without a WM_CLOSE: the close steps run
// here, with no box and within the session's budget. A close that was under way (this message
// then arrives inside one of its waits or boxes) has its remaining steps run here.
void MainWindow::OnSessionEnd() {
  UnmarkRunning(hwnd_);
  boxes_.Mute();
  desktop_.BoundSendsForSessionEnd();
  close_->RunForSessionEnd();
  if (!destroyed_) DestroyWindow(hwnd_);
}

void MainWindow::OnDestroy() {
  destroyed_ = true;
  UnmarkRunning(hwnd_);  // a window's properties go before the window does
  boxes_.SetOwner(nullptr);
  tasks_->Close();  // nothing posted runs once the window has gone
  SetKeyRoute({});
  KillTimer(hwnd_, kPollTimerId);
  KillTimer(hwnd_, kSendSpotTimerId);
  PostQuitMessage(0);
}

// ---- Form -----------------------------------------------------------------------------------

std::u16string MainWindow::EditText(Edit edit) const {
  return StoredWindowText(Control(EditControl(edit)));
}

void MainWindow::SetEditText(Edit edit, std::u16string_view text) {
  const std::u16string held = AsHeld(edit, text);
  HWND control = Control(EditControl(edit));
  if (held == StoredWindowText(control)) return;  // the same text raises no change event
  SetWindowTextW(control, Wide(held).c_str());
}

std::u16string MainWindow::AsHeld(Edit edit, std::u16string_view text) const {
  if (edit == Edit::MmsstvPath || text.empty()) return std::u16string(text);
  std::wstring upper = Wide(text);
  CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
  return FromWide(upper);
}

bool MainWindow::IsChecked(CheckBox box) const {
  return SendMessageW(Control(CheckBoxControl(box)), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void MainWindow::SetChecked(CheckBox box, bool checked) {
  SendMessageW(Control(CheckBoxControl(box)), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED,
               0);
}

void MainWindow::SetSpotCountText(std::u16string_view text) {
  SetWindowTextW(Control(ControlId::lbSpots), Wide(text).c_str());
  layout_.RepaintLabel(ControlId::lbSpots);
}

bool MainWindow::IsTimerEnabled(Timer timer) const { return timers_.IsEnabled(timer); }

void MainWindow::EnableTimer(Timer timer, bool enabled) {
  if (destroyed_) return;
  switch (timers_.Enable(timer, enabled)) {
    case FormTimers::Action::Start:
      SetTimer(hwnd_, TimerId(timer), timer == Timer::Poll ? kPollIntervalMs : kSendSpotIntervalMs,
               nullptr);
      break;
    case FormTimers::Action::Stop: KillTimer(hwnd_, TimerId(timer)); break;
    case FormTimers::Action::None: return;  // a running timer is not restarted
  }
  if (timer == Timer::Poll && parts_) parts_->outcome_view.PollingChanged(enabled);
}

void MainWindow::RequestClose() {
  if (!destroyed_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void MainWindow::WaitWithMessages(std::uint32_t ms) { spotwright::WaitWithMessages(ms); }

void MainWindow::ShowWarning(std::u16string_view text) { boxes_.Warning(text); }

std::optional<std::u16string> MainWindow::RunOpenDialog() {
  std::vector<wchar_t> path(32768, L'\0');
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = hwnd_;
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&dialog)) return std::nullopt;
  return FromWide(path.data());
}

// ---- Handlers -------------------------------------------------------------------------------

void MainWindow::FormCreate() {
  parts_ = std::make_unique<ProgramParts>(*this, state_, desktop_, instance_, hwnd_, layout_,
                                          *tasks_, boxes_);
  close_->SetWindowsCloser([this] { parts_->windows.CloseAll(); });
  SetKeyRoute(
      [this](MSG& message) { return !destroyed_ && parts_->windows.PreTranslate(message); });
  close_->SetParts([this](CloseBudget& budget, Desktop& desktop, ProgramState& state) {
    state = state_;
    return parts_->ForClose(budget, desktop, state, IsChecked(CheckBox::Omnirig),
                            settings_restored_);
  });
  parts_->Start(state_);
  state_.SpotCount = 0;
  if (const auto error = ReadLogbookFlag(desktop_, state_)) throw *error;
}

void MainWindow::FormShow() {
  RunShowSequence(desktop_, *this, state_, close_->sequence());
  if (!close_->sequence().begun()) parts_->outcome_view.StartChecked(IsTimerEnabled(Timer::Poll));
}

void MainWindow::TimerTimer() { ReadLogPanel(desktop_, *this, state_); }

void MainWindow::SendSpotTimerTimer() { parts_->spotting.SendFromForm(); }

void MainWindow::edCallsignChange() { ArmSpotTimer(*this); }

void MainWindow::Button1Click() { OpenMapPage(*this, desktop_, parts_->hosts); }

void MainWindow::cbOmnirigClick() { spotwright::cbOmnirigClick(desktop_, *this); }

void MainWindow::btMMSSTVPathClick() { PickAndLaunchSstvProgram(desktop_, *this, state_); }

}  // namespace spotwright
