/*
 * Turns the command line into a filled LogbookOptions, limiting numbers to their ranges and
 * keeping defaults for what is not given.
 */
#include "logbook/logbook_options_win.h"

#include <algorithm>

#include "common/executable_path_win.h"

namespace spotwright::standins {

LogbookOptions LogbookOptions::From(const CommandLine& command_line) {
  LogbookOptions options;
  options.start_entry_checked = command_line.HasSwitch(L"--start-checked");
  options.close_entry_checked = command_line.HasSwitch(L"--close-checked");
  options.with_panel = !command_line.HasSwitch(L"--no-panel");
  // The default of 5 holds when the switch is absent; 50 becomes 20 and a negative number 0.
  options.tool_bar_buttons =
      std::clamp(command_line.Number(L"--buttons", options.tool_bar_buttons), 0, 20);
  options.with_rig_window = !command_line.HasSwitch(L"--no-rig");
  options.rig_window_visible = !command_line.HasSwitch(L"--rig-hidden");
  options.omnirig_box_checked = !command_line.HasSwitch(L"--omnirig-unchecked");
  options.setup_open = command_line.HasSwitch(L"--setup-open");
  // Limited before the multiplication, so the product is at most 600,000.
  options.busy_on_command_ms =
      std::clamp(command_line.Number(L"--busy-on-command", 0), 0, 600) * 1000;
  // The seconds value is the fallback here, so milliseconds win when both are given: 2 seconds
  // with 250 ms gives 250, and 2 seconds alone gives 2000.
  options.busy_on_command_ms = std::clamp(
      command_line.Number(L"--busy-on-command-ms", options.busy_on_command_ms), 0, 600000);
  options.flag_to_set = command_line.Value(L"--set-flag");
  options.remove_flag = command_line.HasSwitch(L"--remove-flag");
  options.flag_only = command_line.HasSwitch(L"--flag-only");
  options.log_path = command_line.Value(L"--log").value_or(PathBesideExecutable(L"Logbook.log"));
  return options;
}

}  // namespace spotwright::standins
