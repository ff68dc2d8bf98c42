// The outcomes of the spots made since start, per destination: kept open until the last word
// about them is known, then written to the spot journal. Lives on the window's thread only;
// answers from other threads reach it through the window's messages.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "journal/spot_journal.h"
#include "spots/spot.h"
#include "spots/spot_outcome.h"

namespace spotwright {

// The last spot at a glance: nothing to tell (no spot yet, or none went to a destination),
// still waiting for an answer, taken by every destination it went to, not taken by one, or
// skipped on purpose by one (and taken by the others).
enum class Glance { Nothing, Waiting, AllTaken, NotTaken, Skipped };

// One destination's outcome of one spot as it is now: told to the ledger's observer each time
// it changes, from the first word on (the spot history follows the spots so).
struct LedgerChange {
  std::uint64_t spot = 0;
  Destination destination = Destination::PskReporter;
  std::int64_t unix_time = 0;  // when the spot was made
  std::u16string callsign;
  std::u16string frequency_khz;
  Outcome outcome;
  // What the spot's journal rows say after the outcome (see BeginSpot); empty for a skip.
  std::string note;
};

class SpotLedger {
 public:
  using Clock = std::function<std::int64_t()>;  // seconds since 1970, UTC

  SpotLedger(SpotJournal& journal, Clock clock) : journal_(journal), clock_(std::move(clock)) {}

  // Who is told of every change of an outcome (none: nobody).
  void SetObserver(std::function<void(const LedgerChange&)> observer) {
    observer_ = std::move(observer);
  }
  // Told of each change of an open outcome before it is kept (and, for a last word, before its
  // row is written); what it returns is added to the outcome's detail.
  using OutcomeChange =
      std::function<std::string(Destination destination, std::uint64_t key, const Outcome&)>;

  SpotLedger(SpotJournal& journal, Clock clock, OutcomeChange on_change)
      : journal_(journal), clock_(std::move(clock)), on_change_(std::move(on_change)) {}

  // A spot being made; returns its number. `note` follows the outcome in each of its rows that
  // is not a skip (a gate switched off let it through). `made_at`, when given, is when it was
  // made (one handed over again after Spotwright stopped), else now.
  std::uint64_t BeginSpot(const Spot& spot, std::string note = {},
                          std::optional<std::int64_t> made_at = std::nullopt);
  // When spot `spot` (one with an open outcome, or the last one) was made.
  std::int64_t MadeAt(std::uint64_t spot) const { return spots_.at(spot).unix_time; }
  // The spot's seen-callsign report with the number and status it got. The library's refusal of
  // a station it had on the band within the hour is its etiquette, not a fault: a quiet skip,
  // "skipped: already reported at 12:03Z" (`repeated`, when it is known when). `note` follows
  // each of the report's rows that is not a skip (the report went without a locator).
  void PskReportMade(std::uint64_t spot, const SeenCallsignResult& result, bool outcomes_follow,
                     const std::optional<std::string>& repeated = std::nullopt,
                     std::string note = {});
  void DxSummitRequestMade(std::uint64_t spot);
  // The spot's request waits for earlier ones to end, or to be tried again, before it goes.
  void DxSummitRequestWaits(std::uint64_t spot);
  // The spot's request went out again (its `tries`th), or after waiting.
  void DxSummitTriedAgain(std::uint64_t spot, int tries, bool goes_now);
  // The spot surely did not arrive and is tried again in `seconds`.
  void DxSummitRetrying(std::uint64_t spot, const HttpResult& result, std::int64_t seconds);
  // The spot went to the DX cluster node's session: waiting for the node from now on.
  void DxClusterSpotMade(std::uint64_t spot);
  // What the session told of the spot (a Leaving changes nothing the operator reads).
  void TakeDxClusterVerdict(const ClusterVerdict& verdict);
  // The spot was not sent to a ticked destination, on purpose: written at once as
  // "skipped: <reason>".
  void Skipped(std::uint64_t spot, Destination destination, const std::string& reason);

  void TakePskOutcome(const ReportOutcome& outcome);
  // The answer to the spot's request, final; after `tries` requests, given up when
  // `gave_up_after_minutes` is not 0.
  void TakeDxSummitAnswer(const DxSummitAnswer& answer, int tries = 1,
                          std::int64_t gave_up_after_minutes = 0);

  // Writes every open outcome with what is known now; anything arriving later is dropped.
  void CloseAll();

  bool HasOpen(Destination destination) const;
  // CloseAll ran: the last rows are written, and no spot may go out any more.
  bool closed() const { return closed_; }
  // The journal the settled outcomes go to, for what the view tells about it.
  const SpotJournal& journal() const { return journal_; }
  Glance LastSpotGlance() const;
  // Lines for the destination's tooltip: its last spot, when, its outcome, and the totals.
  std::u16string DestinationSummary(Destination destination) const;

 private:
  struct SpotMade {
    std::int64_t unix_time = 0;
    std::u16string callsign;
    std::u16string frequency_khz;
    std::string note;
  };
  struct Open {
    std::uint64_t spot = 0;
    Outcome outcome;
    std::string note;  // this destination's, before the spot's
  };
  struct PerDestination {
    std::map<std::uint64_t, Open> open;  // by spot number (DX Summit) or report number (PSK)
    std::optional<std::uint64_t> last_spot;
    Outcome last_outcome;
    std::array<int, kOutcomeWords> totals{};  // spots by their present word
  };

  static std::size_t Index(Destination destination) {
    return static_cast<std::size_t>(destination);
  }
  void Began(Destination destination, std::uint64_t key, std::uint64_t spot, const Outcome& outcome,
             std::string note = {});
  void Change(Destination destination, std::uint64_t key, Outcome outcome);
  void Tell(std::uint64_t spot, Destination destination, const Outcome& outcome,
            const std::string& note = {}) const;

  SpotJournal& journal_;
  Clock clock_;
  OutcomeChange on_change_;
  std::map<std::uint64_t, SpotMade> spots_;  // only those with an open outcome, and the last one
  std::uint64_t last_spot_ = 0;
  std::array<PerDestination, kDestinations> destinations_;
  bool closed_ = false;
  std::function<void(const LedgerChange&)> observer_;
};

}  // namespace spotwright
