// Builders for the events the fake desktop records, so that tests can spell out an expected
// sequence of sends, posts and waits, and the logbook's menu identifiers the fakes use.
#pragma once

#include <cstdint>
#include <string>

#include "fake_desktop.h"

namespace spotwright::testing {

inline constexpr std::uint32_t kLogbookStartId = 0x0142;
inline constexpr std::uint32_t kLogbookCloseId = 0x0141;
inline constexpr std::uint32_t kLogbookSetupId = 0x0106;

inline FakeEvent Post(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                      std::intptr_t lparam = 0) {
  return {FakeEvent::Kind::Post, window, message, wparam, lparam, {}};
}
inline FakeEvent Send(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                      std::intptr_t lparam = 0) {
  return {FakeEvent::Kind::Send, window, message, wparam, lparam, {}};
}
// A send given its patience by the caller: a button-up takes its button-down's.
inline FakeEvent SendWithin(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                            std::intptr_t lparam, std::uint32_t patience_ms) {
  return {FakeEvent::Kind::Send, window, message, wparam, lparam, {}, patience_ms};
}
inline FakeEvent Wait(std::uint32_t ms) { return {FakeEvent::Kind::Wait, 0, 0, ms, 0, {}}; }

}  // namespace spotwright::testing
