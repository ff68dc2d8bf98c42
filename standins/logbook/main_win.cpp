// Logbook.exe stand-in: the companion logbook's windows as Spotwright drives them, recording
// what it receives, for Spotwright's end-to-end tests. Options: see logbook_options_win.h.
// Besides the lines described in main_window_win.h, setup_dialog_win.h and
// message_recorder_win.h, its record holds:
//   start pid=<pid>
//   registry IfShowOmniRig=<"text"> ok=1          (--set-flag)
//   registry IfShowOmniRig removed ok=1           (--remove-flag)
//   ready main=<hwnd> tool_bar=<hwnd> rig=<hwnd or 0>
#include <windows.h>

#include <string>

#include "logbook/logbook_options_win.h"
#include "logbook/main_window_win.h"
#include "logbook/registry_flag_win.h"
#include "logbook/rig_window_win.h"
#include "shared/command_line_win.h"
#include "shared/line_log_win.h"
#include "shared/message_loop_win.h"

namespace spotwright::standins {
namespace {

std::wstring HandleText(HWND window) { return std::to_wstring(reinterpret_cast<UINT_PTR>(window)); }

void ChangeRegistryFlag(const LogbookOptions& options, LineLog& log) {
  if (options.flag_to_set) {
    const bool ok = SetShowOmniRigFlag(*options.flag_to_set);
    log.Write(L"registry IfShowOmniRig=" + Quoted(*options.flag_to_set) + L" ok=" +
              (ok ? L"1" : L"0"));
  }
  if (options.remove_flag) {
    const bool ok = RemoveShowOmniRigFlag();
    log.Write(std::wstring(L"registry IfShowOmniRig removed ok=") + (ok ? L"1" : L"0"));
  }
}

int Run() {
  const LogbookOptions options = LogbookOptions::From(CommandLine::OfThisProcess());
  LineLog log(options.log_path);
  log.Write(L"start pid=" + std::to_wstring(GetCurrentProcessId()));
  ChangeRegistryFlag(options, log);
  if (options.flag_only) return 0;

  if (!MainWindow::RegisterClasses() || !RegisterRigWindowClass()) return 1;
  HWND rig = options.with_rig_window ? CreateRigWindow(options.rig_window_visible, log) : nullptr;
  MainWindow main_window(options, log);
  HWND main = main_window.Create();
  if (main == nullptr) return 1;
  log.Write(L"ready main=" + HandleText(main) + L" tool_bar=" + HandleText(main_window.ToolBar()) +
            L" rig=" + HandleText(rig));

  return RunMessageLoop();
}

}  // namespace
}  // namespace spotwright::standins

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return spotwright::standins::Run(); }
