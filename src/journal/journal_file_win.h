// The spot journal's file on Windows: opened for appending only at each write, so the
// operator may read or copy it at any time, and closed again at once.
#pragma once

#include <string>

#include "journal/spot_journal.h"

namespace spotwright {

class JournalFileWin : public JournalFile {
 public:
  explicit JournalFileWin(std::u16string path) : path_(std::move(path)) {}

  std::optional<JournalWriteFailure> Append(std::string_view header,
                                            std::string_view lines) override;
  std::unique_ptr<JournalFile> Beside(std::u16string_view name) const override;

  const std::u16string& path() const { return path_; }

 private:
  std::u16string path_;
};

}  // namespace spotwright
