// The network side of the library, behind an interface so the reporting thread runs without sockets
// in tests. A transport keeps one socket, so one source port, and replaces it only when a datagram
// goes to an address of the other family: the collector keeps templates per source address and port.
#pragma once

#include <string>
#include <vector>

#include "core/byte_writer.h"

namespace spotwright::psk {

// One address of the collector, in the system's own form (opaque to the portable code).
struct CollectorAddress {
  bool ipv6 = false;
  Bytes system_form;
  bool operator==(const CollectorAddress&) const = default;
};

class Transport {
 public:
  virtual ~Transport() = default;
  // Looks the collector up (host name or address, decimal port); empty when it does not resolve.
  // May block: only the reporting thread calls it.
  virtual std::vector<CollectorAddress> Lookup(const std::string& host,
                                               const std::string& port) = 0;
  // Sends one datagram to `to`; false when the system refused it (no route, no socket of that
  // family). A datagram the network drops later is not noticed.
  virtual bool Send(const CollectorAddress& to, const Bytes& datagram) = 0;
};

}  // namespace spotwright::psk
