/*
 * Checks the text that goes to a cluster node as a spot. DxCommand turns a frequency in hertz, a
 * callsign and a comment into one line ended by CR LF, or gives nothing when a part cannot be
 * used, and ClusterComment cuts free text down to a comment that starts with SSTV.
 */
#include "cluster/cluster_command.h"

#include <gtest/gtest.h>

#include <string>

namespace spotwright {
namespace {

TEST(ClusterCommandTest, WritesTheDxCommandWithOneDecimalInKilohertz) {
  EXPECT_EQ(DxCommand(14230000.0L, "F4XYZ/P", "SSTV"), "DX 14230.0 F4XYZ/P SSTV\r\n");
  // 14230550 Hz is 14230.55 kHz, which rounds up to 14230.6; the call is put in capitals on the
  // way.
  EXPECT_EQ(DxCommand(14230550.0L, "f4xyz", "SSTV"), "DX 14230.6 F4XYZ SSTV\r\n");
  EXPECT_EQ(DxCommand(3735000.0L, "F/G0ABC/P", "SSTV"), "DX 3735.0 F/G0ABC/P SSTV\r\n");
  EXPECT_EQ(DxCommand(10489540000.0L, "DL1ABC", "SSTV"), "DX 10489540.0 DL1ABC SSTV\r\n");
  EXPECT_EQ(DxCommand(144500000.0L, "DL1ABC", ""), "DX 144500.0 DL1ABC\r\n");
  EXPECT_FALSE(DxCommand(14230000.0L, "TEST", "SSTV"));
  EXPECT_FALSE(DxCommand(14230000.0L, "A/B/C/D", "SSTV"));
  EXPECT_FALSE(DxCommand(0, "DL1ABC", "SSTV"));
  EXPECT_FALSE(DxCommand(-14230000.0L, "DL1ABC", "SSTV"));
  EXPECT_FALSE(DxCommand(1e12L, "DL1ABC", "SSTV"));
  // An overlong comment makes DxCommand refuse, not cut, so callers shorten it first with
  // ClusterComment.
  EXPECT_FALSE(DxCommand(14230000.0L, "DL1ABC", std::string(600, 'x')));
}

TEST(ClusterCommandTest, TheCommentAlwaysBeginsWithSstvAndStaysShortAndAscii) {
  struct Case {
    std::u16string text;
    std::string comment;
  };
  // Tabs and runs of spaces become one space, while CR, LF and non-ASCII letters vanish without
  // one. The longest result is 30 characters: "SSTV " and 25 digits. In the last case the cut
  // falls right after the space behind 24 digits, and that space is dropped too, which leaves 29.
  const Case cases[] = {
      {u"", "SSTV"},
      {u"   ", "SSTV"},
      {u"SSTV", "SSTV"},
      {u"sstv pd120", "SSTV pd120"},
      {u"PD120 nice pic", "SSTV PD120 nice pic"},
      {u"  Robot36\t\t5/5  ", "SSTV Robot36 5/5"},
      {u"Grüße aus Köln", "SSTV Gre aus Kln"},
      {u"line\r\nbreak", "SSTV linebreak"},
      {u"SSTV 123456789012345678901234567890", "SSTV 1234567890123456789012345"},
      {u"x                            y", "SSTV x y"},
      {u"123456789012345678901234 abc", "SSTV 123456789012345678901234"},
  };
  for (const Case& c : cases) {
    const std::string comment = ClusterComment(c.text);
    EXPECT_EQ(comment, c.comment);
    EXPECT_LE(comment.size(), kMaxClusterCommentChars);
    EXPECT_EQ(comment.substr(0, 4), "SSTV");
  }
}

}  // namespace
}  // namespace spotwright
