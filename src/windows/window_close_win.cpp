/*
 * Carries out the close step by step while the window stays responsive. Run and RunForSessionEnd
 * close the other windows first, share the one Closing that Begin makes, and hand this object to
 * the sequence, which calls back through RunStep and FinishStep. A step on a worker thread reports
 * its end by a task posted to the window's thread, so the waiting code there must keep taking
 * messages to see it.
 */
#include "windows/window_close_win.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "common/run_async.h"
#include "core/user_error.h"
#include "windows/guarded.h"
#include "windows/wait_with_messages_win.h"

namespace spotwright {

namespace {

constexpr wchar_t kShutdownBlockReason[] =
    L"Saving spots and switching the logbook's rig control back";

}  // namespace

bool WindowClose::Run() {
  // A step's wait takes messages, so another close request can arrive inside this call; it must
  // not start the steps again.
  if (sequence_.begun()) return false;
  CloseWindows();
  Closing& closing = Begin();
  BlockShutdown(true);
  sequence_.Run(*closing.parts, *this);
  if (sequence_.ended()) BlockShutdown(false);
  return true;
}

void WindowClose::RunForSessionEnd() {
  CloseWindows();
  Closing& closing = Begin();
  BlockShutdown(true);
  sequence_.RunForSessionEnd(*closing.parts, *this);
  BlockShutdown(false);
}

void WindowClose::CloseWindows() {
  if (!close_windows_) return;
  // The member is emptied before the call, so a nested or later close finds nothing left to run.
  RunGuarded(std::exchange(close_windows_, {}),
             [this](const std::string& text) { boxes_.Error(text); });
}

bool WindowClose::LibraryStopRunning() const {
  const auto found = workers_.find(CloseStep::StopLibrary);
  return found != workers_.end() && !found->second->ended;
}

WindowClose::Closing& WindowClose::Begin() {
  // A session end during a close goes on with the same budget, desktop and parts.
  if (closing_) return *closing_;
  closing_ = std::make_shared<Closing>();
  Closing& closing = *closing_;
  // The switch-back's sends: each within what the budget leaves it.
  closing.desktop.LimitSends([&budget = closing.budget](unsigned usual) {
    if (budget.SessionEnding()) usual = std::min(usual, Win32Desktop::kSessionEndSendTimeoutMs);
    return static_cast<unsigned>(budget.SwitchBackSend(CloseBudget::Ms(usual)).count());
  });
  // Made last: the parts are given references into the Closing, which stays at its heap address.
  closing.parts.emplace(make_parts_(closing.budget, closing.desktop, closing.state));
  return closing;
}

void WindowClose::RunStep(CloseStep step, const std::function<void()>& work,
                          std::chrono::milliseconds longest) {
  const auto report = [this](const std::string& text) { boxes_.Error(text); };
  if (step != CloseStep::StopLibrary && step != CloseStep::SwitchBack) {
    RunGuarded(work, report);
    return;
  }
  auto worker = std::make_shared<Worker>();
  workers_[step] = worker;
  // The thread holds its own references to the Closing and the worker, so both outlive a wait that
  // ran out. An error is carried back and thrown in the posted task, after `ended` is set, so a
  // failed step ends the wait too.
  const bool started = RunAsync([closing = closing_, work, worker, poster = tasks_.poster()] {
    std::optional<std::string> error;
    RunGuarded(work, [&error](const std::string& text) { error = text; });
    poster.Post([worker, error] {
      worker->ended = true;
      if (error) throw UserError(*error);
    });
  });
  if (!started) {
    // No thread to be had: the work runs here, holding the window's messages meanwhile.
    RunGuarded(work, report);
    worker->ended = true;
    return;
  }
  Await(worker, longest);
}

void WindowClose::FinishStep(CloseStep step, std::chrono::milliseconds longest) {
  const auto found = workers_.find(step);
  if (found != workers_.end()) Await(found->second, longest);
}

void WindowClose::Await(std::shared_ptr<const Worker> worker, std::chrono::milliseconds longest) {
  // Capped at one hour, 3,600,000 ms, which fits the 32-bit argument.
  const auto ms = static_cast<std::uint32_t>(std::min<long long>(
      longest.count(), std::chrono::milliseconds(std::chrono::hours(1)).count()));
  WaitWithMessagesUntil([&worker] { return worker->ended; }, ms);
}

void WindowClose::BlockShutdown(bool blocking) {
  if (window_ == nullptr || !IsWindow(window_) || blocking == blocking_shutdown_) return;
  blocking_shutdown_ = blocking;
  if (blocking) {
    ShutdownBlockReasonCreate(window_, kShutdownBlockReason);
  } else {
    ShutdownBlockReasonDestroy(window_);
  }
}

}  // namespace spotwright
