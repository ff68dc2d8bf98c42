// After the search is restricted, a DLL sitting in the current folder is no longer loaded by
// name, while our own DLL still loads by its full path. The restriction holds for the rest of
// the process, which the other tests here do not mind: they load only system DLLs.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "windows/dll_search_win.h"

namespace spotwright::wintest {
namespace {

std::wstring FolderOfThisProgram() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L"\\/"));
}

TEST(DllSearchTest, ADllPlantedInTheCurrentFolderIsNoLongerLoaded) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"spotwright-planted";
  CreateDirectoryW(folder.c_str(), nullptr);
  // Any DLL will do as the planted one: a copy of the PSK Reporter library under another name.
  const std::wstring own = FolderOfThisProgram() + L"\\PSKReporter.dll";
  const std::wstring planted = folder + L"\\spotwright_planted.dll";
  ASSERT_TRUE(CopyFileW(own.c_str(), planted.c_str(), FALSE));
  wchar_t before[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, before);
  ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));

  // Without the restriction the current folder is searched.
  HMODULE found = LoadLibraryW(L"spotwright_planted.dll");
  EXPECT_NE(found, nullptr);
  if (found) FreeLibrary(found);

  const DWORD own_flags = RestrictDllSearch();
  found = LoadLibraryW(L"spotwright_planted.dll");
  EXPECT_EQ(found, nullptr);
  if (found) FreeLibrary(found);

  HMODULE ours = LoadLibraryExW(own.c_str(), nullptr, own_flags);
  EXPECT_NE(ours, nullptr);
  if (ours) FreeLibrary(ours);

  SetCurrentDirectoryW(before);
  DeleteFileW(planted.c_str());
  RemoveDirectoryW(folder.c_str());
}

}  // namespace
}  // namespace spotwright::wintest
