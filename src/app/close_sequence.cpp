#include "app/close_sequence.h"

#include <algorithm>
#include <utility>

#include "logbook/rig_control.h"

namespace spotwright {

namespace {

// The work of one step; empty when it has nothing to do. It refers to `parts`, which the
// window keeps for as long as the work may run.
std::function<void()> WorkOf(CloseStep step, const CloseParts& parts) {
  switch (step) {
    case CloseStep::SaveSettings: return parts.save_settings;
    case CloseStep::StopLibrary: return [&parts] { parts.reporter.Stop(); };
    case CloseStep::SwitchBack:
      return [&parts] {
        const SwitchBackWindow window{parts.omnirig_ticked, [&parts](std::uint32_t ms) {
                                        parts.budget.SleepInSwitchBack(CloseBudget::Ms(ms));
                                      }};
        SwitchLogbookBack(parts.desktop, window, parts.state);
      };
    case CloseStep::AwaitAnswers:
      if (!parts.await_answers) return {};
      return [&parts] {
        parts.await_answers(parts.budget.StepWait(CloseSequence::kAnswerWait,
                                                  CloseSequence::kAnswerWaitAtSessionEnd));
      };
    case CloseStep::WriteOutcomes: return parts.write_outcomes;
  }
  return {};
}

}  // namespace

std::chrono::milliseconds LongestFor(CloseStep step, const CloseBudget& budget) {
  switch (step) {
    case CloseStep::StopLibrary:
      return budget.StepWait(CloseSequence::kLibraryStop, CloseSequence::kLibraryStopAtSessionEnd);
    case CloseStep::SwitchBack: return std::min(budget.Left(), CloseSequence::kSwitchBackAtMost);
    default: return budget.Left();
  }
}

bool CloseSequence::Run(const CloseParts& parts, CloseRunner& runner) {
  if (begun()) return false;
  RunRemaining(parts, runner);
  return true;
}

bool CloseSequence::RunForSessionEnd(const CloseParts& parts, CloseRunner& runner) {
  parts.budget.StartSessionEnd();
  if (ended()) return false;
  // The step under way is further down this thread's stack, waiting: what it does away from
  // the thread may end now, and the rest of it is left behind.
  if (const auto step = std::exchange(under_way_, std::nullopt)) {
    runner.FinishStep(*step, LongestFor(*step, parts.budget));
  }
  RunRemaining(parts, runner);
  return true;
}

void CloseSequence::RunRemaining(const CloseParts& parts, CloseRunner& runner) {
  // Each step is taken before it runs, so that a session end arriving inside it goes on with
  // the next one, and the close it interrupted finds nothing left when it resumes.
  while (next_ < kCloseSteps.size()) {
    const CloseStep step = kCloseSteps[next_++];
    // From here on nothing on the window's thread calls into the library.
    if (step == CloseStep::StopLibrary) parts.reporter.BeginStop();
    const std::function<void()> work = WorkOf(step, parts);
    if (!work) continue;
    under_way_ = step;
    runner.RunStep(step, work, LongestFor(step, parts.budget));
    if (under_way_ == step) under_way_.reset();
  }
}

}  // namespace spotwright
