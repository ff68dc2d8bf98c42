/*
 * Turns the server settings into hosts and ports, taking from a fallback whatever a value leaves
 * out. ParseWebHost has SplitWebScheme take off the scheme, fits the fallback's port and TLS flag
 * to it, cuts the text at the first slash and leaves the rest to ParseHostAndPort. AuthorityText
 * and UseReportServer go the other way, from the parsed values back to text.
 */
#include "spots/server_hosts.h"

#include <string>

#include "common/port_number.h"
#include "core/text.h"

namespace spotwright {

HostAndPort ParseHostAndPort(std::u16string_view value, const HostAndPort& fallback) {
  const std::u16string text = Trim(value);
  // Both views point into `text`, so it must stay unchanged until the host is copied into
  // `server`.
  std::u16string_view host = text;
  std::u16string_view port;
  if (!text.empty() && text.front() == u'[') {
    // "[v6]" or "[v6]:port"
    const std::size_t close = text.find(u']');
    if (close != std::u16string::npos) {
      // For "[::1]:8080" the closing bracket is at 4, so the host is the 3 characters "::1" and
      // the rest is ":8080".
      host = std::u16string_view(text).substr(1, close - 1);
      const std::u16string_view rest = std::u16string_view(text).substr(close + 1);
      if (!rest.empty() && rest.front() == u':') port = rest.substr(1);
    }
  } else if (const std::size_t colon = text.find(u':');
             colon != std::u16string::npos && text.find(u':', colon + 1) == std::u16string::npos) {
    // One colon: "host:port". More than one: a bare IPv6 address, which cannot carry a port.
    host = std::u16string_view(text).substr(0, colon);
    port = std::u16string_view(text).substr(colon + 1);
  }

  // Starting from the fallback also carries its https flag over, which ParseWebHost relies on.
  // ":8080" keeps the fallback's host and changes only the port.
  HostAndPort server = fallback;
  if (!host.empty()) server.host = host;
  if (const auto number = ParsePort(port)) server.port = *number;
  return server;
}

namespace {

// Whether `text` starts with `prefix`, letters of either case.
bool StartsWithAnyCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char16_t c = text[i];
    // Only `text` is folded, and only A to Z, so the prefix must be given in lower case.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

// `rest` is a view into the caller's text, which has to outlive the result.
std::optional<WebHostText> SplitWebScheme(std::u16string_view text) {
  WebHostText split{false, false, text};
  if (StartsWithAnyCase(text, u"https://")) {
    split = {true, true, text.substr(8)};
  } else if (StartsWithAnyCase(text, u"http://")) {
    split = {false, true, text.substr(7)};
  } else if (text.find(u"://") != std::u16string_view::npos) {
    return std::nullopt;  // a scheme that is not ours
  }
  return split;
}

HostAndPort ParseWebHost(std::u16string_view value, const HostAndPort& fallback) {
  const std::u16string text = Trim(value);
  const auto split = SplitWebScheme(text);
  if (!split) return fallback;
  HostAndPort usual = fallback;
  if (split->scheme) {
    usual.https = split->https;
    usual.port = split->https ? kHttpsPort : kHttpPort;
  }
  // The host and port end where a path would start.
  return ParseHostAndPort(split->rest.substr(0, split->rest.find(u'/')), usual);
}

// A colon in the host marks an IPv6 address, which gets its brackets back: "::1" with port 8080
// and a usual port of 80 gives "[::1]:8080".
std::u16string AuthorityText(const HostAndPort& server, std::uint16_t usual_port) {
  std::u16string authority =
      server.host.find(u':') == std::u16string::npos ? server.host : u"[" + server.host + u"]";
  if (server.port != usual_port) authority += u":" + Ascii(std::to_string(server.port));
  return authority;
}

ServerHosts ReadServerHosts(ProfileFile& profile) {
  const ServerHosts defaults;
  constexpr std::u16string_view kSection = u"Servers";
  ServerHosts hosts;
  hosts.report =
      ParseHostAndPort(profile.ReadString(kSection, u"ReportHost", u""), defaults.report);
  hosts.web = ParseHostAndPort(profile.ReadString(kSection, u"WebHost", u""), defaults.web);
  hosts.dx_summit =
      ParseWebHost(profile.ReadString(kSection, u"DXSummitHost", u""), defaults.dx_summit);
  return hosts;
}

void UseReportServer(const ServerHosts& hosts, ProgramState& state) {
  state.ServerHost = hosts.report.host;
  state.ServerPort = Ascii(std::to_string(hosts.report.port));
}

}  // namespace spotwright
