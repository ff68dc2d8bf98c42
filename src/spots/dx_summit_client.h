// Sends the DX Summit spot request. A failed request does not stop the spot from counting;
// what the host answered comes back later as a DxSummitAnswer.
#pragma once

#include <cstdint>
#include <functional>

#include "spots/web_requests.h"

namespace spotwright {

// What became of one request: the reply's status, or the system's error when no reply came.
struct HttpResult {
  std::uint32_t status = 0;  // the HTTP status; 0 when there was no reply
  std::uint32_t error = 0;   // the system's error code when there was no reply
  // The request left: its bytes had gone out when no reply came, so it may have reached the
  // host all the same.
  bool sent = false;
  // With `sent`: the time ran out while the connection was still being made. The stack may go
  // on and send the request after it was closed (Wine's WinHTTP does), so it may have arrived.
  bool connecting = false;
};

// HttpResult::error of a request that never left because no thread could be had for the
// requests. Bit 29 marks an error code that an application defines, so no system error is
// taken for it.
inline constexpr std::uint32_t kNoThreadForRequest = 0x20000001;
// HttpResult::error of a request that was still waiting behind earlier ones when Spotwright
// closed, and so never left.
inline constexpr std::uint32_t kNotSentAtClose = 0x20000002;

struct DxSummitAnswer {
  std::uint64_t spot = 0;  // the number the request was sent for
  HttpResult result;
};

// Hands an answer on. Called on whatever thread the client sends from (its own, or the
// caller's for a request that never left).
using DxSummitDelivery = std::function<void(const DxSummitAnswer&)>;

class DxSummitClient {
 public:
  virtual ~DxSummitClient() = default;
  // Starts an HTTP/1.0 GET of the address and returns at once; the reply's body is discarded,
  // its status (or the failure) is delivered with `spot`. Returns false when the request waits
  // for earlier ones to end before it goes. A request that gets no thread is delivered at once
  // as failed (kNoThreadForRequest).
  virtual bool SendSpot(const HttpAddress& address, std::uint64_t spot) = 0;
};

}  // namespace spotwright
