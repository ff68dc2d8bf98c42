// The DX Summit spot request over WinHTTP, on worker threads so the window keeps answering
// while a slow or silent host makes a request wait. At most 4 requests are out at once, later
// spots wait in order; each request ends within 90 s all told (name lookup, connect, send and
// answer), and at most 64 KiB of the answer's body is read. The answer is delivered on the
// worker thread; when no thread can be had, the failure is delivered at once, on the caller's.
#pragma once

#include <chrono>
#include <cstddef>
#include <utility>

#include "common/run_async.h"
#include "spots/background_requests.h"
#include "spots/dx_summit_client.h"

namespace spotwright {

class WinHttpDxSummitClient : public DxSummitClient {
 public:
  static constexpr int kMostAtOnce = 4;
  static constexpr std::chrono::milliseconds kLongestRequest{90000};
  static constexpr std::size_t kLongestBody = 64 * 1024;
  // How long requests still going at the end may hold up the program's exit: the close has
  // waited for their answers already.
  static constexpr std::chrono::milliseconds kGraceAtClose{250};

  // `deliver` must be safe to call from any thread, also after the window has gone.
  // `longest_request` and `start_thread` are there for tests; the program keeps the defaults.
  explicit WinHttpDxSummitClient(DxSummitDelivery deliver,
                                 std::chrono::milliseconds longest_request = kLongestRequest,
                                 ThreadStarter start_thread = RunAsync)
      : deliver_(std::move(deliver)),
        longest_request_(longest_request),
        start_thread_(start_thread),
        requests_(kMostAtOnce, std::move(start_thread)) {}
  // Drops the requests still waiting to go, unsent, then waits at most kGraceAtClose for those
  // in flight and abandons them.
  ~WinHttpDxSummitClient() override;

  bool SendSpot(const HttpAddress& address, std::uint64_t spot) override;
  // The requests still waiting to go are never sent: for the close, before the outcomes are
  // written, so that none goes out after its row said it had not.
  void DropWaiting() { requests_.DropWaiting(); }

 private:
  DxSummitDelivery deliver_;
  std::chrono::milliseconds longest_request_;
  ThreadStarter start_thread_;
  BackgroundRequests requests_;
};

}  // namespace spotwright
