// The main window's close, in one place: the steps in their order (app/close_sequence.h) and the
// budget a session end gives them, the two steps that wait on others (the library's stop and
// the logbook's switch-back) on threads of their own while the window takes its messages, and
// the reason Windows shows the operator for a log-off held up meanwhile.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/close_budget.h"
#include "app/close_sequence.h"
#include "desktop/desktop_win.h"
#include "windows/message_boxes_win.h"
#include "windows/ui_tasks_win.h"

namespace spotwright {

class WindowClose : private CloseRunner {
 public:
  // Gives the close what its steps act on, when it begins. The budget, the switch-back's own
  // desktop and its copy of the program state (it writes its scratch handles there, on its
  // own thread) are the close's.
  using PartsMaker = std::function<CloseParts(CloseBudget& budget, Desktop& switch_back_desktop,
                                              ProgramState& switch_back_state)>;

  WindowClose(UiTasks& tasks, MessageBoxes& boxes) : tasks_(tasks), boxes_(boxes) {}
  ~WindowClose() override = default;
  WindowClose(const WindowClose&) = delete;
  WindowClose& operator=(const WindowClose&) = delete;

  void SetWindow(HWND window) { window_ = window; }
  void SetParts(PartsMaker make_parts) { make_parts_ = std::move(make_parts); }
  // Closes the program's other windows (the spot history, the settings dialog), first of all,
  // on the window's thread; it must not wait.
  void SetWindowsCloser(std::function<void()> close_windows) {
    close_windows_ = std::move(close_windows);
  }

  // The operator's close (or the one the poll tick asks for): runs the steps, taking the
  // window's messages in their waits. False when a close had begun before.
  bool Run();
  // The end of the Windows session: finishes what a close had begun, or runs every step, within
  // the session's budget, before it returns.
  void RunForSessionEnd();

  const CloseSequence& sequence() const { return sequence_; }
  // The library's stop was begun and is not known to have ended: it still uses the library.
  bool LibraryStopRunning() const;

 private:
  // What the steps use, kept alive by the steps' threads for as long as they run.
  struct Closing {
    CloseBudget budget;
    Win32Desktop desktop;
    ProgramState state;
    std::optional<CloseParts> parts;
  };
  // A step's thread; `ended` is set on the window's thread when its end has come back.
  struct Worker {
    bool ended = false;
  };

  void CloseWindows();
  Closing& Begin();
  void RunStep(CloseStep step, const std::function<void()>& work,
               std::chrono::milliseconds longest) override;
  void FinishStep(CloseStep step, std::chrono::milliseconds longest) override;
  static void Await(std::shared_ptr<const Worker> worker, std::chrono::milliseconds longest);
  void BlockShutdown(bool blocking);

  UiTasks& tasks_;
  MessageBoxes& boxes_;
  HWND window_ = nullptr;
  PartsMaker make_parts_;
  std::function<void()> close_windows_;
  CloseSequence sequence_;
  std::shared_ptr<Closing> closing_;
  std::map<CloseStep, std::shared_ptr<Worker>> workers_;
  bool blocking_shutdown_ = false;
};

}  // namespace spotwright
