// "Spot again" on a history line: which lines may go again, the one question about a repeat,
// and the spot that then goes to the line's destination only, past every gate but the guard.
#include "history/spot_again.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text.h"
#include "fake_form.h"
#include "journal/journal_tail.h"
#include "memory_journal_file.h"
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

HistoryLine Line(const char* callsign, const char* kilohertz, const char* destination,
                 const char* outcome) {
  return {1, kNow - 3600, callsign, kilohertz, destination, outcome, std::nullopt};
}

TEST(SpotAgainTest, OnlyFailedRefusedOrSkippedLinesGoAgainAndOnlyADxSummitRepeatIsAskedAbout) {
  SpottingSettings settings;
  settings.never_spot = {"M0CLB"};
  std::int64_t now = kNow - 600;
  SpotChecks checks(settings, [&] { return now; });
  checks.SentToDxSummit(MakeSpot(u"K1ABC", u"DL1ABC", u"JO31", 14230000), 1);
  checks.SentToDxSummit(MakeSpot(u"M0CLB", u"DL1ABC", u"JO31", 14230000), 2);
  now = kNow;

  using Step = SpotAgainPlan::Step;
  const std::string only =
      "Only a spot that failed, was refused or was skipped can be spotted again; ";
  const struct {
    HistoryLine line;
    Step step;
    std::string text;
  } cases[] = {
      {Line("K1ABC", "14230", "DX Summit", "failed: timed out"), Step::Ask,
       "K1ABC was spotted on 20m at 15:36 UTC, less than 30 minutes ago (RepeatMinutes in "
       "Spotwright.ini).\r\n\r\nSpot K1ABC to DX Summit again all the same?"},
      {Line("k1abc", "14232.5", "DX Summit", "skipped: K1ABC was spotted on 20m at 15:36 UTC"),
       Step::Ask,
       "K1ABC was spotted on 20m at 15:36 UTC, less than 30 minutes ago (RepeatMinutes in "
       "Spotwright.ini).\r\n\r\nSpot K1ABC to DX Summit again all the same?"},
      // PSK Reporter keeps the library's own rule: nothing to ask.
      {Line("K1ABC", "14230", "PSK Reporter", "failed: dropped, the queue was full"), Step::Send,
       ""},
      {Line("K1ABC", "7171", "DX Summit", "refused: HTTP 403"), Step::Send, ""},
      {Line("W1AW", "14230", "DX Summit", "failed: could not connect (refused or unreachable)"),
       Step::Send, ""},
      // Another gate holds it back anyway: it goes, to be skipped with its reason, unasked.
      {Line("M0CLB", "14230", "DX Summit", "skipped: M0CLB is on the NeverSpot list"), Step::Send,
       ""},
      {Line("K1ABC", "14230", "DX Summit", "sent: HTTP 200"), Step::Refuse,
       only + "K1ABC to DX Summit reads \"sent: HTTP 200\"."},
      {Line("K1ABC", "14230", "PSK Reporter", "waiting: queued for the next datagram"),
       Step::Refuse,
       only + "K1ABC to PSK Reporter reads \"waiting: queued for the next datagram\"."},
      {Line("K1ABC", "14230", "PSK Reporter", "held: waiting for My Call and My Grid"),
       Step::Refuse,
       only + "K1ABC to PSK Reporter reads \"held: waiting for My Call and My Grid\"."},
      {Line("K1ABC", "14230", "Elsewhere", "failed: timed out"), Step::Refuse,
       only + "K1ABC to Elsewhere reads \"failed: timed out\"."},
      {Line("K1ABC", "14,230", "DX Summit", "skipped: no band"), Step::Refuse,
       "K1ABC cannot be spotted again: its frequency \"14,230\" is not a number."},
  };
  for (const auto& c : cases) {
    const SpotAgainPlan plan = PlanSpotAgain(c.line, u"DL1ABC", u"JO31", checks);
    EXPECT_EQ(plan.step, c.step) << c.line.callsign << " " << c.line.outcome;
    EXPECT_EQ(ToUtf8(plan.text), c.text) << c.line.callsign << " " << c.line.outcome;
    // Whether the line's button is offered: by its outcome and destination alone.
    EXPECT_EQ(CanSpotAgain(c.line), c.step != Step::Refuse || c.line.frequency_khz == "14,230")
        << c.line.outcome;
    if (c.step == Step::Refuse) continue;
    EXPECT_EQ(plan.destination,
              c.line.destination == "DX Summit" ? Destination::DxSummit : Destination::PskReporter);
    EXPECT_EQ(plan.spot, MakeSpot(FromUtf8(c.line.callsign), u"DL1ABC", u"JO31",
                                  std::stold(c.line.frequency_khz) * 1000));
  }
}

// The spotting parts as the window holds them.
class SpottingRun : public testing::SpottingParts {
 public:
  SpottingRun() {
    ledger.SetObserver([this](const LedgerChange& change) { history.Take(change); });
  }

  void Spot(std::u16string_view callsign) { SendWith(callsign, u"14.2305"); }

  // What the window does on "Spot again" for the newest line of `destination`, with `yes` the
  // answer to a question.
  SpotAgainPlan::Step SpotAgainNewest(std::string_view destination, bool yes) {
    const HistoryLine* line = nullptr;
    for (const HistoryLine* candidate : history.Lines(HistoryFilter::All, u"")) {
      if (candidate->destination == destination) {
        line = candidate;
        break;
      }
    }
    const SpotAgainPlan plan =
        PlanSpotAgain(*line, form.EditText(Edit::MyCall), form.EditText(Edit::MyGrid), checks);
    if (plan.step == SpotAgainPlan::Step::Send || (plan.step == SpotAgainPlan::Step::Ask && yes)) {
      spotting.SpotAgain(plan.spot, plan.destination);
    }
    return plan.step;
  }

  SpotHistory history;
};

TEST(SpotAgainTest, AFailedDxSummitSpotGoesAgainToDxSummitOnlyOnceTheRepeatIsConfirmed) {
  SpottingRun spotting;
  spotting.Spot(u"F4XYZ/P");
  spotting.ledger.TakeDxSummitAnswer({1, {0, 12002, true}});  // timed out: it may have arrived
  ASSERT_EQ(spotting.dx_summit.sent.size(), 1u);
  ASSERT_EQ(spotting.library.SeenCallsigns().size(), 1u);
  spotting.clock += 120;

  // Asked, and no: nothing goes.
  EXPECT_EQ(spotting.SpotAgainNewest("DX Summit", false), SpotAgainPlan::Step::Ask);
  EXPECT_EQ(spotting.dx_summit.sent.size(), 1u);
  EXPECT_EQ(spotting.state.SpotCount, 1);

  // Yes: the same request goes again, under a spot of its own, and nothing to PSK Reporter.
  EXPECT_EQ(spotting.SpotAgainNewest("DX Summit", true), SpotAgainPlan::Step::Ask);
  ASSERT_EQ(spotting.dx_summit.sent.size(), 2u);
  EXPECT_EQ(spotting.dx_summit.sent[1], spotting.dx_summit.sent[0]);
  EXPECT_EQ(spotting.dx_summit.spots[1], 2u);
  EXPECT_EQ(spotting.library.SeenCallsigns().size(), 1u);
  EXPECT_EQ(spotting.state.SpotCount, 2);
  EXPECT_EQ(spotting.form.spot_count_text, u"2");

  spotting.ledger.TakeDxSummitAnswer({2, {200, 0}});
  const auto lines = spotting.history.Lines(HistoryFilter::All, u"");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]->outcome, "sent: HTTP 200");
  EXPECT_EQ(lines[0]->unix_time, kNow + 120);
  EXPECT_EQ(lines[1]->destination, "DX Summit");
  EXPECT_EQ(lines[1]->outcome, "failed: timed out waiting for the answer");  // stays as it was
  EXPECT_EQ(spotting.file.Lines().back(),
            "2026-12-27T15:48:12Z,F4XYZ/P,14230.5,DX Summit,sent: HTTP 200");
}

TEST(SpotAgainTest, ASpotGoesAgainThroughTheGatesAsTheyAreNow) {
  SpottingRun spotting;
  spotting.library.answer = 9;  // the library refuses: a repeat within its hour
  spotting.Spot(u"F4XYZ/P");

  // Put on the never-spot list meanwhile: spotted again, it is skipped, and nothing leaves.
  SpottingSettings settings;
  settings.never_spot = {"F4XYZ"};
  spotting.checks.SetSettings(settings);
  EXPECT_EQ(spotting.SpotAgainNewest("PSK Reporter", false), SpotAgainPlan::Step::Send);
  EXPECT_EQ(spotting.library.SeenCallsigns().size(), 1u);
  EXPECT_EQ(spotting.dx_summit.sent.size(), 1u);
  EXPECT_EQ(spotting.history.Lines(HistoryFilter::All, u"")[0]->outcome,
            "skipped: F4XYZ/P is on the NeverSpot list of Spotwright.ini");

  // Off the list again: the report goes to the library, with the station as it is now.
  spotting.checks.SetSettings({});
  spotting.library.answer = 0;
  spotting.form.SetEditText(Edit::MyGrid, u"JO32");
  spotting.SpotAgainNewest("PSK Reporter", false);
  EXPECT_EQ(spotting.SpotAgainNewest("PSK Reporter", false), SpotAgainPlan::Step::Refuse);
  ASSERT_EQ(spotting.library.SeenCallsigns().size(), 2u);
  EXPECT_EQ(spotting.library.SeenCallsigns()[1].first, spotting.library.SeenCallsigns()[0].first);
  EXPECT_NE(spotting.library.SeenCallsigns()[1].second.find(u"JO32"), std::u16string::npos);
  EXPECT_EQ(spotting.dx_summit.sent.size(), 1u);
  EXPECT_EQ(spotting.state.SpotCount, 3);
}

// The gate switches as they are now decide for a spot again too: a row the callsign check
// skipped goes once the check is off, says so, and is then a repeat the operator is asked about
// by the text it has; with the check back on, it is skipped again.
TEST(SpotAgainTest, TheGateSwitchesAsTheyAreNowDecideForASpotAgain) {
  SpottingRun spotting;
  spotting.Spot(u"TEST");
  ASSERT_TRUE(spotting.dx_summit.sent.empty());

  SpottingSettings off;
  off.check_callsign = false;
  spotting.checks.SetSettings(off);
  EXPECT_EQ(spotting.SpotAgainNewest("DX Summit", false), SpotAgainPlan::Step::Send);
  ASSERT_EQ(spotting.dx_summit.sent.size(), 1u);
  EXPECT_NE(spotting.dx_summit.sent[0].path_and_query.find(u"&dxCallSign=TEST&"),
            std::u16string::npos);
  EXPECT_TRUE(spotting.library.SeenCallsigns().empty());
  const HistoryLine* again = spotting.history.Lines(HistoryFilter::All, u"")[0];
  EXPECT_EQ(again->destination, "DX Summit");
  EXPECT_EQ(again->outcome,
            "waiting: request sent, no answer yet (let through with the callsign check off)");

  // Timed out after it left: it may have arrived, so the guard holds the station, and the
  // question names it as it was typed.
  spotting.ledger.TakeDxSummitAnswer({2, {0, 12002, true}});
  spotting.checks.DxSummitAnswered(2, {0, 12002, true});
  spotting.clock += 60;
  const HistoryLine failed = *spotting.history.Lines(HistoryFilter::All, u"")[0];
  const SpotAgainPlan plan = PlanSpotAgain(failed, spotting.form.EditText(Edit::MyCall),
                                           spotting.form.EditText(Edit::MyGrid), spotting.checks);
  EXPECT_EQ(plan.step, SpotAgainPlan::Step::Ask);
  EXPECT_EQ(ToUtf8(plan.text),
            "TEST was spotted on 20m at 15:46 UTC, less than 30 minutes ago (RepeatMinutes in "
            "Spotwright.ini).\r\n\r\nSpot TEST to DX Summit again all the same?");

  // The check switched back on: the spot again is skipped with the check's reason.
  spotting.checks.SetSettings({});
  EXPECT_EQ(spotting.SpotAgainNewest("DX Summit", true), SpotAgainPlan::Step::Send);
  EXPECT_EQ(spotting.dx_summit.sent.size(), 1u);
  EXPECT_EQ(spotting.history.Lines(HistoryFilter::All, u"")[0]->outcome,
            "skipped: the Callsign field does not hold a callsign");
}

TEST(SpotAgainTest, NothingGoesOnceTheLedgerHasClosed) {
  SpottingRun spotting;
  spotting.Spot(u"F4XYZ/P");
  spotting.ledger.TakeDxSummitAnswer({1, {0, 12029}});
  spotting.ledger.CloseAll();
  spotting.clock += 3600;
  spotting.SpotAgainNewest("DX Summit", true);
  EXPECT_EQ(spotting.dx_summit.sent.size(), 1u);
  EXPECT_EQ(spotting.state.SpotCount, 1);
}

}  // namespace
}  // namespace spotwright
