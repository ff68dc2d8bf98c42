/*
 * Seals the password with DPAPI as text for storage and opens it again. Inputs go in as blobs that
 * borrow a string's buffer; the output is memory Windows allocated, which TakeBlob copies, wipes
 * and frees.
 */
#include "cluster/password_protection_win.h"

#include <windows.h>

#include <dpapi.h>

#include "cluster/cluster_settings.h"
#include "core/text.h"

namespace spotwright {

namespace {

// Ties the protected bytes to this use, so that no other protected data of the user can stand in.
constexpr char kPurpose[] = "Spotwright DX cluster node password";

// Points into the string, which must outlive the blob; the const_cast only suits the field's type,
// as DPAPI does not write to its inputs.
DATA_BLOB BlobOf(const std::string& bytes) {
  return {static_cast<DWORD>(bytes.size()),
          reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

// Takes the output blob's bytes and frees it.
std::string TakeBlob(DATA_BLOB& blob) {
  std::string bytes(reinterpret_cast<const char*>(blob.pbData), blob.cbData);
  SecureZeroMemory(blob.pbData, blob.cbData);
  LocalFree(blob.pbData);
  return bytes;
}

}  // namespace

std::optional<std::u16string> ProtectClusterPassword(std::u16string_view password) {
  std::string clear = ToUtf8(password);
  // Sealing and opening must pass the same entropy, so a changed kPurpose makes passwords already
  // stored unreadable.
  const std::string purpose = kPurpose;
  DATA_BLOB in = BlobOf(clear);
  DATA_BLOB entropy = BlobOf(purpose);
  DATA_BLOB out{};
  const BOOL done =
      CryptProtectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
  // Wiped before the result is checked, so that a failure clears it too.
  SecureZeroMemory(clear.data(), clear.size());
  if (!done) return std::nullopt;
  return SealedPasswordText(TakeBlob(out));
}

std::optional<std::string> UnprotectClusterPassword(std::u16string_view sealed) {
  const auto bytes = SealedPasswordBytes(sealed);
  if (!bytes) return std::nullopt;
  const std::string purpose = kPurpose;
  DATA_BLOB in = BlobOf(*bytes);
  DATA_BLOB entropy = BlobOf(purpose);
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out)) {
    return std::nullopt;
  }
  return TakeBlob(out);
}

}  // namespace spotwright
