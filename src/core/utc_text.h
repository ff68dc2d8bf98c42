// Times as the journal and the tooltips write them.
#pragma once

#include <cstdint>
#include <string>

namespace spotwright {

// ISO 8601 in UTC with seconds and a Z, e.g. "2026-12-15T15:46:12Z", for seconds since 1970.
std::string IsoUtcText(std::int64_t unix_seconds);

}  // namespace spotwright
