// A save of the settings file that a crash or a power cut at any moment leaves with either the
// old file or the new one, whole: the writes go into a copy beside the file, the copy is
// flushed to the disk, and only then does it take the file's place in one step.
//
// Where the folder takes no new file (a folder an administrator locked down, a file given write
// access on its own), the copy cannot be made, or cannot take the file's place; when the file
// itself can be written, the save then writes into it in place, key by key, and flushes it.
// That way is not safe against a power cut: the file may be left half written.
//
// Portable: the file operations are reached through SettingsFileOperations (the profile
// functions and the file system on Windows, profile_file_win.*); tests use a model of a disk
// that loses whatever had not reached it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace spotwright {

// What a save does to files, one step at a time.
class SettingsFileOperations {
 public:
  virtual ~SettingsFileOperations() = default;
  // Writes a copy of `file` at `copy` (an empty one when `file` does not exist); false when it
  // could not be read or the copy could not be written.
  virtual bool MakeCopy(std::u16string_view file, std::u16string_view copy) = 0;
  // Writes one key into `path`: the copy, or the file itself when the save writes in place
  // (which makes the file when it does not exist).
  virtual bool WriteKey(std::u16string_view path, std::u16string_view section,
                        std::u16string_view key, std::u16string_view value) = 0;
  // Makes everything written to `path` reach the disk.
  virtual bool Flush(std::u16string_view path) = 0;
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
  // A save begun in a copy and not committed is dropped: the file stays as it was. (Keys
  // written in place are in the file already.)
  ~SettingsFileSave();
  SettingsFileSave(const SettingsFileSave&) = delete;
  SettingsFileSave& operator=(const SettingsFileSave&) = delete;

  // Writes one key: into the copy, which the first write makes, or in place once the copy
  // could not be made. False when it failed either way; the save is then over.
  bool Write(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  // Flushes the copy and puts it in the file's place; when it cannot take the file's place,
  // writes the keys in place instead and flushes the file. True when the keys reached the file
  // or nothing was written; false when neither way worked (a copy is then dropped, and a file
  // that took none of the keys is as it was).
  bool Commit();
  // Drops the copy; the file stays as it was.
  void Discard();

  // Where the present content lives: the copy while a save in a copy is under way, else the
  // file.
  const std::u16string& ReadPath() const { return way_ == Way::Copy ? copy_path_ : path_; }
  const std::u16string& path() const { return path_; }
  const std::u16string& copy_path() const { return copy_path_; }

 private:
  enum class Way { None, Copy, InPlace };
  struct Key {
    std::u16string section;
    std::u16string key;
    std::u16string value;
  };

  // Drops the copy and writes every key of this save into the file itself.
  bool WriteInPlace();
  void End();

  SettingsFileOperations& files_;
  std::u16string path_;
  std::u16string copy_path_;
  Way way_ = Way::None;
  std::vector<Key> keys_;  // this save's keys, in order, for a save that goes in place late
};

}  // namespace spotwright
