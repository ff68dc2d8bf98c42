// Named mutexes wintool keeps open, so that a test can play another program that holds a name
// Spotwright uses (its one-per-session lock) for a while.
#pragma once

#include <string>

namespace spotwright::wintool {

struct MutexHold {
  unsigned long error;  // the system's error code; 0 when held
  bool existed;         // another process had it open already
};

// Opens (or makes) the named mutex without taking it, and keeps it open for `seconds`, or
// until wintool ends.
MutexHold HoldMutex(const std::wstring& name, unsigned long seconds);

}  // namespace spotwright::wintool
