// The spot history: one line per spot and destination, this session's spots as the ledger tells
// their outcomes (each line follows its outcome as it changes) after the earlier ones read from
// the journal's end at start-up. At most kMostLines are kept; the oldest go first. Shown newest
// first, whole or filtered, in the spot history window; lives on the window's thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "journal/journal_tail.h"
#include "spots/spot_ledger.h"
#include "spots/spot_outcome.h"

namespace spotwright {

struct HistoryLine {
  std::uint64_t id = 0;        // the line's own number, in the order the lines came
  std::int64_t unix_time = 0;  // when the spot was made
  std::string callsign;        // as the spot had it (UTF-8)
  std::string frequency_khz;   // as the journal writes it, "14230.5"
  std::string destination;     // "PSK Reporter" or "DX Summit"
  std::string outcome;         // "sent: HTTP 200", "failed: timed out", ...
  // This session's spot the line is of; none for a line read from the journal.
  std::optional<std::uint64_t> spot;
};

enum class HistoryFilter { All, FailedOrRefused, Skipped };

// The list's columns: UTC time, callsign, frequency in MHz, band, destination, outcome.
inline constexpr std::size_t kHistoryColumnCount = 6;
inline constexpr std::array<std::u16string_view, kHistoryColumnCount> kHistoryColumns = {
    u"UTC", u"Callsign", u"MHz", u"Band", u"Destination", u"Outcome"};

// The line's cells in the columns' order: "2026-12-15 16:15:08", "VK2XYZ", "14.2305", "20m",
// "DX Summit", "failed: timed out". The band is empty for a frequency on no band.
std::array<std::u16string, kHistoryColumnCount> HistoryCells(const HistoryLine& line);

// The outcome's first word ("sent", "failed", ...), by which the filters go.
std::string_view OutcomeWordOf(const HistoryLine& line);

// Whether the filter shows the line: all of them, those whose outcome failed or was refused, or
// those skipped; and only those whose callsign holds `search` (letter case aside; an empty
// search holds every callsign).
bool HistoryShows(const HistoryLine& line, HistoryFilter filter, std::u16string_view search);

// The lines as CSV text (RFC 4180, CRLF, a cell a spreadsheet would take for a formula with an
// apostrophe in front), under the header "utc,callsign,frequency_mhz,band,destination,outcome".
std::string HistoryCsv(const std::vector<const HistoryLine*>& lines);

class SpotHistory {
 public:
  static constexpr std::size_t kMostLines = 1000;

  // The rows read from the journal's end at start-up, as the file has them (oldest first). A
  // cell the journal wrote with an apostrophe in front ("'=CMD") is read without it.
  void TakeJournal(const std::vector<JournalRow>& rows);
  // Why the journal's earlier spots are not shown (the journal off or unreadable at start-up);
  // empty when they are.
  void SetNotice(std::u16string notice) { notice_ = std::move(notice); }
  const std::u16string& notice() const { return notice_; }

  // An outcome of this session's spot changed: its line comes, or follows the change (a DX
  // Summit spot tried again reads "retrying in 30 s: ..." until its last word), worded as its
  // journal row is, a switched-off gate's note included.
  void Take(const LedgerChange& change);

  // The lines the filter shows, newest first (by the time of the spot, then the latest line).
  std::vector<const HistoryLine*> Lines(HistoryFilter filter, std::u16string_view search) const;
  // The line with that id while it is kept.
  const HistoryLine* Find(std::uint64_t id) const;
  std::size_t size() const { return lines_.size(); }
  // Grows with every change, so that a view can tell whether it is behind.
  std::uint64_t revision() const { return revision_; }

 private:
  void Add(HistoryLine line);
  HistoryLine* LineWithId(std::uint64_t id);

  std::deque<HistoryLine> lines_;  // in the order they came: ids without gaps
  std::uint64_t next_id_ = 1;
  // This session's lines: by spot number and destination, to the line's id (which may have gone
  // past the bound since).
  std::map<std::pair<std::uint64_t, Destination>, std::uint64_t> session_;
  std::u16string notice_;
  std::uint64_t revision_ = 0;
};

}  // namespace spotwright
