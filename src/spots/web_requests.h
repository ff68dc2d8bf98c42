// The two web addresses: the DX Summit spot request and the PSK Reporter map page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "spots/server_hosts.h"

namespace spotwright {

// What an HTTP GET needs: where to connect and the request target.
struct HttpAddress {
  std::u16string host;
  std::uint16_t port = kHttpPort;
  std::u16string path_and_query;  // "/SendSpot.aspx?callSign=..."
  bool https = false;             // over TLS, the host's certificate checked
  bool operator==(const HttpAddress&) const = default;
};

// A value for a query: the characters of callsigns and numbers (letters, digits, "/", "-",
// ".", "_", "~", ":", "@", "!", "$", "'", "(", ")", "*", ",", ";") go in unchanged; all else
// is percent-encoded with capital hex digits, non-ASCII characters as their UTF-8 bytes. So
// the query's own "&", "=", "+", "#", "%", "?" and blanks, control characters, DEL and what
// a request line cannot carry ('"', "<", ">", "\", "^", "`", "{", "|", "}", "[", "]") are
// encoded: "W1AW/P" stays as it is, "A B&C" becomes "A%20B%26C".
std::u16string EncodeQueryValue(std::u16string_view value);

// GET /SendSpot.aspx?callSign=<my call>&dxCallSign=<spotted call>&frequency=<kHz>&info=<comment>
// ("SSTV" unless the operator set another comment; encoded as every value is: "SSTV%20595").
HttpAddress DxSummitSpotAddress(const HostAndPort& dx_summit, std::u16string_view my_call,
                                std::u16string_view spotted_call,
                                std::u16string_view frequency_kilohertz,
                                std::u16string_view comment = u"SSTV");
// The same spot's request to the host as it is set now: what a retry goes to.
HttpAddress WithHost(HttpAddress address, const HostAndPort& dx_summit);

// "http://<web host>/pskmapn.html?<my call>": the call is the whole query, without a key.
// Only what would change the address's structure is encoded: blanks, control characters,
// "#", "%", "&", "?", '"' (it would end the quoted address on the browser's command line),
// DEL and non-ASCII characters (as UTF-8 bytes). An empty call leaves the address ending in "?".
std::u16string MapPageAddress(const HostAndPort& web, std::u16string_view my_call);

}  // namespace spotwright
