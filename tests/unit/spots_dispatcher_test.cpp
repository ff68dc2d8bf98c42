/*
 * Drives the whole path of a spot, from a callsign appearing in the form to what reaches the PSK
 * Reporter library, DX Summit, the outbox and the journal. SpotWindow plays the main window:
 * ShowCallsign raises the change that arms the timer, and RunUntil moves the clock and fires the
 * ticks on which Spotting decides to wait, send, skip or try again. The fakes record the traffic,
 * so a test shows a callsign, runs the clock and compares the records. Some tests skip the window
 * and call the reporting functions, SendFromForm or OpenMapPage directly.
 */
#include "spots/spot_dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "core/text.h"
#include "core/user_error.h"
#include "fake_desktop.h"
#include "fake_form.h"
#include "memory_journal_file.h"
#include "spots/dx_summit_retries.h"
#include "spots/map_page.h"
#include "spots/spotting.h"
#include "spots_fakes.h"

namespace spotwright {
namespace {

using testing::FakeDesktop;
using testing::FakeEvent;
using testing::FakeForm;
using testing::LibraryCall;
using testing::RecordingDxSummit;
using testing::RecordingLibrary;

// The main window around the dispatcher, with a clock: a callsign change raises the change
// event (ArmSpotTimer), and the send timer ticks every second from the moment its system timer
// was last started, each tick asking the schedule whether the spot is due (SpotTick).
class SpotWindow {
 public:
  // A station and frequency that pass the checks, with both destinations ticked, so a test changes
  // only what it is about. The hosts are filled in after spotting was built, and requests must
  // still go to dx.test, so spotting has to see this member itself and not an earlier copy.
  SpotWindow() {
    form.SetEditText(Edit::MyCall, u"DL1ABC");
    form.SetEditText(Edit::MyGrid, u"JO31");
    form.SetEditText(Edit::Freq, u"14.230");
    form.SetChecked(CheckBox::PskReporter, true);
    form.SetChecked(CheckBox::DxSummit, true);
    hosts.dx_summit = {u"dx.test", 8080};
    hosts.web = {u"web.test", 80};
  }

  // What the poll tick does with a callsign read from the SSTV program.
  void ShowCallsign(std::u16string_view callsign) {
    // The form counts real changes of the text. Showing the same callsign again leaves the count
    // alone, so Spotting hears nothing, as with a poll that reads the same call each time.
    const int changes = form.callsign_changes;
    form.SetEditText(Edit::Callsign, callsign);
    if (form.callsign_changes != changes) spotting.CallsignChanged(now_ms_);
    NoteTimerStarts();
  }

  // Lets the clock run to `until_ms`, firing the send timer when due.
  void RunUntil(int until_ms) {
    // Ticks are counted from the timer's start, so the first comes one interval after it and not
    // at once. until_ms is a point in time, not a duration; it must not be negative, because of
    // the cast, nor go back from one call to the next.
    while (armed_at_ &&
           *armed_at_ + kSendSpotIntervalMs * (fired_ + 1) <= static_cast<unsigned>(until_ms)) {
      // The clock is set to the tick's own time before Tick runs, so one long run gives Spotting
      // the same times as many short ones.
      now_ms_ = static_cast<int>(*armed_at_ + kSendSpotIntervalMs * (fired_ + 1));
      ++fired_;
      try {
        spotting.Tick(now_ms_);
      } catch (const UserError& error) {
        errors.emplace_back(error.what());
      }
      // The form is asked only after a tick. If the timer is switched off between two ticks, one
      // more Tick still reaches Spotting, which must then send nothing.
      if (!form.IsTimerEnabled(Timer::SendSpot)) armed_at_.reset();
    }
    now_ms_ = until_ms;
  }

  // Members are built in this order and destroyed in reverse, so spotting, which is handed the
  // others, has to stay below them. The clock lambdas hold this, so a window must not be copied or
  // moved.
  FakeForm form;
  ProgramState state;
  RecordingLibrary library;
  PskReporter reporter{library};
  RecordingDxSummit dx_summit;
  ServerHosts hosts;
  std::int64_t unix_now = 1798386372;  // 2026-12-27T15:46:12Z; the tests move it themselves
  SpotChecks checks{SpottingSettings{}, [this] { return unix_now; }};
  testing::MemoryJournalFile journal_file;
  SpotJournal journal{&journal_file, u"C:\\Ham\\Spotwright-spots.csv"};
  SpotLedger ledger{journal, [this] { return unix_now; }};
  RetryingDxSummit retrying{dx_summit, [this] { return unix_now; }};
  testing::MemoryOutbox outbox;
  testing::RecordingDxCluster cluster;
  Spotting spotting{
      {form, state, reporter, retrying, hosts, cluster, checks, ledger, outbox.outbox, journal}};
  std::vector<std::string> errors;

 private:
  // Each start of the system timer, the first or a restart, begins a new interval.
  void NoteTimerStarts() {
    // Comparing the number of starts, not whether the timer is on, also catches a restart of a
    // running timer. A callsign change that starts nothing leaves the ticks in step.
    const int starts = form.timer_starts[Timer::SendSpot];
    if (starts == seen_starts_) return;
    seen_starts_ = starts;
    armed_at_ = static_cast<unsigned>(now_ms_);
    fired_ = 0;
  }

  // Window time in milliseconds, apart from unix_now, which RunUntil does not advance. That is why
  // journal rows written a minute apart in window time all read 15:46:12.
  int now_ms_ = 0;
  std::optional<unsigned> armed_at_;
  int fired_ = 0;
  int seen_starts_ = 0;
};

// Takes the second NUL-ended piece of the record. For "CALL", NUL, "F4XYZ", NUL the first NUL is
// at 4, start is 5, the next NUL is at 10, and the 5 characters between are the call.
std::u16string RemoteCall(const LibraryCall& call) {
  // "CALL", NUL, the call, NUL, ...
  const std::size_t start = call.first.find(u'\0') + 1;
  return call.first.substr(start, call.first.find(u'\0', start) - start);
}

TEST(SpotDispatcherTest, ACallsignChangeArmsTheTimerAndASecondChangeDoesNotRestartIt) {
  SpotWindow window;
  window.ShowCallsign(u"F4XYZ");
  EXPECT_TRUE(window.form.IsTimerEnabled(Timer::SendSpot));

  window.RunUntil(10000);
  // The spot stays due at 15000, 15 s after the first change; a restart here would have moved it
  // to 25000. What goes out is the callsign in the form at that time, G0ABC.
  window.ShowCallsign(u"G0ABC");
  window.RunUntil(14999);
  EXPECT_TRUE(window.library.SeenCallsigns().empty());

  window.RunUntil(15000);
  ASSERT_EQ(window.library.SeenCallsigns().size(), 1u);
  EXPECT_EQ(RemoteCall(window.library.SeenCallsigns()[0]), u"G0ABC");
  ASSERT_EQ(window.dx_summit.sent.size(), 1u);
  EXPECT_EQ(window.state.SpotCount, 1);
  EXPECT_EQ(window.form.spot_count_text, u"1");
  EXPECT_FALSE(window.form.IsTimerEnabled(Timer::SendSpot));
}

TEST(SpotDispatcherTest, TheSameCallsignStayingGivesNoFurtherSpots) {
  SpotWindow window;
  window.ShowCallsign(u"F4XYZ");
  // Two minutes hold eight intervals of 15 s, yet only the first may send: after that nothing arms
  // the timer until the callsign changes.
  for (int second = 1; second <= 120; ++second) {
    window.RunUntil(second * 1000);
    window.ShowCallsign(u"F4XYZ");
  }
  EXPECT_EQ(window.library.SeenCallsigns().size(), 1u);
  EXPECT_EQ(window.dx_summit.sent.size(), 1u);
  EXPECT_EQ(window.form.spot_count_text, u"1");

  window.ShowCallsign(u"G0ABC");
  window.RunUntil(200000);
  EXPECT_EQ(window.form.spot_count_text, u"2");
}

TEST(SpotDispatcherTest, ASpotReportsRecordsThenTicklesThenSendsTheRequest) {
  SpotWindow window;
  window.form.SetEditText(Edit::Freq, u" 14.230 ");
  window.ShowCallsign(u"F4XYZ");
  window.RunUntil(15000);

  const std::u16string local = BuildLocalRecord(u"DL1ABC", u"JO31", u"Spotwright", u"1.0.0.6");
  // One log holds both library calls, so this comparison also fixes their order: the report first,
  // then Tickle. DX Summit has a log of its own.
  EXPECT_EQ(window.library.calls,
            (std::vector<LibraryCall>{
                {"SeenCallsign", BuildRemoteRecord(u"F4XYZ", u"SSTV", u"14230000"), local, 1},
                {"Tickle"}}));
  EXPECT_EQ(window.dx_summit.sent,
            (std::vector<HttpAddress>{{u"dx.test", 8080,
                                       u"/SendSpot.aspx?callSign=DL1ABC&dxCallSign=F4XYZ"
                                       u"&frequency=14230&info=SSTV"}}));
  // The shared value is left in kilohertz, as the DX Summit request needs it, and no longer in
  // hertz.
  EXPECT_DOUBLE_EQ(static_cast<double>(window.state.FrequencyValue), 14230.0);
}

TEST(SpotDispatcherTest, FrequencyGoesInHertzToPskReporterAndKilohertzToDxSummit) {
  struct Case {
    const char16_t* megahertz;
    const char16_t* hertz;
    const char16_t* query_frequency;
  };
  // 14.2305 MHz is 14230500 Hz and 14230.5 kHz; a decimal is written only when there is one. The &
  // on both sides of the expected text pins the whole value, so 14230.5 cannot pass for 14230.
  const Case cases[] = {
      {u"14.230", u"14230000", u"&frequency=14230&"},
      {u"14.2305", u"14230500", u"&frequency=14230.5&"},
      {u"7.0385", u"7038500", u"&frequency=7038.5&"},
  };
  for (const auto& c : cases) {
    SpotWindow window;
    window.form.SetEditText(Edit::Freq, c.megahertz);
    window.ShowCallsign(u"F4XYZ");
    window.RunUntil(15000);
    ASSERT_EQ(window.library.SeenCallsigns().size(), 1u);
    EXPECT_EQ(window.library.SeenCallsigns()[0].first,
              BuildRemoteRecord(u"F4XYZ", u"SSTV", c.hertz));
    ASSERT_EQ(window.dx_summit.sent.size(), 1u);
    EXPECT_NE(window.dx_summit.sent[0].path_and_query.find(c.query_frequency), std::u16string::npos)
        << ToUtf8(c.megahertz);
  }
}

// The spot is read once; each destination takes its own frequency text from it, whichever of
// the two goes first.
TEST(SpotDispatcherTest, EachDestinationGetsItsFrequencyTextWhicheverGoesFirst) {
  struct Case {
    const char16_t* freq_field;
    const char16_t* remote_record_hertz;
    const char16_t* dx_summit_query;
  };
  // The last case, 10489540000 Hz, does not fit in 32 bits.
  const Case cases[] = {
      {u"14.230", u"14230000",
       u"/SendSpot.aspx?callSign=DL1ABC&dxCallSign=F4XYZ&frequency=14230&info=SSTV"},
      {u" 14.2305", u"14230500",
       u"/SendSpot.aspx?callSign=DL1ABC&dxCallSign=F4XYZ&frequency=14230.5&info=SSTV"},
      {u"3.735", u"3735000",
       u"/SendSpot.aspx?callSign=DL1ABC&dxCallSign=F4XYZ&frequency=3735&info=SSTV"},
      {u"145.5", u"145500000",
       u"/SendSpot.aspx?callSign=DL1ABC&dxCallSign=F4XYZ&frequency=145500&info=SSTV"},
      {u"10489.540", u"10489540000",
       u"/SendSpot.aspx?callSign=DL1ABC&dxCallSign=F4XYZ&frequency=10489540&info=SSTV"},
  };
  for (const auto& c : cases) {
    for (const bool psk_reporter_first : {true, false}) {
      SCOPED_TRACE(ToUtf8(c.freq_field) +
                   (psk_reporter_first ? ", PSK Reporter first" : ", DX Summit first"));
      FakeForm form;
      form.SetEditText(Edit::MyCall, u"DL1ABC");
      form.SetEditText(Edit::MyGrid, u"JO31");
      form.SetEditText(Edit::Callsign, u"F4XYZ ");
      form.SetEditText(Edit::Freq, c.freq_field);
      ServerHosts hosts;
      hosts.dx_summit = {u"dx.test", 80};
      RecordingLibrary library;
      PskReporter reporter(library);
      RecordingDxSummit dx_summit;

      // Both reports below take this one Spot, so neither may alter it or lean on what the other
      // did first; the two orders must give the same texts.
      const Spot spot = ReadSpot(form);
      EXPECT_EQ(spot.frequency_hertz, c.remote_record_hertz);
      if (psk_reporter_first) {
        ReportToPskReporter(spot, reporter);
        ReportToDxSummit(spot, dx_summit, hosts, 1);
      } else {
        ReportToDxSummit(spot, dx_summit, hosts, 1);
        ReportToPskReporter(spot, reporter);
      }
      ASSERT_EQ(library.SeenCallsigns().size(), 1u);
      EXPECT_EQ(library.SeenCallsigns()[0].first,
                BuildRemoteRecord(u"F4XYZ", u"SSTV", c.remote_record_hertz));
      ASSERT_EQ(dx_summit.sent.size(), 1u);
      EXPECT_EQ(dx_summit.sent[0].path_and_query, c.dx_summit_query);
    }
  }
}

TEST(SpotDispatcherTest, EachDestinationGoesOnlyWhenTicked) {
  struct Case {
    bool psk_reporter;
    bool dx_summit;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    SpotWindow window;
    window.form.SetChecked(CheckBox::PskReporter, c.psk_reporter);
    window.form.SetChecked(CheckBox::DxSummit, c.dx_summit);
    window.ShowCallsign(u"F4XYZ");
    window.RunUntil(15000);
    // Two library calls make one report: SeenCallsign and Tickle. The case with neither box ticked
    // still counts as a spot and switches the timer off.
    EXPECT_EQ(window.library.calls.size(), c.psk_reporter ? 2u : 0u);
    EXPECT_EQ(window.dx_summit.sent.size(), c.dx_summit ? 1u : 0u);
    // The count rises all the same.
    EXPECT_EQ(window.form.spot_count_text, u"1");
    EXPECT_FALSE(window.form.IsTimerEnabled(Timer::SendSpot));
    // Only DX Summit turns hertz into kilohertz.
    EXPECT_DOUBLE_EQ(static_cast<double>(window.state.FrequencyValue),
                     c.dx_summit ? 14230.0 : 14230000.0);
  }
}

TEST(SpotDispatcherTest, WithoutAGridTheReportCarriesTheLocalRecordLastSet) {
  SpotWindow window;
  window.form.SetEditText(Edit::MyGrid, u"");
  window.ShowCallsign(u"F4XYZ");
  window.RunUntil(15000);
  ASSERT_EQ(window.library.SeenCallsigns().size(), 1u);
  EXPECT_EQ(window.library.SeenCallsigns()[0].second, u"");  // never set: none

  window.form.SetEditText(Edit::MyGrid, u"JO31");
  window.ShowCallsign(u"G0ABC");
  window.RunUntil(30000);
  // With the grid gone no new local record is set, so K1ABC's report still says DL1ABC in JO31. DX
  // Summit takes My Call from the form each time and already says DL9ZZZ.
  window.form.SetEditText(Edit::MyGrid, u"");
  window.form.SetEditText(Edit::MyCall, u"DL9ZZZ");
  window.ShowCallsign(u"K1ABC");
  window.RunUntil(45000);

  const auto seen = window.library.SeenCallsigns();
  ASSERT_EQ(seen.size(), 3u);
  const std::u16string set = BuildLocalRecord(u"DL1ABC", u"JO31", u"Spotwright", u"1.0.0.6");
  EXPECT_EQ(seen[1].second, set);
  EXPECT_EQ(seen[2].second, set);
  EXPECT_EQ(RemoteCall(seen[2]), u"K1ABC");
  EXPECT_EQ(window.form.spot_count_text, u"3");

  // Written ahead, each report carries the station it goes with; a DX Summit spot its own.
  std::vector<std::u16string> stations;
  // Empty fields keep their blanks in these texts: "PSK Reporter F4XYZ" ends in two, as no local
  // record was set yet and both My Call and My Grid are empty. The entry must hold the station the
  // report really carried, not the one in the form.
  for (const OutboxEntry& entry : window.outbox.outbox.entries()) {
    stations.push_back(std::u16string(DestinationName(entry.destination)) + u" " + entry.callsign +
                       u" " + entry.my_call + u" " + entry.my_grid);
  }
  EXPECT_EQ(stations, (std::vector<std::u16string>{
                          u"PSK Reporter F4XYZ  ", u"DX Summit F4XYZ DL1ABC ",
                          u"PSK Reporter G0ABC DL1ABC JO31", u"DX Summit G0ABC DL1ABC JO31",
                          u"PSK Reporter K1ABC DL1ABC JO31", u"DX Summit K1ABC DL9ZZZ "}));
}

TEST(SpotDispatcherTest, LocalRecordTakesTrimmedFields) {
  SpotWindow window;
  window.form.SetEditText(Edit::MyCall, u" DL1ABC ");
  window.form.SetEditText(Edit::MyGrid, u"JO31  ");
  window.ShowCallsign(u"F4XYZ ");
  window.RunUntil(15000);
  EXPECT_EQ(window.reporter.LocalInformation(),
            BuildLocalRecord(u"DL1ABC", u"JO31", u"Spotwright", u"1.0.0.6"));
  EXPECT_EQ(RemoteCall(window.library.SeenCallsigns()[0]), u"F4XYZ");
  EXPECT_EQ(window.dx_summit.sent[0].path_and_query,
            u"/SendSpot.aspx?callSign=DL1ABC&dxCallSign=F4XYZ&frequency=14230&info=SSTV");
}

TEST(SpotDispatcherTest, AShortOrEmptyCallsignDisarmsWithoutSendingOrCounting) {
  // F4XYZ is shown first so that there is a waiting spot to stop. The frequency is unreadable, so
  // a send attempted for these callsigns would show up in errors.
  for (const char16_t* callsign : {u"AB", u"A", u""}) {
    SpotWindow window;
    window.form.SetEditText(Edit::Freq, u"not a number");  // never read
    window.ShowCallsign(u"F4XYZ");
    window.ShowCallsign(callsign);
    window.RunUntil(60000);
    EXPECT_TRUE(window.library.calls.empty());
    EXPECT_TRUE(window.dx_summit.sent.empty());
    EXPECT_TRUE(window.errors.empty());
    EXPECT_EQ(window.state.SpotCount, 0);
    EXPECT_EQ(window.form.spot_count_text, u"0");
    EXPECT_FALSE(window.form.IsTimerEnabled(Timer::SendSpot));
  }
}

// The box comes once for a callsign and frequency text; the retries every 15 s are silent.
TEST(SpotDispatcherTest, ABadFrequencyThrowsOnceSendsNothingAndRetriesEvery15Seconds) {
  SpotWindow window;
  window.form.SetEditText(Edit::Freq, u" 14,230 ");
  window.ShowCallsign(u"F4XYZ");
  // Tries fall at 15000, 30000 and 45000, and only the first may throw. The message quotes the
  // text without its blanks. A failed try is not counted and leaves the timer on, or the corrected
  // frequency would never be sent.
  window.RunUntil(45000);
  EXPECT_EQ(window.errors,
            std::vector<std::string>{"'14,230' is not a valid floating point value"});
  EXPECT_TRUE(window.library.calls.empty());
  EXPECT_TRUE(window.dx_summit.sent.empty());
  EXPECT_EQ(window.state.SpotCount, 0);
  EXPECT_EQ(window.form.spot_count_text, u"0");
  EXPECT_TRUE(window.form.IsTimerEnabled(Timer::SendSpot));

  window.form.SetEditText(Edit::Freq, u"14.230");
  window.RunUntil(60000);
  EXPECT_EQ(window.errors.size(), 1u);
  EXPECT_EQ(window.library.SeenCallsigns().size(), 1u);
  EXPECT_EQ(window.form.spot_count_text, u"1");
  EXPECT_FALSE(window.form.IsTimerEnabled(Timer::SendSpot));
}

TEST(SpotDispatcherTest, AnEmptyFrequencyIsABadFrequency) {
  FakeForm form;
  form.SetEditText(Edit::Callsign, u"F4XYZ");
  ProgramState state;
  RecordingLibrary library;
  PskReporter reporter(library);
  RecordingDxSummit dx_summit;
  // Built by hand, as SendFromForm is called directly and no schedule is needed. The Freq field is
  // never set here.
  SpotChecks checks{SpottingSettings{}, [] { return std::int64_t{0}; }};
  SpotJournal journal{nullptr, u"C:\\Ham\\Spotwright-spots.csv"};
  SpotLedger ledger{journal, [] { return std::int64_t{0}; }};
  RetryingDxSummit retrying{dx_summit, [] { return std::int64_t{0}; }};
  const ServerHosts hosts;
  testing::MemoryOutbox outbox;
  testing::RecordingDxCluster cluster;
  Spotting spotting{
      {form, state, reporter, retrying, hosts, cluster, checks, ledger, outbox.outbox, journal}};
  try {
    spotting.SendFromForm();
    FAIL() << "an empty frequency was accepted";
  } catch (const UserError& error) {
    EXPECT_STREQ(error.what(), "'' is not a valid floating point value");
  }
  // The throw must not leave the timer off, since a later tick is what tries again.
  EXPECT_TRUE(form.IsTimerEnabled(Timer::SendSpot));
}

// Typed into MMSSTV's Call box a letter every 4 s: one spot, of the whole call, 5 s after its
// last letter; nothing of the half-typed ones anywhere, not even a row.
TEST(SpotDispatcherTest, ACallTypedLetterByLetterIsSpottedOnceAndWhole) {
  // The letters come at 0, 4000, 8000, 12000 and 16000. At 15000, 15 s after the first, the box
  // holds K1AB, so sending then would spot a wrong station; the spot waits for 5 s without a
  // change, until 16000 + 5000 = 21000.
  SpotWindow window;
  int at = 0;
  for (const char16_t* letters : {u"K", u"K1", u"K1A", u"K1AB", u"K1ABC"}) {
    window.RunUntil(at);
    window.ShowCallsign(letters);
    at += 4000;
  }
  window.RunUntil(20999);
  EXPECT_TRUE(window.library.SeenCallsigns().empty());
  window.RunUntil(21000);
  ASSERT_EQ(window.library.SeenCallsigns().size(), 1u);
  EXPECT_EQ(RemoteCall(window.library.SeenCallsigns()[0]), u"K1ABC");
  ASSERT_EQ(window.dx_summit.sent.size(), 1u);
  window.RunUntil(120000);
  EXPECT_EQ(window.state.SpotCount, 1);
  // The header and K1ABC's PSK Reporter row (DX Summit's answer is still to come).
  const auto rows = window.journal_file.Lines();
  ASSERT_EQ(rows.size(), 2u);
  // 27 characters are the time (20), a comma, the call (5) and a comma.
  EXPECT_EQ(rows[1].substr(0, 27), "2026-12-27T15:46:12Z,K1ABC,");
}

// 14230 typed in kHz: skipped, saying so; the same text is not tried again; corrected to MHz
// while the call stands, the spot goes, once. Ten minutes on, the spot is no longer awaited.
TEST(SpotDispatcherTest, AKilohertzFrequencyCorrectedWhileTheCallStandsIsSpottedOnce) {
  SpotWindow window;
  window.form.SetEditText(Edit::Freq, u"14230");
  window.ShowCallsign(u"K1ABC");
  // The skip at 15000 counts as a spot, and it is not repeated at 30000 because the text is the
  // same. The timer stays on to watch for a correction.
  window.RunUntil(30000);
  EXPECT_EQ(window.state.SpotCount, 1);
  EXPECT_TRUE(window.library.SeenCallsigns().empty());
  EXPECT_TRUE(window.dx_summit.sent.empty());
  EXPECT_TRUE(window.form.IsTimerEnabled(Timer::SendSpot));
  EXPECT_EQ(window.journal_file.Lines().back(),
            "2026-12-27T15:46:12Z,K1ABC,14230000,DX Summit,skipped: 14230 looks like kHz; "
            "MMSSTV's Freq box holds MHz");

  window.form.SetEditText(Edit::Freq, u"14.230");
  // One second is enough: a corrected frequency goes at the next tick and does not wait another 15
  // s. The count becomes 2, one for the skip and one for the spot sent.
  window.RunUntil(31000);
  EXPECT_EQ(window.state.SpotCount, 2);
  ASSERT_EQ(window.library.SeenCallsigns().size(), 1u);
  ASSERT_EQ(window.dx_summit.sent.size(), 1u);
  EXPECT_FALSE(window.form.IsTimerEnabled(Timer::SendSpot));
  window.RunUntil(120000);
  EXPECT_EQ(window.state.SpotCount, 2);

  // No longer news: a frequency corrected after ten minutes sends nothing.
  window.form.SetEditText(Edit::Freq, u"14230");
  window.ShowCallsign(u"W1AW");
  window.RunUntil(150000);
  EXPECT_EQ(window.state.SpotCount, 3);
  // W1AW was shown at 120000 and skipped at 135000, and the ten minutes run from the skip. The
  // correction comes one second after they end, so the next ticks must not send it.
  window.RunUntil(135000 + 10 * 60 * 1000 + 1000);
  window.form.SetEditText(Edit::Freq, u"14.230");
  window.RunUntil(135000 + 10 * 60 * 1000 + 5000);
  EXPECT_EQ(window.state.SpotCount, 3);
  EXPECT_EQ(window.dx_summit.sent.size(), 1u);
}

// Don't spot: nothing goes, nothing is counted, each ticked destination's row says the operator
// stopped it. Spot now sends the waiting spot at once.
// While a spot waits the operator sees its seconds and what it will say, and where it goes.
TEST(SpotDispatcherTest, TheWaitingSpotNamesItsSecondsStationFrequencyAndDestinations) {
  SpotWindow window;
  EXPECT_EQ(window.spotting.WaitingAt(0), std::nullopt);
  window.ShowCallsign(u"F4XYZ");
  window.RunUntil(3000);
  const auto waiting = window.spotting.WaitingAt(3000);
  ASSERT_TRUE(waiting);
  // The spot is due at 15000 and the clock is at 3000, which leaves 12 s.
  EXPECT_EQ(waiting->seconds, 12);
  EXPECT_EQ(waiting->line,
            u"Spot in 12 s: F4XYZ on 14.230 MHz to PSK Reporter and DX Summit. Spot now: "
            u"Ctrl+Enter; Don't spot: Esc (both also in the window menu).");
  // The line follows the form as it is now: the unticked destination is gone from it. After the
  // skip at 15000 there is no time to count down to, so seconds is empty and the text says what
  // the spot waits for.
  window.form.SetChecked(CheckBox::PskReporter, false);
  window.form.SetEditText(Edit::Freq, u"14230");
  window.RunUntil(16000);
  EXPECT_EQ(window.spotting.WaitingAt(16000),
            (WaitingSpot{std::nullopt,
                         u"A spot waits for a frequency on a band: F4XYZ on 14230 MHz to DX "
                         u"Summit. Spot now: Ctrl+Enter; Don't spot: Esc (both also in the "
                         u"window menu)."}));
}

TEST(SpotDispatcherTest, DontSpotStopsTheWaitingSpotAndSpotNowSendsItAtOnce) {
  SpotWindow window;
  window.form.SetChecked(CheckBox::PskReporter, false);
  window.ShowCallsign(u"K1ABC");
  window.RunUntil(3000);
  // True means that a spot was waiting and is now stopped. Only DX Summit gets a row for it, as
  // the other box is not ticked.
  EXPECT_TRUE(window.spotting.DontSpot());
  EXPECT_FALSE(window.spotting.DontSpot());  // nothing waits now
  window.RunUntil(60000);
  EXPECT_TRUE(window.dx_summit.sent.empty());
  EXPECT_EQ(window.state.SpotCount, 0);
  EXPECT_EQ(window.journal_file.Lines(),
            (std::vector<std::string>{"utc,callsign,frequency_khz,destination,outcome",
                                      "2026-12-27T15:46:12Z,K1ABC,14230,DX Summit,skipped: by "
                                      "the operator"}));

  window.ShowCallsign(u"W1AW");
  window.RunUntil(62000);
  // W1AW was shown at 60000 and would be due at 75000, so the request found at 63000 can only come
  // from SpotNow.
  window.spotting.SpotNow(62000);
  window.RunUntil(63000);
  ASSERT_EQ(window.dx_summit.sent.size(), 1u);
  EXPECT_EQ(window.state.SpotCount, 1);
}

// A My Call that is no callsign sends nothing anywhere; a My Grid that is no locator lets the
// report go without one, and its rows say so; the comment set goes to DX Summit.
TEST(SpotDispatcherTest, TheOwnStationIsCheckedAndTheCommentGoesToDxSummit) {
  SpotWindow window;
  // The third character is the letter O, so the call has no digit; DL0SWT below has a zero. The
  // skipped spot still counts.
  window.form.SetEditText(Edit::MyCall, u"DLOSWT");
  window.ShowCallsign(u"K1ABC");
  window.RunUntil(16000);
  EXPECT_TRUE(window.library.calls.empty());
  EXPECT_TRUE(window.dx_summit.sent.empty());
  EXPECT_EQ(window.state.SpotCount, 1);

  window.form.SetEditText(Edit::MyCall, u"DL0SWT");
  window.form.SetEditText(Edit::MyGrid, u"JO6");
  window.form.SetEditText(Edit::Rst, u"595");
  SpottingSettings settings;
  settings.comment = u"SSTV {RST}";
  // The window's checks object is the one Spotting works with, so the new comment applies from the
  // next spot on.
  window.checks.SetSettings(settings);
  window.ShowCallsign(u"W1AW");
  window.RunUntil(40000);
  ASSERT_EQ(window.library.SeenCallsigns().size(), 1u);
  const std::u16string local = window.library.SeenCallsigns()[0].second;
  // The field name, 13 characters, a NUL, an empty value and its NUL make 15. The length has to be
  // given: without it the string would end at the first NUL, and the search would match a record
  // with any grid.
  EXPECT_NE(local.find(std::u16string(u"MY_GRIDSQUARE\0\0", 15)), std::u16string::npos);
  ASSERT_EQ(window.dx_summit.sent.size(), 1u);
  // {RST} is replaced by the report 595 from the form, and the blank before it is escaped for the
  // query.
  EXPECT_EQ(window.dx_summit.sent[0].path_and_query,
            u"/SendSpot.aspx?callSign=DL0SWT&dxCallSign=W1AW&frequency=14230&info=SSTV%20595");
  const auto rows = window.journal_file.Lines();
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      "2026-12-27T15:46:12Z,W1AW,14230,PSK Reporter,\"sent: taken by the "
                      "library, which tells nothing further (sent without a locator: My Grid JO6 "
                      "is not a 4- or 6-character locator (such as JO31 or JO31le); correct My "
                      "Grid in the main window)\""),
            rows.end())
      << ::testing::PrintToString(rows);
}

TEST(SpotDispatcherTest, TheMapButtonOpensThePageOfThePresentCallEachTimeItIsPressed) {
  FakeDesktop desktop;
  FakeForm form;
  ServerHosts hosts;
  form.SetEditText(Edit::MyCall, u" DL1ABC ");
  OpenMapPage(form, desktop, hosts);
  OpenMapPage(form, desktop, hosts);
  // An empty My Call still opens the page, with nothing after the question mark. The port is
  // written into the address when it is 8000 and is absent with the default host.
  form.SetEditText(Edit::MyCall, u"");
  hosts.web = {u"127.0.0.1", 8000};
  OpenMapPage(form, desktop, hosts);

  const auto open = [](const char16_t* address) {
    return FakeEvent{FakeEvent::Kind::ShellOpen, 0, 0, 0, 0, address};
  };
  EXPECT_EQ(desktop.events,
            (std::vector<FakeEvent>{open(u"http://pskreporter.info/pskmapn.html?DL1ABC"),
                                    open(u"http://pskreporter.info/pskmapn.html?DL1ABC"),
                                    open(u"http://127.0.0.1:8000/pskmapn.html?")}));
}

}  // namespace
}  // namespace spotwright
