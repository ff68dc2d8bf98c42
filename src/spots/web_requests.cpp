/*
 * Builds the DX Summit request and the map page's address from text that may hold any character.
 * Each value is percent-encoded before it is joined to the fixed parts, so it cannot end its
 * parameter or start another.
 */
#include "spots/web_requests.h"

#include <string>

#include "core/text.h"

namespace spotwright {

namespace {

bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool KeptInQueryValue(char c) {
  // '&', '=', '#', '%' and '+' are missing on purpose: they have a meaning in a query, '+' often
  // being read as a space.
  return IsAsciiLetterOrDigit(c) ||
         std::string_view("/-._~:@!$'()*,;").find(c) != std::string_view::npos;
}

bool KeptInMapQuery(char c) {
  // Without the cast, bytes from 0x80 up could be negative where char is signed.
  const auto byte = static_cast<unsigned char>(c);
  return byte > 0x20 && byte < 0x7F && std::string_view("#%&?\"").find(c) == std::string_view::npos;
}

// Percent-encodes every UTF-8 byte of the text that `keep` refuses.
template <typename Keep>
std::u16string PercentEncode(std::u16string_view text, Keep keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  // Works byte by byte on UTF-8, so one character may give several escapes: é becomes %C3%A9.
  for (char c : ToUtf8(text)) {
    if (keep(c)) {
      encoded += c;
    } else {
      // The shift needs an unsigned value, or the index into kHex could be negative.
      const auto byte = static_cast<unsigned char>(c);
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return Ascii(encoded);
}

}  // namespace

std::u16string EncodeQueryValue(std::u16string_view value) {
  return PercentEncode(value, KeptInQueryValue);
}

HttpAddress DxSummitSpotAddress(const HostAndPort& dx_summit, std::u16string_view my_call,
                                std::u16string_view spotted_call,
                                std::u16string_view frequency_kilohertz,
                                std::u16string_view comment) {
  HttpAddress address;
  address.path_and_query = u"/SendSpot.aspx?callSign=" + EncodeQueryValue(my_call) +
                           u"&dxCallSign=" + EncodeQueryValue(spotted_call) + u"&frequency=" +
                           EncodeQueryValue(frequency_kilohertz) + u"&info=" +
                           EncodeQueryValue(comment);
  return WithHost(std::move(address), dx_summit);
}

// Replaces the host, port and scheme and leaves the path and query alone, so an encoded request
// can be pointed at another host without being built again.
HttpAddress WithHost(HttpAddress address, const HostAndPort& dx_summit) {
  address.host = dx_summit.host;
  address.port = dx_summit.port;
  address.https = dx_summit.https;
  return address;
}

std::u16string MapPageAddress(const HostAndPort& web, std::u16string_view my_call) {
  // The call is the whole query, with no name before it, so '=' and '+' may stay as they are.
  return u"http://" + AuthorityText(web, kHttpPort) + u"/pskmapn.html?" +
         PercentEncode(my_call, KeptInMapQuery);
}

}  // namespace spotwright
