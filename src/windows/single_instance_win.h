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

// A window property the running Spotwright sets as its close begins: a start that finds such a
// window waits for the lock rather than bringing forward a window about to go.
inline constexpr wchar_t kClosingProperty[] = L"Spotwright.Closing";

struct SessionClaim {
  StartDecision decision;
  // The mutex when this start runs (keep it for the whole run; it is empty when the system
  // could not make one, and Spotwright then runs unguarded).
  KernelHandle mutex;
};

// Claims the session, waiting for it when needed (up to kLockWaitMs). Touches neither the
// settings file nor the journal.
SessionClaim ClaimSession();

// Marks the window as closing (kClosingProperty), and takes the mark off as it is destroyed.
void MarkClosing(HWND window);
void UnmarkClosing(HWND window);

}  // namespace spotwright
