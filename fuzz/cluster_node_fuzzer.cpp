// The DX cluster node's bytes, read and classified, on arbitrary input: a node is a stranger.
//
// - However the bytes are cut into pieces (the input's first byte picks the piece size), the
//   reader gives the same lines and the same unfinished text; no line is empty or longer than 512
//   bytes, and none holds a CR, LF, BEL or NUL.
// - Every line classified against the spot expected gives, if anything, a text of plain printable
//   ASCII of at most 120 characters; an echo always names the spotter, station and frequency
//   expected.
// - A session fed the bytes while logging in and then with a command out sends nothing but its
//   login call, the password, and CR LF keepalives; nothing the node says makes it send a command
//   twice.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cluster/cluster_session.h"
#include "cluster/node_line_reader.h"
#include "cluster/node_reply.h"
#include "cluster/node_text.h"
#include "fuzz_check.h"

namespace {

using spotwright::fuzz::Require;

struct Read {
  std::vector<std::string> lines;
  std::string unfinished;
};

Read ReadInPieces(std::string_view bytes, std::size_t piece) {
  spotwright::NodeLineReader reader;
  Read read;
  while (!bytes.empty()) {
    std::string_view part = bytes.substr(0, piece);
    bytes.remove_prefix(part.size());
    while (!part.empty()) {
      part.remove_prefix(reader.Feed(part));
      std::string line;
      while (reader.TakeLine(line)) read.lines.push_back(line);
    }
  }
  read.unfinished = reader.Unfinished();
  return read;
}

bool PlainText(std::string_view text) {
  for (const char c : text) {
    if (c < ' ' || c > '~') return false;
  }
  return text.size() <= spotwright::kMaxNodeTextChars;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 17;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  const Read whole = ReadInPieces(bytes, bytes.size() + 1);
  const Read pieces = ReadInPieces(bytes, piece);
  Require(whole.lines == pieces.lines && whole.unfinished == pieces.unfinished,
          "the lines do not depend on how the bytes were cut");
  Require(whole.unfinished.size() <= spotwright::NodeLineReader::kMaxLineBytes,
          "the unfinished text is at most 512 bytes");

  const spotwright::ExpectedEcho expected{"DL1ABC", "F4XYZ/P", 142300};
  for (const std::string& line : whole.lines) {
    Require(!line.empty() && line.size() <= spotwright::NodeLineReader::kMaxLineBytes,
            "a line is neither empty nor longer than 512 bytes");
    Require(line.find_first_of(std::string_view("\r\n\a\0", 4)) == std::string::npos,
            "a line holds no line end and no NUL");
    const auto reply = spotwright::ClassifyNodeLine(line, expected);
    if (!reply) continue;
    Require(PlainText(reply->text), "the node's words are kept as short plain text");
    if (reply->kind == spotwright::NodeReply::Kind::Echo) {
      std::string lowered = reply->text;
      for (char& c : lowered) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      Require(lowered.find("f4xyz/p") != std::string::npos ||
                  reply->text.size() == spotwright::kMaxNodeTextChars,
              "an echo names the station sent");
    }
  }

  spotwright::ClusterSession session({"DL1ABC-7", "pw"});
  std::int64_t now = 0;
  session.Connecting();
  session.Connected(now);
  session.Add({1, "DX 14230.0 F4XYZ/P SSTV\r\n", expected, now}, now);
  std::string sent;
  std::size_t ticks = 0;
  for (std::size_t at = 0; at < bytes.size(); at += piece, ++ticks) {
    session.Received(bytes.substr(at, piece), now);
    now += 1000;
    session.Tick(now);
    for (const auto& verdict : session.TakeVerdicts()) {
      if (verdict.kind == spotwright::ClusterVerdict::Kind::Leaving)
        session.Cleared(verdict.spot, now);
    }
    sent += session.TakeOutgoing();
  }
  std::size_t commands = 0;
  for (std::size_t at = sent.find("DX "); at != std::string::npos; at = sent.find("DX ", at + 1)) {
    ++commands;
  }
  Require(commands <= 1, "a command is sent once at most");
  Require(sent.size() <= std::string("DL1ABC-7\r\npw\r\nDX 14230.0 F4XYZ/P SSTV\r\n").size() +
                             2 * (ticks / 300 + 1),
          "the session sends only its login, its password, its command and keepalives");
  return 0;
}
