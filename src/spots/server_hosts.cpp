#include "spots/server_hosts.h"

#include <string>

#include "common/port_number.h"
#include "core/text.h"

namespace spotwright {

HostAndPort ParseHostAndPort(std::u16string_view value, const HostAndPort& fallback) {
  const std::u16string text = Trim(value);
  std::u16string_view host = text;
  std::u16string_view port;
  if (!text.empty() && text.front() == u'[') {
    // "[v6]" or "[v6]:port"
    const std::size_t close = text.find(u']');
    if (close != std::u16string::npos) {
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
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

HostAndPort ParseWebHost(std::u16string_view value, const HostAndPort& fallback) {
  const std::u16string text = Trim(value);
  std::u16string_view rest = text;
  HostAndPort usual = fallback;
  if (StartsWithAnyCase(rest, u"https://")) {
    rest.remove_prefix(8);
    usual.https = true;
    usual.port = kHttpsPort;
  } else if (StartsWithAnyCase(rest, u"http://")) {
    rest.remove_prefix(7);
    usual.https = false;
    usual.port = kHttpPort;
  } else if (rest.find(u"://") != std::u16string_view::npos) {
    return fallback;  // a scheme that is not ours
  }
  // The host and port end where a path would start.
  rest = rest.substr(0, rest.find(u'/'));
  return ParseHostAndPort(rest, usual);
}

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
