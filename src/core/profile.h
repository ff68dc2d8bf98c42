// An INI file read and written key by key (the system's profile functions on Windows).
#pragma once

#include <string>
#include <string_view>

namespace spotwright {

class ProfileFile {
 public:
  virtual ~ProfileFile() = default;
  // The value of the key, or `fallback` when the key (or the file) is absent. The value comes
  // as the profile functions give it: blanks around it dropped and one pair of quotes that
  // encloses it removed (see UnwrapQuoted in app/settings_values.h).
  virtual std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                                    std::u16string_view fallback) = 0;
  // Writes one key; false when the file could not be written.
  virtual bool WriteString(std::u16string_view section, std::u16string_view key,
                           std::u16string_view value) = 0;
  // Makes the writes so far the file's content. A file may hold its writes back until then
  // (the Windows one writes into a copy so that a failed save leaves the old file whole);
  // false when the file could not be replaced. Files that write at once need not override it.
  virtual bool Commit() { return true; }
};

}  // namespace spotwright
