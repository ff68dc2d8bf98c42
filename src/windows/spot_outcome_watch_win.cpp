/*
 * Carries outcomes from the senders to the ledger and the view, on the window's thread. Callbacks
 * that may run on other threads only post tasks; those tasks and the timers of a message-only
 * window change the ledger and then call Update, which sets the polling timers and redraws the
 * view. At the end AwaitAnswers and RequestsDropped must come before Close, since both return at
 * once when closed_ is set.
 */
#include "windows/spot_outcome_watch_win.h"

#include <algorithm>
#include <ctime>

#include "core/text.h"
#include "spots/dx_cluster_answer.h"
#include "spots/dx_summit_answer.h"
#include "windows/wait_with_messages_win.h"
#include "windows/window_procedure_win.h"

namespace spotwright {

namespace {

constexpr wchar_t kWatchClass[] = L"SpotwrightOutcomeWatch";
constexpr UINT_PTR kLibraryTimerId = 1;
constexpr UINT_PTR kJournalRetryTimerId = 2;
constexpr UINT_PTR kSpotRetryTimerId = 3;
constexpr unsigned kLibraryReadMs = 1000;

}  // namespace

SpotOutcomeWatch::SpotOutcomeWatch(UiTasks& tasks, MessageBoxes& boxes, Spotting& spotting,
                                   SpotOutcomeView& view)
    : tasks_(tasks),
      boxes_(boxes),
      spotting_(spotting),
      ledger_(spotting.route().ledger),
      checks_(spotting.route().checks),
      retrying_(spotting.route().dx_summit),
      reporter_(spotting.route().reporter),
      journal_(spotting.route().journal),
      view_(view) {
  const HINSTANCE instance = tasks_.instance();
  RegisterGuardedClass<SpotOutcomeWatch>(instance, kWatchClass);
  window_ = CreateWindowExW(0, kWatchClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                            this);
  library_tells_ =
      reporter_.NotifyOutcomes([poster = tasks_.poster(), posted = read_posted_, this] {
        // Runs on whichever thread the library calls, so it touches only the poster and the shared
        // flag. If a read is already posted, that one will pick up this outcome too.
        if (posted->exchange(true)) return;
        // The flag is cleared before reading: an outcome that arrives during the read posts a new
        // task instead of being missed.
        poster.Post([posted, this] {
          *posted = false;
          if (closed_) return;
          ReadLibraryOutcomes();
          Update();
        });
      });
  view_.Show(ledger_, checks_.StuckFrequency(), spotting_.route().dx_cluster.On());
  // Last, so that no spot is reported before the timers' window and the view are ready.
  spotting_.SetListener([this] { SpotMade(); });
}

SpotOutcomeWatch::~SpotOutcomeWatch() {
  // Both sources hold `this` and are disconnected before the window goes.
  spotting_.SetListener({});
  reporter_.NotifyOutcomes({});
  if (window_ != nullptr) DestroyWindow(window_);
}

ClusterLink::Tell SpotOutcomeWatch::DxClusterDelivery() {
  return [poster = tasks_.poster(), this](std::vector<ClusterVerdict> verdicts) {
    poster.Post([this, verdicts = std::move(verdicts)] { TakeDxClusterVerdicts(verdicts); });
  };
}

void SpotOutcomeWatch::TakeDxClusterVerdicts(const std::vector<ClusterVerdict>& verdicts) {
  const SpotRoute& route = spotting_.route();
  for (const ClusterVerdict& verdict : verdicts) {
    // Where TakeDxClusterVerdict returns true, the link is told that the spot may leave. One
    // Update after the loop serves the whole batch.
    if (TakeDxClusterVerdict(verdict, {checks_, ledger_, route.outbox})) {
      route.dx_cluster.MayLeave(verdict.spot);
    }
  }
  Update();
}

DxSummitDelivery SpotOutcomeWatch::Delivery() {
  return [poster = tasks_.poster(), this](const DxSummitAnswer& answer) {
    // The answer is copied into the task, as the reference is good only during the call.
    poster.Post([this, answer] { TakeAnswer(answer); });
  };
}

void SpotOutcomeWatch::SpotMade() {
  KeepRetryTimer();
  Update();
}

void SpotOutcomeWatch::AwaitAnswers(std::chrono::milliseconds longest) {
  if (closed_) return;
  // The answers come back as tasks, which the wait runs.
  WaitWithMessagesUntil([this] { return closed_ || !ledger_.HasOpen(Destination::DxSummit); },
                        static_cast<std::uint32_t>(longest.count()));
}

void SpotOutcomeWatch::Close() {
  if (closed_) return;
  // The answers that came back and wait to be taken, then the library's last words.
  tasks_.RunPending();
  // Set only after the pending tasks, as TakeAnswer drops answers once it is set. From here
  // KeepRetryTimer and Update only stop timers.
  closed_ = true;
  KeepRetryTimer();
  ReadLibraryOutcomes();
  // After the library's last outcomes are read, and before the journal closes, so that what is
  // still open can be written.
  ledger_.CloseAll();
  const auto lost = journal_.Close(static_cast<std::int64_t>(std::time(nullptr)));
  Update();
  // The box comes last because it runs its own message loop, and by then nothing is left half
  // closed.
  if (lost) boxes_.Warning(FromUtf8(*lost));
}

LRESULT SpotOutcomeWatch::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_TIMER || closed_) return DefWindowProcW(window, message, wparam, lparam);
  if (wparam == kLibraryTimerId) {
    ReadLibraryOutcomes();
  } else if (wparam == kJournalRetryTimerId) {
    journal_.Retry();
  } else if (wparam == kSpotRetryTimerId) {
    SendDueSpots();
  }
  Update();
  return 0;
}

void SpotOutcomeWatch::RequestsDropped(const std::vector<std::uint64_t>& spots) {
  if (closed_) return;
  TakeDroppedRequests(spots, retrying_, checks_, ledger_);
}

void SpotOutcomeWatch::TakeAnswer(const DxSummitAnswer& answer) {
  if (closed_) return;
  TakeDxSummitAnswer(answer, retrying_, checks_, ledger_);
  KeepRetryTimer();
  Update();
}

void SpotOutcomeWatch::SendDueSpots() {
  // Windows timers repeat, so this one is stopped before sending; KeepRetryTimer sets it again if
  // another try is due.
  KillTimer(window_, kSpotRetryTimerId);
  for (const RetryingDxSummit::Sent& sent : retrying_.SendDue()) {
    ledger_.DxSummitTriedAgain(sent.spot, sent.tries, sent.goes_now);
  }
  KeepRetryTimer();
}

void SpotOutcomeWatch::KeepRetryTimer() {
  const auto due = retrying_.NextDue();
  if (!due || closed_ || window_ == nullptr) {
    if (window_ != nullptr) KillTimer(window_, kSpotRetryTimerId);
    return;
  }
  const std::int64_t seconds = std::max<std::int64_t>(0, *due - std::time(nullptr));
  // Setting the same id replaces the earlier timer. A try due in 45 s gives 45200 ms and an
  // overdue one 200 ms; the extra keeps the timer from firing just before the due second, since
  // std::time counts whole seconds.
  SetTimer(window_, kSpotRetryTimerId, static_cast<UINT>(seconds * 1000 + 200), nullptr);
}

void SpotOutcomeWatch::ReadLibraryOutcomes() {
  while (const auto outcome = reporter_.ReadOutcome()) ledger_.TakePskOutcome(*outcome);
}

void SpotOutcomeWatch::KeepTimer(UINT_PTR id, unsigned interval_ms, bool wanted, bool& running) {
  // Acts only on a change: Update runs often, and setting a running timer again would restart its
  // interval, so that it might never fire.
  if (wanted == running || window_ == nullptr) return;
  if (wanted) {
    SetTimer(window_, id, interval_ms, nullptr);
  } else {
    KillTimer(window_, id);
  }
  running = wanted;
}

void SpotOutcomeWatch::Update() {
  // A library that does not tell is read while it owes us outcomes.
  KeepTimer(kLibraryTimerId, kLibraryReadMs,
            !closed_ && !library_tells_ && reporter_.CanReadOutcomes() &&
                ledger_.HasOpen(Destination::PskReporter),
            reading_library_);
  // Rows that wait for their file are tried again now and then, not only with the next row.
  KeepTimer(kJournalRetryTimerId, kJournalRetryMs, !closed_ && journal_.RowsWaiting() != 0,
            retrying_journal_);
  view_.Show(ledger_, checks_.StuckFrequency(), spotting_.route().dx_cluster.On());
  // The countdown goes by the tick count, not by the wall clock that the retry timer uses.
  view_.ShowCountdown(spotting_.WaitingAt(static_cast<std::int64_t>(GetTickCount64())));
}

}  // namespace spotwright
