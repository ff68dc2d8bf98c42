// Processes, for the "pid", "processes", "modules", "cpu", "kill" and "kill-image" commands.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/process_list_win.h"  // ListProcesses, for the "processes" command

namespace spotwright::wintool {

// The processes whose file name equals `exe_name`, case ignored.
std::vector<DWORD> ProcessesNamed(std::wstring_view exe_name);

// The full paths of the modules (the exe and its DLLs) loaded in the process; empty when no
// snapshot of it could be taken.
std::vector<std::wstring> ModulesOf(DWORD process_id);

// JSON with the process's times (100 ns units), memory, GUI objects and handle count:
// {"pid","kernel_100ns","user_100ns","cpu_100ns","working_set","peak_working_set",
//  "private_bytes","gdi_objects","user_objects","handles"}; empty when it cannot be opened.
std::string DescribeProcessUsage(DWORD process_id);

// TerminateProcess with exit code 1; false when it could not be opened or ended.
bool KillProcess(DWORD process_id);

}  // namespace spotwright::wintool
