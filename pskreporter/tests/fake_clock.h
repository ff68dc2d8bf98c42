// A clock the test moves by hand.
#pragma once

#include "core/clock.h"

namespace spotwright::psk::testing {

class FakeClock : public Clock {
 public:
  std::int64_t SecondsSinceStart() const override { return now; }
  std::uint32_t UnixSeconds() const override {
    return static_cast<std::uint32_t>(1'700'000'000 + now);
  }
  std::int64_t now = 0;
};

}  // namespace spotwright::psk::testing
