// The settings file on Windows, through the system's profile functions.
#pragma once

#include <string>
#include <string_view>

#include "core/profile.h"
#include "settings/settings_file_save.h"

namespace spotwright {

// Reads go to the file itself. Writes go into a copy beside it ("<file>.<process id>.saving"),
// made at the first write; Commit flushes the copy and puts it in the file's place, so a save
// that fails half-way, or a power cut at any moment, leaves the old file or the new one whole
// (see settings/settings_file_save.h). The copy is always UTF-16 with a byte order mark, which
// makes the profile functions keep every character; an existing ANSI or UTF-8 file is
// converted as it is copied. Where the folder takes no new file, the keys are written straight
// into the file (WritePrivateProfileStringW), which keeps the file's encoding, and the file is
// flushed.
class ProfileFileWin : public ProfileFile, private SettingsFileOperations {
 public:
  explicit ProfileFileWin(std::u16string path);
  ProfileFileWin(const ProfileFileWin&) = delete;
  ProfileFileWin& operator=(const ProfileFileWin&) = delete;

  std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                            std::u16string_view fallback) override;
  bool WriteString(std::u16string_view section, std::u16string_view key,
                   std::u16string_view value) override;
  bool Commit() override;

  const std::u16string& path() const { return save_.path(); }
  // The copy a save writes into.
  const std::u16string& copy_path() const { return save_.copy_path(); }

 private:
  // SettingsFileOperations, on the profile functions and the file system.
  bool MakeCopy(std::u16string_view file, std::u16string_view copy) override;
  bool WriteKey(std::u16string_view path, std::u16string_view section, std::u16string_view key,
                std::u16string_view value) override;
  bool Flush(std::u16string_view path) override;
  bool Replace(std::u16string_view copy, std::u16string_view file) override;
  void Remove(std::u16string_view path) override;

  SettingsFileSave save_;
};

}  // namespace spotwright
