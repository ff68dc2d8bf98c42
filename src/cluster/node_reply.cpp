/*
 * Decides whether one line from the node answers the spot command that is out, as its echo or as a
 * refusal, or says nothing about it. ClassifyNodeLine tries IsEcho first, then drops other lines
 * that start with "dx de", and only then scans for the refusal phrases. Case is ignored for ASCII
 * letters alone, and frequencies are compared in whole tenths of a kilohertz.
 */
#include "cluster/node_reply.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "cluster/node_text.h"

namespace spotwright {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

bool Holds(std::string_view text, std::string_view part) {
  return std::search(text.begin(), text.end(), part.begin(), part.end(),
                     [](char x, char y) { return Lower(x) == Lower(y); }) != text.end();
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  return text;
}

// The next word and what follows it.
std::string_view TakeWord(std::string_view& text) {
  text = SkipBlanks(text);
  std::size_t end = 0;
  while (end < text.size() && !Blank(text[end])) ++end;
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

constexpr std::string_view kEchoStart = "dx de ";

// Example: with DL1ABC, GB7XYZ and 140740 expected, "DX de DL1ABC-7: 14074.0 GB7XYZ" is an echo.
// The spotter loses its SSID before the comparison, and a suffix that is not one or two digits, as
// in "DL1ABC-#", makes the line no echo.
bool IsEcho(std::string_view line, const ExpectedEcho& expected) {
  line = SkipBlanks(line);
  if (line.size() < kEchoStart.size() ||
      !SameLetters(line.substr(0, kEchoStart.size()), kEchoStart)) {
    return false;
  }
  line.remove_prefix(kEchoStart.size());
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  std::string_view spotter = line.substr(0, colon);
  while (!spotter.empty() && Blank(spotter.back())) spotter.remove_suffix(1);
  spotter = SkipBlanks(spotter);
  if (const std::size_t dash = spotter.find('-'); dash != std::string_view::npos) {
    const std::string_view ssid = spotter.substr(dash + 1);
    if (ssid.empty() || ssid.size() > 2 ||
        !std::all_of(ssid.begin(), ssid.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return false;
    }
    spotter = spotter.substr(0, dash);  // an SSID, which nodes mostly leave off anyway
  }
  line.remove_prefix(colon + 1);
  // TakeWord moves line past the word it returns, so the frequency must be read before the
  // station.
  const auto frequency = ParseDecikilohertz(TakeWord(line));
  const std::string_view station = TakeWord(line);
  // The two differences together allow one tenth either way: 140739 to 140741 match 140740.
  return SameLetters(spotter, expected.spotter_base) && SameLetters(station, expected.station) &&
         frequency && *frequency - expected.decikilohertz <= 1 &&
         expected.decikilohertz - *frequency <= 1;
}

struct RefusalWords {
  NodeRefusal refusal;
  std::string_view words;
  std::string_view also;  // a second part the line must hold too, or empty
};

// The first match wins. "not in band" alone is not enough: the line must hold "frequency" as well.
constexpr std::array<RefusalWords, 5> kRefusals = {{
    {NodeRefusal::Duplicate, "sorry, this is a duplicate", ""},
    {NodeRefusal::NotInBand, "not in band", "frequency"},
    {NodeRefusal::Invalid, "the callsign or frequency is invalid", ""},
    {NodeRefusal::NotAllowed, "not allowed", ""},
    {NodeRefusal::NotRegistered, "sorry, you need to be registered", ""},
}};

}  // namespace

// Example: "14074.05" gives 140740 from the whole part, adds 0 for the first decimal and 1 because
// the second is 5 or more, so 140741. Later decimals are checked but not used, so "14074.049"
// stays 140740.
std::optional<long long> ParseDecikilohertz(std::string_view text) {
  constexpr std::size_t kMaxWholeDigits = 8;     // below 100 GHz
  constexpr std::size_t kMaxFractionDigits = 6;  // hertz and a little more
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  const auto digits = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // Eight whole digits keep tenths at 1,000,000,000 or less, far within long long. An empty part
  // passes digits, so "14074." needs the last test.
  if (whole.empty() || whole.size() > kMaxWholeDigits || fraction.size() > kMaxFractionDigits ||
      !digits(whole) || !digits(fraction) ||
      (point != std::string_view::npos && fraction.empty())) {
    return std::nullopt;
  }
  long long tenths = 0;
  for (const char c : whole) tenths = tenths * 10 + (c - '0');
  tenths *= 10;
  if (!fraction.empty()) tenths += fraction[0] - '0';
  if (fraction.size() > 1 && fraction[1] >= '5') ++tenths;
  return tenths;
}

std::optional<NodeReply> ClassifyNodeLine(std::string_view line, const ExpectedEcho& expected) {
  if (IsEcho(line, expected)) return NodeReply{NodeReply::Kind::Echo, {}, PlainNodeText(line)};
  const std::string_view start = SkipBlanks(line);
  if (start.size() >= kEchoStart.size() &&
      SameLetters(start.substr(0, kEchoStart.size()), kEchoStart)) {
    return std::nullopt;  // another spot on the network: its comment may say anything
  }
  for (const RefusalWords& refusal : kRefusals) {
    if (Holds(line, refusal.words) && (refusal.also.empty() || Holds(line, refusal.also))) {
      return NodeReply{NodeReply::Kind::Refused, refusal.refusal, PlainNodeText(line)};
    }
  }
  // ClusterSession::Line takes this as no answer and goes on waiting for the echo.
  return std::nullopt;
}

}  // namespace spotwright
