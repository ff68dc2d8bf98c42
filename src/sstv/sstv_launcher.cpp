/*
 * Launches the SSTV program and hands over to the poll timer. Both entry points skip the launch
 * when the process already runs; otherwise they store the trimmed path and its folder in the state
 * and start it. The button's route ends in WatchForSstvWindow, whose flag tells ReadLogPanel
 * whether a missing window means wait or close.
 */
#include "sstv/sstv_launcher.h"

#include "core/text.h"
#include "sstv/log_panel_reader.h"

namespace spotwright {

namespace {

bool IsSstvProgramRunning(Desktop& desktop) {
  return desktop.FindProcessByExeName(kSstvExeName) != 0;
}

// Remembers the trimmed path and its folder and launches it; the result is not looked at.
void LaunchFromPath(Desktop& desktop, Form& form, ProgramState& state,
                    std::u16string_view trimmed_path) {
  state.SstvProgramPath = std::u16string(trimmed_path);
  state.SstvProgramDir = FolderOfPath(state.SstvProgramPath);
  LaunchProgram(desktop, form, state.SstvProgramPath, u"", state.SstvProgramDir);
}

}  // namespace

std::u16string FolderOfPath(std::u16string_view path) {
  const std::size_t last = path.find_last_of(u"\\:");
  if (last == std::u16string_view::npos) return {};
  // Testing for 0 first keeps path[last - 1] from reading before the start. "C:\Ham\MMSSTV.EXE"
  // has last = 6, after an "m", and gives "C:\Ham".
  const bool root_backslash = last == 0 || path[last - 1] == u'\\' || path[last - 1] == u':';
  if (path[last] == u'\\' && !root_backslash) return std::u16string(path.substr(0, last));
  return std::u16string(path.substr(0, last + 1));
}

bool LaunchProgram(Desktop& desktop, Form& form, std::u16string_view file,
                   std::u16string_view parameters, std::u16string_view folder) {
  if (!desktop.FileExists(file)) {
    form.ShowWarning(u"Can not find file to run:\r\n" + std::u16string(file));
    return false;
  }
  desktop.ShellExecuteOpen(file, parameters, folder);
  return true;
}

void LaunchSstvProgramAtStartUp(Desktop& desktop, Form& form, ProgramState& state) {
  if (IsSstvProgramRunning(desktop)) return;
  const std::u16string path = Trim(form.EditText(Edit::MmsstvPath));
  if (path.empty()) return;
  LaunchFromPath(desktop, form, state, path);
}

void PickAndLaunchSstvProgram(Desktop& desktop, Form& form, ProgramState& state) {
  if (const auto picked = form.RunOpenDialog()) form.SetEditText(Edit::MmsstvPath, *picked);
  // After a cancelled dialog this is the path that was there before.
  const std::u16string text = form.EditText(Edit::MmsstvPath);
  if (text.empty()) return;
  if (IsSstvProgramRunning(desktop)) {
    WatchForSstvWindow(desktop, form, state);
    return;
  }
  const std::u16string path = Trim(text);
  if (path.empty()) return;
  LaunchFromPath(desktop, form, state, path);
  form.WaitWithMessages(1000);
  WatchForSstvWindow(desktop, form, state);
}

void WatchForSstvWindow(Desktop& desktop, Form& form, ProgramState& state) {
  // A running timer keeps its flag: raising it once the window has gone would turn the close into
  // a wait.
  if (form.IsTimerEnabled(Timer::Poll)) return;
  // Set before the timer starts, because a tick that finds no window while this is false requests
  // the close.
  state.LookingForSstvWindow = desktop.FindTopLevel(kSstvWindowClass) == 0;
  form.EnableTimer(Timer::Poll, true);
}

}  // namespace spotwright
