// Sends the DX Summit spot request. The caller never learns the outcome: a failed request is
// silent and the spot counts all the same.
#pragma once

#include "spots/web_requests.h"

namespace spotwright {

class DxSummitClient {
 public:
  virtual ~DxSummitClient() = default;
  // Starts an HTTP/1.0 GET of the address and returns at once; the reply is discarded.
  virtual void SendSpot(const HttpAddress& address) = 0;
};

}  // namespace spotwright
