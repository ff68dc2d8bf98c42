// The system's own message for an error code, as the error box shows it.
#pragma once

#include <windows.h>

#include <string>

namespace spotwright {

// UTF-8 text of the system message for `code` (e.g. "The system cannot find the file specified.").
std::string SystemErrorText(DWORD code);

}  // namespace spotwright
