#include "wintool/trusted_certificates_win.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <vector>

namespace spotwright::wintool {

namespace {

// The file's bytes (a certificate is a few KiB at most); none when it cannot be read.
std::vector<BYTE> ReadFileBytes(const std::wstring& path) {
  std::vector<BYTE> bytes(64 * 1024);
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr) return {};
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  return bytes;
}

// The roots as the registry keeps them: Wine's "Root" system store is a copy that a deletion
// does not reach.
HCERTSTORE OpenRoots() {
  return CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE,
                       L"Root");
}

}  // namespace

unsigned long TrustCertificate(const std::wstring& der_file) {
  const std::vector<BYTE> der = ReadFileBytes(der_file);
  if (der.empty()) return ERROR_FILE_NOT_FOUND;
  HCERTSTORE roots = OpenRoots();
  if (roots == nullptr) return GetLastError();
  const BOOL added = CertAddEncodedCertificateToStore(roots, X509_ASN_ENCODING, der.data(),
                                                      static_cast<DWORD>(der.size()),
                                                      CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  const unsigned long error = added ? 0 : GetLastError();
  CertCloseStore(roots, 0);
  return error;
}

unsigned long DistrustCertificate(const std::wstring& der_file) {
  const std::vector<BYTE> der = ReadFileBytes(der_file);
  if (der.empty()) return ERROR_FILE_NOT_FOUND;
  PCCERT_CONTEXT wanted =
      CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()));
  if (wanted == nullptr) return GetLastError();
  HCERTSTORE roots = OpenRoots();
  unsigned long error = roots == nullptr ? GetLastError() : 0;
  if (roots != nullptr) {
    PCCERT_CONTEXT found = CertFindCertificateInStore(roots, X509_ASN_ENCODING, 0,
                                                      CERT_FIND_EXISTING, wanted, nullptr);
    // Deleting frees the context found, also when it fails.
    if (found != nullptr && !CertDeleteCertificateFromStore(found)) error = GetLastError();
    CertCloseStore(roots, 0);
  }
  CertFreeCertificateContext(wanted);
  return error;
}

}  // namespace spotwright::wintool
