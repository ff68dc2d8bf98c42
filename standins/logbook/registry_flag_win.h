// The logbook's own setting that Spotwright reads: HKCU "Software\Ledgerwood\TfmEditNewQso",
// string value "IfShowOmniRig".
#pragma once

#include <string>

namespace spotwright::standins {

// Writes the value (creating the key); false on failure.
bool SetShowOmniRigFlag(const std::wstring& text);
// Deletes the value; true when it is gone afterwards (also when it was never there).
bool RemoveShowOmniRigFlag();

}  // namespace spotwright::standins
