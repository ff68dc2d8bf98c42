// wintool's commands. Each prints one JSON value; see Usage() for the list.
#pragma once

#include <string>
#include <vector>

namespace spotwright::wintool {

namespace exit_code {
inline constexpr int kOk = 0;        // the command ran (a search may still have found nothing)
inline constexpr int kUsage = 2;     // unknown command or bad arguments
inline constexpr int kNoWindow = 3;  // the window argument names no window
inline constexpr int kFailed = 4;    // the target did not answer, or the system refused
}  // namespace exit_code

struct Outcome {
  int exit_code;
  std::string json;
};

// `arguments[0]` is the command name.
Outcome RunCommand(const std::vector<std::wstring>& arguments);

std::string Usage();

}  // namespace spotwright::wintool
