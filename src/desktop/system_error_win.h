// The system's own message for an error code, as the error box shows it.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace spotwright {

// UTF-8 text of the system message for `code` (e.g. "The system cannot find the file specified.").
// Some messages name their subject with a "%1" placeholder ("%1 is not a valid Win32
// application."); `subject` fills it, or "The file" when none is given.
std::string SystemErrorText(DWORD code, std::u16string_view subject = {});

}  // namespace spotwright
