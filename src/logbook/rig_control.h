// Switching the companion logbook's rig control (Omni-Rig) on and off together with the
// main window's cbOmnirig box, by driving the logbook's own menus and setup dialog.
#pragma once

#include "core/form.h"
#include "core/program_state.h"
#include "desktop/desktop.h"

namespace spotwright {

// With cbOmnirig ticked, chooses the logbook's "start rig control" entry unless it already
// bears its check mark. A missing logbook window or menu reads as checked: nothing is sent.
void EnableLogbookRigControl(Desktop& desktop, Form& form);

// The box's click: switches rig control on when a logbook window exists and the box is now
// ticked. Unticking sends nothing.
void cbOmnirigClick(Desktop& desktop, Form& form);

// At close, with cbOmnirig ticked: switches the logbook's rig control off, through its setup
// dialog when state.ShowOmniRigInLogbook is set, else through its "close rig control" entry.
// Waits 1 s (2 s on the setup path) with messages, then closes the rig window if it was
// hidden when this started. Writes state.h, h1 and h2 on the setup path.
void DisableLogbookRigControl(Desktop& desktop, Form& form, ProgramState& state);

}  // namespace spotwright
