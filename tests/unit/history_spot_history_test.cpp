// The spot history's lines: the journal's earlier rows and this session's outcomes as the
// ledger tells them, newest first, filtered, bounded, and copied as CSV.
#include "history/spot_history.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/text.h"
#include "fake_form.h"
#include "history/spot_again.h"
#include "journal/journal_tail.h"
#include "journal/spot_journal.h"
#include "memory_journal_file.h"
#include "pskreporter.h"
#include "spots/dx_summit_retries.h"
#include "spots/spot_dispatcher.h"
#include "spots_fakes.h"
#include "spotting_parts.h"

namespace spotwright {
namespace {

using testing::FakeForm;
using testing::MemoryJournalFile;
using testing::RecordingDxSummit;
using testing::RecordingLibrary;

constexpr std::int64_t kNow = 1798386372;  // 2026-12-27T15:46:12Z

// The journal's end as the file holds it: an earlier run's spots.
constexpr char kJournalTail[] =
    "utc,callsign,frequency_khz,destination,outcome\r\n"
    "2026-12-27T14:00:00Z,VK2XYZ,14230,DX Summit,failed: timed out\r\n"
    "2026-12-27T14:00:00Z,VK2XYZ,14230,PSK Reporter,sent: in a datagram at 2026-12-27T14:00:05Z\r\n"
    "2026-12-27T14:10:00Z,'=CMD,7171,PSK Reporter,skipped: the Callsign field does not hold a "
    "callsign\r\n"
    "2026-12-27T14:20:00Z,K1ABC,'-7000,DX Summit,skipped: -7 MHz is on no amateur band (the "
    "Freq field is in MHz)\r\n";

// The cells of the lines, as the list shows them.
std::vector<std::vector<std::string>> Cells(const std::vector<const HistoryLine*>& lines) {
  // UTF-8 cells let the expected tables be written as plain literals, and they print readably when
  // a comparison fails.
  std::vector<std::vector<std::string>> cells;
  for (const HistoryLine* line : lines) {
    std::vector<std::string> row;
    for (const std::u16string& cell : HistoryCells(*line)) row.push_back(ToUtf8(cell));
    cells.push_back(row);
  }
  return cells;
}

// The program's spotting parts with the history following the ledger, as the window holds
// them.
class Session : public testing::SpottingParts {
 public:
  Session() {
    library.reads_outcomes = true;
    // The journal goes in before the observer is set, so its rows already stand as the older lines
    // when the ledger reports its first change.
    history.TakeJournal(ParseJournalTail(kJournalTail, /*from_start=*/true));
    // The observer captures this and writes into history, so a Session has to stay where it was
    // built while the ledger can still report.
    ledger.SetObserver([this](const LedgerChange& change) { history.Take(change); });
  }

  // Sends, then moves the clock on a minute, so that the next spot gets a time of its own: the
  // first is stamped 15:46:12, the second 15:47:12. A test that counts delays to the second has to
  // send without this helper.
  void Spot(std::u16string_view callsign, std::u16string_view megahertz) {
    SendWith(callsign, megahertz);
    clock += 60;
  }

  SpotHistory history;
};

// Spots are numbered from 1 in the order they are sent, so F4XYZ/P is spot 1 and G0ABC is spot 2.
// The outcomes fed in further down find their lines by that number and the destination.
TEST(SpotHistoryTest,
     JournalRowsAndThisSessionsOutcomesAreLinesNewestFirstEachFollowingItsOutcome) {
  Session session;
  session.Spot(u"F4XYZ/P", u"14.2305");  // 15:46:12
  session.Spot(u"G0ABC", u"145.500");    // 15:47:12

  // Two spots to two destinations make four lines above the journal's four. Within a spot DX
  // Summit stands above PSK Reporter, while journal rows of equal time come in reverse file order,
  // which puts VK2XYZ's PSK Reporter row first. The journal's kHz become MHz (14230 reads 14.23),
  // its guard apostrophe is gone ('=CMD reads =CMD), and -7 has an empty band cell.
  EXPECT_EQ(Cells(session.history.Lines(HistoryFilter::All, u"")),
            (std::vector<std::vector<std::string>>{
                {"2026-12-27 15:47:12", "G0ABC", "145.5", "2m", "DX Summit",
                 "waiting: request sent, no answer yet"},
                {"2026-12-27 15:47:12", "G0ABC", "145.5", "2m", "PSK Reporter",
                 "waiting: taken by the library"},
                {"2026-12-27 15:46:12", "F4XYZ/P", "14.2305", "20m", "DX Summit",
                 "waiting: request sent, no answer yet"},
                {"2026-12-27 15:46:12", "F4XYZ/P", "14.2305", "20m", "PSK Reporter",
                 "waiting: taken by the library"},
                {"2026-12-27 14:20:00", "K1ABC", "-7", "", "DX Summit",
                 "skipped: -7 MHz is on no amateur band (the Freq field is in MHz)"},
                {"2026-12-27 14:10:00", "=CMD", "7.171", "40m", "PSK Reporter",
                 "skipped: the Callsign field does not hold a callsign"},
                {"2026-12-27 14:00:00", "VK2XYZ", "14.23", "20m", "PSK Reporter",
                 "sent: in a datagram at 2026-12-27T14:00:05Z"},
                {"2026-12-27 14:00:00", "VK2XYZ", "14.23", "20m", "DX Summit", "failed: timed out"},
            }));

  // The outcomes arrive: each changes its own line, in place, and adds none.
  const std::uint64_t before = session.history.revision();
  // Spot 1 is F4XYZ/P, whose DX Summit line is at index 2. There is no HTTP status here, so the
  // text has to come from the error number.
  session.ledger.TakeDxSummitAnswer({1, {0, 12002, true}});
  // Spot 2 is G0ABC, whose PSK Reporter line is at index 1. Its DX Summit line at index 0 has had
  // no answer and must keep its waiting text.
  session.ledger.TakePskOutcome({2, PSK_OUTCOME_REFUSED, 9, 0});
  // The number of lines stays at eight, so the size would not show that anything changed; the
  // revision has to grow for a changed outcome too.
  EXPECT_GT(session.history.revision(), before);
  const auto lines = Cells(session.history.Lines(HistoryFilter::All, u""));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[1][5],
            "refused: status 9, that callsign was reported on that band within the hour");
  EXPECT_EQ(lines[2][5], "failed: timed out waiting for the answer");
  EXPECT_EQ(lines[0][5], "waiting: request sent, no answer yet");
}

// A DX Summit spot that is tried again keeps its one line, which reads as the tooltip does at
// each step (retrying, the next try on its way) and then as its journal row. The answers take
// the way the outcome watch gives them: through the retries, the guard and the ledger.
TEST(SpotHistoryTest, ARetriedSpotKeepsItsOneLineThroughEachTryToItsFinalOutcome) {
  Session session;
  RetryingDxSummit& retrying = session.retrying;
  // Hands an answer to the retries first, since their verdict decides who hears of it. A final one
  // goes to the guard and the ledger; one that will be retried goes to the ledger alone, with the
  // seconds until the next try.
  const auto answer = [&](std::uint64_t spot, HttpResult result) {
    const RetryingDxSummit::Verdict verdict = retrying.Answered({spot, result});
    if (verdict.final) {
      session.checks.DxSummitAnswered(spot, result);
      // The last argument is a number of minutes when the retries gave up and 0 otherwise. The
      // HTTP 200 that ends this test takes the 0, and its three tries give the "(3rd try)" in the
      // text.
      session.ledger.TakeDxSummitAnswer({spot, result}, verdict.tries,
                                        verdict.gave_up ? RetryingDxSummit::kNewsSeconds / 60 : 0);
    } else {
      session.ledger.DxSummitRetrying(spot, result, verdict.retry_in);
    }
  };
  // Finds this session's DX Summit line by its spot number, which journal lines lack, so the
  // journal's own DX Summit rows are passed over. A second line for the spot fails the count, and
  // an empty result gives "" because front() needs an element.
  const auto dx_line = [&session]() -> std::string {
    std::vector<std::string> outcomes;
    for (const HistoryLine* line : session.history.Lines(HistoryFilter::All, u"")) {
      if (line->spot && line->destination == "DX Summit") outcomes.push_back(line->outcome);
    }
    EXPECT_EQ(outcomes.size(), 1u);
    return outcomes.empty() ? "" : outcomes.front();
  };
  // The form is filled and sent directly because Spot() would also move the clock on by 60
  // seconds, and the 30 second retry would then be overdue before its answer came.
  session.form.SetEditText(Edit::Callsign, u"W1AW");
  session.form.SetEditText(Edit::Freq, u"14.230");
  session.spotting.SendFromForm();
  // Taken after sending, when the spot's lines exist, so that the comparison at the end shows
  // whether a retry added one.
  const std::size_t lines = session.history.size();

  answer(1, {503, 0});
  EXPECT_EQ(dx_line(), "retrying in 30 s: HTTP 503 (come back later)");
  // Not final yet: neither among the failures nor to be spotted again.
  EXPECT_TRUE(session.history.Lines(HistoryFilter::FailedOrRefused, u"W1AW").empty());
  // Index 0 is the DX Summit line, which stands above the same spot's PSK Reporter line.
  EXPECT_FALSE(CanSpotAgain(*session.history.Lines(HistoryFilter::All, u"W1AW")[0]));

  // Exactly the delay announced above, so the retry falls due now. SendDue() sends it and returns
  // it, and the ledger has to be told before the line can read as waiting again.
  session.clock += 30;
  for (const RetryingDxSummit::Sent& sent : retrying.SendDue()) {
    session.ledger.DxSummitTriedAgain(sent.spot, sent.tries, sent.goes_now);
  }
  EXPECT_EQ(dx_line(), "waiting: request sent, no answer yet (try 2)");
  // A second failure, this time without an HTTP status. The wait grows from 30 to 60 seconds, so
  // the clock has to move by 60 before the third try.
  answer(1, {0, 12029});
  EXPECT_EQ(dx_line(), "retrying in 60 s: could not connect (refused or unreachable)");

  session.clock += 60;
  for (const RetryingDxSummit::Sent& sent : retrying.SendDue()) {
    session.ledger.DxSummitTriedAgain(sent.spot, sent.tries, sent.goes_now);
  }
  answer(1, {200, 0});
  EXPECT_EQ(dx_line(), "sent: HTTP 200 (3rd try)");
  EXPECT_EQ(session.history.size(), lines);
  // The first request and the two retries.
  EXPECT_EQ(session.dx_summit.sent.size(), 3u);
  // The row keeps the time the spot was made, 15:46:12, though the clock stood 90 seconds later
  // when the final answer came.
  EXPECT_EQ(session.file.Lines().back(),
            "2026-12-27T15:46:12Z,W1AW,14230,DX Summit,sent: HTTP 200 (3rd try)");
}

// A spot a switched-off gate let through reads in its lines as in its journal rows.
TEST(SpotHistoryTest, ALineOfASpotASwitchedOffGateLetThroughSaysSoAsItsRowDoes) {
  Session session;
  SpottingSettings settings;
  settings.check_callsign = false;
  session.checks.SetSettings(settings);
  session.Spot(u"TEST", u"14.230");
  // These pointers are read again after the answer below, so the outcome has to change inside the
  // same line rather than in a replacement.
  const auto lines = session.history.Lines(HistoryFilter::All, u"TEST");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->outcome,
            "waiting: request sent, no answer yet (let through with the callsign check off)");
  session.ledger.TakeDxSummitAnswer({1, {200, 0}});
  EXPECT_EQ(lines[0]->outcome, "sent: HTTP 200 (let through with the callsign check off)");
  EXPECT_EQ(session.file.Lines().back(),
            "2026-12-27T15:46:12Z,TEST,14230,DX Summit," + lines[0]->outcome);

  // A skip says only why.
  session.Spot(u"TEST", u"14230");
  // The callsign check is still off here, yet the note about it is absent: the frequency stopped
  // this spot, so nothing was let through.
  EXPECT_EQ(session.history.Lines(HistoryFilter::Skipped, u"TEST")[0]->outcome,
            "skipped: 14230 MHz is on no amateur band (the Freq field is in MHz)");
}

// DL1ABC/P counts as the operator's own call DL1ABC despite the suffix, so the spot is skipped for
// both destinations. Those two lines come before the journal's two skipped rows, which makes four.
TEST(SpotHistoryTest, SkippedSpotsOfThisSessionAreLinesWithTheirReason) {
  Session session;
  session.Spot(u"DL1ABC/P", u"14.230");
  const auto lines = session.history.Lines(HistoryFilter::Skipped, u"");
  ASSERT_EQ(lines.size(), 4u);
  for (const HistoryLine* line : {lines[0], lines[1]}) {
    EXPECT_EQ(line->callsign, "DL1ABC/P");
    EXPECT_EQ(line->outcome, "skipped: DL1ABC/P is your own call (My Call DL1ABC)");
    // A skipped spot is numbered like a sent one; the journal's lines below have no number, which
    // is how the two kinds are told apart.
    EXPECT_EQ(line->spot, std::optional<std::uint64_t>(1));
  }
  EXPECT_EQ(lines[0]->destination, "DX Summit");
  EXPECT_EQ(lines[1]->destination, "PSK Reporter");
  EXPECT_EQ(lines[2]->callsign, "K1ABC");  // the journal's
  EXPECT_EQ(lines[2]->spot, std::nullopt);
  EXPECT_EQ(lines[3]->callsign, "=CMD");
}

// The five rows have rising times and one outcome word each. The held row of W1AW shows under All
// but belongs neither to the failures nor to the skips.
TEST(SpotHistoryTest, TheFiltersAndTheCallsignSearch) {
  SpotHistory history;
  history.TakeJournal(ParseJournalTail(
      "2026-12-27T14:00:00Z,VK2XYZ,14230,DX Summit,failed: timed out\r\n"
      "2026-12-27T14:01:00Z,VK2XYZ/P,14230,DX Summit,refused: HTTP 403\r\n"
      "2026-12-27T14:02:00Z,G0ABC,14230,DX Summit,\"skipped: G0ABC was spotted on 20m at 13:50 "
      "UTC, less than 30 minutes ago (RepeatMinutes in Spotwright.ini)\"\r\n"
      "2026-12-27T14:03:00Z,W1AW,14230,PSK Reporter,\"held: waiting for My Call and My Grid, "
      "still held when Spotwright closed\"\r\n"
      "2026-12-27T14:04:00Z,VK2ABC,14230,DX Summit,sent: HTTP 200\r\n",
      true));
  const struct {
    HistoryFilter filter;
    const char16_t* search;
    std::vector<std::string> callsigns;
  } cases[] = {
      {HistoryFilter::All, u"", {"VK2ABC", "W1AW", "G0ABC", "VK2XYZ/P", "VK2XYZ"}},
      {HistoryFilter::FailedOrRefused, u"", {"VK2XYZ/P", "VK2XYZ"}},
      {HistoryFilter::Skipped, u"", {"G0ABC"}},
      {HistoryFilter::All, u"vk2", {"VK2ABC", "VK2XYZ/P", "VK2XYZ"}},
      {HistoryFilter::All, u" xyz/p ", {"VK2XYZ/P"}},
      {HistoryFilter::FailedOrRefused, u"ABC", {}},
      {HistoryFilter::Skipped, u"G0", {"G0ABC"}},
      {HistoryFilter::All, u"sent", {}},  // the search looks at callsigns only
  };
  for (const auto& c : cases) {
    std::vector<std::string> callsigns;
    // The search trims its text, ignores case and matches anywhere in the callsign: " xyz/p "
    // finds VK2XYZ/P. It works together with the filter, so "ABC" under FailedOrRefused finds
    // nothing, as G0ABC was skipped and VK2ABC was sent.
    for (const HistoryLine* line : history.Lines(c.filter, c.search)) {
      callsigns.push_back(line->callsign);
    }
    EXPECT_EQ(callsigns, c.callsigns) << static_cast<int>(c.filter) << " " << ToUtf8(c.search);
  }
}

TEST(SpotHistoryTest, AtMostTheLastThousandLinesAreKeptTheOldestGoFirst) {
  std::string tail;
  for (int n = 0; n < 1200; ++n) {
    // The times run from 10:00:00 to 10:19:59 without a repeat, so the order of the lines is never
    // in doubt.
    const int second = 10 * 3600 + n;  // from 10:00:00, one a second
    char line[96];
    std::snprintf(line, sizeof line,
                  "2026-12-27T%02d:%02d:%02dZ,K%d,14230,DX Summit,sent: HTTP 200\r\n",
                  second / 3600, second / 60 % 60, second % 60, n);
    tail += line;
  }
  SpotHistory history;
  history.TakeJournal(ParseJournalTail(tail, true));
  auto lines = history.Lines(HistoryFilter::All, u"");
  ASSERT_EQ(lines.size(), SpotHistory::kMostLines);
  EXPECT_EQ(lines.front()->callsign, "K1199");
  // Of K0 to K1199 the last thousand stay, which drops K0 to K199.
  EXPECT_EQ(lines.back()->callsign, "K200");

  // This session's lines push the oldest out too; a line gone past the bound stays gone when
  // its outcome changes later.
  LedgerChange change{1,          Destination::DxSummit,
                      1798386372, u"F4XYZ",
                      u"14230",   {OutcomeWord::Waiting, "request sent, no answer yet", false},
                      ""};
  // One line more than the bound: F4XYZ comes in at the top and K200 drops off the bottom.
  history.Take(change);
  lines = history.Lines(HistoryFilter::All, u"");
  ASSERT_EQ(lines.size(), SpotHistory::kMostLines);
  EXPECT_EQ(lines.front()->callsign, "F4XYZ");
  EXPECT_EQ(lines.back()->callsign, "K201");
  // Spots 2 to 1001, each later than F4XYZ's: a thousand new lines push out the 999 journal lines
  // left and F4XYZ's as well.
  for (int n = 0; n < 1000; ++n) {
    history.Take({static_cast<std::uint64_t>(n + 2),
                  Destination::PskReporter,
                  1798386400 + n,
                  u"G0ABC",
                  u"14230",
                  {OutcomeWord::Waiting, "taken by the library", false},
                  ""});
  }
  // The change still names spot 1, whose line is gone. Taking it for a new line would put F4XYZ
  // back and push out a G0ABC line.
  change.outcome = {OutcomeWord::Sent, "HTTP 200", true};
  history.Take(change);
  lines = history.Lines(HistoryFilter::All, u"");
  ASSERT_EQ(lines.size(), SpotHistory::kMostLines);
  for (const HistoryLine* line : lines) EXPECT_EQ(line->callsign, "G0ABC");
}

// Reading the journal takes off the apostrophe and the CSV quotes, and writing puts them back, so
// '=CMD and the doubled quotes come out as they went in. The frequency does change: 14230.5 kHz is
// written as 14.2305 MHz, with a band column after it.
TEST(SpotHistoryTest, TheRowsCopyAsCsvWithAHeaderAndTheFormulaGuard) {
  SpotHistory history;
  history.TakeJournal(ParseJournalTail(
      "2026-12-27T14:10:00Z,'=CMD,7171,PSK Reporter,skipped: the Callsign field does not hold a "
      "callsign\r\n"
      "2026-12-27T14:11:00Z,VK2XYZ,14230.5,DX Summit,\"failed: error 12175, \"\"odd\"\"\"\r\n",
      true));
  EXPECT_EQ(HistoryCsv(history.Lines(HistoryFilter::All, u"")),
            "utc,callsign,frequency_mhz,band,destination,outcome\r\n"
            "2026-12-27T14:11:00Z,VK2XYZ,14.2305,20m,DX Summit,\"failed: error 12175, "
            "\"\"odd\"\"\"\r\n"
            "2026-12-27T14:10:00Z,'=CMD,7.171,40m,PSK Reporter,skipped: the Callsign field does "
            "not hold a callsign\r\n");
  // With no lines the header is still written.
  EXPECT_EQ(HistoryCsv({}), "utc,callsign,frequency_mhz,band,destination,outcome\r\n");
}

}  // namespace
}  // namespace spotwright
