// The network side of the library, behind an interface so the reporting thread runs without sockets
// in tests. One transport serves one run of the library with one socket (one source port), because
// the collector keeps templates per source address and port.
#pragma once

#include <string>

#include "core/byte_writer.h"

namespace spotwright::psk {

class Transport {
 public:
  virtual ~Transport() = default;
  // Looks the collector up (host name or address, decimal port). May block: only the reporting
  // thread calls it. True once an address is known.
  virtual bool Resolve(const std::string& host, const std::string& port) = 0;
  // Sends one datagram to the resolved address. A datagram the network drops is not retried.
  virtual void Send(const Bytes& datagram) = 0;
};

}  // namespace spotwright::psk
