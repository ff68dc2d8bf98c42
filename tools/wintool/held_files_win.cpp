#include "wintool/held_files_win.h"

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

bool HoldFile(const std::wstring& path) {
  if (HeldFiles().count(path) != 0) return false;
  standins::UniqueHandle file = standins::AdoptHandle(CreateFileW(
      path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
      nullptr));
  if (!file) return false;
  HeldFiles().emplace(path, std::move(file));
  return true;
}

bool ReleaseFile(const std::wstring& path) { return HeldFiles().erase(path) != 0; }

}  // namespace spotwright::wintool
