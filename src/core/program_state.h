// The program-wide values and the main window's public fields that handlers share.
// One instance lives in the main window for the whole run; handlers get it by reference.
#pragma once

#include <cstdint>
#include <string>

#include "core/window_handle.h"

namespace spotwright {

struct ProgramState {
  // Scratch handles of other programs' windows (0: none).
  WindowHandle h = 0;   // the SSTV main window; the logbook window or its setup dialog
  WindowHandle h1 = 0;  // the "Log" group; the logbook's panel, page control, check box or tool bar
  WindowHandle h2 = 0;  // the setup dialog's tab sheet
  WindowHandle h3 = 0;  // the control last read in the "Log" group

  // Texts last read from the SSTV program, untrimmed.
  std::u16string callsign;
  std::u16string rst;
  std::u16string frequency;

  // Host and port of the PSK Reporter report collector.
  std::u16string ServerHost;
  std::u16string ServerPort = u"4739";
  // Spots counted since start.
  std::int32_t SpotCount = 0;
  // Working frequency of the spot being sent: hertz, then kilohertz for DX Summit.
  long double FrequencyValue = 0;
  // The companion logbook's "IfShowOmniRig" flag; false unless read as true.
  bool ShowOmniRigInLogbook = false;
  // The SSTV program last launched and its folder.
  std::u16string SstvProgramPath;
  std::u16string SstvProgramDir;
  // The poll timer runs but MMSSTV's window is not there yet: each tick only looks for it, and
  // the first that finds it starts reading it.
  bool LookingForSstvWindow = false;
};

}  // namespace spotwright
