/*
 * Follows each spot from its number to one final journal row per destination it was sent to. Such
 * a spot is opened under a key, and every later answer passes through one function that finds the
 * key, moves the totals, tells the observer and, on a settled outcome, writes the row and forgets
 * the key. A skip goes round this and is written at once. BeginSpot has to come first, because the
 * rows take time, callsign and frequency from the spot it stored. After CloseAll, new outcomes and
 * late answers are dropped.
 */
#include "spots/spot_ledger.h"

#include "core/text.h"
#include "core/utc_text.h"

namespace spotwright {

namespace {

std::size_t WordIndex(OutcomeWord word) { return static_cast<std::size_t>(word); }

// "2026-12-15 15:46:12 UTC" from the ISO text.
std::string ReadableUtc(std::int64_t unix_time) {
  // Relies on the ISO text having its "T" at index 10, after a ten-character date, and a single
  // "Z" at the end.
  std::string text = IsoUtcText(unix_time);
  text[10] = ' ';
  text.pop_back();
  return text + " UTC";
}

}  // namespace

std::uint64_t SpotLedger::BeginSpot(const Spot& spot, std::string note,
                                    std::optional<std::int64_t> made_at) {
  // Numbers start at 1, so 0 can stand for "no spot yet" in LastSpotGlance.
  const std::uint64_t number = ++last_spot_;
  // Spots no destination waits on are forgotten; the last one stays for the tooltips.
  for (auto it = spots_.begin(); it != spots_.end();) {
    bool needed = false;
    for (const PerDestination& destination : destinations_) {
      if (destination.last_spot == it->first) needed = true;
      // Compared by the open entry's spot and not by its key, which for PSK Reporter is a report
      // number.
      for (const auto& [key, open] : destination.open) needed = needed || open.spot == it->first;
    }
    it = needed ? std::next(it) : spots_.erase(it);
  }
  // Stored after the clearing above, so a new spot is there for its destinations at least until
  // the next BeginSpot.
  spots_[number] = {made_at.value_or(clock_()), spot.callsign, spot.frequency_kilohertz,
                    std::move(note)};
  return number;
}

void SpotLedger::PskReportMade(std::uint64_t spot, const SeenCallsignResult& result,
                               bool outcomes_follow, const std::optional<std::string>& repeated,
                               std::string note) {
  Outcome outcome = PskCallOutcome(result.status, outcomes_follow);
  // Replaces the detail only of a skip; with any other word `repeated` is ignored.
  if (outcome.word == OutcomeWord::Skipped && repeated) outcome.detail = *repeated;
  Began(Destination::PskReporter, result.report, spot, outcome, std::move(note));
}

void SpotLedger::DxSummitRequestMade(std::uint64_t spot) {
  Began(Destination::DxSummit, spot, spot,
        {OutcomeWord::Waiting, "request sent, no answer yet", false});
}

void SpotLedger::DxSummitRequestWaits(std::uint64_t spot) {
  // Changes only the text: the word stays Waiting, so the totals end as they were. It needs
  // DxSummitRequestMade first, as an unknown key is ignored.
  Change(Destination::DxSummit, spot,
         {OutcomeWord::Waiting, "request not sent yet: earlier ones go first", false});
}

void SpotLedger::DxClusterSpotMade(std::uint64_t spot) {
  Began(Destination::DxCluster, spot, spot,
        {OutcomeWord::Waiting, "not sent yet: waiting for the node", false});
}

void SpotLedger::TakeDxClusterVerdict(const ClusterVerdict& verdict) {
  if (verdict.kind == ClusterVerdict::Kind::Leaving) return;
  Change(Destination::DxCluster, verdict.spot, DxClusterOutcome(verdict));
}

// Never enters the open map, so neither Change nor its hook sees this outcome, and the total is
// raised directly. The spot must still be stored, or `at` throws.
void SpotLedger::Skipped(std::uint64_t spot, Destination destination, const std::string& reason) {
  if (closed_) return;
  PerDestination& place = destinations_[Index(destination)];
  const Outcome outcome{OutcomeWord::Skipped, reason, true};
  place.last_spot = spot;
  place.last_outcome = outcome;
  ++place.totals[WordIndex(OutcomeWord::Skipped)];
  Tell(spot, destination, outcome);
  const SpotMade& made = spots_.at(spot);
  journal_.Write({made.unix_time, made.callsign, made.frequency_khz, DestinationName(destination),
                  outcome.Text()});
}

void SpotLedger::TakePskOutcome(const ReportOutcome& outcome) {
  // Some library outcomes map to nothing here, and those leave the entry open as it was.
  if (const auto mapped = PskLibraryOutcome(outcome)) {
    Change(Destination::PskReporter, outcome.report, *mapped);
  }
}

void SpotLedger::TakeDxSummitAnswer(const DxSummitAnswer& answer, int tries,
                                    std::int64_t gave_up_after_minutes) {
  Change(Destination::DxSummit, answer.spot,
         DxSummitFinalOutcome(answer.result, tries, gave_up_after_minutes));
}

void SpotLedger::DxSummitTriedAgain(std::uint64_t spot, int tries, bool goes_now) {
  if (!goes_now) return DxSummitRequestWaits(spot);
  std::string detail = "request sent, no answer yet";
  // The first try reads "request sent, no answer yet"; the third adds " (try 3)".
  if (tries > 1) detail += " (try " + std::to_string(tries) + ")";
  Change(Destination::DxSummit, spot, {OutcomeWord::Waiting, detail, false});
}

void SpotLedger::DxSummitRetrying(std::uint64_t spot, const HttpResult& result,
                                  std::int64_t seconds) {
  Change(Destination::DxSummit, spot, DxSummitRetryOutcome(result, seconds));
}

void SpotLedger::Began(Destination destination, std::uint64_t key, std::uint64_t spot,
                       const Outcome& outcome, std::string note) {
  if (closed_) return;
  PerDestination& place = destinations_[Index(destination)];
  place.last_spot = spot;
  // Every entry starts as a default Outcome counted under Waiting, because Change takes one off
  // the total of the word before. The default word must therefore be Waiting. A report refused at
  // once moves Waiting from 0 to 1 and back to 0, and adds 1 to its final word.
  place.last_outcome = Outcome{};
  ++place.totals[WordIndex(OutcomeWord::Waiting)];
  place.open[key] = {spot, place.last_outcome, std::move(note)};
  Change(destination, key, outcome);
}

// Neither the hook nor the observer may settle this same key from inside its call: `found` and
// `open` are still used after both return.
void SpotLedger::Change(Destination destination, std::uint64_t key, Outcome outcome) {
  if (closed_) return;
  PerDestination& place = destinations_[Index(destination)];
  const auto found = place.open.find(key);
  if (found == place.open.end()) return;  // not ours, or settled already
  Open& open = found->second;
  const Outcome before = open.outcome;
  // A last word after a hold or a failure (one that is retried) tells what came before it.
  if (outcome.settled && (before.word == OutcomeWord::Held || before.word == OutcomeWord::Failed) &&
      outcome.detail.find(before.detail) == std::string::npos) {
    outcome.detail += " (before that " + before.Text() + ")";
  }
  // Runs before the observer and the journal get the outcome, so both carry the added text; the
  // hook itself sees the detail without it.
  if (on_change_) outcome.detail += on_change_(destination, key, outcome);
  --place.totals[WordIndex(before.word)];
  ++place.totals[WordIndex(outcome.word)];
  open.outcome = outcome;
  // A late answer for an older spot must not replace what is shown for the newest one.
  if (place.last_spot == open.spot) place.last_outcome = outcome;
  Tell(open.spot, destination, outcome, open.note);
  if (!outcome.settled) return;

  const SpotMade& spot = spots_.at(open.spot);
  const std::string note = outcome.word == OutcomeWord::Skipped ? std::string() : open.note;
  journal_.Write({spot.unix_time, spot.callsign, spot.frequency_khz, DestinationName(destination),
                  outcome.Text() + note + spot.note});
  // Comes last because `open` refers into this entry. Once it is gone, a second answer for the key
  // finds nothing, so no second row is written.
  place.open.erase(found);
}

void SpotLedger::Tell(std::uint64_t spot, Destination destination, const Outcome& outcome,
                      const std::string& destination_note) const {
  if (!observer_) return;
  const SpotMade& made = spots_.at(spot);
  std::string note =
      outcome.word == OutcomeWord::Skipped ? std::string() : destination_note + made.note;
  observer_({spot, destination, made.unix_time, made.callsign, made.frequency_khz, outcome,
             std::move(note)});
}

void SpotLedger::CloseAll() {
  if (closed_) return;
  for (Destination destination : kAllDestinations) {
    PerDestination& place = destinations_[Index(destination)];
    // Takes the first entry each time because Change erases what it settles. The loop ends only if
    // OutcomeAtClose returns a settled outcome.
    while (!place.open.empty()) {
      const auto first = place.open.begin();
      Change(destination, first->first, OutcomeAtClose(first->second.outcome));
    }
  }
  // Set after the loop: Change returns at once when this is true, so set earlier it would leave
  // the entries in place and the loop running.
  closed_ = true;
}

bool SpotLedger::HasOpen(Destination destination) const {
  return !destinations_[Index(destination)].open.empty();
}

Glance SpotLedger::LastSpotGlance() const {
  bool went_anywhere = false;
  bool waiting = false;
  bool skipped = false;
  for (const PerDestination& place : destinations_) {
    // Counts only destinations that the newest spot reached. After "Spot again" to one
    // destination, the others still hold an older number and are passed over.
    if (place.last_spot != last_spot_ || last_spot_ == 0) continue;
    went_anywhere = true;
    switch (place.last_outcome.word) {
      case OutcomeWord::Sent: break;
      case OutcomeWord::Waiting:
      case OutcomeWord::Retrying: waiting = true; break;
      case OutcomeWord::Skipped: skipped = true; break;
      // One destination that did not take the spot outweighs the rest, so the loop stops here.
      // Below, waiting comes before skipped: one waiting and one skipped give Waiting.
      default: return Glance::NotTaken;
    }
  }
  if (!went_anywhere) return Glance::Nothing;
  if (waiting) return Glance::Waiting;
  return skipped ? Glance::Skipped : Glance::AllTaken;
}

std::u16string SpotLedger::DestinationSummary(Destination destination) const {
  const PerDestination& place = destinations_[Index(destination)];
  std::string text;
  if (!place.last_spot) {
    text = "No spot yet.";
  } else {
    // The lookup cannot miss, since BeginSpot keeps each spot that is the last one of some
    // destination.
    const SpotMade& spot = spots_.at(*place.last_spot);
    text = "Last spot: " + ToUtf8(spot.callsign) + " on " + ToUtf8(spot.frequency_khz) +
           " kHz at " + ReadableUtc(spot.unix_time) + "\r\nOutcome: " + place.last_outcome.Text();
  }
  const auto total = [&](OutcomeWord word) {
    return std::to_string(place.totals[WordIndex(word)]) + " " + std::string(WordText(word));
  };
  text += "\r\n" + ToUtf8(DestinationName(destination)) + ": " + total(OutcomeWord::Sent);
  // Sent and failed are listed even at zero, the other words only when they occurred: 3 sent and 1
  // skipped show as sent 3, skipped 1, failed 0.
  for (OutcomeWord word : {OutcomeWord::Skipped, OutcomeWord::Held, OutcomeWord::Refused}) {
    if (place.totals[WordIndex(word)] != 0) text += ", " + total(word);
  }
  text += ", " + total(OutcomeWord::Failed);
  for (OutcomeWord word : {OutcomeWord::Retrying, OutcomeWord::Waiting}) {
    if (place.totals[WordIndex(word)] != 0) text += ", " + total(word);
  }
  return FromUtf8(text);
}

}  // namespace spotwright
