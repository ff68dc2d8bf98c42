#include "windows/spot_outcome_watch_win.h"

#include <ctime>

#include "app/close_outcomes.h"
#include "core/text.h"
#include "windows/caught_error_box_win.h"
#include "windows/guarded.h"
#include "common/wide_text_win.h"
#include "windows/wait_with_messages_win.h"

namespace spotwright {

namespace {

constexpr wchar_t kWatchClass[] = L"SpotwrightOutcomeWatch";
constexpr UINT kAnswerArrived = WM_APP + 1;
constexpr UINT_PTR kLibraryTimerId = 1;
constexpr UINT_PTR kJournalRetryTimerId = 2;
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
  window_ = CreateWindowExW(0, kWatchClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                            this);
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

void SpotOutcomeWatch::AwaitAnswers(std::chrono::milliseconds longest) {
  if (closed_) return;
  // The answers come as messages to this watch's window, which the wait dispatches.
  WaitWithMessagesUntil([this] { return closed_ || !ledger_.HasOpen(Destination::DxSummit); },
                        static_cast<std::uint32_t>(longest.count()));
}

void SpotOutcomeWatch::Close(bool session_ending) {
  if (closed_) return;
  closed_ = true;
  session_ending_ = session_ending;
  const auto lost = WriteOutcomesAtClose(reporter_, ledger_, journal_, mailbox_->TakeAll(),
                                         static_cast<std::int64_t>(std::time(nullptr)));
  Update();
  if (lost && !session_ending) {
    MessageBoxW(owner_, Wide(FromUtf8(*lost)).c_str(), L"Spotwright", MB_OK | MB_ICONWARNING);
  }
}

LRESULT CALLBACK SpotOutcomeWatch::WindowProc(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(
        window, GWLP_USERDATA,
        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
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
          } else if (message == WM_TIMER && wparam == kJournalRetryTimerId) {
            handled = true;
            self->journal_.Retry();
            self->Update();
          }
        },
        [self](const std::string& text) { self->ShowError(text); });
    if (handled) return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void SpotOutcomeWatch::ShowError(const std::string& message_utf8) {
  if (session_ending_) return;  // nothing may hold up the end of the session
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
  // Rows that wait for their file are tried again now and then, not only with the next row.
  const bool retry_journal = !closed_ && journal_.RowsWaiting() != 0;
  if (retry_journal != retrying_journal_ && window_ != nullptr) {
    if (retry_journal) {
      SetTimer(window_, kJournalRetryTimerId, kJournalRetryMs, nullptr);
    } else {
      KillTimer(window_, kJournalRetryTimerId);
    }
    retrying_journal_ = retry_journal;
  }
  view_.Show(ledger_);
}

}  // namespace spotwright
