// The running processes, as the system's snapshot lists them: the one walk over a Toolhelp
// snapshot that the program and the tools share.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <cwchar>
#include <string>
#include <vector>

#include "common/handles_win.h"

namespace spotwright {

struct ProcessEntry {
  DWORD id;
  DWORD parent_id;
  std::wstring exe_name;  // file name without folder, as the snapshot gives it
};

// Every process of the snapshot; empty when none could be taken.
inline std::vector<ProcessEntry> ListProcesses() {
  std::vector<ProcessEntry> processes;
  const FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return processes;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);  // 556 bytes in a 32-bit build, 568 in a 64-bit one
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    processes.push_back({entry.th32ProcessID, entry.th32ParentProcessID,
                         std::wstring(entry.szExeFile, wcsnlen(entry.szExeFile, MAX_PATH))});
  }
  return processes;
}

}  // namespace spotwright
