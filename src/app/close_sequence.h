// The window's close: the settings are saved, then FormClose stops the PSK Reporter client
// and switches the logbook's rig control back. The same steps serve the operator's close, the
// close the poll tick asks for when MMSSTV has gone, and the end of the Windows session.
#pragma once

#include <functional>

#include "core/form.h"
#include "core/program_state.h"
#include "desktop/desktop.h"
#include "spots/psk_reporter.h"

namespace spotwright {

enum class CloseStep { SaveSettings, FormClose };

// What the close steps act on. `save_settings` is empty when there is nothing to save (the
// settings were never restored).
struct CloseParts {
  Desktop& desktop;
  Form& form;
  ProgramState& state;
  PskReporter& reporter;
  std::function<void()> save_settings;
  // Runs right after the PSK Reporter client has stopped (the last outcomes are known then).
  std::function<void()> reporter_stopped = {};
};

// Runs a step; the window reports a step's error in its box, and the next step still runs.
using RunCloseStep = std::function<void(CloseStep, const std::function<void()>&)>;

class CloseSequence {
 public:
  // Runs the close steps in their order. A close asked for again while they run (from inside
  // one of their waits) or after they ran does nothing and returns false.
  bool Run(const CloseParts& parts, const RunCloseStep& run_step);
  bool begun() const { return begun_; }

 private:
  bool begun_ = false;
};

// FormClose: stops the PSK Reporter client (which sends what it still holds), runs
// `reporter_stopped` if given, then switches the logbook's rig control back when a logbook
// window exists and cbOmnirig is ticked.
void FormClose(Desktop& desktop, Form& form, ProgramState& state, PskReporter& reporter,
               const std::function<void()>& reporter_stopped = {});

}  // namespace spotwright
