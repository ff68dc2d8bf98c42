/*
 * Checks how one line from a node is judged against the spot just sent. ClassifyNodeLine returns
 * an echo when the line announces that same spot, a refusal when it starts with one of the known
 * phrases, and nothing otherwise. ParseDecikilohertz reads frequencies as whole tenths of a
 * kilohertz, so they compare as integers.
 */
#include "cluster/node_reply.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace spotwright {
namespace {

// The frequency is in tenths of a kilohertz: 142300 stands for 14230.0 kHz.
const ExpectedEcho kSent{"DL1ABC", "F4XYZ/P", 142300};

struct ReplyCase {
  std::string line;
  std::optional<NodeReply::Kind> kind;
  // Compared only when kind is Refused; the default merely fills the rows for echoes and unrelated
  // lines.
  NodeRefusal refusal = NodeRefusal::Duplicate;
};

TEST(NodeReplyTest, ClassifiesEchoesAndRefusals) {
  using Kind = NodeReply::Kind;
  // The tolerance is one tenth either way: 142299 and 142301 match 142300, while 142298 and 142302
  // do not. The spotter may carry a numeric SSID, but the spotted call must match in full, so
  // F4XYZ does not stand for F4XYZ/P. An echo has to begin the line, which keeps a quoted spot in
  // a talk message from confirming ours.
  const std::vector<ReplyCase> cases = {
      // The echo, as DX Spider writes it, also in other spacing and case, with an SSID, and
      // within 0.1 kHz.
      {"DX de DL1ABC:    14230.0  F4XYZ/P      SSTV                           1500Z", Kind::Echo},
      {"dx de dl1abc: 14230.0 f4xyz/p sstv", Kind::Echo},
      {"DX de DL1ABC-7:  14230.0  F4XYZ/P  SSTV  1500Z", Kind::Echo},
      {"DX de DL1ABC:  14230.1  F4XYZ/P  SSTV", Kind::Echo},
      {"DX de DL1ABC:  14229.9  F4XYZ/P  SSTV", Kind::Echo},
      {"DX de DL1ABC:  14230  F4XYZ/P", Kind::Echo},
      // Not our spot: another spotter, another station, another frequency, a garbled line.
      {"DX de DL1ABD:  14230.0  F4XYZ/P  SSTV", std::nullopt},
      {"DX de DL1AB:  14230.0  F4XYZ/P  SSTV", std::nullopt},
      {"DX de DL1ABC-X:  14230.0  F4XYZ/P  SSTV", std::nullopt},
      {"DX de DL1ABC:  14230.0  F4XYZ  SSTV", std::nullopt},
      {"DX de DL1ABC:  14230.2  F4XYZ/P  SSTV", std::nullopt},
      {"DX de DL1ABC:  14229.8  F4XYZ/P  SSTV", std::nullopt},
      {"DX de DL1ABC:  1423O.0  F4XYZ/P  SSTV", std::nullopt},
      {"DX de DL1ABC  14230.0  F4XYZ/P  SSTV", std::nullopt},
      {"To ALL de GB7XYZ: DX de DL1ABC: 14230.0 F4XYZ/P", std::nullopt},
      // Another operator's spot whose comment reads like a refusal is still only a spot.
      {"DX de G4XYZ:  7165.0  M0ABC  Sorry, this is a duplicate", std::nullopt},
      // The refusals, in the node's words.
      {"Sorry, this is a duplicate", Kind::Refused, NodeRefusal::Duplicate},
      {"Frequency 14230.0 not in band [usage: DX freq call comments]", Kind::Refused,
       NodeRefusal::NotInBand},
      {"The callsign or frequency is invalid", Kind::Refused, NodeRefusal::Invalid},
      {"Not Allowed", Kind::Refused, NodeRefusal::NotAllowed},
      {"Sorry, you need to be registered", Kind::Refused, NodeRefusal::NotRegistered},
      {"SORRY, THIS IS A DUPLICATE", Kind::Refused, NodeRefusal::Duplicate},
      // Neither.
      {"not in band", std::nullopt},
      {"DL1ABC-7 de GB7XYZ  3-Jan-2027 1500Z dxspider >", std::nullopt},
      {"", std::nullopt},
  };
  for (const ReplyCase& c : cases) {
    const auto reply = ClassifyNodeLine(c.line, kSent);
    // This must stop the test on a mismatch, because *c.kind below would otherwise read an empty
    // optional.
    ASSERT_EQ(reply.has_value(), c.kind.has_value()) << c.line;
    if (!reply) continue;
    EXPECT_EQ(reply->kind, *c.kind) << c.line;
    if (reply->kind == Kind::Refused) {
      EXPECT_EQ(reply->refusal, c.refusal) << c.line;
    }
  }
}

TEST(NodeReplyTest, KeepsTheNodesWordsAsPlainText) {
  // The escape character turns into a question mark and the two tabs into one space, so the text
  // can be shown or logged on one line. Extra text after the known phrase does not prevent the
  // match.
  const auto reply = ClassifyNodeLine("Sorry, this is a duplicate\x1b[31m\t\t(=HYPERLINK)", kSent);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->text, "Sorry, this is a duplicate?[31m (=HYPERLINK)");
}

TEST(NodeReplyTest, ReadsFrequenciesAsTenthsOfAKilohertz) {
  EXPECT_EQ(ParseDecikilohertz("14230"), 142300);
  // 14230.04 is 142300.4 tenths and rounds down; 14230.05 is 142300.5 and rounds up to 142301.
  EXPECT_EQ(ParseDecikilohertz("14230.04"), 142300);
  EXPECT_EQ(ParseDecikilohertz("14230.05"), 142301);
  EXPECT_EQ(ParseDecikilohertz("10489540.0"), 104895400);
  // Signs, exponents, commas and a point without digits on both sides are refused. So are nine
  // digits before the point, where eight still pass above, and seven decimals.
  for (const char* bad :
       {"", ".5", "14230.", "-14230", "1e4", "14,230", "123456789", "1.1234567"}) {
    EXPECT_FALSE(ParseDecikilohertz(bad)) << bad;
  }
}

}  // namespace
}  // namespace spotwright
