// The outbox's file operations on Windows: the whole file read at start, each rewrite written
// into the copy beside it with FlushFileBuffers before the copy takes the file's place with
// MoveFileExW (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).
#pragma once

#include "spots/spot_outbox.h"

namespace spotwright {

class OutboxFilesWin : public OutboxFiles {
 public:
  // An outbox larger than this is not read (it would hold spots of many hours).
  static constexpr std::size_t kLargestOutbox = 16 * 1024 * 1024;

  std::optional<std::string> Read(std::u16string_view path) override;
  bool WriteThrough(std::u16string_view path, std::string_view bytes) override;
  bool Replace(std::u16string_view from, std::u16string_view to) override;
  void Remove(std::u16string_view path) override;
};

}  // namespace spotwright
