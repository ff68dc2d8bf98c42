// One Spotwright per Windows session: the first start holds a named mutex in the session's
// namespace (the same name for the 32- and the 64-bit build); a later start finds it taken,
// brings the running window to the front and ends.
#pragma once

#include <optional>

#include "common/handles_win.h"

namespace spotwright {

inline constexpr wchar_t kSingleInstanceMutex[] = L"Local\\Spotwright.OnePerSession";

// The mutex when this is the first Spotwright of the session (keep it for the whole run; it is
// empty when the system could not make one, and Spotwright then runs unguarded); nothing when
// another one runs, whose window has then been restored and brought to the front. Touches
// neither the settings file nor the journal.
std::optional<KernelHandle> ClaimSession();

}  // namespace spotwright
