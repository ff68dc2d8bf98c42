// What the four library calls return. 0 means done (for a report: taken, queued or held); the
// rest say why not.
#pragma once

#include <cstdint>

namespace spotwright::psk {

enum class Status : std::uint32_t {
  kOk = 0,
  kNotStarted = 1,        // called before ReporterInitialize or after ReporterUninitialize
  kAlreadyStarted = 2,    // ReporterInitialize while running; the running library is kept
  kBadHost = 3,           // host text without an end within the bound
  kBadPort = 4,           // port not a decimal number from 1 to 65535
  kBadRemoteRecord = 5,   // no closing NUL, or no usable CALL or MODE
  kBadLocalRecord = 6,    // no closing NUL, or a STATION_CALLSIGN that is not a receiver name
  kNoLocalRecord = 7,     // no longer returned: a report without local information is held (0)
  kBadFlags = 8,          // information source not 1, 2 or 3
  kRepeated = 9,          // not an error: that callsign was taken on that band within the hour
  kFailed = 10,           // the system refused (no memory, no network stack); nothing changed
};

}  // namespace spotwright::psk
