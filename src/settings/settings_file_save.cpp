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
  if (!saving_) {
    if (!files_.MakeCopy(path_, copy_path_)) {
      files_.Remove(copy_path_);
      return false;
    }
    saving_ = true;
  }
  if (files_.WriteKey(copy_path_, section, key, value)) return true;
  Discard();
  return false;
}

bool SettingsFileSave::Commit() {
  if (!saving_) return true;
  // Flushed first: a rename that reaches the disk before the copy's content would leave an
  // empty file after a power cut.
  if (!files_.Flush(copy_path_) || !files_.Replace(copy_path_, path_)) {
    Discard();
    return false;
  }
  saving_ = false;
  return true;
}

void SettingsFileSave::Discard() {
  if (!saving_) return;
  saving_ = false;
  files_.Remove(copy_path_);
}

}  // namespace spotwright
