/*
 * Exercises the reader that turns raw bytes from a node into text lines. Feed takes as many bytes
 * as it has room for and returns that count, TakeLine hands out finished lines one at a time, and
 * Unfinished shows the text after the last line end, which is how a prompt such as "login: "
 * becomes visible. Telnet commands, NULs and BELs are filtered out, and their state has to survive
 * a split between two pieces. The later tests pin the limits that keep memory bounded whatever the
 * node sends.
 */
#include "cluster/node_line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spotwright {
namespace {

// Feeds `pieces` as they would come from the socket and takes every line after each one.
std::vector<std::string> LinesOf(NodeLineReader& reader, const std::vector<std::string>& pieces) {
  std::vector<std::string> lines;
  for (std::string_view piece : pieces) {
    while (!piece.empty()) {
      // Feed may stop early when too many lines are waiting, so the lines are drained before the
      // rest of the piece is offered again. Without the draining a full reader would take nothing
      // more and this loop would not end.
      piece.remove_prefix(reader.Feed(piece));
      std::string line;
      while (reader.TakeLine(line)) lines.push_back(line);
    }
  }
  return lines;
}

struct SplitCase {
  const char* name;
  std::vector<std::string> pieces;
  std::vector<std::string> lines;
  std::string unfinished;
};

TEST(NodeLineReaderTest, SplitsAtLineEndsAndSkipsTelnetAndNuls) {
  using namespace std::string_literals;
  // The s suffix keeps the NULs, which would otherwise end the string. Some literals are split
  // because a hex escape swallows every hex digit after it: "\xffb" would be a single escape. In
  // the case of a line in pieces, the LF that arrives alone after "ABC\r" belongs to that CR and
  // must not yield an empty line.
  const std::vector<SplitCase> cases = {
      {"CR LF, LF and CR alone", {"one\r\ntwo\nthree\rfour"}, {"one", "two", "three"}, "four"},
      {"BELs end the echo",
       {"DX de DL1ABC: 14230.0 F4XYZ\a\a\r\n"},
       {"DX de DL1ABC: 14230.0 F4XYZ"},
       ""},
      {"a line in pieces", {"DX d", "e DL1", "ABC\r", "\n"}, {"DX de DL1ABC"}, ""},
      {"a prompt without a line end", {"Hello\r\nlogin: "}, {"Hello"}, "login: "},
      {"NULs left out (AR-Cluster's keepalive)", {"\0\0ab\0c\r\n\0\0"s}, {"abc"}, ""},
      {"IAC WILL ECHO, IAC DO SGA", {"\xff\xfb\x01\xff\xfd\x03login: "}, {}, "login: "},
      {"IAC split across pieces", {"ab\xff", "\xfb", "\x01", "cd\n"}, {"abcd"}, ""},
      {"IAC IAC is the byte itself",
       {"a\xff\xff"
        "b\n"},
       {"a\xff"
        "b"},
       ""},
      {"a two-byte command (IAC NOP, IAC GA)",
       {"a\xff\xf1"
        "b\xff\xf9\n"},
       {"ab"},
       ""},
      {"a subnegotiation",
       {"a\xff\xfa\x18\x01\xff\xf0"
        "b\n"},
       {"ab"},
       ""},
      {"line ends inside a subnegotiation are not lines", {"\xff\xfa\r\n\xff\xf0ok\n"}, {"ok"}, ""},
  };
  for (const SplitCase& c : cases) {
    NodeLineReader reader;
    EXPECT_EQ(LinesOf(reader, c.pieces), c.lines) << c.name;
    EXPECT_EQ(reader.Unfinished(), c.unfinished) << c.name;
  }
}

TEST(NodeLineReaderTest, CutsLongLinesAt512BytesAndReadsOnAfterTheirEnd) {
  NodeLineReader reader;
  const std::string long_line(5000, 'x');
  // The bytes beyond the limit are dropped up to the line end, so "next" arrives whole. CutLines
  // counts this as one cut line, however many bytes were lost.
  const auto lines = LinesOf(reader, {long_line + "\r\nnext\r\n"});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(NodeLineReader::kMaxLineBytes, 'x'));
  EXPECT_EQ(lines[1], "next");
  EXPECT_EQ(reader.CutLines(), 1u);
}

TEST(NodeLineReaderTest, EndlessDataWithoutLineEndsHoldsAtMost512Bytes) {
  NodeLineReader reader;
  const std::string chunk(4096, 'y');
  // Each chunk is reported as fully taken although at most 512 bytes are kept; a smaller count
  // would make the caller offer the same bytes again for ever.
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(reader.Feed(chunk), chunk.size());
  EXPECT_EQ(reader.Unfinished().size(), NodeLineReader::kMaxLineBytes);
}

TEST(NodeLineReaderTest, AFloodOfLinesWaitsOnTheCallerInsteadOfGrowing) {
  NodeLineReader reader;
  std::string flood;
  for (int i = 0; i < 1000; ++i) flood += "DX de X1XX: 14000.0 Y1YY\r\n";
  // Finished lines are not thrown away to make room. Feed stops at kMaxWaitingLines and leaves the
  // rest of the bytes with the caller.
  const std::size_t taken = reader.Feed(flood);
  EXPECT_LT(taken, flood.size());
  std::string line;
  std::size_t waiting = 0;
  while (reader.TakeLine(line)) ++waiting;
  EXPECT_EQ(waiting, NodeLineReader::kMaxWaitingLines);
  // Nothing was lost: the rest follows once the lines are taken.
  NodeLineReader again;
  EXPECT_EQ(LinesOf(again, {flood}).size(), 1000u);
}

TEST(NodeLineReaderTest, AnEndlessSubnegotiationIsGivenUpAndReadAsText) {
  NodeLineReader reader;
  // IAC SB opens a subnegotiation and no IAC SE follows. If the reader waited for it without
  // limit, every later line from the node would be swallowed.
  const std::string endless = "\xff\xfa" + std::string(1000, 'z') + "\n";
  const auto lines = LinesOf(reader, {endless});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_LE(lines[0].size(), NodeLineReader::kMaxLineBytes);
}

}  // namespace
}  // namespace spotwright
