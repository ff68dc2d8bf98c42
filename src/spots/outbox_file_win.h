// The outbox's file operations on Windows. The outbox is opened at start with read and write
// access, sharing only reading, and stays open for the whole run: another process (a second
// Spotwright using this folder, in another Windows session) cannot open it for writing, and finds
// it held. Each rewrite goes through that handle in place (SetEndOfFile, FlushFileBuffers); the
// copy beside it is written with FlushFileBuffers and takes its finished name with MoveFileExW
// (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).
#pragma once

#include "common/handles_win.h"
#include "spots/spot_outbox.h"

namespace spotwright {

class OutboxFilesWin : public OutboxFiles {
 public:
  // An outbox larger than this is not read (it would hold spots of many hours).
  static constexpr std::size_t kLargestOutbox = 16 * 1024 * 1024;

  OutboxOpening Hold(std::u16string_view path) override;
  std::optional<std::string> Read(std::u16string_view path) override;
  bool WriteThrough(std::u16string_view path, std::string_view bytes) override;
  bool Replace(std::u16string_view from, std::u16string_view to) override;
  bool Rewrite(std::u16string_view path, std::string_view bytes) override;
  void Remove(std::u16string_view path) override;

 private:
  FileHandle held_;  // the outbox, for the whole run
};

}  // namespace spotwright
