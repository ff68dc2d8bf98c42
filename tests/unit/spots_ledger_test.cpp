#include "spots/spot_ledger.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "core/user_error.h"
#include "fake_form.h"
#include "memory_journal_file.h"
#include "journal/spot_journal.h"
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

// The dispatcher, the PSK Reporter unit over a recording library, a recording DX Summit client
// and the ledger with its journal, as the window holds them.
class SpottingRun : public testing::SpottingParts {
 public:
  SpottingRun() {
    form.SetEditText(Edit::Freq, u"14.2305");
    library.reads_outcomes = true;
  }

  // A spot of `callsign` on the frequency in the field.
  void Spot(std::u16string_view callsign) {
    SendWith(callsign, form.EditText(Edit::Freq));
    ++clock;
  }
};

TEST(SpotLedgerTest, OutcomesFindTheirSpotsByReportAndRequestNumber) {
  SpottingRun spotting;
  spotting.Spot(u"F4XYZ/P");
  spotting.Spot(u"G0ABC");
  ASSERT_EQ(spotting.dx_summit.spots, (std::vector<std::uint64_t>{1, 2}));

  // The library tells about reports 1 and 2 out of order; DX Summit answers the second first.
  spotting.ledger.TakePskOutcome({2, 1, 0, kNow + 1});
  spotting.ledger.TakeDxSummitAnswer({2, {0, 12029}});
  spotting.ledger.TakePskOutcome({2, 3, 0, kNow + 5});
  spotting.ledger.TakePskOutcome({1, 4, 9, kNow + 5});
  spotting.ledger.TakeDxSummitAnswer({1, {200, 0}});

  EXPECT_EQ(
      spotting.file.Lines(),
      (std::vector<std::string>{"utc,callsign,frequency_khz,destination,outcome",
                                "2026-12-27T15:46:13Z,G0ABC,14230.5,DX Summit,failed: could not "
                                "connect (refused or unreachable)",
                                "2026-12-27T15:46:13Z,G0ABC,14230.5,PSK Reporter,sent: in a "
                                "datagram at 2026-12-27T15:46:17Z",
                                "2026-12-27T15:46:12Z,F4XYZ/P,14230.5,PSK Reporter,\"refused: "
                                "status 9, that callsign was "
                                "reported on that band within the hour\"",
                                "2026-12-27T15:46:12Z,F4XYZ/P,14230.5,DX Summit,sent: HTTP 200"}));
}

TEST(SpotLedgerTest, ReportNumbersCountRefusedCallsToo) {
  SpottingRun spotting;
  spotting.form.SetChecked(CheckBox::DxSummit, false);
  spotting.library.answer = 7;  // refused at once: no local information
  spotting.Spot(u"F4XYZ");
  spotting.library.answer = 0;
  spotting.Spot(u"G0ABC");
  spotting.ledger.TakePskOutcome({2, 3, 0, kNow + 9});

  const auto lines = spotting.file.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1],
            "2026-12-27T15:46:12Z,F4XYZ,14230.5,PSK Reporter,"
            "\"refused: status 7, no station (My Call and My Grid) given yet\"");
  EXPECT_EQ(lines[2],
            "2026-12-27T15:46:13Z,G0ABC,14230.5,PSK Reporter,"
            "sent: in a datagram at 2026-12-27T15:46:21Z");
}

TEST(SpotLedgerTest, ALibraryWithoutTheReaderGivesSentWhenTaken) {
  SpottingRun spotting;
  spotting.library.reads_outcomes = false;
  spotting.form.SetChecked(CheckBox::DxSummit, false);
  spotting.Spot(u"F4XYZ");
  EXPECT_EQ(spotting.file.Lines().back(),
            "2026-12-27T15:46:12Z,F4XYZ,14230.5,PSK Reporter,"
            "\"sent: taken by the library, which tells nothing further\"");
  EXPECT_FALSE(spotting.ledger.HasOpen(Destination::PskReporter));
}

TEST(SpotLedgerTest, OpenOutcomesAreWrittenAtCloseAndLaterOnesDropped) {
  SpottingRun spotting;
  spotting.Spot(u"F4XYZ");
  spotting.ledger.TakePskOutcome({1, 2, 0, kNow});  // held
  EXPECT_EQ(spotting.file.Lines().size(), 0u);
  EXPECT_TRUE(spotting.ledger.HasOpen(Destination::PskReporter));
  EXPECT_TRUE(spotting.ledger.HasOpen(Destination::DxSummit));

  spotting.ledger.CloseAll();
  const auto at_close = spotting.file.Lines();
  EXPECT_EQ(
      at_close,
      (std::vector<std::string>{
          "utc,callsign,frequency_khz,destination,outcome",
          "2026-12-27T15:46:12Z,F4XYZ,14230.5,PSK Reporter,"
          "\"held: waiting for My Call and My Grid, still held when Spotwright closed\"",
          "2026-12-27T15:46:12Z,F4XYZ,14230.5,DX Summit,\"failed: no final outcome when Spotwright "
          "closed (last known: waiting: request sent, no answer yet)\""}));

  // The host answers, and the library reports, after the close: nothing more is written.
  spotting.ledger.TakeDxSummitAnswer({1, {200, 0}});
  spotting.ledger.TakePskOutcome({1, 3, 0, kNow + 30});
  spotting.ledger.CloseAll();
  EXPECT_EQ(spotting.file.Lines(), at_close);
}

// The close writes the journal's last rows once. A spot whose timer fires before that write
// goes out (DX Summit) and has its row; one that fires after it sends nothing at all, since
// its row could no longer be written.
TEST(SpotLedgerTest, ASpotAfterTheJournalsLastWriteSendsNothing) {
  SpottingRun spotting;
  spotting.reporter.BeginStop();  // the close has begun to stop the library
  spotting.Spot(u"F4XYZ");
  EXPECT_EQ(spotting.dx_summit.sent.size(), 1u);
  EXPECT_TRUE(spotting.library.SeenCallsigns().empty());

  spotting.ledger.CloseAll();
  spotting.Spot(u"G0ABC");

  EXPECT_EQ(spotting.dx_summit.sent.size(), 1u);
  EXPECT_EQ(spotting.state.SpotCount, 1);
  EXPECT_FALSE(spotting.form.IsTimerEnabled(Timer::SendSpot));
  EXPECT_EQ(
      spotting.file.Lines(),
      (std::vector<std::string>{
          "utc,callsign,frequency_khz,destination,outcome",
          "2026-12-27T15:46:12Z,F4XYZ,14230.5,PSK Reporter,failed: not sent: the library was "
          "stopping as Spotwright closed",
          "2026-12-27T15:46:12Z,F4XYZ,14230.5,DX Summit,\"failed: no final outcome when Spotwright "
          "closed (last known: waiting: request sent, no answer yet)\""}));
}

// The same station twice while earlier requests queue behind a slow host: the guard holds it
// from the moment its request is queued, so it is asked for once.
TEST(SpotLedgerTest, TheSameStationTwiceBehindASlowHostIsRequestedOnce) {
  SpottingRun spotting;
  spotting.form.SetChecked(CheckBox::PskReporter, false);
  spotting.dx_summit.goes_at_once = 1;
  spotting.Spot(u"F4XYZ");
  spotting.Spot(u"G0ABC");  // waits behind the first
  spotting.Spot(u"G0ABC");
  EXPECT_EQ(spotting.dx_summit.sent.size(), 2u);
  ASSERT_EQ(spotting.file.Lines().size(), 2u);
  EXPECT_NE(spotting.file.Lines().back().find(",G0ABC,14230.5,DX Summit,\"skipped: G0ABC was "
                                              "spotted on 20m"),
            std::string::npos)
      << spotting.file.Lines().back();
}

// A destination unticked after both have settled: its tooltip still tells its own last spot.
TEST(SpotLedgerTest, AnUntickedDestinationKeepsItsLastSpot) {
  SpottingRun spotting;
  spotting.Spot(u"F4XYZ");
  spotting.ledger.TakePskOutcome({1, 3, 0, kNow + 5});
  spotting.ledger.TakeDxSummitAnswer({1, {200, 0}});
  spotting.form.SetChecked(CheckBox::PskReporter, false);
  spotting.Spot(u"G0ABC");
  spotting.ledger.TakeDxSummitAnswer({2, {200, 0}});
  spotting.Spot(u"K1ABC");

  EXPECT_EQ(spotting.ledger.DestinationSummary(Destination::PskReporter),
            u"Last spot: F4XYZ on 14230.5 kHz at 2026-12-27 15:46:12 UTC\r\n"
            u"Outcome: sent: in a datagram at 2026-12-27T15:46:17Z\r\n"
            u"PSK Reporter: 1 sent, 0 failed");
}

// A report that failed for a while and was sent later keeps its history in its row.
TEST(SpotLedgerTest, AReportSentAfterFailingKeepsWhatCameBefore) {
  SpottingRun spotting;
  spotting.form.SetChecked(CheckBox::DxSummit, false);
  spotting.Spot(u"F4XYZ");
  spotting.ledger.TakePskOutcome({1, 1, 0, kNow});      // queued
  spotting.ledger.TakePskOutcome({1, 5, 1, kNow + 1});  // failed: not resolved, will retry
  spotting.ledger.TakePskOutcome({1, 3, 0, kNow + 300});
  EXPECT_EQ(spotting.file.Lines().back(),
            "2026-12-27T15:46:12Z,F4XYZ,14230.5,PSK Reporter,\"sent: in a datagram at "
            "2026-12-27T15:51:12Z (before that failed: collector name not resolved, will retry)\"");
}

// A spot stuck on a frequency that is no number is known until a good one is read, or until no
// spot waits for it any more; its row of a spot a switched-off gate let through says so.
TEST(SpotLedgerTest, ASpotWaitingForAFrequencyIsKnownUntilItIsRead) {
  SpottingRun spotting;
  spotting.form.SetEditText(Edit::Freq, u"abc");
  spotting.form.SetEditText(Edit::Callsign, u"F4XYZ");
  EXPECT_THROW(spotting.spotting.SendFromForm(), UserError);
  EXPECT_EQ(spotting.checks.StuckFrequency(), u"ABC");  // the field holds capitals
  spotting.spotting.SendFromForm();                     // the quiet retry
  EXPECT_EQ(spotting.checks.StuckFrequency(), u"ABC");  // the field holds capitals

  spotting.form.SetEditText(Edit::Freq, u"14.2305");
  spotting.Spot(u"F4XYZ");
  EXPECT_EQ(spotting.checks.StuckFrequency(), std::nullopt);

  spotting.form.SetEditText(Edit::Freq, u"14,2");
  spotting.form.SetEditText(Edit::Callsign, u"G0ABC");
  EXPECT_THROW(spotting.spotting.SendFromForm(), UserError);
  spotting.form.SetEditText(Edit::Callsign, u"");  // no spot waits now
  spotting.spotting.SendFromForm();
  EXPECT_EQ(spotting.checks.StuckFrequency(), std::nullopt);
}

TEST(SpotLedgerTest, ARowOfASpotAGateLetThroughSaysWhichGateWasOff) {
  SpottingRun spotting;
  SpottingSettings settings;
  settings.check_callsign = false;
  spotting.checks = SpotChecks(settings, [&spotting] { return spotting.clock; });
  spotting.form.SetChecked(CheckBox::PskReporter, false);
  spotting.Spot(u"TEST");
  spotting.ledger.TakeDxSummitAnswer({1, {200, 0}});
  EXPECT_EQ(spotting.file.Lines().back(),
            "2026-12-27T15:46:12Z,TEST,14230.5,DX Summit,sent: HTTP 200 (let through with the "
            "callsign check off)");
}

TEST(SpotLedgerTest, ASpotStillAwaitingAnAnswerOutlivesTheSpotsAfterIt) {
  SpottingRun spotting;
  spotting.form.SetChecked(CheckBox::PskReporter, false);
  spotting.Spot(u"F4XYZ");
  spotting.Spot(u"G0ABC");
  spotting.Spot(u"K1ABC");
  spotting.ledger.TakeDxSummitAnswer({2, {200, 0}});
  spotting.ledger.TakeDxSummitAnswer({3, {200, 0}});

  // The first spot's answer comes last, two spots later: the spot is still known.
  spotting.ledger.TakeDxSummitAnswer({1, {200, 0}});

  EXPECT_EQ(
      spotting.file.Lines(),
      (std::vector<std::string>{"utc,callsign,frequency_khz,destination,outcome",
                                "2026-12-27T15:46:13Z,G0ABC,14230.5,DX Summit,sent: HTTP 200",
                                "2026-12-27T15:46:14Z,K1ABC,14230.5,DX Summit,sent: HTTP 200",
                                "2026-12-27T15:46:12Z,F4XYZ,14230.5,DX Summit,sent: HTTP 200"}));
  EXPECT_FALSE(spotting.ledger.HasOpen(Destination::DxSummit));
}

TEST(SpotLedgerTest, ARequestStillWaitingToGoIsNotCalledSentAtClose) {
  SpottingRun spotting;
  spotting.form.SetChecked(CheckBox::PskReporter, false);
  spotting.dx_summit.goes_at_once = 1;
  spotting.Spot(u"F4XYZ");
  spotting.Spot(u"G0ABC");  // waits behind the first
  EXPECT_EQ(spotting.ledger.DestinationSummary(Destination::DxSummit),
            u"Last spot: G0ABC on 14230.5 kHz at 2026-12-27 15:46:13 UTC\r\n"
            u"Outcome: waiting: request not sent yet: earlier ones go first\r\n"
            u"DX Summit: 0 sent, 0 failed, 2 waiting");
  spotting.ledger.TakeDxSummitAnswer({1, {200, 0}});
  spotting.ledger.CloseAll();
  EXPECT_EQ(spotting.file.Lines().back(),
            "2026-12-27T15:46:13Z,G0ABC,14230.5,DX Summit,failed: no final outcome when "
            "Spotwright closed (last known: waiting: request not sent yet: earlier ones go "
            "first)");
}

TEST(SpotLedgerTest, ALastWordAfterAHoldTellsTheHold) {
  SpottingRun spotting;
  spotting.Spot(u"F4XYZ");
  spotting.ledger.TakePskOutcome({1, 2, 0, kNow});
  spotting.ledger.TakePskOutcome({1, 5, 4, kNow + 60});
  EXPECT_EQ(spotting.file.Lines().back(),
            "2026-12-27T15:46:12Z,F4XYZ,14230.5,PSK Reporter,failed: still unsent when "
            "Spotwright closed (before that held: waiting for My Call and My Grid)");
}

TEST(SpotLedgerTest, TooltipSummaryAndGlanceFollowTheLastSpot) {
  SpottingRun spotting;
  EXPECT_EQ(spotting.ledger.DestinationSummary(Destination::DxSummit),
            u"No spot yet.\r\nDX Summit: 0 sent, 0 failed");
  EXPECT_EQ(spotting.ledger.LastSpotGlance(), Glance::Nothing);

  spotting.Spot(u"F4XYZ");
  EXPECT_EQ(spotting.ledger.LastSpotGlance(), Glance::Waiting);
  spotting.ledger.TakeDxSummitAnswer({1, {200, 0}});
  EXPECT_EQ(spotting.ledger.LastSpotGlance(), Glance::Waiting);  // PSK Reporter still open
  spotting.ledger.TakePskOutcome({1, 3, 0, kNow + 2});
  EXPECT_EQ(spotting.ledger.LastSpotGlance(), Glance::AllTaken);

  spotting.Spot(u"G0ABC");
  spotting.ledger.TakeDxSummitAnswer({2, {503, 0}});
  EXPECT_EQ(spotting.ledger.LastSpotGlance(), Glance::NotTaken);
  EXPECT_EQ(spotting.ledger.DestinationSummary(Destination::DxSummit),
            u"Last spot: G0ABC on 14230.5 kHz at 2026-12-27 15:46:13 UTC\r\n"
            u"Outcome: failed: HTTP 503 (come back later)\r\nDX Summit: 1 sent, 1 failed");
  EXPECT_EQ(spotting.ledger.DestinationSummary(Destination::PskReporter),
            u"Last spot: G0ABC on 14230.5 kHz at 2026-12-27 15:46:13 UTC\r\n"
            u"Outcome: waiting: taken by the library\r\nPSK Reporter: 1 sent, 0 failed, 1 waiting");

  // A spot with nothing ticked leaves nothing to tell at a glance.
  spotting.form.SetChecked(CheckBox::PskReporter, false);
  spotting.form.SetChecked(CheckBox::DxSummit, false);
  spotting.Spot(u"K1ABC");
  EXPECT_EQ(spotting.ledger.LastSpotGlance(), Glance::Nothing);
  spotting.library.answer = 6;
  spotting.form.SetChecked(CheckBox::PskReporter, true);
  spotting.Spot(u"K2ABC");
  EXPECT_EQ(spotting.ledger.LastSpotGlance(), Glance::NotTaken);
  EXPECT_EQ(spotting.ledger.DestinationSummary(Destination::PskReporter),
            u"Last spot: K2ABC on 14230.5 kHz at 2026-12-27 15:46:15 UTC\r\n"
            u"Outcome: refused: status 6, My Call is not a callsign\r\n"
            u"PSK Reporter: 1 sent, 1 refused, 0 failed, 1 waiting");
}

// One session's sequence: junk, the own call, two stations, a repeat on the same band, the
// same station on a new band, a frequency typed in kilohertz. Every spot counts; only what
// passes the checks is sent, and each ticked destination gets its journal line either way.
TEST(SpotLedgerTest, SkippedSpotsAreCountedJournalledAndNeverSent) {
  SpottingRun spotting;
  spotting.form.SetEditText(Edit::MyCall, u"G0ABC");
  spotting.form.SetEditText(Edit::Freq, u"14.230");
  spotting.Spot(u"TEST");
  spotting.Spot(u"G0ABC/P");
  spotting.Spot(u"K1ABC");
  spotting.Spot(u"W1AW");
  spotting.Spot(u"K1ABC");
  spotting.form.SetEditText(Edit::Freq, u"7.171");
  spotting.Spot(u"K1ABC");
  spotting.form.SetEditText(Edit::Freq, u"14230");
  spotting.Spot(u"N1XYZ");

  EXPECT_EQ(spotting.state.SpotCount, 7);
  EXPECT_EQ(spotting.form.spot_count_text, u"7");
  std::vector<std::string> queries;
  for (const HttpAddress& address : spotting.dx_summit.sent)
    queries.push_back(ToUtf8(address.path_and_query));
  EXPECT_EQ(queries,
            (std::vector<std::string>{
                "/SendSpot.aspx?callSign=G0ABC&dxCallSign=K1ABC&frequency=14230&info=SSTV",
                "/SendSpot.aspx?callSign=G0ABC&dxCallSign=W1AW&frequency=14230&info=SSTV",
                "/SendSpot.aspx?callSign=G0ABC&dxCallSign=K1ABC&frequency=7171&info=SSTV"}));
  EXPECT_EQ(spotting.dx_summit.spots, (std::vector<std::uint64_t>{3, 4, 6}));
  // PSK Reporter gets the repeat: the library keeps its own rule for those.
  std::vector<std::u16string> reported;
  for (const auto& call : spotting.library.SeenCallsigns()) {
    reported.push_back(
        call.first.substr(5, call.first.find(u'\0', 5) - 5));  // "CALL", NUL, the call
  }
  EXPECT_EQ(reported, (std::vector<std::u16string>{u"K1ABC", u"W1AW", u"K1ABC", u"K1ABC"}));

  EXPECT_EQ(spotting.file.Lines(),
            (std::vector<std::string>{
                "utc,callsign,frequency_khz,destination,outcome",
                "2026-12-27T15:46:12Z,TEST,14230,PSK Reporter,skipped: the Callsign field does not "
                "hold a callsign",
                "2026-12-27T15:46:12Z,TEST,14230,DX Summit,skipped: the Callsign field does not "
                "hold a callsign",
                "2026-12-27T15:46:13Z,G0ABC/P,14230,PSK Reporter,skipped: G0ABC/P is your own call "
                "(My Call G0ABC)",
                "2026-12-27T15:46:13Z,G0ABC/P,14230,DX Summit,skipped: G0ABC/P is your own call "
                "(My Call G0ABC)",
                "2026-12-27T15:46:16Z,K1ABC,14230,DX Summit,\"skipped: K1ABC was spotted on 20m at "
                "15:46 UTC, "
                "less than 30 minutes ago (RepeatMinutes in Spotwright.ini)\"",
                "2026-12-27T15:46:18Z,N1XYZ,14230000,PSK Reporter,"
                "skipped: 14230 MHz is on no amateur band (the Freq field is in MHz)",
                "2026-12-27T15:46:18Z,N1XYZ,14230000,DX Summit,"
                "skipped: 14230 MHz is on no amateur band (the Freq field is in MHz)"}));

  // The tooltips count skipped spots apart; the mark tells them from failures.
  EXPECT_EQ(spotting.ledger.LastSpotGlance(), Glance::Skipped);
  EXPECT_EQ(spotting.ledger.DestinationSummary(Destination::DxSummit),
            u"Last spot: N1XYZ on 14230000 kHz at 2026-12-27 15:46:18 UTC\r\n"
            u"Outcome: skipped: 14230 MHz is on no amateur band (the Freq field is in MHz)\r\n"
            u"DX Summit: 0 sent, 4 skipped, 0 failed, 3 waiting");
  spotting.ledger.TakeDxSummitAnswer({3, {200, 0}});
  spotting.ledger.TakeDxSummitAnswer({4, {200, 0}});
  spotting.ledger.TakeDxSummitAnswer({6, {503, 0}});
  EXPECT_NE(spotting.ledger.DestinationSummary(Destination::DxSummit)
                .find(u"\r\nDX Summit: 2 sent, 4 skipped, 1 failed"),
            std::u16string::npos);
}

// The last spot skipped by one destination and taken by the other reads "skip"; a failure
// elsewhere outweighs it, an open answer comes first.
TEST(SpotLedgerTest, TheGlanceTellsSkippedFromFailedAndWaiting) {
  SpottingRun spotting;
  spotting.form.SetEditText(Edit::MyCall, u"");  // DX Summit skips, PSK Reporter goes
  spotting.Spot(u"K1ABC");
  EXPECT_EQ(spotting.ledger.LastSpotGlance(), Glance::Waiting);
  spotting.ledger.TakePskOutcome({1, 3, 0, kNow + 1});
  EXPECT_EQ(spotting.ledger.LastSpotGlance(), Glance::Skipped);
  spotting.Spot(u"W1AW");
  spotting.ledger.TakePskOutcome({2, 5, 3, kNow + 2});  // dropped: the queue was full
  EXPECT_EQ(spotting.ledger.LastSpotGlance(), Glance::NotTaken);
}

TEST(SpotJournalTest, AnUnwritableFileKeepsTheRowsAndSpottingGoesOn) {
  SpottingRun spotting;
  spotting.file.failing = true;
  spotting.form.SetChecked(CheckBox::PskReporter, false);
  spotting.Spot(u"F4XYZ");
  spotting.ledger.TakeDxSummitAnswer({1, {200, 0}});
  spotting.Spot(u"G0ABC");
  spotting.ledger.TakeDxSummitAnswer({2, {200, 0}});

  // Each settled outcome tried the file; the rows wait, and the view can tell why.
  EXPECT_EQ(spotting.file.appends, 2);
  EXPECT_EQ(spotting.journal.RowsWaiting(), 2u);
  EXPECT_EQ(spotting.ledger.journal().WaitingText(),
            u"2 journal rows waiting: Spotwright-spots.csv cannot be written (Access is denied.)");
  // Spotting went on: both spots were sent and counted.
  EXPECT_NE(spotting.ledger.DestinationSummary(Destination::DxSummit).find(u"DX Summit: 2 sent"),
            std::u16string::npos);

  spotting.file.failing = false;
  spotting.journal.Retry();
  const std::vector<std::string> lines = spotting.file.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[1].find(",F4XYZ,"), std::string::npos);
  EXPECT_NE(lines[2].find(",G0ABC,"), std::string::npos);
}

// Rows that waited for a journal held by a spreadsheet go into the journal itself at close when
// it is free by then, not into a file beside it.
TEST(SpotJournalTest, RowsThatWaitedGoIntoTheJournalWhenItIsFreeAtClose) {
  SpottingRun spotting;
  spotting.file.failing = true;
  spotting.file.held = true;
  spotting.form.SetChecked(CheckBox::PskReporter, false);
  spotting.Spot(u"F4XYZ");
  spotting.ledger.TakeDxSummitAnswer({1, {200, 0}});
  ASSERT_EQ(spotting.journal.RowsWaiting(), 1u);

  spotting.file.failing = false;
  spotting.ledger.CloseAll();
  EXPECT_FALSE(spotting.journal.Close(kNow));

  EXPECT_EQ(
      spotting.file.Lines(),
      (std::vector<std::string>{"utc,callsign,frequency_khz,destination,outcome",
                                "2026-12-27T15:46:12Z,F4XYZ,14230.5,DX Summit,sent: HTTP 200"}));
  EXPECT_TRUE(spotting.file.folder().empty());
}

TEST(SpotJournalTest, SwitchedOffItWritesNothing) {
  SpotJournal journal(nullptr, u"unused");
  journal.Write({kNow, u"F4XYZ", u"14230.5", u"DX Summit", "sent: HTTP 200"});
  EXPECT_EQ(journal.RowsWaiting(), 0u);
  EXPECT_FALSE(journal.WaitingText());
  EXPECT_FALSE(journal.Close(kNow));
}

struct EnabledCase {
  std::optional<std::u16string> value;
  bool enabled;
};

class OneKeyProfile : public ProfileFile {
 public:
  explicit OneKeyProfile(std::optional<std::u16string> value) : value_(std::move(value)) {}
  std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                            std::u16string_view fallback) override {
    if (section == u"Journal" && key == u"Enabled" && value_) return *value_;
    return std::u16string(fallback);
  }
  bool WriteString(std::u16string_view, std::u16string_view, std::u16string_view) override {
    ADD_FAILURE() << "the journal switch is never written";
    return false;
  }

 private:
  std::optional<std::u16string> value_;
};

TEST(SpotJournalTest, OnlyFalseSwitchesTheJournalOff) {
  const std::vector<EnabledCase> cases = {
      {std::nullopt, true}, {u"", true},         {u"True", true}, {u"False", false},
      {u"false", false},    {u" FALSE ", false}, {u"0", true},    {u"no", true},
  };
  for (const EnabledCase& c : cases) {
    OneKeyProfile profile(c.value);
    EXPECT_EQ(ReadJournalEnabled(profile), c.enabled) << (c.value ? ToUtf8(*c.value) : "(none)");
  }
}

}  // namespace
}  // namespace spotwright
