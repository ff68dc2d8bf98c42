#include "sstv/log_panel_reader.h"

#include <optional>
#include <string>

#include "core/text.h"

namespace spotwright {

namespace {

// The n-th (1-based) direct child of `parent` of a class, found by n successive searches.
WindowHandle NthChild(Desktop& desktop, WindowHandle parent, std::u16string_view window_class,
                      int n, WindowHandle start_after = 0) {
  WindowHandle found = start_after;
  for (int i = 0; i < n; ++i) {
    found = desktop.FindChild(parent, found, window_class);
    if (found == 0) return 0;
  }
  return found;
}

// Writes the edit only when the text it would hold differs, so an unchanged value raises
// no change event (and the station edits hold capitals, so compare in that form).
void SetIfChanged(Form& form, Edit edit, std::u16string_view text) {
  if (form.AsHeld(edit, text) != form.EditText(edit)) form.SetEditText(edit, text);
}

}  // namespace

void ReadLogPanel(Desktop& desktop, Form& form, ProgramState& state) {
  state.h = desktop.FindTopLevel(kSstvWindowClass);
  if (state.LookingForSstvWindow) {
    if (state.h == 0) return;  // not there yet: look again at the next tick
    state.LookingForSstvWindow = false;
  }
  if (state.h == 0) {
    form.RequestClose();
    return;
  }
  state.h1 = desktop.FindChild(state.h, 0, u"TGroupBox", u"Log");

  // A control that is missing reads as empty (the desktop gives "" for window 0). A read that
  // does not answer (the SSTV program hangs) ends the tick and leaves the fields as they were.
  state.h3 = state.h1 ? NthChild(desktop, state.h1, u"TComboBox", 1) : 0;
  std::optional<std::u16string> frequency = desktop.ReadText(state.h3);
  if (!frequency) return;

  state.h3 = state.h3 ? NthChild(desktop, state.h1, u"TComboBox", 2, state.h3) : 0;
  std::optional<std::u16string> rst = desktop.ReadText(state.h3);
  if (!rst) return;

  state.h3 = state.h1 ? NthChild(desktop, state.h1, u"TEdit", 5) : 0;
  std::optional<std::u16string> callsign = desktop.ReadText(state.h3);
  if (!callsign) return;
  // The SSTV program closed in the middle of the tick: its controls read as empty, which is not
  // what it showed. Keep the fields; the next tick finds the window gone and closes.
  if (desktop.FindTopLevel(kSstvWindowClass) != state.h) return;

  state.frequency = *frequency;
  SetIfChanged(form, Edit::Freq, state.frequency);
  state.rst = *rst;
  SetIfChanged(form, Edit::Rst, Trim(state.rst));
  state.callsign = *callsign;
  SetIfChanged(form, Edit::Callsign, Trim(state.callsign));
}

}  // namespace spotwright
