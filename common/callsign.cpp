#include "common/callsign.h"

#include <algorithm>
#include <vector>

namespace spotwright {
namespace {

constexpr std::size_t kMaxParts = 3;
constexpr std::size_t kMaxPrefix = 3;
constexpr std::size_t kMaxDigits = 4;
constexpr std::size_t kMaxSuffix = 4;
constexpr std::size_t kMaxOtherPart = 4;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// The length of the suffix when `part` (capitals and digits) has the shape of a callsign
// proper, else 0.
std::size_t SuffixOfCallShape(std::string_view part) {
  std::size_t suffix = 0;
  while (suffix < part.size() && IsUpper(part[part.size() - 1 - suffix])) ++suffix;
  if (suffix == 0 || suffix > kMaxSuffix) return 0;
  const std::string_view rest = part.substr(0, part.size() - suffix);
  std::size_t digits = 0;
  while (digits < rest.size() && IsDigit(rest[rest.size() - 1 - digits])) ++digits;
  // The prefix is everything before the trailing digits (it ends in a letter, so it has one),
  // and may take some of those digits as its own, as long as one digit stays.
  const std::size_t shortest_prefix = rest.size() - digits;
  if (digits == 0 || shortest_prefix == 0) return 0;
  const std::size_t longest_prefix = std::min(kMaxPrefix, rest.size() - 1);
  const std::size_t prefix_for_digits = rest.size() > kMaxDigits ? rest.size() - kMaxDigits : 0;
  return std::max(shortest_prefix, prefix_for_digits) <= longest_prefix ? suffix : 0;
}

struct Parsed {
  std::string call;  // in capitals
  std::string base;
};

std::optional<Parsed> Parse(std::string_view text) {
  Parsed parsed;
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '/') {
      if (i == start) return std::nullopt;  // an empty part: "/P", "K1ABC/", "K1//P"
      if (parts.size() == kMaxParts) return std::nullopt;
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
      if (i < text.size()) parsed.call += '/';
      continue;
    }
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!IsUpper(c) && !IsDigit(c)) return std::nullopt;
    parsed.call += c;
  }

  // The same parts in capitals.
  std::vector<std::string_view> upper;
  start = 0;
  for (const std::string_view part : parts) {
    upper.push_back(std::string_view(parsed.call).substr(start, part.size()));
    start += part.size() + 1;
  }

  std::optional<std::size_t> base;
  std::size_t base_suffix = 0;
  for (std::size_t i = 0; i < upper.size(); ++i) {
    const std::size_t suffix = SuffixOfCallShape(upper[i]);
    if (suffix == 0) continue;
    if (!base || upper[i].size() > upper[*base].size() ||
        (upper[i].size() == upper[*base].size() && suffix > base_suffix)) {
      base = i;
      base_suffix = suffix;
    }
  }
  if (!base) return std::nullopt;
  for (std::size_t i = 0; i < upper.size(); ++i) {
    if (i != *base && upper[i].size() > kMaxOtherPart) return std::nullopt;
  }
  parsed.base = std::string(upper[*base]);
  return parsed;
}

}  // namespace

std::optional<std::string> NormalizeCallsign(std::string_view text) {
  auto parsed = Parse(text);
  if (!parsed) return std::nullopt;
  return std::move(parsed->call);
}

std::optional<std::string> BaseCallsign(std::string_view text) {
  auto parsed = Parse(text);
  if (!parsed) return std::nullopt;
  return std::move(parsed->base);
}

}  // namespace spotwright
