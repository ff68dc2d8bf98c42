// Named mutexes wintool keeps open, so that a test can play another program that holds a name
// Spotwright uses (its one-per-session lock), for a while or until it lets go.
#pragma once

#include <optional>
#include <string>

namespace spotwright::wintool {

struct MutexHold {
  unsigned long error;  // the system's error code; 0 when held
  bool existed;         // another process had it open already
};

// Opens (or makes) the named mutex without taking it, and keeps it open: for `seconds` when they
// are given, else until ReleaseHeldMutex; at the latest until wintool ends.
MutexHold HoldMutex(const std::wstring& name, std::optional<unsigned long> seconds);

// Closes a mutex held with no time given; false when it was not held.
bool ReleaseHeldMutex(const std::wstring& name);

}  // namespace spotwright::wintool
