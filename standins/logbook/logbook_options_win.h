// What the logbook stand-in is asked to look like and do, from its command line:
//   --start-checked / --close-checked   check marks of the rig-control entries at start
//   --no-panel                          no TPanel child in the main window
//   --buttons N                         buttons on the TToolBar after the panel (default 5)
//   --rig-hidden / --no-rig             the TfmOmniRig window starts hidden / does not exist
//   --omnirig-unchecked                 the setup dialog's "Omni-Rig" box starts unticked
//   --setup-open                        the setup dialog is open from the start
//   --busy-on-command SECONDS           busy (not taking messages) for that long when a menu
//                                       command arrives, before handling it, as when saving
//   --busy-on-command-ms MS             the same in milliseconds
//   --set-flag TEXT / --remove-flag     write / delete the registry value IfShowOmniRig
//   --flag-only                         exit after the registry change, no windows
//   --log PATH                          the event record (default Logbook.log beside the exe)
#pragma once

#include <optional>
#include <string>

#include "shared/command_line_win.h"

namespace spotwright::standins {

struct LogbookOptions {
  bool start_entry_checked = false;
  bool close_entry_checked = false;
  bool with_panel = true;
  int tool_bar_buttons = 5;
  bool with_rig_window = true;
  bool rig_window_visible = true;
  bool omnirig_box_checked = true;
  bool setup_open = false;
  int busy_on_command_ms = 0;
  std::optional<std::wstring> flag_to_set;
  bool remove_flag = false;
  bool flag_only = false;
  std::wstring log_path;

  static LogbookOptions From(const CommandLine& command_line);
};

}  // namespace spotwright::standins
