// The DX cluster node as a destination: what goes to its session, the gates it keeps, what its
// verdicts write, and what the outbox keeps of it across a crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "spots/dx_cluster_answer.h"
#include "spots/left_over_spots.h"
#include "spotting_parts.h"

namespace spotwright {
namespace {

using Kind = ClusterVerdict::Kind;

class DxClusterTest : public ::testing::Test, public testing::SpottingParts {
 protected:
  DxClusterTest() {
    cluster.on = true;
    form.SetChecked(CheckBox::PskReporter, false);
    form.SetChecked(CheckBox::DxSummit, false);
  }
  bool Verdict(std::uint64_t spot, Kind kind, std::string detail = {}, std::int64_t retry_in = 0) {
    return TakeDxClusterVerdict({spot, kind, std::move(detail), retry_in},
                                {checks, ledger, outbox.outbox});
  }
  std::string LastRow() const { return file.Lines().empty() ? "" : file.Lines().back(); }
  const std::vector<OutboxEntry>& Entries() const { return outbox.outbox.entries(); }
};

TEST_F(DxClusterTest, ASpotGoesAsTheDxCommandAndIsSentOnceTheNodeEchoesIt) {
  SendWith(u"f4xyz/p", u"14.230");
  ASSERT_EQ(cluster.spots.size(), 1u);
  const ClusterSpot& spot = cluster.spots[0];
  EXPECT_EQ(spot.command, "DX 14230.0 F4XYZ/P SSTV\r\n");
  EXPECT_EQ(spot.echo.spotter_base, "DL1ABC");
  EXPECT_EQ(spot.echo.station, "F4XYZ/P");
  EXPECT_EQ(spot.echo.decikilohertz, 142300);
  EXPECT_EQ(spot.first_due_ms, kStart * 1000);
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0].destination, Destination::DxCluster);
  EXPECT_EQ(Entries()[0].state, OutboxState::ToSend);

  EXPECT_TRUE(Verdict(spot.id, Kind::Leaving));  // written ahead before it leaves
  EXPECT_EQ(Entries()[0].state, OutboxState::MayHaveLeft);
  EXPECT_FALSE(Verdict(spot.id, Kind::Confirmed, "DX de DL1ABC: 14230.0 F4XYZ/P SSTV 1500Z"));
  EXPECT_EQ(LastRow(), "2026-12-27T15:46:12Z,F4XYZ/P,14230,DX cluster,sent: confirmed by the node");
  EXPECT_EQ(ledger.LastSpotGlance(), Glance::AllTaken);
}

// What the ledger tells the outbox of a DX cluster spot (the window links the two): a last word
// takes out an entry whose command may have left; one that surely never left stays for the next
// start, and a spot waiting for the node is marked back as surely not sent.
TEST_F(DxClusterTest, TheOutboxKeepsOnlyWhatSurelyDidNotLeave) {
  SpotOutbox& box = outbox.outbox;
  SendWith(u"F4XYZ", u"14.230");
  SendWith(u"G0ABC", u"7.165");
  const std::uint64_t sent = cluster.spots[0].id;
  const std::uint64_t waits = cluster.spots[1].id;
  Verdict(sent, Kind::Leaving);
  box.OutcomeChanged(Destination::DxCluster, sent,
                     DxClusterOutcome({sent, Kind::Confirmed, "", 0}));
  ASSERT_EQ(Entries().size(), 1u);
  Verdict(waits, Kind::Leaving);
  box.OutcomeChanged(Destination::DxCluster, waits,
                     DxClusterOutcome({waits, Kind::Waiting, "the node closed the line", 30}));
  EXPECT_EQ(Entries()[0].state, OutboxState::ToSend);
  const std::string said =
      box.OutcomeChanged(Destination::DxCluster, waits,
                         OutcomeAtClose(DxClusterOutcome({waits, Kind::Waiting, "x", 30})));
  EXPECT_NE(said.find("kept in the outbox"), std::string::npos) << said;
  EXPECT_EQ(Entries().size(), 1u);
}

TEST_F(DxClusterTest, RefusalsAndSilenceAreFinalWithTheirWords) {
  const struct {
    Kind kind;
    std::string detail;
    std::string row;
  } cases[] = {
      {Kind::Refused, "Sorry, this is a duplicate",
       "refused: the node said: Sorry, this is a duplicate"},
      {Kind::MayHaveArrived, "may have arrived: no echo from the node within 20 s",
       "failed: may have arrived: no echo from the node within 20 s"},
  };
  for (const auto& c : cases) {
    cluster.spots.clear();
    clock += 3600;  // past the repeat guard
    SendWith(u"F4XYZ", u"14.230");
    ASSERT_EQ(cluster.spots.size(), 1u);
    Verdict(cluster.spots[0].id, Kind::Leaving);
    Verdict(cluster.spots[0].id, c.kind, c.detail);
    EXPECT_NE(LastRow().find(",DX cluster,"), std::string::npos) << LastRow();
    EXPECT_NE(LastRow().find(c.row), std::string::npos) << LastRow();
  }
}

TEST_F(DxClusterTest, KeepsTheGatesAndNeverSpotsAStationHoldingTheOperatorsCall) {
  checks.SetSettings({{}, 30, /*check_callsign=*/false, true, u""});
  for (const char16_t* own : {u"DL1ABC", u"dl1abc/p", u"F/DL1ABC", u"DL1ABC/MM"}) {
    SendWith(own, u"14.230");
    EXPECT_NE(LastRow().find(",DX cluster,skipped: "), std::string::npos) << ToUtf8(own);
  }
  EXPECT_TRUE(cluster.spots.empty());
  SendWith(u"F4XYZ", u"14.230");
  SendWith(u"F4XYZ", u"14.233");  // the same station on the same band: a repeat
  EXPECT_EQ(cluster.spots.size(), 1u);
  EXPECT_NE(LastRow().find("skipped: F4XYZ was spotted to the DX cluster on 20m"),
            std::string::npos)
      << LastRow();
  // A refusal lets the station go again; the next band is another spot anyway.
  Verdict(cluster.spots[0].id, Kind::Refused, "Not Allowed");
  SendWith(u"F4XYZ", u"14.233");
  SendWith(u"F4XYZ", u"7.165");
  EXPECT_EQ(cluster.spots.size(), 3u);
}

TEST_F(DxClusterTest, OffWithoutANodeAndWithoutARow) {
  cluster.on = false;
  SendWith(u"F4XYZ", u"14.230");
  EXPECT_TRUE(cluster.spots.empty());
  EXPECT_TRUE(file.Lines().empty() || LastRow().find("DX cluster") == std::string::npos);
}

TEST_F(DxClusterTest, ASpotThatWaitedIsSentAgainAfterACrashButOneThatMayHaveLeftIsNot) {
  SendWith(u"F4XYZ", u"14.230");
  Verdict(cluster.spots[0].id, Kind::Waiting, "could not connect (refused or unreachable)", 30);
  clock += 60;
  SendWith(u"G0ABC", u"14.230");
  Verdict(cluster.spots[1].id, Kind::Leaving);
  // Spotwright is killed here: the next run reads what the outbox holds.
  const std::vector<OutboxEntry> left = Entries();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].state, OutboxState::ToSend);
  EXPECT_EQ(left[1].state, OutboxState::MayHaveLeft);

  testing::SpottingParts next;
  next.cluster.on = true;
  next.clock = clock + 120;
  HandOverLeftOvers(left, next.clock, next.spotting.route(), u"DL1ABC");
  ASSERT_EQ(next.cluster.spots.size(), 1u);
  EXPECT_EQ(next.cluster.spots[0].command, "DX 14230.0 F4XYZ SSTV\r\n");
  EXPECT_EQ(next.cluster.spots[0].first_due_ms, kStart * 1000);
  const auto rows = next.file.Lines();
  ASSERT_FALSE(rows.empty());
  EXPECT_NE(
      rows.back().find("G0ABC,14230,DX cluster,failed: may have arrived: its command had left"),
      std::string::npos)
      << rows.back();

  // Ten minutes after it first fell due it is no longer news.
  testing::SpottingParts late;
  late.cluster.on = true;
  HandOverLeftOvers({left[0]}, kStart + 601, late.spotting.route(), u"DL1ABC");
  EXPECT_TRUE(late.cluster.spots.empty());
  EXPECT_NE(late.file.Lines().back().find("too old"), std::string::npos);
}

}  // namespace
}  // namespace spotwright
