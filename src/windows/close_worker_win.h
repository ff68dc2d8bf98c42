// A close step's work on a thread of its own, so that the window's thread goes on taking its
// messages (the end of the Windows session among them) while the work waits on the library or
// on another program. Work still running when the program ends is abandoned, never waited for:
// it must own, or share the ownership of, everything it uses.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/handles_win.h"

namespace spotwright {

class CloseWorker {
 public:
  CloseWorker();
  CloseWorker(const CloseWorker&) = delete;
  CloseWorker& operator=(const CloseWorker&) = delete;

  // Starts `work`; does nothing when it was started before.
  void Start(std::function<void()> work);
  // Waits, taking the window's messages, until the work has ended or `longest` has passed;
  // true when it ended. An error the work raised is thrown here as a UserError, once.
  bool Await(std::chrono::milliseconds longest);
  // Started and not ended.
  bool Running() const { return started_ && !shared_->ended; }

 private:
  struct Shared {
    KernelHandle ended_event;
    std::atomic<bool> ended{false};
    std::mutex mutex;
    std::optional<std::string> error;  // UTF-8
  };
  std::shared_ptr<Shared> shared_;
  bool started_ = false;
};

}  // namespace spotwright
