// The companion logbook's own "show Omni-Rig" setting, read once at start-up from its
// registry key. When true, switching rig control off goes through the logbook's setup
// dialog instead of its rig-control submenu.
#pragma once

#include <optional>
#include <string_view>

#include "core/program_state.h"
#include "core/user_error.h"
#include "desktop/desktop.h"

namespace spotwright {

inline constexpr std::u16string_view kLogbookSettingsKey = u"Software\\Ledgerwood\\TfmEditNewQso";
inline constexpr std::u16string_view kShowOmniRigValue = u"IfShowOmniRig";

// The logbook's boolean text: a decimal integer (optional sign) is true when non-zero;
// otherwise "True" or "False" in any letter case. Anything else throws
// UserError("'<text>' is not a valid boolean value").
bool ParseBooleanText(std::u16string_view text);

// Reads "IfShowOmniRig" into state.ShowOmniRigInLogbook. The flag is false unless the value
// reads as true. A key that cannot be opened, or a missing or empty value (the logbook is
// not installed), gives false silently. A value that is present but not a boolean leaves the
// flag false and is returned as the error for the error box; start-up then carries on:
//   if (const auto error = ReadLogbookFlag(desktop, state)) ShowErrorBox(error->what());
std::optional<UserError> ReadLogbookFlag(Desktop& desktop, ProgramState& state);

}  // namespace spotwright
