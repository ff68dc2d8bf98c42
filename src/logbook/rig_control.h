// Switching the companion logbook's rig control (Omni-Rig) on and off together with the
// main window's cbOmnirig box, by driving the logbook's own menus and setup dialog.
#pragma once

#include <cstdint>
#include <functional>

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

// What the switch-back at close takes of the window: the cbOmnirig box as it was when the close
// began, and a way to pause (the close's own, which a session end cuts short).
struct SwitchBackWindow {
  bool box_ticked = false;
  std::function<void(std::uint32_t ms)> pause;
};

// At close, with cbOmnirig ticked: switches the logbook's rig control off, through its setup
// dialog when state.ShowOmniRigInLogbook is set, else through its "close rig control" entry.
// Pauses 1 s (2 s on the setup path), then closes the rig window if it was hidden when this
// started. Writes state.h, h1 and h2 on the setup path.
void DisableLogbookRigControl(Desktop& desktop, const SwitchBackWindow& window,
                              ProgramState& state);

// The close's switch-back: DisableLogbookRigControl when a logbook window exists and the box
// was ticked. With no logbook, nothing is sent and nothing waits.
void SwitchLogbookBack(Desktop& desktop, const SwitchBackWindow& window, ProgramState& state);

}  // namespace spotwright
