/*
 * Turns entries into CSV text and holds that text until the file accepts it. Write adds a row to
 * one buffer and TryWrite hands the whole buffer to the file, emptying it only on success, so a
 * later attempt sends the same rows in the same order. Close makes the last attempt, diverts what
 * is left to a second file and reports losses. The row count and the buffer must change together,
 * since the count decides whether there is anything to send.
 */
#include "journal/spot_journal.h"

#include <utility>

#include "core/settings_values.h"
#include "core/text.h"
#include "journal/csv.h"
#include "core/utc_text.h"

namespace spotwright {

namespace {

// The part of a path after its last folder separator.
std::u16string_view FileNameOf(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// `name` in the folder of `path`.
std::u16string BesidePath(std::u16string_view path, std::u16string_view name) {
  // Splits at the same separators as JournalFileWin::Beside, so the path named in the closing
  // message matches the file that was written.
  const std::size_t slash = path.find_last_of(u"\\/");
  std::u16string beside(slash == std::u16string_view::npos ? std::u16string_view()
                                                           : path.substr(0, slash + 1));
  return beside + std::u16string(name);
}

// "1 row" or "3 rows".
std::string Rows(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " row" : " rows");
}

// "1 journal row" or "3 journal rows".
std::string JournalRows(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " journal row" : " journal rows");
}

// What a failed write says about the file: "is held by another program" or "cannot be written
// (Access is denied.)".
std::string FailureText(const JournalWriteFailure& failure) {
  if (failure.held_by_another_program) return "is held by another program";
  return "cannot be written (" + failure.reason + ")";
}

}  // namespace

std::string JournalLine(const JournalEntry& entry) {
  // The order of the fields must match kJournalHeader and the positions ParseJournalTail reads,
  // with the time first.
  return CsvRecord({IsoUtcText(entry.unix_time), ToUtf8(entry.callsign),
                    ToUtf8(entry.frequency_khz), ToUtf8(entry.destination), entry.outcome});
}

std::u16string UnwrittenJournalName(std::int64_t unix_time) {
  // "2026-12-15T16:15:08Z" without the dashes and colons, which a file name cannot hold.
  std::string stamp;
  for (const char c : IsoUtcText(unix_time)) {
    if (c != '-' && c != ':') stamp += c;
  }
  return u"Spotwright-spots-unwritten-" + FromUtf8(stamp) + u".csv";
}

bool ReadJournalEnabled(ProfileFile& profile) {
  return ParseBool(profile.ReadString(u"Journal", u"Enabled", u"")) != false;
}

void SpotJournal::Write(const JournalEntry& entry) {
  if (!enabled()) return;
  // A full queue first tries to make room, so that no row is dropped that the file would take.
  if (rows_waiting_ >= kMostJournalRowsWaiting) TryWrite();
  // Still full means that the attempt failed. The new row is the one dropped; the 10000 older ones
  // stay.
  if (rows_waiting_ >= kMostJournalRowsWaiting) {
    ++rows_dropped_;
    return;
  }
  rows_ += JournalLine(entry);
  ++rows_waiting_;
  TryWrite();
}

void SpotJournal::Retry() {
  // Tests the file and not enabled(), so rows that were queued before a switch-off still get
  // written.
  if (file_ != nullptr) TryWrite();
}

void SpotJournal::TryWrite() {
  if (rows_waiting_ == 0) return;
  // Callers make sure that file_ is not null. Keeping all of rows_ after a failure relies on
  // Append being all or nothing; a partial write would put rows in twice at the next attempt.
  if (auto failure = file_->Append(kJournalHeader, rows_)) {
    failure_ = std::move(failure);
    return;
  }
  // failure_ is left as it is, so Close can still give the reason for rows dropped earlier.
  rows_.clear();
  rows_waiting_ = 0;
}

// "Spotwright-spots.csv is held by another program".
std::string SpotJournal::Problem() const {
  std::string text = ToUtf8(FileNameOf(path_));
  return failure_ ? text + " " + FailureText(*failure_) : text + " could not be written";
}

std::optional<std::u16string> SpotJournal::WaitingText() const {
  const std::string most = " (at most " + std::to_string(kMostJournalRowsWaiting) + " rows wait)";
  if (rows_waiting_ != 0) {
    std::string text = JournalRows(rows_waiting_) + " waiting: " + Problem();
    if (rows_dropped_ != 0) text += "; " + std::to_string(rows_dropped_) + " more dropped" + most;
    return FromUtf8(text);
  }
  // Reached once the queue has drained. The count of dropped rows goes back to zero only in Close,
  // so this text stays until then.
  if (rows_dropped_ != 0) {
    return FromUtf8(JournalRows(rows_dropped_) + " dropped while " + ToUtf8(FileNameOf(path_)) +
                    " could not be written" + most);
  }
  return std::nullopt;
}

std::optional<std::string> SpotJournal::Close(std::int64_t unix_now) {
  if (file_ == nullptr) return std::nullopt;
  TryWrite();
  // Taken out and reset together, so a second Close finds nothing to write or report. Problem()
  // still works afterwards, as it uses only path_ and failure_.
  const std::size_t dropped = std::exchange(rows_dropped_, 0);
  const std::size_t waiting = std::exchange(rows_waiting_, 0);
  const std::string rows = std::exchange(rows_, std::string());
  const std::string problem = Problem();
  std::optional<JournalWriteFailure> beside_failed;
  std::string beside_path;
  if (waiting != 0) {
    const std::u16string name = UnwrittenJournalName(unix_now);
    beside_path = ToUtf8(BesidePath(path_, name));
    const std::unique_ptr<JournalFile> beside = file_->Beside(name);
    beside_failed = beside ? beside->Append(kJournalHeader, rows)
                           : JournalWriteFailure{false, "it could not be made"};
  }
  // With 2 rows dropped and 5 waiting, 2 are lost if the second file took the rows and 7 if it did
  // not. When nothing is lost no message is made, even if rows went to the second file.
  const std::size_t lost = dropped + (beside_failed ? waiting : 0);
  if (lost == 0) return std::nullopt;

  std::string message = Rows(lost) + " of the spot journal \"" + ToUtf8(path_) + "\" " +
                        (lost == 1 ? "was" : "were") + " lost.\r\n\r\n";
  if (dropped != 0) {
    message += Rows(dropped) + " came while " + std::to_string(kMostJournalRowsWaiting) +
               " were waiting already, as " + problem + ". ";
  }
  if (beside_failed) {
    message += Rows(waiting) + " waited, as " + problem + ", and could not go to \"" + beside_path +
               "\" either: " + beside_failed->reason;
  } else if (waiting != 0) {
    message += "The " + Rows(waiting) + " that waited are in \"" + beside_path + "\".";
  }
  while (!message.empty() && message.back() == ' ') message.pop_back();
  return message;
}

}  // namespace spotwright
