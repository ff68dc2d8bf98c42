// The spotting's three ways a spot is made each tell the one listener once, after their work is
// done (what followed it sees the spot already in the ledger and the outbox), also when nothing
// went and when the form's spot throws.
#include "spots/spotting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/user_error.h"
#include "spots/spot_outbox.h"
#include "spotting_parts.h"

namespace spotwright {
namespace {

using testing::SpottingParts;

constexpr char16_t kOutboxPath[] = u"C:\\Spotwright\\Spotwright-outbox.csv";

// What the listener saw each time it was told.
struct Told {
  std::size_t open_dx_summit = 0;  // DX Summit spots in the ledger, still open
  std::size_t outbox = 0;          // entries in the outbox
  std::size_t requests = 0;        // DX Summit requests made
};

class Listened : public SpottingParts {
 public:
  Listened() {
    spotting.SetListener([this] {
      told.push_back({ledger.HasOpen(Destination::DxSummit) ? 1u : 0u,
                      outbox.outbox.entries().size(), dx_summit.sent.size()});
    });
  }
  std::vector<Told> told;
};

// A DX Summit spot the last run left in the outbox, due a minute ago.
void LeaveInOutbox(Listened& run) {
  OutboxEntry left;
  left.id = 1;
  left.destination = Destination::DxSummit;
  left.heard_at = run.clock - 60;
  left.first_due = run.clock - 60;
  left.callsign = u"F4XYZ";
  left.frequency_hertz = u"14230500";
  left.frequency_khz = u"14230.5";
  left.my_call = u"DL1ABC";
  left.my_grid = u"JO31";
  run.outbox.files.files[kOutboxPath] = OutboxText({left});
}

TEST(SpottingTest, EachWayASpotIsMadeTellsTheListenerOnceAfterItsWork) {
  const struct {
    const char* name;
    std::function<void(Listened&)> act;
    Told seen;  // what the listener saw when told
  } cases[] = {
      {"from the form", [](Listened& run) { run.SendWith(u"F4XYZ", u"14.2305"); }, {1, 2, 1}},
      {"from the form, a callsign too short to spot",
       [](Listened& run) { run.SendWith(u"F4", u"14.2305"); },
       {0, 0, 0}},
      {"again from the history",
       [](Listened& run) {
         run.spotting.SpotAgain(MakeSpot(u"F4XYZ", u"DL1ABC", u"JO31", 14230500),
                                Destination::DxSummit);
       },
       {1, 1, 1}},
      {"what the last run left",
       [](Listened& run) {
         LeaveInOutbox(run);
         run.spotting.HandOverLeftOvers(run.clock, u"DL1ABC");
       },
       {1, 1, 1}},
      {"what the last run left, an empty outbox",
       [](Listened& run) { run.spotting.HandOverLeftOvers(run.clock, u"DL1ABC"); },
       {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Listened run;
    c.act(run);
    ASSERT_EQ(run.told.size(), 1u);
    EXPECT_EQ(run.told[0].open_dx_summit, c.seen.open_dx_summit);
    EXPECT_EQ(run.told[0].outbox, c.seen.outbox);
    EXPECT_EQ(run.told[0].requests, c.seen.requests);
  }
}

// The mark tells of the frequency the spot waits for: the listener hears of the bad frequency
// before the operator's box, which the error still brings.
TEST(SpottingTest, ASpotFromTheFormThatThrowsStillTellsTheListenerOnce) {
  Listened run;
  EXPECT_THROW(run.SendWith(u"F4XYZ", u"abc"), UserError);
  ASSERT_EQ(run.told.size(), 1u);
  EXPECT_EQ(run.checks.StuckFrequency(), u"ABC");  // the field holds capitals
  // The quiet retry of the same text throws no more, and tells again.
  run.SendWith(u"F4XYZ", u"abc");
  EXPECT_EQ(run.told.size(), 2u);
}

}  // namespace
}  // namespace spotwright
