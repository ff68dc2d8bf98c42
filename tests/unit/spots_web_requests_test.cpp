/*
 * Checks how the addresses for a DX Summit spot and for the map page are put together from a host
 * and the operator's values. Both encode text as UTF-8 bytes in percent form, but they spare
 * different characters: a spot value must stay inside its own key, while the map page takes the
 * call as its whole query.
 */
#include "spots/web_requests.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text.h"

namespace spotwright {
namespace {

using namespace std::string_literals;

TEST(WebRequestsTest, QueryValuesKeepCallsignCharactersAndEncodeTheRest) {
  struct Case {
    std::u16string value;
    const char* encoded;
  };
  // "%" is encoded as well, so that text which already looks encoded comes through unchanged, and
  // "+" because a query may read it as a space. In the control character row the literal is split
  // because the D would otherwise be taken into the hex escape, and the s suffix keeps the text
  // after the null.
  const Case cases[] = {
      {u"W1AW/P", "W1AW/P"},
      {u"DL1ABC", "DL1ABC"},
      {u"14230.5", "14230.5"},
      {u"", ""},
      {u"-._~:@!$'()*,;", "-._~:@!$'()*,;"},
      {u"A B&C", "A%20B%26C"},
      {u"X=1+2#3%4?5", "X%3D1%2B2%233%254%3F5"},
      {u"1.23456789012346E+20", "1.23456789012346E%2B20"},
      {u"\"<>\\^`{|}[]", "%22%3C%3E%5C%5E%60%7B%7C%7D%5B%5D"},
      {u"A\tB\r\nC\x7F"
       u"D\0E"s,
       "A%09B%0D%0AC%7FD%00E"},
      {u"\u00C4", "%C3%84"},            // two UTF-8 bytes, capital hex
      {u"\u20AC1", "%E2%82%AC1"},       // three
      {u"\U0001F4E1", "%F0%9F%93%A1"},  // a surrogate pair: four
      {u"\xD800", "%EF%BF%BD"},         // an unpaired surrogate is U+FFFD
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToUtf8(EncodeQueryValue(c.value)), c.encoded) << ToUtf8(c.value);
  }
}

TEST(WebRequestsTest, SpotRequestHasTheFourKeysInOrder) {
  const HttpAddress address =
      DxSummitSpotAddress({u"www.dxsummit.fi", 80}, u"DL1ABC", u"W1AW/P", u"14230.5");
  EXPECT_EQ(address, (HttpAddress{u"www.dxsummit.fi", 80,
                                  u"/SendSpot.aspx?callSign=DL1ABC&dxCallSign=W1AW/P"
                                  u"&frequency=14230.5&info=SSTV"}));
}

// Left as it is, "&info=X" inside the call would add a second info key ahead of the real one. An
// empty call still keeps its key.
TEST(WebRequestsTest, SpotRequestEncodesValuesThatWouldChangeTheQuery) {
  const HttpAddress address =
      DxSummitSpotAddress({u"127.0.0.1", 8080}, u"", u"A B&info=X", u"14230");
  EXPECT_EQ(address.host, u"127.0.0.1");
  EXPECT_EQ(address.port, 8080);
  EXPECT_EQ(address.path_and_query,
            u"/SendSpot.aspx?callSign=&dxCallSign=A%20B%26info%3DX&frequency=14230&info=SSTV");
  EXPECT_FALSE(address.https);
}

TEST(WebRequestsTest, SpotRequestToAHostOverTlsGoesOverTls) {
  const HttpAddress address =
      DxSummitSpotAddress({u"dx.test", 443, true}, u"DL1ABC", u"W1AW", u"14230");
  EXPECT_TRUE(address.https);
  EXPECT_EQ(address.port, 443);
}

TEST(WebRequestsTest, MapPageTakesTheCallAsTheWholeQuery) {
  struct Case {
    HostAndPort web;
    std::u16string call;
    const char16_t* address;
  };
  // "=" and "+" stay as they are here, unlike in a spot value, and port 80 is left out of the
  // address.
  const Case cases[] = {
      {{u"pskreporter.info", 80}, u"DL1ABC", u"http://pskreporter.info/pskmapn.html?DL1ABC"},
      {{u"pskreporter.info", 80}, u"", u"http://pskreporter.info/pskmapn.html?"},
      {{u"127.0.0.1", 8000}, u"W1AW/P", u"http://127.0.0.1:8000/pskmapn.html?W1AW/P"},
      // Only what changes the address's structure is encoded.
      {{u"pskreporter.info", 80},
       u"A B#C%D&E?F\"G",
       u"http://pskreporter.info/pskmapn.html?A%20B%23C%25D%26E%3FF%22G"},
      {{u"pskreporter.info", 80}, u"A=B+C", u"http://pskreporter.info/pskmapn.html?A=B+C"},
      {{u"pskreporter.info", 80},
       u"\u00D6\t\x7F",
       u"http://pskreporter.info/pskmapn.html?%C3%96%09%7F"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MapPageAddress(c.web, c.call), c.address) << ToUtf8(c.call);
  }
}

}  // namespace
}  // namespace spotwright
