/*
 * Checks the way back from the journal's text to its rows. ParseIsoUtc has to undo IsoUtcText
 * exactly and refuse any other form, and ParseJournalTail builds on the same row format that
 * JournalLine writes. The input may be the end of a longer file, so from_start tells whether its
 * first line is whole or has to be thrown away. A line that is broken or unfinished is left out
 * without losing the rows after it.
 */
#include "journal/journal_tail.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/utc_text.h"
#include "journal/spot_journal.h"

namespace spotwright {
namespace {

// The times include the leap days of 2000 and 2024 and both sides of the end of February 2100,
// which has no 29th.
TEST(JournalTailTest, TimesReadBackAsTheJournalWritesThem) {
  for (const std::int64_t t :
       {std::int64_t{0}, std::int64_t{951782400}, std::int64_t{1798386372},
        std::int64_t{4107542399}, std::int64_t{4107542400}, std::int64_t{1709208000}}) {
    EXPECT_EQ(ParseIsoUtc(IsoUtcText(t)), t) << IsoUtcText(t);
  }
  for (const char* text : {"", "2026-12-27T15:46:12", "2026-12-27 15:46:12Z",
                           "2026-13-27T15:46:12Z", "2026-12-27T24:00:00Z", "2026-12-27T15:46:1xZ",
                           "'2026-12-27T15:46:12Z", "2026-12-27T15:46:12Z ",
                           // days that do not exist, no day of the next month
                           "2023-02-29T12:00:00Z", "2100-02-29T00:00:00Z", "2026-04-31T00:00:00Z",
                           "2026-02-31T00:00:00Z"}) {
    EXPECT_EQ(ParseIsoUtc(text), std::nullopt) << text;
  }
}

TEST(JournalTailTest, RowsAreReadLineByLineAndBrokenLinesLeftOut) {
  const std::string lines =
      std::string(kJournalHeader) +
      JournalLine({1798386372, u"F4XYZ/P", u"14230.5", u"DX Summit", "sent: HTTP 200"}) +
      JournalLine({1798386373, u"A,\"B\"", u"7171", u"PSK Reporter", "skipped: x, y"}) +
      JournalLine({1798386374, u"X\r\nY", u"7171", u"DX Summit", "skipped: z"}) +  // two lines
      "2026-12-27T15:46:15Z,K1ABC,14230,DX Summit\r\n" +                           // four fields
      "2026-12-27T15:46:16Z,K1\"ABC,14230,DX Summit,sent: HTTP 200\r\n" +          // a bare quote
      "2026-12-27T15:46:17Z,K2ABC,14230,DX Summit,sent: HTTP 200\n" +              // LF alone
      "2026-12-27T15:46:18Z,K3ABC,14230,DX Summit,sent: HT";                       // unfinished
  const std::vector<JournalRow> expected = {
      {1798386372, "F4XYZ/P", "14230.5", "DX Summit", "sent: HTTP 200"},
      {1798386373, "A,\"B\"", "7171", "PSK Reporter", "skipped: x, y"},
      {1798386377, "K2ABC", "14230", "DX Summit", "sent: HTTP 200"},
  };
  EXPECT_EQ(ParseJournalTail(lines, /*from_start=*/true), expected);
  // Cut into the header: its rest is dropped, the rows stay.
  EXPECT_EQ(ParseJournalTail(lines.substr(5), /*from_start=*/false), expected);
  // Cut into the first row: that row goes.
  const std::size_t second_row = lines.find("2026-12-27T15:46:13Z");
  // Starts three characters before the second row, at the last character and the CRLF of the
  // first, so what is dropped is just that remnant and the second row is read whole.
  EXPECT_EQ(ParseJournalTail(lines.substr(second_row - 3), false),
            std::vector<JournalRow>(expected.begin() + 1, expected.end()));
  EXPECT_TRUE(ParseJournalTail("", true).empty());
}

}  // namespace
}  // namespace spotwright
