/*
 * Pins down which edge characters Trim strips and how the UTF-8 conversions treat valid and
 * malformed text.
 */
#include "core/text.h"

#include <gtest/gtest.h>

namespace spotwright {
namespace {

TEST(Text, TrimRemovesBlanksAndControlCharactersOnly) {
  EXPECT_EQ(Trim(u""), u"");
  EXPECT_EQ(Trim(u"   "), u"");
  // The \x01 escape ends before W only because W is no hex digit.
  EXPECT_EQ(Trim(u" \t\r\n\x01W1AW \x1f"), u"W1AW");
  EXPECT_EQ(Trim(u"A B"), u"A B");
  EXPECT_EQ(Trim(u"\u00A0X\u00A0"), u"\u00A0X\u00A0");  // no-break space is above the space
}

TEST(Text, Utf8RoundTripsAndReplacesBrokenInput) {
  const std::u16string samples[] = {u"W1AW", u"Ж7АБВ", u"K1\U0001F4E1X", u"\u00E9t\u00E9"};
  for (const auto& s : samples) EXPECT_EQ(FromUtf8(ToUtf8(s)), s);
  EXPECT_EQ(ToUtf8(u"\xD800"), "\xEF\xBF\xBD");                // unpaired surrogate
  EXPECT_EQ(FromUtf8("\xC3"), u"\uFFFD");                      // truncated sequence
  EXPECT_EQ(FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");            // overlong form
  // After ED only 80 to 9F may follow, so A0 breaks the sequence and each byte is replaced singly.
  EXPECT_EQ(FromUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
}

}  // namespace
}  // namespace spotwright
