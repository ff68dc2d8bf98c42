// Holding a file open as a spreadsheet does: no sharing at all, so that no other program can
// write (or even open) it until it is let go. The file stays held by this wintool process.
#pragma once

#include <string>

namespace spotwright::wintool {

// Opens (or creates) the file with no sharing; the system's error code, 0 when held.
unsigned long HoldFile(const std::wstring& path);
// Lets a held file go; false when it was not held.
bool ReleaseFile(const std::wstring& path);

}  // namespace spotwright::wintool
