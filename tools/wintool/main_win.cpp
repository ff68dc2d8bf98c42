// wintool: looks at and pokes other programs' windows from outside, for the end-to-end tests
// that run Spotwright and the stand-ins under Wine. A console program: each command prints one
// JSON value on a line; "serve" answers commands from standard input one line at a time, so a
// test pays Wine's process start only once. See commands_win.cpp for the commands.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "common/utf8.h"
#include "common/wide_text_win.h"
#include "shared/command_line_win.h"
#include "wintool/commands_win.h"
#include "wintool/json_text.h"

namespace spotwright::wintool {
namespace {

void PrintLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

bool ReadLine(std::string& line) {
  line.clear();
  int c;
  while ((c = std::fgetc(stdin)) != EOF) {
    if (c == '\n') return true;
    line += static_cast<char>(c);
  }
  return !line.empty();
}

int Serve() {
  std::string line;
  while (ReadLine(line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const auto arguments = ParseStringArray(Wide(FromUtf8(line)));
    Outcome outcome =
        arguments ? RunCommand(*arguments)
                  : Outcome{exit_code::kUsage, R"({"error":"expected a JSON array of strings"})"};
    PrintLine(JsonObject().Add("exit", outcome.exit_code).Add("out", outcome.json).Text());
  }
  return exit_code::kOk;
}

int Run() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  const standins::CommandLine command_line = standins::CommandLine::OfThisProcess();
  const auto& arguments = command_line.Arguments();
  if (arguments.empty()) {
    std::fputs(Usage().c_str(), stderr);
    return exit_code::kUsage;
  }
  if (arguments.size() == 1 && arguments[0] == L"serve") return Serve();
  const Outcome outcome = RunCommand(arguments);
  PrintLine(outcome.json);
  return outcome.exit_code;
}

}  // namespace
}  // namespace spotwright::wintool

int main() { return spotwright::wintool::Run(); }
