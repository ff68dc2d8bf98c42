#include "settings/settings_file_save.h"

#include <string>
#include <utility>

#include "core/text.h"

namespace spotwright {

SettingsFileSave::SettingsFileSave(SettingsFileOperations& files, std::u16string path,
                                   std::uint32_t process_id)
    : files_(files),
      path_(std::move(path)),
      copy_path_(path_ + u"." + Ascii(std::to_string(process_id)) + u".saving") {}

SettingsFileSave::~SettingsFileSave() { Discard(); }

bool SettingsFileSave::Write(std::u16string_view section, std::u16string_view key,
                             std::u16string_view value) {
  keys_.push_back({std::u16string(section), std::u16string(key), std::u16string(value)});
  switch (way_) {
    case Way::None:
      if (!files_.MakeCopy(path_, copy_path_)) {
        // The folder may take no new file while the file itself can be written.
        files_.Remove(copy_path_);
        return WriteInPlace();
      }
      way_ = Way::Copy;
      [[fallthrough]];
    case Way::Copy:
      if (files_.WriteKey(copy_path_, section, key, value)) return true;
      Discard();
      return false;
    case Way::InPlace:
      if (files_.WriteKey(path_, section, key, value)) return true;
      End();
      return false;
  }
  return false;
}

bool SettingsFileSave::Commit() {
  bool committed = true;
  if (way_ == Way::Copy) {
    // Flushed first: a rename that reaches the disk before the copy's content would leave an
    // empty file after a power cut.
    if (!files_.Flush(copy_path_)) {
      Discard();
      return false;
    }
    if (files_.Replace(copy_path_, path_)) {
      End();
      return true;
    }
    // The copy is there but cannot take the file's place (a folder whose files may not be
    // replaced or deleted): the same keys go into the file itself.
    committed = WriteInPlace();
  }
  if (way_ == Way::InPlace) committed = files_.Flush(path_);
  End();
  return committed;
}

void SettingsFileSave::Discard() {
  if (way_ == Way::Copy) files_.Remove(copy_path_);
  End();
}

bool SettingsFileSave::WriteInPlace() {
  if (way_ == Way::Copy) files_.Remove(copy_path_);
  way_ = Way::InPlace;
  for (const Key& key : keys_) {
    if (!files_.WriteKey(path_, key.section, key.key, key.value)) {
      End();
      return false;
    }
  }
  return true;
}

void SettingsFileSave::End() {
  way_ = Way::None;
  keys_.clear();
}

}  // namespace spotwright
