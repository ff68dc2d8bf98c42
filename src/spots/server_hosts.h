// The three hosts the program talks to, read once at start-up from the settings file's
// [Servers] section (the program never writes it). A value is "host" or "host:port"; an IPv6
// address takes brackets when it carries a port ("[::1]:8080"). The DX Summit host may also be
// written "https://host[:port]" (its spots then go over TLS) or "http://host[:port]".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/profile.h"
#include "core/program_state.h"

namespace spotwright {

inline constexpr std::uint16_t kReportPort = 4739;  // IPFIX
inline constexpr std::uint16_t kHttpPort = 80;
inline constexpr std::uint16_t kHttpsPort = 443;

struct HostAndPort {
  std::u16string host;  // IPv6 addresses without brackets
  std::uint16_t port = 0;
  bool https = false;  // a web host reached over TLS
};

struct ServerHosts {
  HostAndPort report{u"report.pskreporter.info", kReportPort};
  HostAndPort web{u"pskreporter.info", kHttpPort};
  HostAndPort dx_summit{u"www.dxsummit.fi", kHttpPort};
};

// One setting's value (trimmed). A blank value or host gives `fallback`'s host; a missing,
// empty or unusable port (not 1..65535 in decimal) gives `fallback`'s port.
HostAndPort ParseHostAndPort(std::u16string_view value, const HostAndPort& fallback);

// The DX Summit host's value: ParseHostAndPort's, optionally after "http://" or "https://"
// (either case). With "https://" the host is reached over TLS, port 443 unless one is given,
// also when the host is left out (then `fallback`'s host is taken: a host asked for over TLS is
// never reached in clear). Whatever follows the host and port ("/", a path) is ignored. A value
// with another scheme ("ftp://") is not used: `fallback` holds.
HostAndPort ParseWebHost(std::u16string_view value, const HostAndPort& fallback);

// A DX Summit host value (trimmed) split at its scheme: "https://" or "http://" in either case,
// or none. Nothing when it names another scheme.
struct WebHostText {
  bool https = false;
  bool scheme = false;       // a scheme was written
  std::u16string_view rest;  // what follows the scheme
};
std::optional<WebHostText> SplitWebScheme(std::u16string_view text);

// "host" or "host:port" as an address's authority; the port only when it is not `usual_port`.
std::u16string AuthorityText(const HostAndPort& server, std::uint16_t usual_port);

// Keys "ReportHost", "WebHost" and "DXSummitHost" of [Servers].
ServerHosts ReadServerHosts(ProfileFile& profile);

// ServerHost and ServerPort of the program state: the report collector's.
void UseReportServer(const ServerHosts& hosts, ProgramState& state);

}  // namespace spotwright
