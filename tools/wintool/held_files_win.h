// Files wintool keeps open, for the "hold" and "release" commands: a file held the way an
// editor or a virus scanner holds one (read access, others may read it but neither write,
// rename nor delete it), so that a test can see what a program does about such a file. The
// files stay held until released or until wintool ends.
#pragma once

#include <string>

namespace spotwright::wintool {

// Opens the file and keeps it open; false when it cannot be opened (or is held already).
bool HoldFile(const std::wstring& path);

// Closes a file held by HoldFile; false when it was not held.
bool ReleaseFile(const std::wstring& path);

}  // namespace spotwright::wintool
