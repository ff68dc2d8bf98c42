#include "spots/background_requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace spotwright {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A gate a piece of work waits at until the test opens it.
struct Gate {
  std::promise<void> open;
  std::shared_future<void> opened = open.get_future().share();
};

TEST(BackgroundRequestsTest, RunReturnsAtOnceWhileTheWorkIsHeldUp) {
  BackgroundRequests requests(4);
  Gate gate;
  std::promise<void> done;
  const auto start = Clock::now();
  requests.Run([opened = gate.opened, &done] {
    opened.wait();
    done.set_value();
  });
  EXPECT_LT(Clock::now() - start, 100ms);
  EXPECT_EQ(requests.Running(), 1);

  gate.open.set_value();
  done.get_future().wait();
  EXPECT_TRUE(requests.WaitForAll(5s));
  EXPECT_EQ(requests.Running(), 0);
}

TEST(BackgroundRequestsTest, WaitingGivesUpWhenTheTimeIsUp) {
  BackgroundRequests requests(4);
  Gate gate;
  requests.Run([opened = gate.opened] { opened.wait(); });
  requests.Run([] {});

  const auto start = Clock::now();
  EXPECT_FALSE(requests.WaitForAll(200ms));
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, 190ms);
  EXPECT_LT(waited, 2s);
  EXPECT_EQ(requests.Running(), 1);

  gate.open.set_value();
  EXPECT_TRUE(requests.WaitForAll(5s));
}

TEST(BackgroundRequestsTest, WorkOutlivingItsOwnerFinishesSafely) {
  Gate gate;
  auto finished = std::make_shared<std::atomic<bool>>(false);
  {
    BackgroundRequests requests(4);
    requests.Run([opened = gate.opened, finished] {
      opened.wait();
      *finished = true;
    });
    EXPECT_FALSE(requests.WaitForAll(10ms));
  }  // abandoned here, still running
  gate.open.set_value();
  const auto deadline = Clock::now() + 5s;
  while (!*finished && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(*finished);
  std::this_thread::sleep_for(50ms);  // let the thread leave before the test ends
}

TEST(BackgroundRequestsTest, AFailingPieceOfWorkStillCountsAsFinished) {
  BackgroundRequests requests(4);
  requests.Run([] { throw std::runtime_error("no route to host"); });
  EXPECT_TRUE(requests.WaitForAll(5s));
  EXPECT_EQ(requests.Running(), 0);
}

// Records which pieces have started, in order, and lets the test wait for a count.
struct StartLog {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int> started;
  void Add(int piece) {
    std::lock_guard lock(mutex);
    started.push_back(piece);
    changed.notify_all();
  }
  bool WaitFor(std::size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 5s, [&] { return started.size() >= count; });
  }
  std::vector<int> Seen() {
    std::lock_guard lock(mutex);
    return started;
  }
};

TEST(BackgroundRequestsTest, AtMostTheLimitRunTogetherAndTheRestStartInTheOrderTheyCame) {
  BackgroundRequests requests(2);
  StartLog log;
  std::vector<Gate> gates(5);
  std::vector<bool> started_at_once;
  for (int piece = 0; piece < 5; ++piece) {
    started_at_once.push_back(requests.Run([piece, &log, opened = gates[piece].opened] {
      log.Add(piece);
      opened.wait();
    }));
  }
  EXPECT_EQ(started_at_once, (std::vector<bool>{true, true, false, false, false}));
  ASSERT_TRUE(log.WaitFor(2));
  std::this_thread::sleep_for(50ms);  // a third would have started by now
  EXPECT_EQ(log.Seen().size(), 2u);
  EXPECT_EQ(requests.Running(), 2);
  EXPECT_EQ(requests.Waiting(), 3);

  // Whichever running piece ends, the next to start is the one that came first.
  gates[1].open.set_value();
  ASSERT_TRUE(log.WaitFor(3));
  gates[2].open.set_value();
  ASSERT_TRUE(log.WaitFor(4));
  gates[0].open.set_value();
  ASSERT_TRUE(log.WaitFor(5));
  const std::vector<int> seen = log.Seen();
  EXPECT_EQ(std::vector<int>(seen.begin() + 2, seen.end()), (std::vector<int>{2, 3, 4}));
  EXPECT_FALSE(requests.WaitForAll(20ms));  // 3 and 4 still run

  gates[3].open.set_value();
  gates[4].open.set_value();
  EXPECT_TRUE(requests.WaitForAll(5s));
  EXPECT_EQ(requests.Running(), 0);
  EXPECT_EQ(requests.Waiting(), 0);
}

TEST(BackgroundRequestsTest, DroppedPiecesNeverStartWhileThoseRunningFinish) {
  BackgroundRequests requests(1);
  Gate gate;
  std::atomic<bool> first_done{false};
  std::atomic<bool> later_ran{false};
  requests.Run([opened = gate.opened, &first_done] {
    opened.wait();
    first_done = true;
  });
  EXPECT_FALSE(requests.Run([&later_ran] { later_ran = true; }));
  requests.DropWaiting();
  EXPECT_EQ(requests.Waiting(), 0);

  gate.open.set_value();
  EXPECT_TRUE(requests.WaitForAll(5s));
  EXPECT_TRUE(first_done);
  EXPECT_FALSE(later_ran);
}

TEST(BackgroundRequestsTest, PiecesStillWaitingWhenTheOwnerGoesNeverStart) {
  Gate gate;
  auto later_ran = std::make_shared<std::atomic<bool>>(false);
  auto first_done = std::make_shared<std::atomic<bool>>(false);
  {
    BackgroundRequests requests(1);
    requests.Run([opened = gate.opened, first_done] {
      opened.wait();
      *first_done = true;
    });
    EXPECT_FALSE(requests.Run([later_ran] { *later_ran = true; }));
  }
  gate.open.set_value();
  const auto deadline = Clock::now() + 5s;
  while (!*first_done && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(*first_done);
  EXPECT_FALSE(*later_ran);
}

// Starts threads as RunAsync does, except the calls numbered in `failing` (from 0), which get
// no thread.
ThreadStarter StarterFailing(std::vector<int> failing) {
  auto calls = std::make_shared<int>(0);
  return [calls, failing](std::function<void()> work) {
    const int call = (*calls)++;
    if (std::find(failing.begin(), failing.end(), call) != failing.end()) return false;
    return RunAsync(std::move(work));
  };
}

TEST(BackgroundRequestsTest, WorkThatGetsNoThreadIsReportedAtOnceAndNeverRuns) {
  // Which thread starts fail, and which of three pieces (two at once, the third waiting) must
  // then be reported as having no thread.
  struct Case {
    std::vector<int> failing;
    std::vector<int> without_thread;
  };
  const std::vector<Case> cases = {
      {{0}, {0}},              // the first piece; the next one starts in its place
      {{1}, {1}},              // the second, beside a running first
      {{0, 1, 2}, {0, 1, 2}},  // none ever gets a thread: nothing waits either
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.failing));
    BackgroundRequests requests(2, StarterFailing(c.failing));
    Gate gate;
    StartLog log;
    std::vector<int> reported;
    for (int piece = 0; piece < 3; ++piece) {
      const auto caller = std::this_thread::get_id();
      requests.Run(
          [piece, &log, opened = gate.opened] {
            log.Add(piece);
            opened.wait();
          },
          [&reported, piece, caller] {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            reported.push_back(piece);
          });
    }
    EXPECT_EQ(reported, c.without_thread);  // at once, before Run returned
    gate.open.set_value();
    EXPECT_TRUE(requests.WaitForAll(5s));
    EXPECT_EQ(requests.Running(), 0);
    EXPECT_EQ(requests.Waiting(), 0);
    // Every piece either ran or was reported, never both.
    std::vector<int> ran = log.Seen();
    std::sort(ran.begin(), ran.end());
    std::vector<int> all = ran;
    all.insert(all.end(), reported.begin(), reported.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{0, 1, 2}));
  }
}

}  // namespace
}  // namespace spotwright
