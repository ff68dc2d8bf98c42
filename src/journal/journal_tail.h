// Reading back the end of the spot journal: at start-up the repeat guard learns from it which
// stations were spotted in the last minutes, without reading the whole (ever growing) file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spotwright {

// How much of the journal's end is read at start-up: about 700 lines.
inline constexpr std::size_t kJournalTailBytes = 64 * 1024;

struct JournalRow {
  std::int64_t unix_time = 0;
  std::string callsign;
  std::string frequency_khz;
  std::string destination;
  std::string outcome;
  bool operator==(const JournalRow&) const = default;
};

// The rows in `text`, the last bytes of the journal. Unless `from_start` (the text is the
// whole file), the first line is taken to be cut and is dropped. Each line is read on its own
// as one RFC 4180 record; lines that are not five fields with a time in the journal's form
// (the header, the pieces of a field with a line break in it, a line cut short) are left out.
std::vector<JournalRow> ParseJournalTail(std::string_view text, bool from_start);

// Seconds since 1970 for "2026-12-15T16:15:08Z"; nothing for any other text.
std::optional<std::int64_t> ParseIsoUtc(std::string_view text);

}  // namespace spotwright
