// The start-up press of the companion logbook's third tool-bar button, as a mouse click at
// the button's top-left corner. The button's rectangle is asked of the tool bar through a
// scratch block in the logbook's own process.
#pragma once

#include <cstdint>

#include "core/program_state.h"
#include "desktop/desktop.h"

namespace spotwright {

// Left, top, right, bottom in the tool bar's client pixels: four 32-bit integers in both
// 32- and 64-bit programs.
struct ToolbarButtonRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};
static_assert(sizeof(ToolbarButtonRect) == 16);

// TB_GETITEMRECT through the tool bar's process. All zero when the process cannot be opened,
// the scratch block cannot be made, the tool bar does not answer or the read fails. The block
// is released only after the tool bar has answered; after a time-out it stays in the process.
ToolbarButtonRect QueryToolbarButtonRect(Desktop& desktop, WindowHandle toolbar, int button);

// Finds the logbook's panel (kept in state.h1) and the tool bar after it, and clicks the
// third button one pixel inside its top-left corner; at (1, 1) when its rectangle could not
// be had. The button-up follows only a delivered button-down. Nothing happens without a tool
// bar.
void PressLogbookToolbarButton(Desktop& desktop, ProgramState& state);

}  // namespace spotwright
