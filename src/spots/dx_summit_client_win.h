// The DX Summit spot request over WinHTTP, each on a worker thread so the window keeps
// answering while a slow or silent host makes the request wait (up to 90 s). The answer is
// delivered on that worker thread.
#pragma once

#include <chrono>
#include <utility>

#include "spots/background_requests.h"
#include "spots/dx_summit_client.h"

namespace spotwright {

class WinHttpDxSummitClient : public DxSummitClient {
 public:
  // How long requests still going at the end may hold up the program's exit: the close has
  // waited for their answers already.
  static constexpr std::chrono::milliseconds kGraceAtClose{250};

  // `deliver` must be safe to call from any thread, also after the window has gone.
  explicit WinHttpDxSummitClient(DxSummitDelivery deliver) : deliver_(std::move(deliver)) {}
  // Waits at most kGraceAtClose for requests in flight, then abandons them.
  ~WinHttpDxSummitClient() override;

  void SendSpot(const HttpAddress& address, std::uint64_t spot) override;

 private:
  DxSummitDelivery deliver_;
  BackgroundRequests requests_;
};

}  // namespace spotwright
