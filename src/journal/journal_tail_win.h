// The last bytes of the spot journal's file, read once at start-up for the repeat guard.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace spotwright {

struct FileTail {
  std::string bytes;
  bool from_start = false;  // the file is no longer than what was read
};

// At most `max_bytes` from the end of the file at `path`; nothing when it is missing or cannot
// be read. The file is opened for reading only, sharing everything, and closed again at once.
std::optional<FileTail> ReadFileTail(const std::u16string& path, std::size_t max_bytes);

}  // namespace spotwright
