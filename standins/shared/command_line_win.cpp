/*
 * Splits the process's command line into a list that the lookups scan from the front, matching
 * case-sensitively, so the first match wins.
 */
#include "shared/command_line_win.h"

#include <windows.h>
#include <shellapi.h>

#include "common/handles_win.h"

namespace spotwright::standins {

CommandLine CommandLine::OfThisProcess() {
  int count = 0;
  const LocalMemory<LPWSTR> argv(CommandLineToArgvW(GetCommandLineW(), &count));
  std::vector<std::wstring> arguments;
  // Starting at 1 drops the program name; a failed split leaves argv null and the list empty.
  for (int i = 1; argv && i < count; ++i) arguments.emplace_back(argv.get()[i]);
  return CommandLine(std::move(arguments));
}

bool CommandLine::HasSwitch(std::wstring_view name) const {
  for (const auto& argument : arguments_) {
    if (argument == name) return true;
  }
  return false;
}

std::optional<std::wstring> CommandLine::Value(std::wstring_view name) const {
  for (std::size_t i = 0; i + 1 < arguments_.size(); ++i) {
    if (arguments_[i] == name) return arguments_[i + 1];
  }
  return std::nullopt;
}

int CommandLine::Number(std::wstring_view name, int fallback) const {
  const auto text = Value(name);
  if (!text || text->empty()) return fallback;
  try {
    std::size_t used = 0;
    const int value = std::stoi(*text, &used);
    // stoi stops at the first non-digit, so "12x" uses 2 of its 3 characters and gives the
    // fallback.
    return used == text->size() ? value : fallback;
  } catch (const std::exception&) {
    return fallback;
  }
}

}  // namespace spotwright::standins
