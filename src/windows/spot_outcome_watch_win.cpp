#include "windows/spot_outcome_watch_win.h"

#include "core/text.h"
#include "windows/caught_error_box_win.h"
#include "windows/guarded.h"
#include "common/wide_text_win.h"

namespace spotwright {

namespace {

constexpr wchar_t kWatchClass[] = L"SpotwrightOutcomeWatch";
constexpr UINT kAnswerArrived = WM_APP + 1;
constexpr UINT_PTR kLibraryTimerId = 1;
constexpr UINT kLibraryReadMs = 1000;

}  // namespace

SpotOutcomeWatch::SpotOutcomeWatch(HINSTANCE instance, HWND owner, SpotLedger& ledger,
                                   PskReporter& reporter, SpotJournal& journal,
                                   SpotOutcomeView& view)
    : owner_(owner), ledger_(ledger), reporter_(reporter), journal_(journal), view_(view) {
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.lpszClassName = kWatchClass;
  RegisterClassExW(&window_class);  // fails harmlessly when registered already
  window_ = CreateWindowExW(0, kWatchClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            instance, this);
  view_.Show(ledger_);
}

SpotOutcomeWatch::~SpotOutcomeWatch() {
  if (window_ != nullptr) DestroyWindow(window_);
}

DxSummitDelivery SpotOutcomeWatch::Delivery() const {
  // Owns what it uses: the mailbox outlives the watch as long as a request holds it, and a
  // message to a window that has gone is simply not delivered.
  return [mailbox = mailbox_, window = window_](const DxSummitAnswer& answer) {
    mailbox->Put(answer);
    PostMessageW(window, kAnswerArrived, 0, 0);
  };
}

void SpotOutcomeWatch::SpotMade() { Update(); }

void SpotOutcomeWatch::Close(WinHttpDxSummitClient& dx_summit, bool session_ending) {
  if (closed_) return;
  quiet_ = session_ending;
  ReadLibraryOutcomes();
  if (ledger_.HasOpen(Destination::DxSummit)) {
    dx_summit.WaitForRequests(session_ending ? kAnswerWaitAtSessionEnd : kAnswerWaitAtClose);
  }
  TakeAnswers();
  ledger_.CloseAll();
  closed_ = true;
  Update();
}

LRESULT CALLBACK SpotOutcomeWatch::WindowProc(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(
        reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
  }
  auto* self = reinterpret_cast<SpotOutcomeWatch*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr && !self->closed_) {
    bool handled = false;
    RunGuarded(
        [&] {
          if (message == kAnswerArrived) {
            handled = true;
            self->TakeAnswers();
            self->Update();
          } else if (message == WM_TIMER && wparam == kLibraryTimerId) {
            handled = true;
            self->ReadLibraryOutcomes();
            self->Update();
          }
        },
        [self](const std::string& text) { self->ShowError(text); });
    if (handled) return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void SpotOutcomeWatch::ShowError(const std::string& message_utf8) {
  if (quiet_) return;  // nothing may hold up the end of the session
  ShowCaughtError(owner_, message_utf8);
}

void SpotOutcomeWatch::ReadLibraryOutcomes() {
  while (const auto outcome = reporter_.ReadOutcome()) ledger_.TakePskOutcome(*outcome);
}

void SpotOutcomeWatch::TakeAnswers() {
  for (const DxSummitAnswer& answer : mailbox_->TakeAll()) ledger_.TakeDxSummitAnswer(answer);
}

void SpotOutcomeWatch::Update() {
  // The library is read while it owes us outcomes.
  const bool read_library =
      !closed_ && reporter_.CanReadOutcomes() && ledger_.HasOpen(Destination::PskReporter);
  if (read_library != reading_library_ && window_ != nullptr) {
    if (read_library) {
      SetTimer(window_, kLibraryTimerId, kLibraryReadMs, nullptr);
    } else {
      KillTimer(window_, kLibraryTimerId);
    }
    reading_library_ = read_library;
  }
  view_.Show(ledger_);
  // Once per run; the box's own message loop may run this again meanwhile, which finds the
  // message taken already.
  if (const auto message = journal_.TakeFailureMessage(); message && !quiet_) {
    MessageBoxW(owner_, Wide(FromUtf8(*message)).c_str(), L"Spotwright", MB_OK | MB_ICONWARNING);
  }
}

}  // namespace spotwright
