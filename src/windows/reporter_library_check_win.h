// PSKReporter.dll is loaded at the first call into it. Checking it at start-up lets the
// operator read a plain message naming the file instead of a loader failure later.
#pragma once

namespace spotwright {

// Loads PSKReporter.dll from the program's folder and checks its four functions. Throws
// UserError naming the file and the reason when it is missing or damaged.
void RequireReporterLibrary();

}  // namespace spotwright
