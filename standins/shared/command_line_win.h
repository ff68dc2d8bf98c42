// The process's own arguments, as the stand-ins and tools read them: "--name value" options
// and "--flag" switches after the program name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spotwright::standins {

class CommandLine {
 public:
  // GetCommandLineW split by CommandLineToArgvW, without the program name.
  static CommandLine OfThisProcess();

  explicit CommandLine(std::vector<std::wstring> arguments) : arguments_(std::move(arguments)) {}

  const std::vector<std::wstring>& Arguments() const { return arguments_; }

  bool HasSwitch(std::wstring_view name) const;
  // The argument following `name`, when there is one.
  std::optional<std::wstring> Value(std::wstring_view name) const;
  // The argument following `name` as a decimal number; `fallback` when absent or not a number.
  int Number(std::wstring_view name, int fallback) const;

 private:
  std::vector<std::wstring> arguments_;
};

}  // namespace spotwright::standins
