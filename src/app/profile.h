// An INI file read and written key by key (the system's profile functions on Windows).
#pragma once

#include <string>
#include <string_view>

namespace spotwright {

class ProfileFile {
 public:
  virtual ~ProfileFile() = default;
  // The value of the key, or `fallback` when the key (or the file) is absent.
  virtual std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                                    std::u16string_view fallback) = 0;
  // Writes one key; false when the file could not be written.
  virtual bool WriteString(std::u16string_view section, std::u16string_view key,
                           std::u16string_view value) = 0;
};

}  // namespace spotwright
