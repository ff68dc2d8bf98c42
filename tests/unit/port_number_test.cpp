#include "common/port_number.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/utf8.h"

namespace spotwright {
namespace {

// The settings read ports as UTF-16 and the library as UTF-8: both readings take the same
// texts to the same numbers.
TEST(PortNumberTest, DecimalOneTo65535AndNothingElse) {
  const struct {
    const char16_t* text;
    std::optional<std::uint16_t> port;
  } cases[] = {
      {u"1", 1},
      {u"80", 80},
      {u"4739", 4739},
      {u"65535", 65535},
      {u"00080", 80},  // five digits, leading zeros allowed
      {u"0", std::nullopt},
      {u"00000", std::nullopt},
      {u"65536", std::nullopt},
      {u"99999", std::nullopt},
      {u"000080", std::nullopt},      // more than five digits
      {u"4294967376", std::nullopt},  // 2^32 + 80: no wrap-around
      {u"", std::nullopt},
      {u"+80", std::nullopt},
      {u"-1", std::nullopt},
      {u" 80", std::nullopt},
      {u"80 ", std::nullopt},
      {u"80x", std::nullopt},
      {u"0x50", std::nullopt},
      {u"8 0", std::nullopt},
      {u"\uFF18\uFF10", std::nullopt},  // full-width digits
      {u"\u0668\u0660", std::nullopt},  // Arabic-Indic digits
  };
  for (const auto& c : cases) {
    const std::u16string text = c.text;
    EXPECT_EQ(ParsePort(std::u16string_view(text)), c.port) << ToUtf8(text);
    EXPECT_EQ(ParsePort(std::string_view(ToUtf8(text))), c.port) << ToUtf8(text);
  }
}

}  // namespace
}  // namespace spotwright
