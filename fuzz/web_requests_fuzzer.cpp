// The two web addresses built from arbitrary texts (fuzz_text.h: UTF-8, or UTF-16 after an FF FE
// mark): the input's lines are my call, the spotted call and the frequency in kHz.
//
// The DX Summit request has exactly the keys callSign, dxCallSign, frequency and info, in that
// order; its values carry no raw blank, '&', '=', '+', '#', '?', control or non-ASCII byte, every
// '%' starts an escape of two hex digits, and decoding a value gives back the UTF-8 of its text.
// The map page address likewise carries nothing that would change its structure, and its query
// decodes to my call.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "fuzz_check.h"
#include "fuzz_text.h"
#include "spots/server_hosts.h"
#include "spots/web_requests.h"

namespace {

using spotwright::fuzz::Require;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes a percent-encoded text stands for; nothing when a '%' is not followed by two hex digits.
std::optional<std::string> PercentDecode(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      bytes += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return bytes;
}

std::string AsciiOrFail(std::u16string_view text, const char* property) {
  std::string ascii;
  for (const char16_t unit : text) {
    Require(unit < 0x80, property);
    ascii += static_cast<char>(unit);
  }
  return ascii;
}

bool OnlyPrintableAscii(std::string_view text) {
  for (const char c : text) {
    if (c <= 0x20 || c >= 0x7F) return false;
  }
  return true;
}

// What a decoded value must give back: the text's UTF-8 (unpaired surrogates as U+FFFD), and for
// any text without unpaired surrogates, the text itself once read as UTF-8 again.
void RequireDecodesTo(const std::optional<std::string>& decoded, std::u16string_view text) {
  Require(decoded.has_value(), "every '%' starts an escape of two hex digits");
  Require(*decoded == spotwright::ToUtf8(text), "a value decodes to its text's UTF-8");
  if (!spotwright::fuzz::HasUnpairedSurrogate(text)) {
    Require(spotwright::FromUtf8(*decoded) == text, "a value decodes to its text");
  }
}

void CheckDxSummit(std::u16string_view my_call, std::u16string_view spotted,
                   std::u16string_view frequency) {
  const spotwright::HostAndPort server{u"dx.example", 8080};
  const spotwright::HttpAddress address =
      spotwright::DxSummitSpotAddress(server, my_call, spotted, frequency);
  Require(address.host == server.host && address.port == server.port,
          "the request goes to the DX Summit server");

  const std::string target = AsciiOrFail(address.path_and_query, "the request target is ASCII");
  Require(OnlyPrintableAscii(target), "the request target has no blank, control or non-ASCII byte");
  Require(target.find('#') == std::string::npos, "the request target has no '#'");
  constexpr std::string_view kPath = "/SendSpot.aspx?";
  Require(target.compare(0, kPath.size(), kPath) == 0, "the request goes to /SendSpot.aspx");
  const std::string query = target.substr(kPath.size());
  Require(query.find('?') == std::string::npos && query.find('+') == std::string::npos,
          "the query holds no further '?' and no '+'");

  std::vector<std::string> pairs;
  for (std::size_t start = 0;;) {
    const std::size_t end = query.find('&', start);
    pairs.push_back(query.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  Require(pairs.size() == 4, "the query has exactly four pairs");
  const char* const keys[] = {"callSign", "dxCallSign", "frequency", "info"};
  const std::u16string_view values[] = {my_call, spotted, frequency, u"SSTV"};
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const std::size_t equals = pairs[i].find('=');
    Require(equals != std::string::npos && pairs[i].substr(0, equals) == keys[i],
            "the keys come in order");
    const std::string value = pairs[i].substr(equals + 1);
    Require(value.find('=') == std::string::npos, "a value holds no raw '='");
    RequireDecodesTo(PercentDecode(value), values[i]);
  }
}

void CheckMapPage(std::u16string_view my_call) {
  const spotwright::HostAndPort web{u"map.example", 80};
  const std::string address =
      AsciiOrFail(spotwright::MapPageAddress(web, my_call), "the map page address is ASCII");
  constexpr std::string_view kStart = "http://map.example/pskmapn.html?";
  Require(address.compare(0, kStart.size(), kStart) == 0, "the map page address names the page");
  const std::string query = address.substr(kStart.size());
  Require(query.empty() || OnlyPrintableAscii(query),
          "the map query has no blank, control or non-ASCII byte");
  Require(query.find_first_of("#&?\"") == std::string::npos,
          "the map query has no '#', '&', '?' or '\"'");
  RequireDecodesTo(PercentDecode(query), my_call);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::u16string> lines =
      spotwright::fuzz::SplitLines(spotwright::fuzz::TextFromBytes(data, size));
  const std::u16string my_call = lines[0];
  const std::u16string spotted = lines.size() > 1 ? lines[1] : u"";
  const std::u16string frequency = lines.size() > 2 ? lines[2] : u"";
  CheckDxSummit(my_call, spotted, frequency);
  CheckMapPage(my_call);
  return 0;
}
