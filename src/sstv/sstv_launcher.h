// Starts the SSTV program (MMSSTV) from the path in edMMSSTVVPath when it is not running:
// once at start-up, and from the "..." button that picks the path.
#pragma once

#include <string>
#include <string_view>

#include "core/form.h"
#include "core/program_state.h"
#include "desktop/desktop.h"

namespace spotwright {

// The executable file name looked for among the running processes (case included).
inline constexpr char16_t kSstvExeName[] = u"MMSSTV.EXE";

// The folder part of a path: the text up to its last backslash or colon. A final backslash is
// dropped unless the character before it is another backslash or a colon, or nothing (so the
// root keeps its backslash: "C:\MMSSTV.EXE" gives "C:\", "\MMSSTV.EXE" gives "\"); a colon is
// kept ("C:MMSSTV.EXE" gives "C:"). Empty when the path holds neither character.
std::u16string FolderOfPath(std::u16string_view path);

// Starts `file` through the shell with `parameters` in `folder`. A file that does not exist
// gets the warning box "Can not find file to run:" CR LF path, and false. A failure of the
// shell throws UserError with the system's message. True when the program was started.
bool LaunchProgram(Desktop& desktop, Form& form, std::u16string_view file,
                   std::u16string_view parameters, std::u16string_view folder);

// The start-up launch (a step of the window's first show): when MMSSTV.EXE is not running and
// edMMSSTVVPath holds a path, remembers it and its folder in `state` and launches it.
void LaunchSstvProgramAtStartUp(Desktop& desktop, Form& form, ProgramState& state);

// btMMSSTVPathClick: lets the operator pick the path, launches MMSSTV.EXE when it is not
// running, waits a second and switches the poll timer on, to read MMSSTV once its window is
// there (WatchForSstvWindow); also when MMSSTV was running already.
void PickAndLaunchSstvProgram(Desktop& desktop, Form& form, ProgramState& state);

// Makes sure MMSSTV is read whenever its window appears: unless the poll timer runs already, it
// is switched on, looking once a second for the window while there is none (a slow MMSSTV, or one
// started by hand later), reading it from the tick that finds it.
void WatchForSstvWindow(Desktop& desktop, Form& form, ProgramState& state);

}  // namespace spotwright
