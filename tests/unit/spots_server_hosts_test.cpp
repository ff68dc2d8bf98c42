/*
 * Checks how the text of a host setting becomes a host, a port and a TLS flag, and how the three
 * server addresses are read from a profile and passed on. The parsing tests run tables of values
 * against a fallback, so a part that the text leaves out or gets wrong can be seen to come from
 * there. The settings tests read through an in-memory profile that notes its reads and counts its
 * writes, which holds the reader to its keys and to leaving the file alone. The last test follows
 * the report server into the program state as text.
 */
#include "spots/server_hosts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/text.h"

namespace spotwright {
namespace {

// Values are kept under "section/key" and looked up exactly as spelled. An absent key gives the
// fallback, but a key present with an empty value gives the empty text.
class MapProfile : public ProfileFile {
 public:
  std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                            std::u16string_view fallback) override {
    // Noted before the lookup, so keys that are absent are recorded too; the test without settings
    // depends on that.
    reads.push_back(std::u16string(section) + u"/" + std::u16string(key));
    const auto it = values.find(std::u16string(section) + u"/" + std::u16string(key));
    return it == values.end() ? std::u16string(fallback) : it->second;
  }
  bool WriteString(std::u16string_view, std::u16string_view, std::u16string_view) override {
    // Reports success but stores nothing: the count is the only trace a write leaves.
    ++writes;
    return true;
  }
  std::map<std::u16string, std::u16string> values;
  std::vector<std::u16string> reads;
  int writes = 0;
};

TEST(ServerHostsTest, ParsesHostAndOptionalPort) {
  // No row below spells out port 4739, so wherever it is expected it must have come from here.
  const HostAndPort fallback{u"default.example", 4739};
  struct Case {
    const char16_t* value;
    const char16_t* host;
    std::uint16_t port;
  };
  // Host and port fall back separately: ":8080" keeps its port and takes the usual host, "host:"
  // the reverse. 65535 is the highest port taken; 65536 must not wrap round to 0 or be cut short.
  // Splitting a bare IPv6 address at its last colon would turn "fe80::1:2" into host "fe80::1"
  // with port 2.
  const Case cases[] = {
      {u"127.0.0.1:14739", u"127.0.0.1", 14739},
      {u"host", u"host", 4739},
      {u"", u"default.example", 4739},
      {u"   ", u"default.example", 4739},
      {u" host:81 ", u"host", 81},
      {u"host:", u"host", 4739},
      {u":8080", u"default.example", 8080},
      {u"host:65535", u"host", 65535},
      // A port that is no port leaves the usual one.
      {u"host:0", u"host", 4739},
      {u"host:65536", u"host", 4739},
      {u"host:123456", u"host", 4739},
      {u"host:http", u"host", 4739},
      {u"host:-1", u"host", 4739},
      {u"host:+80", u"host", 4739},
      // IPv6: brackets carry a port; a bare address cannot.
      {u"[::1]:80", u"::1", 80},
      {u"[::1]", u"::1", 4739},
      {u"::1", u"::1", 4739},
      {u"fe80::1:2", u"fe80::1:2", 4739},
  };
  for (const auto& c : cases) {
    const HostAndPort parsed = ParseHostAndPort(c.value, fallback);
    EXPECT_EQ(parsed.host, c.host) << ToUtf8(c.value);
    EXPECT_EQ(parsed.port, c.port) << ToUtf8(c.value);
  }
}

TEST(ServerHostsTest, TheDxSummitHostMayNameItsScheme) {
  // Plain HTTP on port 80, so an expected 443 can only have come from the https scheme.
  const HostAndPort fallback{u"www.dxsummit.fi", 80};
  struct Case {
    const char16_t* value;
    const char16_t* host;
    std::uint16_t port;
    bool https;
  };
  const Case cases[] = {
      {u"dx.test", u"dx.test", 80, false},
      {u"dx.test:8080", u"dx.test", 8080, false},
      {u"http://dx.test", u"dx.test", 80, false},
      {u"HTTP://dx.test:81", u"dx.test", 81, false},
      {u"https://dx.test", u"dx.test", 443, true},
      {u" HTTPS://dx.test:8443 ", u"dx.test", 8443, true},
      {u"HttpS://[::1]:8443", u"::1", 8443, true},
      {u"https://[::1]", u"::1", 443, true},
      {u"https://dx.test:0", u"dx.test", 443, true},
      {u"https://dx.test:https", u"dx.test", 443, true},
      // What follows the host is no part of it.
      {u"https://dx.test/", u"dx.test", 443, true},
      {u"https://dx.test:8443/SendSpot.aspx?x=1", u"dx.test", 8443, true},
      {u"dx.test/path", u"dx.test", 80, false},
      // TLS asked for with no host: the usual host, still over TLS.
      {u"https://", u"www.dxsummit.fi", 443, true},
      {u"https:///path", u"www.dxsummit.fi", 443, true},
      {u"https://:8443", u"www.dxsummit.fi", 8443, true},
      {u"http://", u"www.dxsummit.fi", 80, false},
      // A scheme that is not ours, or no scheme at all but its punctuation: the usual host.
      {u"ftp://dx.test", u"www.dxsummit.fi", 80, false},
      {u"httpss://dx.test", u"www.dxsummit.fi", 80, false},
      {u"://dx.test", u"www.dxsummit.fi", 80, false},
      {u"", u"www.dxsummit.fi", 80, false},
  };
  for (const auto& c : cases) {
    const HostAndPort parsed = ParseWebHost(c.value, fallback);
    EXPECT_EQ(parsed.host, c.host) << ToUtf8(c.value);
    EXPECT_EQ(parsed.port, c.port) << ToUtf8(c.value);
    EXPECT_EQ(parsed.https, c.https) << ToUtf8(c.value);
  }
  // The other hosts take no scheme: the web host's map page address is always plain.
  EXPECT_FALSE(ParseHostAndPort(u"https://web.test", {u"pskreporter.info", 80}).https);
}

// The second argument is the port that goes without saying. An IPv6 host gets its brackets back
// even when no port follows, since parsing had taken them off.
TEST(ServerHostsTest, AuthorityShowsThePortOnlyWhenUnusual) {
  EXPECT_EQ(AuthorityText({u"pskreporter.info", 80}, kHttpPort), u"pskreporter.info");
  EXPECT_EQ(AuthorityText({u"127.0.0.1", 8080}, kHttpPort), u"127.0.0.1:8080");
  EXPECT_EQ(AuthorityText({u"::1", 8080}, kHttpPort), u"[::1]:8080");
  EXPECT_EQ(AuthorityText({u"::1", 80}, kHttpPort), u"[::1]");
}

TEST(ServerHostsTest, WithoutSettingsThePublicHostsAndUsualPortsHold) {
  MapProfile profile;
  const ServerHosts hosts = ReadServerHosts(profile);
  EXPECT_EQ(hosts.report.host, u"report.pskreporter.info");
  EXPECT_EQ(hosts.report.port, 4739);
  EXPECT_EQ(hosts.web.host, u"pskreporter.info");
  EXPECT_EQ(hosts.web.port, 80);
  EXPECT_EQ(hosts.dx_summit.host, u"www.dxsummit.fi");
  EXPECT_EQ(hosts.dx_summit.port, 80);
  // The whole list is compared, so an extra read, a repeated one or another order fails as well.
  EXPECT_EQ(profile.reads, (std::vector<std::u16string>{u"Servers/ReportHost", u"Servers/WebHost",
                                                        u"Servers/DXSummitHost"}));
  EXPECT_EQ(profile.writes, 0);
}

TEST(ServerHostsTest, ReadsEachHostFromItsKeyAndNeverWrites) {
  MapProfile profile;
  profile.values[u"Servers/ReportHost"] = u"127.0.0.1:14739";
  profile.values[u"Servers/WebHost"] = u"web.test:8000";
  profile.values[u"Servers/DXSummitHost"] = u"dx.test";
  ServerHosts hosts = ReadServerHosts(profile);
  EXPECT_EQ(hosts.report.host, u"127.0.0.1");
  EXPECT_EQ(hosts.report.port, 14739);
  EXPECT_EQ(hosts.web.host, u"web.test");
  EXPECT_EQ(hosts.web.port, 8000);
  EXPECT_EQ(hosts.dx_summit.host, u"dx.test");
  EXPECT_EQ(hosts.dx_summit.port, 80);
  EXPECT_FALSE(hosts.dx_summit.https);
  EXPECT_EQ(profile.writes, 0);

  // The same profile is read a second time: the new value must show, and the port moves from 80 to
  // 443 with the scheme alone.
  profile.values[u"Servers/DXSummitHost"] = u"https://dx.test";
  hosts = ReadServerHosts(profile);
  EXPECT_EQ(hosts.dx_summit.host, u"dx.test");
  EXPECT_EQ(hosts.dx_summit.port, 443);
  EXPECT_TRUE(hosts.dx_summit.https);
}

TEST(ServerHostsTest, ReportServerBecomesServerHostAndPortText) {
  ProgramState state;
  // Left as constructed, the hosts already hold the public report server, without any profile
  // being read.
  ServerHosts hosts;
  UseReportServer(hosts, state);
  EXPECT_EQ(state.ServerHost, u"report.pskreporter.info");
  EXPECT_EQ(state.ServerPort, u"4739");

  // A second call replaces both texts, with the port written as plain decimal digits.
  hosts.report = {u"127.0.0.1", 14739};
  UseReportServer(hosts, state);
  EXPECT_EQ(state.ServerHost, u"127.0.0.1");
  EXPECT_EQ(state.ServerPort, u"14739");
}

}  // namespace
}  // namespace spotwright
