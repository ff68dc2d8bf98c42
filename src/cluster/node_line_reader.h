// The lines a DX cluster node sends, read from the raw bytes of its telnet connection. The node
// is a stranger: its telnet option bytes (IAC) are skipped, NULs dropped, a line ends at CR, LF
// or BEL (an echo often carries BELs), a line is cut at 512 bytes, and at most a fixed number of
// finished lines wait to be taken, so a node that floods or sends endless data cannot grow
// Spotwright's memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace spotwright {

class NodeLineReader {
 public:
  static constexpr std::size_t kMaxLineBytes = 512;
  static constexpr std::size_t kMaxWaitingLines = 64;
  // A telnet subnegotiation (IAC SB ... IAC SE) longer than this is no longer followed: the
  // reader gives it up and reads on as text.
  static constexpr std::size_t kMaxSubnegotiationBytes = 64;

  // Takes the bytes as they came, in any pieces, up to the line end that fills the waiting
  // lines; gives how many it took. The caller takes the lines and feeds the rest.
  std::size_t Feed(std::string_view bytes);

  // The next finished line (never empty), without its line end; false when none waits.
  bool TakeLine(std::string& line);
  // What came after the last line end: the text of a prompt the node sends with no line end
  // ("login: "), at most 512 bytes.
  const std::string& Unfinished() const { return current_; }
  // Lines cut at 512 bytes since the start.
  std::size_t CutLines() const { return cut_; }

 private:
  enum class Telnet { Text, Command, Option, Sub, SubCommand };
  void Text(char byte);
  void EndLine();

  Telnet telnet_ = Telnet::Text;
  std::size_t sub_bytes_ = 0;
  std::string current_;
  bool cutting_ = false;  // the current line reached 512 bytes: the rest up to its end goes
  std::vector<std::string> lines_;  // at most kMaxWaitingLines
  std::size_t cut_ = 0;
};

}  // namespace spotwright
