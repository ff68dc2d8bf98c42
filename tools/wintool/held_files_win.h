// Files and named mutexes wintool keeps open, so that a test can see what a program does about a
// file another program holds, or about another program's one-instance lock. Each stays held
// until released or until wintool ends.
#pragma once

#include <string>

namespace spotwright::wintool {

enum class Hold {
  // As an editor or a virus scanner holds one: read access, others may read it but neither
  // write, rename nor delete it. The file must exist.
  OthersMayRead,
  // As a spreadsheet holds a CSV file: no sharing at all, so no other program can open it.
  // The file is created when missing.
  NoSharing,
};

// Opens the file and keeps it open; the system's error code, 0 when held (or held already).
unsigned long HoldFile(const std::wstring& path, Hold hold);

// Closes a file held by HoldFile; false when it was not held.
bool ReleaseFile(const std::wstring& path);

}  // namespace spotwright::wintool
