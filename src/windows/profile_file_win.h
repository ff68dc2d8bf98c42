// The settings file on Windows, through the system's profile functions.
#pragma once

#include <string>
#include <string_view>

#include "core/profile.h"

namespace spotwright {

// The folder of the running executable followed by `file_name`.
std::u16string PathBesideExecutable(std::u16string_view file_name);

// Reads go to the file itself. Writes go into a copy beside it ("<file>.saving"), made at the
// first write; Commit puts the copy in the file's place, so a save that fails half-way leaves
// the old file whole. The copy is always UTF-16 with a byte order mark, which makes the profile
// functions keep every character; an existing ANSI or UTF-8 file is converted as it is copied.
class ProfileFileWin : public ProfileFile {
 public:
  explicit ProfileFileWin(std::u16string path);
  ~ProfileFileWin() override;
  ProfileFileWin(const ProfileFileWin&) = delete;
  ProfileFileWin& operator=(const ProfileFileWin&) = delete;

  std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                            std::u16string_view fallback) override;
  bool WriteString(std::u16string_view section, std::u16string_view key,
                   std::u16string_view value) override;
  bool Commit() override;

  const std::u16string& path() const { return path_; }

 private:
  // Makes the copy the writes go into; false when it could not be made.
  bool StartCopy();
  void DiscardCopy();

  std::u16string path_;
  std::u16string copy_path_;
  bool copying_ = false;
};

}  // namespace spotwright
