/*
 * Writes or deletes one string value under HKEY_CURRENT_USER, opening the key anew in each call
 * and asking only for the right to set values.
 */
#include "logbook/registry_flag_win.h"

#include <windows.h>

#include "common/handles_win.h"

namespace spotwright::standins {
namespace {

constexpr wchar_t kKey[] = L"Software\\Ledgerwood\\TfmEditNewQso";
constexpr wchar_t kValue[] = L"IfShowOmniRig";

}  // namespace

bool SetShowOmniRigFlag(const std::wstring& text) {
  HKEY opened = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const RegistryKey key(opened);
  // REG_SZ data is sized in bytes and includes the terminator: a one-character text takes (1 + 1)
  // * 2 = 4 bytes.
  const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(key.get(), kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        bytes) == ERROR_SUCCESS;
}

bool RemoveShowOmniRigFlag() {
  HKEY opened = nullptr;
  const LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_SET_VALUE, &opened);
  // No key means no value either, which already is the wanted end state, so the key is not created
  // just to delete from it.
  if (status == ERROR_FILE_NOT_FOUND) return true;
  if (status != ERROR_SUCCESS) return false;
  const RegistryKey key(opened);
  const LSTATUS deleted = RegDeleteValueW(key.get(), kValue);
  return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

}  // namespace spotwright::standins
