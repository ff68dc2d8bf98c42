/*
 * Keeps files opened without sharing in one map from path to open handle: HoldFile adds an entry,
 * ReleaseFile erases it. Paths are compared as plain text, so a file must be released under the
 * spelling it was held under.
 */
#include "wintool/file_hold_win.h"

#include <windows.h>

#include <map>

#include "common/handles_win.h"

namespace spotwright::wintool {

namespace {

std::map<std::wstring, standins::UniqueHandle>& HeldFiles() {
  static std::map<std::wstring, standins::UniqueHandle> held;
  return held;
}

}  // namespace

unsigned long HoldFile(const std::wstring& path) {
  if (HeldFiles().count(path) != 0) return 0;
  standins::UniqueHandle file = standins::AdoptHandle(
      CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL, nullptr));
  // OPEN_ALWAYS sets ERROR_ALREADY_EXISTS even on success when the file exists, so the error is
  // read only after a failed open.
  if (!file) return GetLastError();
  HeldFiles().emplace(path, std::move(file));
  return 0;
}

bool ReleaseFile(const std::wstring& path) { return HeldFiles().erase(path) != 0; }

}  // namespace spotwright::wintool
