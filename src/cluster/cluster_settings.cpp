/*
 * Turns the text of the settings file into checked values, and converts the sealed password
 * between bytes and text. ReadClusterSettings passes the node text through ParseNodeAddress, so
 * text that does not parse gives no node and raises no error here; login and password are only
 * trimmed. SealedPasswordText and SealedPasswordBytes just write and read hexadecimal, and neither
 * protects nor unprotects the bytes.
 */
#include "cluster/cluster_settings.h"

#include <algorithm>

#include "cluster/cluster_command.h"
#include "common/port_number.h"
#include "core/text.h"

namespace spotwright {

namespace {

constexpr std::u16string_view kSealedStart = u"dpapi:";
constexpr std::u16string_view kHexDigits = u"0123456789ABCDEF";

bool IsHostName(std::u16string_view host) {
  const bool letters = !host.empty() && std::all_of(host.begin(), host.end(), [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'.' || c == u'-';
  });
  return letters && host.front() != u'.' && host.front() != u'-' &&
         host.find(u"..") == std::u16string_view::npos;
}

// Checks the characters only, not their grouping, so "1:2" passes too.
bool IsIpv6(std::u16string_view host) {
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') ||
           c == u':' || c == u'.';
  });
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

}  // namespace

std::optional<NodeAddress> ParseNodeAddress(std::u16string_view value) {
  const std::u16string text = Trim(value);
  const std::u16string_view view = text;
  std::u16string_view host;
  std::u16string_view port;
  if (!view.empty() && view.front() == u'[') {
    // Example: in "[a::b]:7300" the bracket is at 5, so the host is the 4 characters from 1,
    // "a::b", and the port starts at 7.
    const std::size_t close = view.find(u"]:");
    if (close == std::u16string_view::npos) return std::nullopt;
    host = view.substr(1, close - 1);
    port = view.substr(close + 2);
    if (!IsIpv6(host)) return std::nullopt;
  } else {
    // The last colon splits off the port. In an IPv6 address without brackets the part before it
    // still holds a colon, which IsHostName refuses.
    const std::size_t colon = view.rfind(u':');
    if (colon == std::u16string_view::npos) return std::nullopt;
    host = view.substr(0, colon);
    port = view.substr(colon + 1);
    if (!IsHostName(host)) return std::nullopt;
  }
  const auto number = ParsePort(port);
  if (!number) return std::nullopt;
  return NodeAddress{std::u16string(host), *number};
}

ClusterSettings ReadClusterSettings(ProfileFile& profile) {
  ClusterSettings settings;
  settings.node = ParseNodeAddress(profile.ReadString(kClusterSection, u"Node", u""));
  settings.login = Trim(profile.ReadString(kClusterSection, u"Login", u""));
  settings.sealed_password = Trim(profile.ReadString(kClusterSection, u"Password", u""));
  return settings;
}

std::u16string SealedPasswordText(std::string_view protected_bytes) {
  std::u16string text(kSealedStart);
  for (const char byte : protected_bytes) {
    // The cast keeps both table indexes in 0 to 15: char may be signed, and a negative one would
    // index outside the table. Byte 208 gives "D0".
    const auto value = static_cast<unsigned char>(byte);
    text.push_back(kHexDigits[value >> 4]);
    text.push_back(kHexDigits[value & 0xf]);
  }
  return text;
}

std::optional<std::string> SealedPasswordBytes(std::u16string_view text) {
  if (text.substr(0, kSealedStart.size()) != kSealedStart) return std::nullopt;
  text.remove_prefix(kSealedStart.size());
  // The prefix alone is refused, so text made from no bytes does not read back.
  if (text.empty() || text.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t at = 0; at < text.size(); at += 2) {
    const int high = HexValue(text[at]);
    const int low = HexValue(text[at + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return bytes;
}

}  // namespace spotwright
