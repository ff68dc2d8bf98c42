/*
 * Keeps files open in one of two sharing modes, in a map from path to handle that lasts as long as
 * the process; erasing an entry is what ends its hold.
 */
#include "wintool/held_files_win.h"

#include <windows.h>

#include <map>

#include "common/handles_win.h"

namespace spotwright::wintool {
namespace {

std::map<std::wstring, FileHandle>& HeldFiles() {
  static std::map<std::wstring, FileHandle> held;
  return held;
}

}  // namespace

unsigned long HoldFile(const std::wstring& path, Hold hold) {
  // The mode is not compared: a path held with OthersMayRead stays that way when NoSharing is
  // asked for, until it has been released.
  if (HeldFiles().count(path) != 0) return 0;
  const bool no_sharing = hold == Hold::NoSharing;
  FileHandle file(
      CreateFileW(path.c_str(), no_sharing ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                  no_sharing ? 0 : FILE_SHARE_READ, nullptr,
                  no_sharing ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return GetLastError();
  HeldFiles().emplace(path, std::move(file));
  return 0;
}

bool ReleaseFile(const std::wstring& path) { return HeldFiles().erase(path) != 0; }

}  // namespace spotwright::wintool
