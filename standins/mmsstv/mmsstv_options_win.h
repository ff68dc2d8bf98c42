// What the SSTV stand-in is asked to look like, from its command line:
//   --freq X --rst Y --call Z   initial texts of the "Log" group's fields
//   --no-log                    no "Log" group at all
//   --missing-call              the "Log" group has only four TEdit children (no callsign box)
//   --delay-window MS           wait before the main window appears (a slow start)
//   --log PATH                  where start-up is recorded (default MMSSTV.log beside the exe)
#pragma once

#include <string>

#include "shared/command_line_win.h"

namespace spotwright::standins {

struct MmsstvOptions {
  std::wstring frequency = L"14.230";
  std::wstring report = L"595";
  std::wstring callsign;
  bool with_log_group = true;
  bool with_callsign_box = true;
  int window_delay_ms = 0;
  std::wstring log_path;

  static MmsstvOptions From(const CommandLine& command_line);
};

}  // namespace spotwright::standins
