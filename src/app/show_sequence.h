// FormShow: the steps after the window's first show, with their waits.
#pragma once

#include "app/close_sequence.h"
#include "core/form.h"
#include "core/program_state.h"
#include "desktop/desktop.h"

namespace spotwright {

// Waits 1 s, switches the logbook's rig control on when cbOmnirig is ticked, waits 2 s, starts
// MMSSTV when it is not running and a path is set, waits 1 s; then, when MMSSTV's window
// exists, starts the poll timer and presses the logbook's tool-bar button when a logbook
// window exists too. The window may be closed during any wait; then the sequence stops there.
void RunShowSequence(Desktop& desktop, Form& form, ProgramState& state, const CloseSequence& close);

}  // namespace spotwright
