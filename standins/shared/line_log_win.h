// An append-only UTF-8 text file, one line per event, written through at once so a test
// reading the file from outside sees every line as soon as it happened.
#pragma once

#include <string>
#include <string_view>

#include "common/handles_win.h"

namespace spotwright::standins {

class LineLog {
 public:
  // Opens (creating when missing) `path` for appending; other processes may read it meanwhile.
  explicit LineLog(const std::wstring& path);

  bool IsOpen() const { return static_cast<bool>(file_); }
  // Appends `line` and a "\n".
  void Write(std::wstring_view line);

 private:
  FileHandle file_;
};

// `text` in double quotes, with backslashes, quotes and line breaks escaped, for log lines.
std::wstring Quoted(std::wstring_view text);

}  // namespace spotwright::standins
