// Comma-separated records as RFC 4180 writes them: a field holding a comma, a double quote or a
// line break goes in double quotes, with each quote inside doubled; every record ends in CRLF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace spotwright {

// One field, quoted when it needs to be.
std::string CsvField(std::string_view text);

// The fields joined by commas, ended by CRLF.
std::string CsvRecord(const std::vector<std::string>& fields);

// ISO 8601 in UTC with seconds and a Z, e.g. "2026-12-15T15:46:12Z", for seconds since 1970.
std::string IsoUtcText(std::int64_t unix_seconds);

}  // namespace spotwright
