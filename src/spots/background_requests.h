// Work that must not hold up the window (a web request that may take up to its time-out),
// each piece on a thread of its own. At the end the owner waits a bounded time for what is
// still running and then abandons it: an abandoned piece keeps only what it owns, so it can
// run on (or be ended with the process) without touching freed memory.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace spotwright {

class BackgroundRequests {
 public:
  BackgroundRequests();
  BackgroundRequests(const BackgroundRequests&) = delete;
  BackgroundRequests& operator=(const BackgroundRequests&) = delete;

  // Starts the work on a new thread and returns at once. The work must own all it uses.
  void Run(std::function<void()> work);
  // Waits until no work is running or the time is up; true when none is running.
  bool WaitForAll(std::chrono::milliseconds longest);
  // How many pieces are running now.
  int Running() const;

 private:
  struct Tally {
    mutable std::mutex mutex;
    std::condition_variable finished;
    int running = 0;
  };
  // Shared with every thread, so it outlives an owner that stopped waiting.
  std::shared_ptr<Tally> tally_;
};

}  // namespace spotwright
