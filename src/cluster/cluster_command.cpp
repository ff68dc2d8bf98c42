#include "cluster/cluster_command.h"

#include <algorithm>
#include <cmath>

#include "common/callsign.h"

namespace spotwright {

namespace {

constexpr std::string_view kSstv = "SSTV";

void TrimBlanks(std::string& text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  const auto first = text.find_first_not_of(' ');
  text.erase(0, first == std::string::npos ? text.size() : first);
}

bool BeginsWithSstv(std::string_view text) {
  if (text.size() < kSstv.size()) return false;
  return std::equal(kSstv.begin(), kSstv.end(), text.begin(),
                    [](char upper, char c) { return c == upper || c == upper - 'A' + 'a'; });
}

}  // namespace

std::string ClusterComment(std::u16string_view operators_text) {
  std::string text;
  for (const char16_t c : operators_text) {
    if (c == u' ' || c == u'\t') {
      if (!text.empty() && text.back() != ' ') text.push_back(' ');
    } else if (c > u' ' && c < 0x7f) {
      text.push_back(static_cast<char>(c));
    }
  }
  TrimBlanks(text);
  if (BeginsWithSstv(text)) {
    text.replace(0, kSstv.size(), kSstv);
  } else {
    text = text.empty() ? std::string(kSstv) : std::string(kSstv) + " " + text;
  }
  if (text.size() > kMaxClusterCommentChars) text.resize(kMaxClusterCommentChars);
  TrimBlanks(text);
  return text;
}

std::optional<std::string> KilohertzText(long double hertz) {
  constexpr long double kMaxHertz = 100e9L;
  if (!(hertz > 0) || !(hertz < kMaxHertz)) return std::nullopt;
  const auto tenths = static_cast<long long>(std::llround(hertz / 100));
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::optional<std::string> DxCommand(long double hertz, std::string_view call,
                                     std::string_view comment) {
  const auto kilohertz = KilohertzText(hertz);
  const auto normalized = NormalizeCallsign(call);
  if (!kilohertz || !normalized) return std::nullopt;
  std::string line = "DX " + *kilohertz + " " + *normalized;
  if (!comment.empty()) line += " " + std::string(comment);
  line += "\r\n";
  if (line.size() > kMaxNodeLineBytes) return std::nullopt;
  return line;
}

}  // namespace spotwright
