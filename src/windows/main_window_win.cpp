#include "windows/main_window_win.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "app/close_sequence.h"
#include "app/show_sequence.h"
#include "core/text.h"
#include "core/user_error.h"
#include "windows/guarded.h"
#include "windows/wait_with_messages_win.h"
#include "common/wide_text_win.h"
#include "desktop/window_text_win.h"
#include "settings/form_storage.h"
#include "windows/profile_file_win.h"
#include "windows/spot_outcome_view_win.h"
#include "windows/spot_outcome_watch_win.h"
#include "windows/window_placement_win.h"
#include "journal/journal_file_win.h"
#include "journal/journal_tail.h"
#include "journal/journal_tail_win.h"
#include "journal/spot_journal.h"
#include "logbook/logbook_flag.h"
#include "logbook/rig_control.h"
#include "spots/dx_summit_client_win.h"
#include "spots/psk_reporter.h"
#include "spots/psk_reporter_library_win.h"
#include "spots/server_hosts.h"
#include "spots/spot_dispatcher.h"
#include "spots/spot_ledger.h"
#include "spots/spotting_settings.h"
#include "sstv/log_panel_reader.h"
#include "sstv/sstv_launcher.h"

namespace spotwright {

namespace {

constexpr UINT kShowSequenceMessage = WM_APP + 1;
constexpr UINT_PTR kPollTimerId = 1;
constexpr UINT_PTR kSendSpotTimerId = 2;

std::int64_t UnixNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

// How long a close waits for the PSK Reporter library to send what it holds and stop. The
// library gives up by itself after 2 s (when the collector's name does not resolve, say); at
// the end of the session, what it could not send by 1.5 s it would not send at all.
constexpr std::chrono::milliseconds kLibraryStopAtClose{3000};
constexpr std::chrono::milliseconds kLibraryStopAtSessionEnd{1500};
// The switch-back's waits and sends are bounded each; this only keeps a close from waiting
// for ever on a thread that does not end.
constexpr std::chrono::milliseconds kSwitchBackAtMost{60000};

constexpr wchar_t kShutdownBlockReason[] =
    L"Saving spots and switching the logbook's rig control back";

}  // namespace

// The parts of the program the handlers call into, owned by the window for the whole run.
class MainWindowServices {
 public:
  MainWindowServices(Form& form, HINSTANCE instance, HWND window, HWND panel)
      : profile(PathBesideExecutable(u"Spotwright.ini")),
        placement(window),
        storage(profile, form, placement),
        reporter(reporter_library),
        journal_file(PathBesideExecutable(kJournalFileName)),
        journal(ReadJournalEnabled(profile) ? &journal_file : nullptr, journal_file.path()),
        ledger(journal, UnixNow),
        checks(ReadSpottingSettings(profile), UnixNow),
        outcome_view(instance, window, panel),
        outcome_watch(instance, window, ledger, reporter, journal, outcome_view),
        dx_summit(outcome_watch.Delivery()) {}

  ProfileFileWin profile;
  WindowPlacementWin placement;
  FormStorage storage;
  ServerHosts hosts;
  PskReporterDll reporter_library;
  PskReporter reporter;
  JournalFileWin journal_file;
  SpotJournal journal;
  SpotLedger ledger;
  SpotChecks checks;
  SpotOutcomeView outcome_view;
  SpotOutcomeWatch outcome_watch;
  WinHttpDxSummitClient dx_summit;  // last: its requests deliver to the watch
};

// What the close steps use besides the window: the budget, and the switch-back's own desktop,
// form and scratch state, since it runs on a thread of its own while the poll tick goes on with
// the window's. The steps that wait on others run on the two workers. Kept alive by their
// threads for as long as these run.
struct MainWindow::Closing {
  Closing(PskReporter& reporter, const ProgramState& state_now)
      : form(budget), state(state_now), parts{desktop, form, state, reporter, {}} {
    desktop.LimitSends([this](unsigned usual) {
      if (budget.SessionEnding()) usual = std::min(usual, Win32Desktop::kSessionEndSendTimeoutMs);
      return static_cast<unsigned>(budget.SwitchBackSend(CloseBudget::Ms(usual)).count());
    });
  }

  CloseBudget budget;
  Win32Desktop desktop;
  CloseStepForm form;
  ProgramState state;
  CloseParts parts;
  CloseWorker library_stop;
  CloseWorker switch_back;
};

MainWindow::MainWindow() = default;

MainWindow::~MainWindow() {
  // A library stop still running on its worker is inside the library, reached through the
  // services: they stay for the few moments the process has left.
  if (closing_ && closing_->library_stop.Running()) static_cast<void>(services_.release());
}

void MainWindow::Create(HINSTANCE instance) {
  instance_ = instance;

  FormLayout::RegisterPanelClass(instance);

  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  window_class.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                       GetSystemMetrics(SM_CXSMICON),
                                                       GetSystemMetrics(SM_CYSMICON), 0));
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = reinterpret_cast<const wchar_t*>(kWindowClass.data());
  if (!RegisterClassExW(&window_class)) throw UserError("Cannot register the main window class.");

  // Fixed single border, system menu only: no minimise or maximise button.
  constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  RECT frame = {0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  hwnd_ = CreateWindowExW(0, window_class.lpszClassName,
                          reinterpret_cast<const wchar_t*>(kWindowCaption.data()), kStyle,
                          CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                          frame.bottom - frame.top, nullptr, nullptr, instance, this);
  if (!hwnd_) throw UserError("Cannot create the main window.");
  Dispatch(Handler::FormCreate, [this] { FormCreate(); });
}

void MainWindow::Show(int show_command) {
  // The stored settings are put back before the show sequence runs.
  Dispatch(Handler::SettingsRestore, [this] {
    settings_restored_ = true;
    services_->storage.Restore();
  });
  ShowWindow(hwnd_, show_command);
  UpdateWindow(hwnd_);
  // The show sequence waits with messages; it starts from the loop so the window paints first.
  PostMessageW(hwnd_, kShowSequenceMessage, 0, 0);
}

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  // The handlers report their own errors (Dispatch); this catches what is thrown around them.
  // A window whose controls could not be made is not made.
  LRESULT result = message == WM_CREATE ? -1 : 0;
  RunGuarded([&] { result = self->HandleMessage(message, wparam, lparam); },
             [self](const std::string& text) { self->ShowError(text); });
  return result;
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: layout_.CreateControls(hwnd_, instance_); return 0;
    case WM_COMMAND: OnCommand(LOWORD(wparam), HIWORD(wparam)); return 0;
    case WM_CTLCOLORSTATIC: {
      // Labels and check boxes show the gradient through.
      auto* dc = reinterpret_cast<HDC>(wparam);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    case WM_TIMER: OnTimer(wparam); return 0;
    case kShowSequenceMessage: Dispatch(Handler::FormShow, [this] { FormShow(); }); return 0;
    case WM_DPICHANGED:
      layout_.OnDpiChanged(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_QUERYENDSESSION:
      return TRUE;  // the session may end; the close steps run when it really does
    case WM_ENDSESSION:
      if (wparam) OnSessionEnd();
      return 0;
    case WM_DESTROY:
      destroyed_ = true;
      KillTimer(hwnd_, kPollTimerId);
      KillTimer(hwnd_, kSendSpotTimerId);
      PostQuitMessage(0);
      return 0;
    default: return DefWindowProcW(hwnd_, message, wparam, lparam);
  }
}

HWND MainWindow::Control(ControlId id) const { return layout_.Control(id); }

ControlId MainWindow::EditControl(Edit edit) {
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

ControlId MainWindow::CheckBoxControl(CheckBox box) {
  switch (box) {
    case CheckBox::PskReporter: return ControlId::cbPSKReporter;
    case CheckBox::DxSummit: return ControlId::cbDXSummit;
    case CheckBox::Omnirig: return ControlId::cbOmnirig;
  }
  return ControlId::cbOmnirig;
}

UINT_PTR MainWindow::TimerId(Timer timer) {
  return timer == Timer::Poll ? kPollTimerId : kSendSpotTimerId;
}

// ---- Dispatch and the error box -------------------------------------------------------------

void MainWindow::Dispatch(Handler handler, const std::function<void()>& body) {
  RunGuarded(body, [this, handler](const std::string& text) {
    error_boxes_open_.insert(handler);
    ShowError(text);
    error_boxes_open_.erase(handler);
  });
}

void MainWindow::ShowError(const std::string& message_utf8) {
  if (session_ending_) return;  // nothing may hold up the end of the session
  const std::wstring text = Wide(FromUtf8(message_utf8));
  MessageBoxW(destroyed_ ? nullptr : hwnd_, text.c_str(), L"Spotwright", MB_OK | MB_ICONERROR);
}

// ---- Messages to handlers -------------------------------------------------------------------

void MainWindow::OnCommand(int control_id, int notification) {
  switch (static_cast<ControlId>(control_id)) {
    case ControlId::edCallsign:
      if (notification == EN_CHANGE) {
        Dispatch(Handler::edCallsignChange, [this] { edCallsignChange(); });
      }
      break;
    case ControlId::Button1:
      if (notification == BN_CLICKED) Dispatch(Handler::Button1Click, [this] { Button1Click(); });
      break;
    case ControlId::cbOmnirig:
      if (notification == BN_CLICKED) {
        Dispatch(Handler::cbOmnirigClick, [this] { cbOmnirigClick(); });
      }
      break;
    case ControlId::btMMSSTVPath:
      if (notification == BN_CLICKED) {
        Dispatch(Handler::btMMSSTVPathClick, [this] { btMMSSTVPathClick(); });
      }
      break;
    default: break;
  }
}

void MainWindow::OnTimer(UINT_PTR timer_id) {
  if (destroyed_) return;
  if (timer_id == kPollTimerId) {
    Dispatch(Handler::TimerTimer, [this] { TimerTimer(); });
  } else if (timer_id == kSendSpotTimerId) {
    // A retry does not open a second error box on top of one still open.
    if (error_boxes_open_.count(Handler::SendSpotTimerTimer) != 0) return;
    Dispatch(Handler::SendSpotTimerTimer, [this] { SendSpotTimerTimer(); });
  }
}

void MainWindow::OnClose() {
  // A close request while a close is running, or after, is ignored: the close steps run once.
  if (!RunCloseSteps()) return;
  if (!destroyed_) DestroyWindow(hwnd_);
}

// Windows ends the process once WM_ENDSESSION returns, without a WM_CLOSE: the close steps run
// here, with no box and within the session's budget. A close that was under way (this message
// then arrives inside one of its waits or boxes) has its remaining steps run here.
void MainWindow::OnSessionEnd() {
  if (session_ending_) return;
  session_ending_ = true;
  desktop_.BoundSendsForSessionEnd();
  Closing& closing = BeginClosing();
  closing.budget.StartSessionEnd();
  BlockShutdown(true);
  close_.RunForSessionEnd(
      closing.parts,
      [this](CloseStep step, const std::function<void()>& work) { RunCloseStep(step, work); },
      [this](CloseStep step) { FinishCloseStep(step); });
  BlockShutdown(false);
  if (!destroyed_) DestroyWindow(hwnd_);
}

bool MainWindow::RunCloseSteps() {
  if (close_.begun()) return false;
  Closing& closing = BeginClosing();
  BlockShutdown(true);
  close_.Run(closing.parts, [this](CloseStep step, const std::function<void()>& work) {
    RunCloseStep(step, work);
  });
  if (close_.ended()) BlockShutdown(false);
  return true;
}

MainWindow::Closing& MainWindow::BeginClosing() {
  if (closing_) return *closing_;
  closing_ = std::make_shared<Closing>(services_->reporter, state_);
  CloseParts& parts = closing_->parts;
  if (settings_restored_) parts.save_settings = [this] { services_->storage.Save(); };
  parts.await_answers = [this] {
    services_->outcome_watch.AwaitAnswers(closing_->budget.StepWait(
        SpotOutcomeWatch::kAnswerWaitAtClose, SpotOutcomeWatch::kAnswerWaitAtSessionEnd));
  };
  parts.write_outcomes = [this] {
    services_->dx_summit.DropWaiting();
    services_->outcome_watch.Close(session_ending_);
  };
  return *closing_;
}

void MainWindow::RunCloseStep(CloseStep step, const std::function<void()>& work) {
  const std::shared_ptr<Closing> closing = closing_;
  Dispatch(step == CloseStep::SaveSettings ? Handler::SettingsSave : Handler::FormClose, [&] {
    switch (step) {
      case CloseStep::StopLibrary:
        // The library sends what it holds while the window takes its messages.
        closing->library_stop.Start([closing, work] { work(); });
        closing->library_stop.Await(
            closing->budget.StepWait(kLibraryStopAtClose, kLibraryStopAtSessionEnd));
        return;
      case CloseStep::SwitchBack:
        // The logbook may keep a sent click waiting; the window takes its messages meanwhile.
        closing->form.TakeChecks(*this);
        closing->switch_back.Start([closing, work] { work(); });
        closing->switch_back.Await(std::min(closing->budget.Left(), kSwitchBackAtMost));
        return;
      default: work(); return;
    }
  });
}

void MainWindow::FinishCloseStep(CloseStep step) {
  const std::shared_ptr<Closing> closing = closing_;
  Dispatch(Handler::FormClose, [&] {
    if (step == CloseStep::StopLibrary) {
      closing->library_stop.Await(
          closing->budget.StepWait(kLibraryStopAtClose, kLibraryStopAtSessionEnd));
    } else if (step == CloseStep::SwitchBack) {
      closing->switch_back.Await(closing->budget.Left());
    }
  });
}

void MainWindow::BlockShutdown(bool blocking) {
  if (destroyed_ || blocking == blocking_shutdown_) return;
  blocking_shutdown_ = blocking;
  if (blocking) {
    ShutdownBlockReasonCreate(hwnd_, kShutdownBlockReason);
  } else {
    ShutdownBlockReasonDestroy(hwnd_);
  }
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
  if (timer == Timer::Poll && services_) services_->outcome_view.PollingChanged(enabled);
}

void MainWindow::RequestClose() {
  if (!destroyed_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void MainWindow::WaitWithMessages(std::uint32_t ms) { spotwright::WaitWithMessages(ms); }

void MainWindow::ShowWarning(std::u16string_view text) {
  if (session_ending_) return;
  MessageBoxW(hwnd_, Wide(text).c_str(), L"Spotwright", MB_OK | MB_ICONWARNING);
}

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
  services_ = std::make_unique<MainWindowServices>(*this, instance_, hwnd_, layout_.panel());
  services_->hosts = ReadServerHosts(services_->profile);
  // The repeat guard starts from the journal's last rows; with the journal off or unreadable
  // it starts empty.
  if (ReadJournalEnabled(services_->profile)) {
    if (const auto tail = ReadFileTail(services_->journal_file.path(), kJournalTailBytes)) {
      services_->checks.RememberJournal(ParseJournalTail(tail->bytes, tail->from_start));
    }
  }
  UseReportServer(services_->hosts, state_);
  services_->reporter.ReporterStart(state_.ServerHost, state_.ServerPort);
  state_.SpotCount = 0;
  if (const auto error = ReadLogbookFlag(desktop_, state_)) throw *error;
}

void MainWindow::FormShow() {
  RunShowSequence(desktop_, *this, state_, close_);
  if (!close_.begun()) services_->outcome_view.StartChecked(IsTimerEnabled(Timer::Poll));
}

void MainWindow::TimerTimer() { ReadLogPanel(desktop_, *this, state_); }

void MainWindow::SendSpotTimerTimer() {
  SendSpot(*this, state_, services_->reporter, services_->dx_summit, services_->hosts,
           services_->checks, &services_->ledger);
  services_->outcome_watch.SpotMade();
}

void MainWindow::edCallsignChange() { ArmSpotTimer(*this); }

void MainWindow::Button1Click() { OpenMapPage(*this, desktop_, services_->hosts); }

void MainWindow::cbOmnirigClick() { spotwright::cbOmnirigClick(desktop_, *this); }

void MainWindow::btMMSSTVPathClick() { PickAndLaunchSstvProgram(desktop_, *this, state_); }

}  // namespace spotwright
