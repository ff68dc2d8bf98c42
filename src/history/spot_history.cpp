/*
 * Keeps a bounded list of spot lines and turns them into table cells, filtered views and CSV.
 * Journal rows and ledger changes both enter through Add, which numbers the line, drops the oldest
 * beyond the limit and raises the revision. A later change for the same spot and destination is
 * matched through the session map and rewrites its line's outcome in place. Because ids run
 * without gaps, a line is found from its id by subtraction. Views hold pointers into the list, not
 * copies.
 */
#include "history/spot_history.h"

#include <algorithm>

#include "core/text.h"
#include "core/user_error.h"
#include "core/utc_text.h"
#include "journal/csv.h"
#include "spots/number_format.h"
#include "spots/spot.h"

namespace spotwright {

namespace {

// The journal puts an apostrophe before a cell a spreadsheet would take for a formula.
std::string WithoutFormulaGuard(std::string cell) {
  // Only an apostrophe followed by a formula character is removed: "'=CMD" becomes "=CMD", while
  // "'AB" stays whole.
  if (cell.size() >= 2 && cell[0] == '\'' &&
      std::string_view("=+-@\t\r").find(cell[1]) != std::string_view::npos) {
    cell.erase(0, 1);
  }
  return cell;
}

std::optional<long double> Kilohertz(const std::string& text) {
  try {
    return ParseFloat(Ascii(text));
  } catch (const UserError&) {
    return std::nullopt;
  }
}

// "14.2305" for "14230.5"; a text that is no number as it is.
std::u16string Megahertz(const std::string& kilohertz) {
  const auto value = Kilohertz(kilohertz);
  return value ? FormatGeneral(*value / 1000) : FromUtf8(kilohertz);
}

std::string Band(const std::string& kilohertz) {
  const auto value = Kilohertz(kilohertz);
  if (!value) return {};
  return BandOfHertz(*value * 1000).value_or("");
}

// "2026-12-15 16:15:08".
std::string ReadableUtc(std::int64_t unix_time) {
  std::string text = IsoUtcText(unix_time);
  text[10] = ' ';
  text.pop_back();
  return text;
}

std::u16string Upper(std::u16string_view text) {
  std::u16string upper(text);
  for (char16_t& c : upper) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return upper;
}

}  // namespace

std::array<std::u16string, kHistoryColumnCount> HistoryCells(const HistoryLine& line) {
  return {FromUtf8(ReadableUtc(line.unix_time)),
          FromUtf8(line.callsign),
          Megahertz(line.frequency_khz),
          FromUtf8(Band(line.frequency_khz)),
          FromUtf8(line.destination),
          FromUtf8(line.outcome)};
}

std::string_view OutcomeWordOf(const HistoryLine& line) {
  const std::string_view outcome = line.outcome;
  // Without a colon, find gives npos and the whole outcome is the word.
  return outcome.substr(0, std::min(outcome.find(':'), outcome.size()));
}

bool HistoryShows(const HistoryLine& line, HistoryFilter filter, std::u16string_view search) {
  const std::string_view word = OutcomeWordOf(line);
  switch (filter) {
    case HistoryFilter::All: break;
    case HistoryFilter::FailedOrRefused:
      if (word != "failed" && word != "refused") return false;
      break;
    case HistoryFilter::Skipped:
      if (word != "skipped") return false;
      break;
  }
  const std::u16string wanted = Upper(Trim(search));
  return Upper(FromUtf8(line.callsign)).find(wanted) != std::u16string::npos;
}

std::string HistoryCsv(const std::vector<const HistoryLine*>& lines) {
  std::string text =
      CsvRecord({"utc", "callsign", "frequency_mhz", "band", "destination", "outcome"});
  for (const HistoryLine* line : lines) {
    const auto cells = HistoryCells(*line);
    text += CsvRecord({IsoUtcText(line->unix_time), line->callsign, ToUtf8(cells[2]),
                       ToUtf8(cells[3]), line->destination, line->outcome});
  }
  return text;
}

void SpotHistory::TakeJournal(const std::vector<JournalRow>& rows) {
  // Of 1200 rows the first 200 are skipped, as Add would only drop them again.
  const std::size_t first = rows.size() > kMostLines ? rows.size() - kMostLines : 0;
  for (std::size_t i = first; i < rows.size(); ++i) {
    const JournalRow& row = rows[i];
    Add({0, row.unix_time, WithoutFormulaGuard(row.callsign),
         WithoutFormulaGuard(row.frequency_khz), row.destination, row.outcome, std::nullopt});
  }
}

void SpotHistory::Take(const LedgerChange& change) {
  const auto key = std::pair{change.spot, change.destination};
  const auto known = session_.find(key);
  if (known != session_.end()) {
    if (HistoryLine* line = LineWithId(known->second)) {
      line->outcome = change.outcome.Text() + change.note;
      ++revision_;
      return;
    }
    session_.erase(known);  // gone past the bound; its later words are not shown
    return;
  }
  Add({0, change.unix_time, ToUtf8(change.callsign), ToUtf8(change.frequency_khz),
       ToUtf8(DestinationName(change.destination)), change.outcome.Text() + change.note,
       change.spot});
  // Add trims from the front, so the line just added is still the last and carries the id Add gave
  // it.
  session_[key] = lines_.back().id;
}

void SpotHistory::Add(HistoryLine line) {
  // The caller's id is overwritten here. LineWithId relies on lines being numbered in turn as they
  // are appended and removed only from the front.
  line.id = next_id_++;
  lines_.push_back(std::move(line));
  while (lines_.size() > kMostLines) lines_.pop_front();
  ++revision_;
}

const HistoryLine* SpotHistory::Find(std::uint64_t id) const {
  return const_cast<SpotHistory*>(this)->LineWithId(id);
}

HistoryLine* SpotHistory::LineWithId(std::uint64_t id) {
  // With ids 201 to 1200 kept, id 205 is at index 4, while id 200 has been dropped and gives null.
  // The empty check must come first, as front() and back() need a line.
  if (lines_.empty() || id < lines_.front().id || id > lines_.back().id) return nullptr;
  return &lines_[static_cast<std::size_t>(id - lines_.front().id)];
}

// The pointers last as long as their lines are kept: appending to the deque moves no line, but
// dropping one from the front ends its pointer, so ask again once the revision has changed.
std::vector<const HistoryLine*> SpotHistory::Lines(HistoryFilter filter,
                                                   std::u16string_view search) const {
  std::vector<const HistoryLine*> shown;
  for (const HistoryLine& line : lines_) {
    if (HistoryShows(line, filter, search)) shown.push_back(&line);
  }
  // The id settles equal times, so lines of the same second keep a fixed order, which std::sort
  // alone does not promise.
  std::sort(shown.begin(), shown.end(), [](const HistoryLine* a, const HistoryLine* b) {
    return a->unix_time != b->unix_time ? a->unix_time > b->unix_time : a->id > b->id;
  });
  return shown;
}

}  // namespace spotwright
