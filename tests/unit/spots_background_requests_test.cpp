#include "spots/background_requests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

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
  BackgroundRequests requests;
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
  BackgroundRequests requests;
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
    BackgroundRequests requests;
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
  BackgroundRequests requests;
  requests.Run([] { throw std::runtime_error("no route to host"); });
  EXPECT_TRUE(requests.WaitForAll(5s));
  EXPECT_EQ(requests.Running(), 0);
}

}  // namespace
}  // namespace spotwright
