// Time as the send policy sees it: seconds since the library started (for its own schedule) and
// the wall clock (only for the timestamps the collector reads).
#pragma once

#include <cstdint>

namespace spotwright::psk {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t SecondsSinceStart() const = 0;
  virtual std::uint32_t UnixSeconds() const = 0;
};

}  // namespace spotwright::psk
