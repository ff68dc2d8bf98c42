// A window of another program, as the portable code holds it; 0 means none.
#pragma once

#include <cstdint>

namespace spotwright {

using WindowHandle = std::uintptr_t;

}  // namespace spotwright
