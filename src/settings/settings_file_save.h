// A save of the settings file that a crash or a power cut at any moment leaves with either the
// old file or the new one, whole: the writes go into a copy beside the file, the copy is
// flushed to the disk, and only then does it take the file's place in one step.
//
// Portable: the file operations are reached through SettingsFileOperations (the profile
// functions and the file system on Windows, profile_file_win.*); tests use a model of a disk
// that loses whatever had not reached it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace spotwright {

// What a save does to files, one step at a time.
class SettingsFileOperations {
 public:
  virtual ~SettingsFileOperations() = default;
  // Writes a copy of `file` at `copy` (an empty one when `file` does not exist); false when it
  // could not be read or the copy could not be written.
  virtual bool MakeCopy(std::u16string_view file, std::u16string_view copy) = 0;
  // Writes one key into `copy`.
  virtual bool WriteKey(std::u16string_view copy, std::u16string_view section,
                        std::u16string_view key, std::u16string_view value) = 0;
  // Makes everything written to `copy` reach the disk.
  virtual bool Flush(std::u16string_view copy) = 0;
  // Puts `copy` in the place of `file`, replacing it, in one step that has reached the disk
  // when this returns.
  virtual bool Replace(std::u16string_view copy, std::u16string_view file) = 0;
  virtual void Remove(std::u16string_view path) = 0;
};

class SettingsFileSave {
 public:
  // The copy is named after the file and the process, so that two programs saving at once
  // never write into the same copy.
  SettingsFileSave(SettingsFileOperations& files, std::u16string path, std::uint32_t process_id);
  // A save begun and not committed is dropped: the file stays as it was.
  ~SettingsFileSave();
  SettingsFileSave(const SettingsFileSave&) = delete;
  SettingsFileSave& operator=(const SettingsFileSave&) = delete;

  // Writes one key into the copy, which the first write makes. False when it failed; the save
  // is then dropped.
  bool Write(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  // Flushes the copy and puts it in the file's place. True when that happened or nothing was
  // written; false when the file could not be replaced (then the file is as it was).
  bool Commit();
  // Drops the copy; the file stays as it was.
  void Discard();

  // Where the present content lives: the copy while a save is under way, else the file.
  const std::u16string& ReadPath() const { return saving_ ? copy_path_ : path_; }
  const std::u16string& path() const { return path_; }
  const std::u16string& copy_path() const { return copy_path_; }

 private:
  SettingsFileOperations& files_;
  std::u16string path_;
  std::u16string copy_path_;
  bool saving_ = false;
};

}  // namespace spotwright
