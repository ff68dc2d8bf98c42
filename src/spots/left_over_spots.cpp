/*
 * Each outbox entry first gets a plan, one fate and the spot remade from it, and only then is
 * anything sent or written. Planning reads the route but changes nothing in it: a copy of the
 * checks takes the effect of each spot that will go. The outbox is then rewritten once from all
 * the plans, and a last pass over the entries, in the same order, either hands each one over or
 * journals why it does not go. Plans and entries are matched by index, so both must keep their
 * order and length.
 */
#include "spots/left_over_spots.h"

#include <string>

#include "common/callsign.h"
#include "core/program_identity.h"
#include "core/text.h"
#include "core/user_error.h"
#include "core/utc_text.h"
#include "spots/number_format.h"
#include "spots/spot_dispatcher.h"
#include "spots/web_requests.h"

namespace spotwright {

namespace {

// Only Again leads to a send; every other value ends as one journal row, and its entry is settled
// out of the outbox.
enum class Fate {
  Again,
  TooOld,
  FromTheFuture,
  MayHaveArrived,
  Skipped,      // a gate holds it back, or it was made under another My Call
  NotWritable,  // the outbox could not be written at start
  PastTheMost,
};

struct Plan {
  Fate fate = Fate::Again;
  Spot spot;
  std::string reason;  // Skipped: why
};

// The spot of an entry as it would go now: its frequency texts made afresh from its hertz, so
// that what is checked is what is sent.
Spot SpotOf(const OutboxEntry& entry) {
  // Runs for every entry, even one that is too old, so a damaged frequency must not throw from
  // here: it would end the whole hand-over. ParseFloat throws for a text that is no number or lies
  // outside the double range; such an entry goes on with 0 hertz.
  long double hertz = 0;
  try {
    hertz = ParseFloat(entry.frequency_hertz);
  } catch (const UserError&) {
    hertz = 0;
  }
  return MakeSpot(entry.callsign, entry.my_call, entry.my_grid, hertz);
}

// Judges by time and state alone; the gates come later. A time exactly 300 s ahead still passes as
// now, 301 s ahead does not, and either of the two times is enough to fail.
Fate TimeFate(const OutboxEntry& entry, std::int64_t now) {
  if (entry.heard_at > now + kClockSlackSeconds || entry.first_due > now + kClockSlackSeconds) {
    return Fate::FromTheFuture;
  }
  // A report's age counts from when it was heard, and its state is not looked at: 3599 s old goes
  // again, 3600 s is too old.
  if (entry.destination == Destination::PskReporter) {
    return now - entry.heard_at < kPskReportFreshSeconds ? Fate::Again : Fate::TooOld;
  }
  // Asked before the age, so a spot that may have left is told as such however old it is, never as
  // "not sent".
  if (entry.state == OutboxState::MayHaveLeft) return Fate::MayHaveArrived;
  // With first_due at 1000 the spot still goes at 1599 and is too old at 1600.
  return now < entry.first_due + RetryingDxSummit::kNewsSeconds ? Fate::Again : Fate::TooOld;
}

// Why an entry made under `made_under` is not sent by a run whose My Call is `today`, if it is not.
std::optional<std::string> OtherCall(std::u16string_view made_under, std::u16string_view today) {
  const auto made = NormalizeCallsign(ToUtf8(made_under));
  const auto now = NormalizeCallsign(ToUtf8(today));
  // Compared in normalized form. If either call has none, the entry counts as made under another
  // call, even when both texts are the same.
  if (made && now && *made == *now) return std::nullopt;
  const std::string then =
      made_under.empty() ? "made with no My Call" : "made under My Call " + ToUtf8(made_under);
  const std::string present =
      today.empty() ? "My Call is empty now" : "My Call is " + ToUtf8(today) + " now";
  return then + ", and " + present + "; not sent again under another call";
}

// What becomes of each entry, in their order: the gates see the spots handed over before it in
// this batch as they will see them (a trial copy of the checks learns them).
std::vector<Plan> PlanOf(const std::vector<OutboxEntry>& entries, std::int64_t now,
                         const SpotRoute& route, std::u16string_view my_call) {
  // A copy, because the real checks must learn of a spot only when HandOverAgain sends it, under
  // its ledger number. That number does not exist yet, hence the 0 passed below.
  SpotChecks trial = route.checks;
  std::size_t psk_again = 0;
  // Shared by DX Summit and DX cluster spots: 30 of one and 10 of the other use up the 40.
  std::size_t dx_again = 0;
  std::vector<Plan> plans;
  for (const OutboxEntry& entry : entries) {
    Plan plan{TimeFate(entry, now), SpotOf(entry), {}};
    const bool psk = entry.destination == Destination::PskReporter;
    if (plan.fate == Fate::Again && !route.outbox.CanTakeOut()) plan.fate = Fate::NotWritable;
    if (plan.fate == Fate::Again) {
      SkipReason reason = OtherCall(entry.my_call, my_call);
      const bool cluster = entry.destination == Destination::DxCluster;
      if (!reason) {
        reason = psk       ? trial.ForPskReporter(plan.spot)
                 : cluster ? trial.ForDxCluster(plan.spot)
                           : trial.ForDxSummit(plan.spot);
      }
      // The gates come before the limit, so a skipped entry takes no place in it, and one past the
      // limit teaches the trial nothing.
      if (reason) {
        plan.fate = Fate::Skipped;
        plan.reason = *reason;
      } else if ((psk ? psk_again : dx_again) >=
                 (psk ? kMostPskReportsAgain : kMostDxSummitSpotsAgain)) {
        plan.fate = Fate::PastTheMost;
      } else {
        ++(psk ? psk_again : dx_again);
        if (cluster) {
          trial.SentToDxCluster(plan.spot, 0);
        } else if (!psk) {
          trial.SentToDxSummit(plan.spot, 0);
        }
      }
    }
    plans.push_back(std::move(plan));
  }
  return plans;
}

void HandOverAgain(const OutboxEntry& entry, const Spot& spot, const SpotRoute& route) {
  // The row keeps the time the spot was heard, not the time of this start.
  const std::uint64_t number =
      route.ledger.BeginSpot(spot, entry.note + kHandedOverAgainNote, entry.heard_at);
  if (entry.destination == Destination::PskReporter) {
    const std::u16string local =
        spot.my_call.empty() || spot.my_grid.empty()
            ? std::u16string()
            : BuildLocalRecord(spot.my_call, spot.my_grid, kProgramId, kProgramVersion);
    // Sent before Bind, unlike the spots below: the number the outbox needs is known only from the
    // result.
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
    // Giving up returns before the checks learn of the spot, so one that was never sent does not
    // count as sent.
    if (!route.dx_cluster.On() || !route.dx_cluster.SendSpot(spot, number, entry.first_due)) {
      route.ledger.TakeDxClusterVerdict(
          {number, ClusterVerdict::Kind::GaveUp, "not sent: no DX cluster node is set now"});
      return;
    }
    route.checks.SentToDxCluster(spot, number);
    return;
  }
  // Bound and entered in the ledger before the send, since the client can deliver an outcome while
  // SendSpotAgain is still running.
  route.outbox.Bind(entry.id, Destination::DxSummit, number);
  route.ledger.DxSummitRequestMade(number);
  const HttpAddress address = DxSummitSpotAddress(route.hosts.dx_summit, spot.my_call,
                                                  spot.callsign, spot.frequency_kilohertz);
  // False is no failure: the spot waits behind others and goes later, so the checks learn of it
  // either way. Passing the old first_due keeps the ten minutes from starting afresh.
  if (!route.dx_summit.SendSpotAgain(address, number, entry.first_due)) {
    route.ledger.DxSummitRequestWaits(number);
  }
  route.checks.SentToDxSummit(spot, number);
}

std::string OutcomeOf(const Plan& plan, const OutboxEntry& entry, const std::u16string& file) {
  switch (plan.fate) {
    case Fate::TooOld: return kTooOldOutcome + entry.note;
    case Fate::FromTheFuture:
      // Names the later of the two times, as either one may be what put the entry beyond the
      // slack.
      return kTooOldOutcome + std::string(" (its time in the outbox, ") +
             IsoUtcText(std::max(entry.heard_at, entry.first_due)) + ", is later than now)" +
             entry.note;
    case Fate::MayHaveArrived:
      return (entry.destination == Destination::DxCluster ? kClusterMayHaveArrivedOutcome
                                                          : kMayHaveArrivedOutcome) +
             entry.note;
    case Fate::Skipped: return "skipped: " + plan.reason + " (left in the outbox)";
    case Fate::NotWritable:
      return "failed: not sent again: " + ToUtf8(file) +
             " cannot be written, so it could not be taken out of it once sent" + entry.note;
    case Fate::PastTheMost:
      return "failed: not sent again: more were left in the outbox than one start hands over (" +
             std::to_string(entry.destination == Destination::PskReporter
                                ? kMostPskReportsAgain
                                : kMostDxSummitSpotsAgain) +
             ")" + entry.note;
    case Fate::Again: break;
  }
  // Reached only for Again, which the caller hands over without asking for an outcome.
  return {};
}

// Rows for what the read left out of the file: lines that could not be read, entries past the
// most read.
void JournalWhatWasLeftOut(const OutboxRead& found, std::int64_t now, const std::u16string& file,
                           SpotJournal& journal) {
  const std::string name = ToUtf8(file);
  const auto row = [&](const std::string& outcome) {
    journal.Write({now, u"", u"", u"", "failed: " + outcome});
  };
  for (std::size_t i = 0; i < found.unreadable.size(); ++i) {
    // With 13 unreadable lines, the first ten get their own rows and the eleventh turn writes "3
    // more lines" and stops.
    if (i == kMostUnreadableLineRows) {
      row(std::to_string(found.unreadable.size() - i) + " more lines of " + name +
          " could not be read and were left out");
      break;
    }
    const OutboxLine& line = found.unreadable[i];
    // As text the journal can hold: valid UTF-8, its start only.
    const std::string text = ToUtf8(FromUtf8(line.text));
    row("line " + std::to_string(line.number) + " of " + name +
        " could not be read and was left out: " + std::string(CutUtf8(text, 120)));
  }
  if (found.left_out != 0) {
    row(std::to_string(found.left_out) + " entries of " + name + " past the first " +
        std::to_string(kMostOutboxEntries) + " were left out, not sent");
  }
}

}  // namespace

void HandOverLeftOvers(const std::vector<OutboxEntry>& entries, std::int64_t now,
                       const SpotRoute& route, std::u16string_view my_call) {
  const std::u16string file(kOutboxFileName);
  JournalWhatWasLeftOut(route.outbox.found(), now, file, route.journal);
  const std::vector<Plan> plans = PlanOf(entries, now, route, my_call);

  // What only gets a row leaves the outbox first, so that no row is written twice; the spots about
  // to go are marked in the same rewrite.
  std::vector<std::uint64_t> settled;
  // DX Summit spots only; reports and DX cluster spots going again are in neither list and stay as
  // they are until Bind.
  std::vector<std::uint64_t> handing_over;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (plans[i].fate != Fate::Again) {
      settled.push_back(entries[i].id);
    } else if (entries[i].destination == Destination::DxSummit) {
      handing_over.push_back(entries[i].id);
    }
  }
  route.outbox.Settle(settled, handing_over);

  std::vector<JournalRow> may_have_arrived;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const OutboxEntry& entry = entries[i];
    const Plan& plan = plans[i];
    if (plan.fate == Fate::Again) {
      HandOverAgain(entry, plan.spot, route);
      continue;
    }
    const std::string outcome = OutcomeOf(plan, entry, file);
    // A time later than now is not used for the row, which is dated now; the outcome text tells
    // the time found.
    const std::int64_t made_at = plan.fate == Fate::FromTheFuture ? now : entry.heard_at;
    route.journal.Write({made_at, entry.callsign, entry.frequency_khz,
                         DestinationName(entry.destination), outcome});
    if (plan.fate == Fate::MayHaveArrived) {
      may_have_arrived.push_back({entry.heard_at, ToUtf8(entry.callsign),
                                  ToUtf8(entry.frequency_khz),
                                  ToUtf8(DestinationName(entry.destination)), outcome});
    }
  }
  // Done after the loop, so these spots reach the real checks only once every hand-over has been
  // made.
  route.checks.RememberJournal(may_have_arrived);
}

}  // namespace spotwright
