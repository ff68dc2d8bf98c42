// The one waiting primitive: the thread's window messages keep being processed while it waits.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

namespace spotwright {

// Processes every pending message of this thread (the keys through RouteKeys first, as the main
// loop does), then again as messages arrive, until `ms`
// have passed (a wait of 0 processes what is pending once). Blocks while nothing arrives
// instead of spinning. A quit message ends the wait and is put back for the main loop.
void WaitWithMessages(std::uint32_t ms);

// The same wait, ended early as soon as `done()` holds, asked after each round of messages: what
// it waits for comes back as a message (a task posted to the window's thread). True when it
// ended so; false when the time was up or a quit message came.
bool WaitWithMessagesUntil(const std::function<bool()>& done, std::uint32_t ms);

}  // namespace spotwright
