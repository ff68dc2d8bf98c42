// What a node's line says about the one spot command Spotwright has out: its echo (the node took
// the spot), a refusal in the node's own words, or nothing about it (the node also sends other
// operators' spots, announcements and prompts, which are not ours).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace spotwright {

// The spot a command asked the node for, as its echo must name it.
struct ExpectedEcho {
  std::string spotter_base;     // the operator's callsign proper, "DL1ABC"
  std::string station;          // the call sent, "F4XYZ/P"
  long long decikilohertz = 0;  // the frequency sent, in tenths of a kilohertz: 142300
};

enum class NodeRefusal { Duplicate, NotInBand, Invalid, NotAllowed, NotRegistered };

struct NodeReply {
  enum class Kind { Echo, Refused } kind = Kind::Echo;
  NodeRefusal refusal = NodeRefusal::Duplicate;  // when refused
  std::string text;                              // the node's line, as PlainNodeText gives it
};

// The echo "DX de DL1ABC:  14230.0  F4XYZ/P  SSTV  1500Z" of the spot expected: the spotter (an
// SSID taken off) is the operator's callsign proper, the station is the call sent and the
// frequency is within 0.1 kHz of the one sent (calls in either case). A refusal is a line that
// holds one of the node's refusals: "Sorry, this is a duplicate", "Frequency ... not in band",
// "The callsign or frequency is invalid", "Not Allowed", "Sorry, you need to be registered"
// (in either case). Any other line tells nothing of the spot.
std::optional<NodeReply> ClassifyNodeLine(std::string_view line, const ExpectedEcho& expected);

// The echo's frequency text read as tenths of a kilohertz ("14230" and "14230.04" give 142300),
// nothing for a text that is no plain decimal number below 100 GHz.
std::optional<long long> ParseDecikilohertz(std::string_view text);

}  // namespace spotwright
