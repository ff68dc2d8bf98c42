// The ledger tells its observer of every outcome as it changes, from the first word to the
// last, skips and the close's last words included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "fake_form.h"
#include "memory_journal_file.h"
#include "pskreporter.h"
#include "spots/dx_summit_retries.h"
#include "spots/spot_ledger.h"
#include "spots/spotting.h"
#include "spots_fakes.h"

namespace spotwright {
namespace {

using testing::FakeForm;
using testing::MemoryJournalFile;
using testing::RecordingDxSummit;
using testing::RecordingLibrary;

constexpr std::int64_t kNow = 1798386372;  // 2026-12-27T15:46:12Z

TEST(SpotLedgerObserverTest, EveryChangeOfAnOutcomeIsToldWithItsSpot) {
  FakeForm form;
  form.SetEditText(Edit::MyCall, u"DL1ABC");
  form.SetEditText(Edit::MyGrid, u"JO31");
  form.SetEditText(Edit::Freq, u"14.2305");
  form.SetChecked(CheckBox::PskReporter, true);
  form.SetChecked(CheckBox::DxSummit, true);
  ProgramState state;
  RecordingLibrary library;
  // With this false, the ledger would settle a report as sent once the library takes it, and the
  // held and sent steps below would have nothing open to change.
  library.reads_outcomes = true;
  PskReporter reporter{library};
  RecordingDxSummit dx_summit;
  // Only the first request leaves at once. The second spot's request queues behind it, which
  // brings out the "request not sent yet" outcome.
  dx_summit.goes_at_once = 1;
  ServerHosts hosts;
  MemoryJournalFile file;
  SpotJournal journal{&file, u"C:\\Spotwright\\Spotwright-spots.csv"};
  // The ledger, the checks and the retries all read this one variable by reference, so advancing
  // it moves time for all three together.
  std::int64_t clock = kNow;
  SpotLedger ledger{journal, [&] { return clock; }};
  SpotChecks checks{SpottingSettings{}, [&] { return clock; }};
  RetryingDxSummit retrying{dx_summit, [&] { return clock; }};
  testing::MemoryOutbox outbox;
  testing::RecordingDxCluster cluster;
  Spotting spotting{
      {form, state, reporter, retrying, hosts, cluster, checks, ledger, outbox.outbox, journal}};

  std::vector<std::string> told;
  // Set before the first spot, so that the first "waiting" outcomes are caught too.
  ledger.SetObserver([&](const LedgerChange& change) {
    // The time is the spot's own, as seconds after kNow, not the moment of the change: spot 1
    // still shows 0 when its outcomes settle after the clock has reached 30.
    told.push_back(std::to_string(change.spot) + " " + ToUtf8(DestinationName(change.destination)) +
                   " " + ToUtf8(change.callsign) + " " + ToUtf8(change.frequency_khz) + " " +
                   std::to_string(change.unix_time - kNow) + " " + change.outcome.Text());
  });
  const auto spot = [&](std::u16string_view callsign) {
    form.SetEditText(Edit::Callsign, callsign);
    spotting.SendFromForm();
    // Spots 1, 2 and 3 are therefore made at offsets 0, 10 and 20.
    clock += 10;
  };
  spot(u"F4XYZ/P");
  spot(u"G0ABC");
  // Fails the callsign check, so each ticked destination tells one final "skipped" and nothing
  // stays open for the close.
  spot(u"TEST");
  ledger.TakePskOutcome({1, PSK_OUTCOME_HELD, 0, 0});
  // The last value is when the datagram left: kNow + 60 gives 15:47:12Z. The earlier hold stays in
  // the text in brackets.
  ledger.TakePskOutcome({1, PSK_OUTCOME_SENT, 0, kNow + 60});
  ledger.TakeDxSummitAnswer({1, {200, 0}});
  ledger.TakeDxSummitAnswer({7, {200, 0}});  // no such request: nothing to tell
  // Only spot 2 is still open at both destinations, so the close adds exactly two lines, each with
  // its last known outcome.
  ledger.CloseAll();

  // The order counts as well. Spot 2 has two DX Summit lines because "request sent" is told first
  // and then replaced once the request turns out to be queued.
  EXPECT_EQ(told, (std::vector<std::string>{
                      "1 PSK Reporter F4XYZ/P 14230.5 0 waiting: taken by the library",
                      "1 DX Summit F4XYZ/P 14230.5 0 waiting: request sent, no answer yet",
                      "2 PSK Reporter G0ABC 14230.5 10 waiting: taken by the library",
                      "2 DX Summit G0ABC 14230.5 10 waiting: request sent, no answer yet",
                      "2 DX Summit G0ABC 14230.5 10 waiting: request not sent yet: earlier ones "
                      "go first",
                      "3 PSK Reporter TEST 14230.5 20 skipped: the Callsign field does not hold a "
                      "callsign",
                      "3 DX Summit TEST 14230.5 20 skipped: the Callsign field does not hold a "
                      "callsign",
                      "1 PSK Reporter F4XYZ/P 14230.5 0 held: waiting for My Call and My Grid",
                      "1 PSK Reporter F4XYZ/P 14230.5 0 sent: in a datagram at "
                      "2026-12-27T15:47:12Z (before that held: waiting for My Call and My Grid)",
                      "1 DX Summit F4XYZ/P 14230.5 0 sent: HTTP 200",
                      "2 PSK Reporter G0ABC 14230.5 10 failed: no final outcome when Spotwright "
                      "closed (last known: waiting: taken by the library)",
                      "2 DX Summit G0ABC 14230.5 10 failed: no final outcome when Spotwright "
                      "closed (last known: waiting: request not sent yet: earlier ones go "
                      "first)",
                  }));
}

}  // namespace
}  // namespace spotwright
