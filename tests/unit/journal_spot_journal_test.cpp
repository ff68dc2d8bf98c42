// The spot journal while its file cannot be written: rows wait in order, go in once when the
// file takes them, are bounded, and at close go to a file beside it or are told as lost.
#include "journal/spot_journal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "memory_journal_file.h"

namespace spotwright {
namespace {

using testing::MemoryJournalFile;

constexpr std::int64_t kNow = 1798386372;  // 2026-12-27T15:46:12Z
constexpr std::u16string_view kPath = u"C:\\Ham\\Spotwright\\Spotwright-spots.csv";
constexpr std::u16string_view kUnwritten = u"Spotwright-spots-unwritten-20261227T154612Z.csv";
// The journal's header without its CRLF, since the fake file's lines are compared without their
// line ends.
const std::string kHeader(kJournalHeader.substr(0, kJournalHeader.size() - 2));

// Row `n` of a test: its callsign tells which one it is.
JournalEntry Row(int n) {
  return {kNow, u"K" + FromUtf8(std::to_string(n)), u"14230.5", u"DX Summit", "sent: HTTP 200"};
}
// The text the journal should write for row n, with the CRLF taken off as in kHeader.
std::string Line(int n) {
  const std::string line = JournalLine(Row(n));
  return line.substr(0, line.size() - 2);
}
// A whole file as expected: the header and then rows first to last, both included. Lines(3, 4) is
// three strings, which is why sizes below are one more than the row count.
std::vector<std::string> Lines(int first, int last) {
  std::vector<std::string> lines = {kHeader};
  for (int n = first; n <= last; ++n) lines.push_back(Line(n));
  return lines;
}

// Each Write tries the file once, so three refusals are used up by three rows and the fourth Write
// carries all four in. `held` is still true by then: in this fake it is `refusals` or `failing`
// that turns a write away, while `held` picks the reason told. Nothing of a refused write may stay
// behind, not even the header.
TEST(SpotJournalTest, RowsWaitWhileTheFileIsHeldAndGoInOnceInOrderWithTheNextRow) {
  MemoryJournalFile file;
  file.held = true;
  file.refusals = 3;
  SpotJournal journal(&file, std::u16string(kPath));

  for (int n = 1; n <= 3; ++n) journal.Write(Row(n));
  EXPECT_EQ(file.content, "");
  EXPECT_EQ(journal.RowsWaiting(), 3u);
  EXPECT_EQ(journal.WaitingText(),
            u"3 journal rows waiting: Spotwright-spots.csv is held by another program");

  journal.Write(Row(4));  // the file takes them now
  EXPECT_EQ(file.Lines(), Lines(1, 4));
  EXPECT_EQ(journal.RowsWaiting(), 0u);
  EXPECT_FALSE(journal.WaitingText());
  EXPECT_FALSE(journal.Close(kNow));
  EXPECT_EQ(file.Lines(), Lines(1, 4));
  EXPECT_TRUE(file.folder().empty());
}

TEST(SpotJournalTest, WaitingRowsGoInWhenTriedAgainAndTheTipSaysWhyTheyWait) {
  struct Case {
    bool held;
    int rows;
    std::u16string text;
  };
  const std::vector<Case> cases = {
      {true, 1, u"1 journal row waiting: Spotwright-spots.csv is held by another program"},
      {false, 2,
       u"2 journal rows waiting: Spotwright-spots.csv cannot be written (Access is denied.)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    MemoryJournalFile file;
    file.held = c.held;
    // For two rows that is three refusals: two for the writes and one for the first Retry, so the
    // second Retry is the one that succeeds.
    file.refusals = c.rows + 1;  // each row's own try, and the first try again
    SpotJournal journal(&file, std::u16string(kPath));
    for (int n = 1; n <= c.rows; ++n) journal.Write(Row(n));
    journal.Retry();
    EXPECT_EQ(journal.WaitingText(), c.text);
    EXPECT_EQ(file.content, "");

    journal.Retry();
    EXPECT_EQ(file.Lines(), Lines(1, c.rows));
    EXPECT_FALSE(journal.WaitingText());
    journal.Retry();  // nothing waits: nothing is written twice
    EXPECT_EQ(file.Lines(), Lines(1, c.rows));
  }
}

// The queue keeps the oldest rows and drops the newcomers: of 10003 rows, 1 to 10000 wait and the
// last three are counted as dropped. That keeps what reaches the file an unbroken run from the
// first row.
TEST(SpotJournalTest, AtMostTenThousandRowsWaitAndTheDroppedOnesAreCountedAndTold) {
  MemoryJournalFile file;
  file.held = true;
  file.failing = true;
  SpotJournal journal(&file, std::u16string(kPath));
  const int most = static_cast<int>(kMostJournalRowsWaiting);
  for (int n = 1; n <= most + 3; ++n) journal.Write(Row(n));

  EXPECT_EQ(journal.RowsWaiting(), kMostJournalRowsWaiting);
  EXPECT_EQ(journal.RowsDropped(), 3u);
  EXPECT_EQ(journal.WaitingText(),
            u"10000 journal rows waiting: Spotwright-spots.csv is held by another program; 3 more "
            u"dropped (at most 10000 rows wait)");

  // The file takes them again: the first 10000, in order, and the drops are still told.
  file.failing = false;
  journal.Retry();
  const std::vector<std::string> lines = file.Lines();
  ASSERT_EQ(lines.size(), kMostJournalRowsWaiting + 1);
  EXPECT_EQ(lines[1], Line(1));
  EXPECT_EQ(lines.back(), Line(most));
  // The queue is empty now, but the count of dropped rows outlives it, so the loss stays visible.
  EXPECT_EQ(journal.WaitingText(),
            u"3 journal rows dropped while Spotwright-spots.csv could not be written (at most "
            u"10000 rows wait)");
  // No row waits at this close, yet it has a loss to tell: the three dropped rows are in no file.
  const std::optional<std::string> lost = journal.Close(kNow);
  ASSERT_TRUE(lost);
  EXPECT_EQ(*lost,
            "3 rows of the spot journal \"C:\\Ham\\Spotwright\\Spotwright-spots.csv\" were "
            "lost.\r\n\r\n3 rows came while 10000 were waiting already, as Spotwright-spots.csv "
            "is held by another program.");
}

// The refusals run out exactly when 10000 rows wait. Row 10001 meets a full queue, but the file is
// tried before the bound is applied, so all rows go in: the header and 10001 rows make 10002
// lines.
TEST(SpotJournalTest, AFullQueueTriesTheFileBeforeDroppingARow) {
  MemoryJournalFile file;
  file.refusals = static_cast<int>(kMostJournalRowsWaiting);
  SpotJournal journal(&file, std::u16string(kPath));
  const int most = static_cast<int>(kMostJournalRowsWaiting);
  for (int n = 1; n <= most + 1; ++n) journal.Write(Row(n));
  EXPECT_EQ(journal.RowsDropped(), 0u);
  EXPECT_EQ(file.Lines().size(), kMostJournalRowsWaiting + 2);
  EXPECT_EQ(file.Lines().back(), Line(most + 1));
}

// Rows 1 and 2 are in the journal already and must not turn up again in the file beside it, which
// gets rows 3 and 4 under a header of its own.
TEST(SpotJournalTest, AtCloseRowsStillWaitingGoToANewFileBesideItWithTheHeader) {
  MemoryJournalFile file;
  file.refusals = 1;
  SpotJournal journal(&file, std::u16string(kPath));
  journal.Write(Row(1));  // written with the second row
  journal.Write(Row(2));
  file.held = true;
  file.failing = true;
  journal.Write(Row(3));
  journal.Write(Row(4));

  EXPECT_FALSE(journal.Close(kNow)) << "nothing was lost: no box";
  EXPECT_EQ(file.Lines(), Lines(1, 2));
  ASSERT_EQ(file.folder().count(std::u16string(kUnwritten)), 1u);
  EXPECT_EQ(MemoryJournalFile::LinesOf(file.folder().at(std::u16string(kUnwritten))), Lines(3, 4));
  EXPECT_EQ(journal.RowsWaiting(), 0u);
}

// Neither the journal nor the file beside it can be written, so Close returns the text to show,
// with both paths and the reason for each failure.
TEST(SpotJournalTest, AtCloseRowsThatNoFileTakesAreToldAsLost) {
  MemoryJournalFile file;
  file.held = true;
  file.failing = true;
  file.no_room_beside = true;
  SpotJournal journal(&file, std::u16string(kPath));
  for (int n = 1; n <= 3; ++n) journal.Write(Row(n));

  const std::optional<std::string> lost = journal.Close(kNow);
  ASSERT_TRUE(lost);
  EXPECT_EQ(*lost,
            "3 rows of the spot journal \"C:\\Ham\\Spotwright\\Spotwright-spots.csv\" were "
            "lost.\r\n\r\n3 rows waited, as Spotwright-spots.csv is held by another "
            "program, and could not go to \"C:\\Ham\\Spotwright\\Spotwright-spots-unwritten-"
            "20261227T154612Z.csv\" either: There is not enough space on the disk.");
}

TEST(SpotJournalTest, SwitchedOffItTakesNoRowsButThoseWaitingStillGoIn) {
  MemoryJournalFile file;
  file.held = true;
  file.refusals = 2;
  SpotJournal journal(&file, std::u16string(kPath));
  journal.Write(Row(1));
  journal.Write(Row(2));  // both wait

  journal.SetEnabled(false);
  EXPECT_FALSE(journal.enabled());
  // The file would take a row by now, as both refusals are used up. That two rows still wait shows
  // that a Write while switched off does not touch the file at all; row 3 is simply not taken.
  journal.Write(Row(3));
  EXPECT_EQ(journal.RowsWaiting(), 2u);
  journal.Retry();  // the file takes the two now
  EXPECT_EQ(file.Lines(), Lines(1, 2));

  journal.SetEnabled(true);
  journal.Write(Row(4));
  std::vector<std::string> lines = Lines(1, 2);
  lines.push_back(Line(4));
  EXPECT_EQ(file.Lines(), lines);

  // Off with rows waiting at the close: they go beside it, as ever.
  file.refusals = 100;
  // The hundred refusals make this row wait and also keep Close from getting it into the journal
  // itself.
  journal.Write(Row(5));
  journal.SetEnabled(false);
  EXPECT_EQ(journal.Close(kNow), std::nullopt);
  EXPECT_EQ(MemoryJournalFile::LinesOf(file.folder().at(std::u16string(kUnwritten))),
            (std::vector<std::string>{kHeader, Line(5)}));
}

// The time has no colons, which Windows does not allow in a file name.
TEST(SpotJournalTest, TheUnwrittenFileIsNamedAfterTheCloseInUtc) {
  EXPECT_EQ(UnwrittenJournalName(kNow), kUnwritten);
  EXPECT_EQ(UnwrittenJournalName(0), u"Spotwright-spots-unwritten-19700101T000000Z.csv");
}

}  // namespace
}  // namespace spotwright
