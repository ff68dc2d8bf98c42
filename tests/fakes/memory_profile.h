// A settings file in memory, section by section, read as the profile functions read it (the
// value trimmed, one enclosing pair of quotes removed). Writes go to a copy that Commit makes
// the file's content, as the safe save does; a write or the commit can be made to fail, and
// every key written is recorded.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/profile.h"
#include "core/settings_values.h"
#include "core/text.h"

namespace spotwright::testing {

class MemoryProfile : public ProfileFile {
 public:
  using Sections = std::map<std::u16string, std::map<std::u16string, std::u16string>>;

  explicit MemoryProfile(Sections sections = {}) : file(std::move(sections)) {}

  std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                            std::u16string_view fallback) override {
    const Sections& present = saving_ ? copy_ : file;
    const auto found_section = present.find(std::u16string(section));
    if (found_section == present.end()) return std::u16string(fallback);
    const auto found = found_section->second.find(std::u16string(key));
    if (found == found_section->second.end()) return std::u16string(fallback);
    return UnwrapQuoted(Trim(found->second));
  }

  bool WriteString(std::u16string_view section, std::u16string_view key,
                   std::u16string_view value) override {
    if (writes_fail) {
      saving_ = false;
      return false;
    }
    if (!saving_) copy_ = file;
    saving_ = true;
    written.push_back(std::u16string(section) + u"/" + std::u16string(key));
    copy_[std::u16string(section)][std::u16string(key)] = value;
    return true;
  }

  bool Commit() override {
    ++commits;
    if (!saving_) return true;
    saving_ = false;
    if (commit_fails) return false;
    file = copy_;
    return true;
  }

  // The file's value of a key, as stored; nullptr when absent.
  const std::u16string* Stored(std::u16string_view section, std::u16string_view key) const {
    const auto found_section = file.find(std::u16string(section));
    if (found_section == file.end()) return nullptr;
    const auto found = found_section->second.find(std::u16string(key));
    return found == found_section->second.end() ? nullptr : &found->second;
  }

  Sections file;                        // what the file holds
  std::vector<std::u16string> written;  // "Section/Key", in the order written
  bool writes_fail = false;
  bool commit_fails = false;
  int commits = 0;

 private:
  Sections copy_;
  bool saving_ = false;
};

}  // namespace spotwright::testing
