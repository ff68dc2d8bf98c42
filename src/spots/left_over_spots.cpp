#include "spots/left_over_spots.h"

#include <string>

#include "core/program_identity.h"
#include "core/text.h"
#include "spots/spot_dispatcher.h"
#include "spots/web_requests.h"

namespace spotwright {

namespace {

enum class Fate { Again, TooOld, MayHaveArrived };

Fate FateOf(const OutboxEntry& entry, std::int64_t now) {
  if (entry.destination == Destination::PskReporter) {
    return now - entry.heard_at < kPskReportFreshSeconds ? Fate::Again : Fate::TooOld;
  }
  if (entry.state == OutboxState::MayHaveLeft) return Fate::MayHaveArrived;
  return now < entry.first_due + RetryingDxSummit::kNewsSeconds ? Fate::Again : Fate::TooOld;
}

Spot SpotOf(const OutboxEntry& entry) {
  return SpotOfTexts(entry.callsign, entry.my_call, entry.my_grid, entry.frequency_hertz,
                     entry.frequency_khz);
}

void HandOverAgain(const OutboxEntry& entry, const SpotRoute& route) {
  const Spot spot = SpotOf(entry);
  const std::uint64_t number =
      route.ledger.BeginSpot(spot, entry.note + kHandedOverAgainNote, entry.heard_at);
  if (entry.destination == Destination::PskReporter) {
    const std::u16string local =
        spot.my_call.empty() || spot.my_grid.empty()
            ? std::u16string()
            : BuildLocalRecord(spot.my_call, spot.my_grid, kProgramId, kProgramVersion);
    const SeenCallsignResult result = route.reporter.SendSeenCallsignAgain(
        spot.callsign, kSpotMode, spot.frequency_hertz, kSeenAutomatically, entry.heard_at, local);
    route.reporter.Tickle();
    route.outbox.Bind(entry.id, Destination::PskReporter, result.report);
    route.ledger.PskReportMade(number, result, route.reporter.CanReadOutcomes());
    return;
  }
  if (entry.destination == Destination::DxCluster) {
    route.outbox.Bind(entry.id, Destination::DxCluster, number);
    route.ledger.DxClusterSpotMade(number);
    if (!route.dx_cluster.On() || !route.dx_cluster.SendSpot(spot, number, entry.first_due)) {
      route.ledger.TakeDxClusterVerdict(
          {number, ClusterVerdict::Kind::GaveUp, "not sent: no DX cluster node is set now"});
      return;
    }
    route.checks.SentToDxCluster(spot, number);
    return;
  }
  route.outbox.Bind(entry.id, Destination::DxSummit, number);
  route.ledger.DxSummitRequestMade(number);
  const HttpAddress address = DxSummitSpotAddress(route.hosts.dx_summit, spot.my_call,
                                                  spot.callsign, spot.frequency_kilohertz);
  if (!route.dx_summit.SendSpotAgain(address, number, entry.first_due)) {
    route.ledger.DxSummitRequestWaits(number);
  }
  route.checks.SentToDxSummit(spot, number);
}

}  // namespace

void HandOverLeftOvers(const std::vector<OutboxEntry>& entries, std::int64_t now,
                       const SpotRoute& route) {
  // What only gets a row leaves the outbox first, so that no row is written twice.
  std::vector<std::uint64_t> settled;
  for (const OutboxEntry& entry : entries) {
    if (FateOf(entry, now) != Fate::Again) settled.push_back(entry.id);
  }
  route.outbox.Remove(settled);

  std::vector<JournalRow> may_have_arrived;
  for (const OutboxEntry& entry : entries) {
    const Fate fate = FateOf(entry, now);
    if (fate == Fate::Again) {
      HandOverAgain(entry, route);
      continue;
    }
    const char* may_have_arrived_outcome = entry.destination == Destination::DxCluster
                                               ? kClusterMayHaveArrivedOutcome
                                               : kMayHaveArrivedOutcome;
    const std::string outcome =
        (fate == Fate::TooOld ? kTooOldOutcome : may_have_arrived_outcome) + entry.note;
    route.journal.Write({entry.heard_at, entry.callsign, entry.frequency_khz,
                         DestinationName(entry.destination), outcome});
    if (fate == Fate::MayHaveArrived) {
      may_have_arrived.push_back({entry.heard_at, ToUtf8(entry.callsign),
                                  ToUtf8(entry.frequency_khz),
                                  ToUtf8(DestinationName(entry.destination)), outcome});
    }
  }
  route.checks.RememberJournal(may_have_arrived);
}

}  // namespace spotwright
