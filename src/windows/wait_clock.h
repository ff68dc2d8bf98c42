// Tick arithmetic of WaitWithMessages: 32-bit millisecond ticks that wrap after ~49.7 days.
#pragma once

#include <cstdint>

namespace spotwright {

// Milliseconds since `start`, correct across the counter's wrap.
constexpr std::uint32_t TicksSince(std::uint32_t start, std::uint32_t now) { return now - start; }

// Whether a wait of `ms` that began at `start` is over at `now`.
constexpr bool WaitIsOver(std::uint32_t start, std::uint32_t now, std::uint32_t ms) {
  return TicksSince(start, now) >= ms;
}

// How long a wait may still block for a message before it is over (0 when it is over).
constexpr std::uint32_t WaitRemaining(std::uint32_t start, std::uint32_t now, std::uint32_t ms) {
  return WaitIsOver(start, now, ms) ? 0 : ms - TicksSince(start, now);
}

}  // namespace spotwright
