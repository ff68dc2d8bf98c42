// MMSSTV.EXE stand-in: a window shaped like MMSSTV's "Log" group, for Spotwright's
// end-to-end tests. Options: see mmsstv_options_win.h. It records its start (process id,
// working folder, arguments) so a test can check how Spotwright launched it:
//   start pid=<pid> cwd="<folder>" args="<arguments as given>"
//   ready main=<hwnd>
#include <windows.h>

#include <string>

#include "mmsstv/mmsstv_options_win.h"
#include "mmsstv/mmsstv_window_win.h"
#include "shared/command_line_win.h"
#include "shared/line_log_win.h"
#include "shared/message_loop_win.h"

namespace spotwright::standins {
namespace {

std::wstring CurrentFolder() {
  std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
  folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
  return folder;
}

std::wstring ArgumentsAsGiven(const CommandLine& command_line) {
  std::wstring joined;
  for (const auto& argument : command_line.Arguments()) {
    if (!joined.empty()) joined += L' ';
    joined += argument;
  }
  return joined;
}

int Run() {
  const CommandLine command_line = CommandLine::OfThisProcess();
  const MmsstvOptions options = MmsstvOptions::From(command_line);
  LineLog log(options.log_path);
  log.Write(L"start pid=" + std::to_wstring(GetCurrentProcessId()) + L" cwd=" +
            Quoted(CurrentFolder()) + L" args=" + Quoted(ArgumentsAsGiven(command_line)));

  if (options.window_delay_ms > 0) Sleep(static_cast<DWORD>(options.window_delay_ms));
  if (!MmsstvWindow::RegisterClasses()) return 1;
  MmsstvWindow window(options);
  HWND main = window.Create();
  if (main == nullptr) return 1;
  log.Write(L"ready main=" + std::to_wstring(reinterpret_cast<UINT_PTR>(main)));

  return RunMessageLoop();
}

}  // namespace
}  // namespace spotwright::standins

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return spotwright::standins::Run(); }
