// The one waiting primitive: the thread's window messages keep being processed while it waits.
#pragma once

#include <cstdint>

namespace spotwright {

// Processes every pending message of this thread, then again as messages arrive, until `ms`
// have passed (a wait of 0 processes what is pending once). Blocks while nothing arrives
// instead of spinning. A quit message ends the wait and is put back for the main loop.
void WaitWithMessages(std::uint32_t ms);

}  // namespace spotwright
