// Certificate authorities a test trusts in its own Wine prefix only: added to, and taken out of,
// the local machine's "Root" store, which lives in the prefix's registry. Never run on a
// Windows of one's own: it changes what the machine trusts.
#pragma once

#include <string>

namespace spotwright::wintool {

// Adds the certificate in the DER file to the trusted roots; the system's error code, 0 when
// it is trusted now.
unsigned long TrustCertificate(const std::wstring& der_file);

// Takes the certificate in the DER file out of the trusted roots; the system's error code, 0
// when it is not (or no longer) there.
unsigned long DistrustCertificate(const std::wstring& der_file);

}  // namespace spotwright::wintool
