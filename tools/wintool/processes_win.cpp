/*
 * Finds processes by file name, lists the modules one has loaded, reports its times, memory and
 * handle counts as JSON, and ends it. The functions share no state: each opens its own snapshot or
 * process handle and returns an empty result or false when that fails. A caller with only a name
 * gets ids from ProcessesNamed and passes them on one by one.
 */
#include "wintool/processes_win.h"

#include <psapi.h>

#include "common/handles_win.h"
#include "wintool/json_text.h"
#include "wintool/window_access_win.h"

namespace spotwright::wintool {
namespace {

// A FILETIME is a 64-bit count split in two halves. The high half is widened before the shift,
// because shifting a 32-bit value by 32 is undefined; high 1 and low 5 give 4294967301.
std::int64_t Ticks(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime);
}

}  // namespace

std::vector<DWORD> ProcessesNamed(std::wstring_view exe_name) {
  std::vector<DWORD> ids;
  for (const ProcessEntry& process : ListProcesses()) {
    // The whole name has to match, extension included: "notepad" does not find "notepad.exe".
    if (SameClassName(process.exe_name, exe_name)) ids.push_back(process.id);
  }
  return ids;
}

std::vector<std::wstring> ModulesOf(DWORD process_id) {
  std::vector<std::wstring> modules;
  const FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process_id));
  if (!snapshot) return modules;
  MODULEENTRY32W entry{};
  // Module32FirstW fails unless dwSize is set beforehand.
  entry.dwSize = sizeof(entry);
  for (BOOL more = Module32FirstW(snapshot.get(), &entry); more;
       more = Module32NextW(snapshot.get(), &entry)) {
    modules.push_back(entry.szExePath);
  }
  return modules;
}

std::string DescribeProcessUsage(DWORD process_id) {
  const KernelHandle process(
      OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, process_id));
  if (!process) return {};
  FILETIME created{}, exited{}, kernel{}, user{};
  GetProcessTimes(process.get(), &created, &exited, &kernel, &user);
  PROCESS_MEMORY_COUNTERS_EX memory{};
  // The size tells the call that the longer EX structure is passed, the one that has PrivateUsage;
  // the cast is needed because the function is declared with the shorter one.
  memory.cb = sizeof(memory);
  GetProcessMemoryInfo(process.get(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                       sizeof(memory));
  DWORD handles = 0;
  GetProcessHandleCount(process.get(), &handles);
  return JsonObject()
      .Add("pid", static_cast<std::int64_t>(process_id))
      .Add("kernel_100ns", Ticks(kernel))
      .Add("user_100ns", Ticks(user))
      .Add("cpu_100ns", Ticks(kernel) + Ticks(user))
      .Add("working_set", static_cast<std::int64_t>(memory.WorkingSetSize))
      .Add("peak_working_set", static_cast<std::int64_t>(memory.PeakWorkingSetSize))
      .Add("private_bytes", static_cast<std::int64_t>(memory.PrivateUsage))
      .Add("gdi_objects", static_cast<std::int64_t>(GetGuiResources(process.get(), GR_GDIOBJECTS)))
      .Add("user_objects",
           static_cast<std::int64_t>(GetGuiResources(process.get(), GR_USEROBJECTS)))
      .Add("handles", static_cast<std::int64_t>(handles))
      .Text();
}

bool KillProcess(DWORD process_id) {
  const KernelHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, process_id));
  // TerminateProcess only starts the ending and returns at once, so the process may still exist
  // for a moment after true is returned.
  return process && TerminateProcess(process.get(), 1);
}

}  // namespace spotwright::wintool
