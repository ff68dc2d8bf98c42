// One Spotwright per Windows session (app/one_per_session.h): the first start holds a named
// mutex in the session's namespace (the same name for the 32- and the 64-bit build) until its
// process ends. A later start brings the running window to the front and ends, or, while the
// mutex is held with no Spotwright window there, waits for it.
#pragma once

#include <windows.h>

#include "app/one_per_session.h"
#include "common/handles_win.h"

namespace spotwright {

inline constexpr wchar_t kSingleInstanceMutex[] = L"Local\\Spotwright.OnePerSession";

// A window property the running Spotwright sets as its window shows and takes off as its close
// begins: a start brings forward only a window that carries it, and waits for the lock rather
// than bring forward a window about to go.
inline constexpr wchar_t kRunningProperty[] = L"Spotwright.Running";

struct SessionClaim {
  StartDecision decision;
  // The mutex when this start runs (keep it for the whole run; it is empty when the system
  // could not make one, and Spotwright then runs unguarded).
  KernelHandle mutex;
};

// Claims the session, waiting for it when needed (up to kLockWaitMs). Touches neither the
// settings file nor the journal.
SessionClaim ClaimSession();

// Marks the window as running (kRunningProperty), once it shows; takes the mark off as its close
// begins (and, at the latest, as it is destroyed).
void MarkRunning(HWND window);
void UnmarkRunning(HWND window);

}  // namespace spotwright
