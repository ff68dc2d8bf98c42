// Once a second: copy the frequency, report and callsign of the SSTV program's "Log" group
// into the main window, and close the main window when the SSTV program has gone.
#pragma once

#include "core/form.h"
#include "core/program_state.h"
#include "desktop/desktop.h"

namespace spotwright {

inline constexpr char16_t kSstvWindowClass[] = u"TMmsstv";

// The poll timer's handler (TimerTimer). While the program only looks for MMSSTV's window
// (ProgramState::LookingForSstvWindow), a tick without it does nothing, and the first with it reads
// it; from then on a tick that finds the window gone closes the program.
void ReadLogPanel(Desktop& desktop, Form& form, ProgramState& state);

}  // namespace spotwright
