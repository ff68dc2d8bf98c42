// Work that must not hold up the window (a web request that may take up to its time-out), on
// threads of its own: at most a set number of pieces at once, the rest waiting in the order
// they came. At the end the owner waits a bounded time for what is still running and then
// abandons it: pieces still waiting are dropped unstarted, and a running piece keeps only what
// it owns, so it can run on (or be ended with the process) without touching freed memory.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "common/run_async.h"

namespace spotwright {

class BackgroundRequests {
 public:
  // `most_at_once` pieces run together at most (at least one). `start_thread` starts each
  // thread; tests give one that fails.
  explicit BackgroundRequests(int most_at_once, ThreadStarter start_thread = RunAsync);
  // Drops the pieces still waiting; those running are abandoned.
  ~BackgroundRequests();
  BackgroundRequests(const BackgroundRequests&) = delete;
  BackgroundRequests& operator=(const BackgroundRequests&) = delete;

  // Returns at once. The work starts now on a thread of its own when fewer than `most_at_once`
  // pieces run (true), else it waits behind the others (false). The work must own all it uses.
  // When no thread can be had for it, the work never runs and `no_thread` is called instead,
  // at once on the calling thread (true: it does not wait either).
  bool Run(std::function<void()> work, const std::function<void()>& no_thread = {});
  // The pieces still waiting never start; those running go on.
  void DropWaiting();
  // Waits until no work is running or waiting, or the time is up; true when none is left.
  bool WaitForAll(std::chrono::milliseconds longest);
  // How many pieces are running now, and how many wait to start.
  int Running() const;
  int Waiting() const;

 private:
  struct Shared {
    explicit Shared(int most) : most_at_once(most) {}
    const int most_at_once;
    mutable std::mutex mutex;
    std::condition_variable finished;
    std::deque<std::function<void()>> waiting;
    int running = 0;  // threads at work, each taking waiting pieces until none is left
  };
  // Shared with every thread, so it outlives an owner that stopped waiting.
  std::shared_ptr<Shared> shared_;
  ThreadStarter start_thread_;
};

}  // namespace spotwright
