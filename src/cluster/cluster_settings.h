// The [Cluster] section of the settings file: the DX cluster node spots go to (blank or absent:
// the destination is off), the call Spotwright logs in with, and the node's password, which the
// file keeps only in the form Windows protects for the current user (never in the clear).
//
//   [Cluster]
//   Node=dxc.example.net:7300
//   Login=DL1ABC-7            ; blank: My Call's callsign proper with "-7"
//   Password=dpapi:01000000D08C9DDF...  ; written by the spotting settings dialog only
// The spot's comment is the one of every destination, [Spotting] Comment (spots/spot_comment.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/profile.h"

namespace spotwright {

inline constexpr std::u16string_view kClusterSection = u"Cluster";

struct NodeAddress {
  std::u16string host;  // an IPv6 address without its brackets
  std::uint16_t port = 0;
  bool operator==(const NodeAddress&) const = default;
};

struct ClusterSettings {
  std::optional<NodeAddress> node;  // nothing: the destination is off
  std::u16string login;             // as written; LoginCall makes the call of it
  std::u16string sealed_password;   // as the file keeps it, or empty
};

// "host:port" or "[v6]:port" (trimmed), the host of letters, digits, "." and "-" (or an IPv6
// address in brackets), the port 1 to 65535; nothing for anything else, blank included.
std::optional<NodeAddress> ParseNodeAddress(std::u16string_view value);

ClusterSettings ReadClusterSettings(ProfileFile& profile);

// The password's protected bytes as the file keeps them: "dpapi:" and the bytes in hexadecimal;
// and back (nothing for a text of another form, such as a password typed there in the clear,
// which is never used).
std::u16string SealedPasswordText(std::string_view protected_bytes);
std::optional<std::string> SealedPasswordBytes(std::u16string_view text);

}  // namespace spotwright
