/*
 * Turns the command line into options, using the struct's own initial values as fallbacks for the
 * three field texts.
 */
#include "mmsstv/mmsstv_options_win.h"

#include "common/executable_path_win.h"

namespace spotwright::standins {

MmsstvOptions MmsstvOptions::From(const CommandLine& command_line) {
  MmsstvOptions options;
  options.frequency = command_line.Value(L"--freq").value_or(options.frequency);
  options.report = command_line.Value(L"--rst").value_or(options.report);
  options.callsign = command_line.Value(L"--call").value_or(options.callsign);
  options.with_log_group = !command_line.HasSwitch(L"--no-log");
  options.with_callsign_box = !command_line.HasSwitch(L"--missing-call");
  options.window_delay_ms = command_line.Number(L"--delay-window", 0);
  // The struct has no default path, so the fallback is supplied here; it is worked out even when
  // --log is given.
  options.log_path = command_line.Value(L"--log").value_or(PathBesideExecutable(L"MMSSTV.log"));
  return options;
}

}  // namespace spotwright::standins
