// The spot journal: Spotwright-spots.csv beside the settings file, one line per destination per
// spot once that destination's outcome is known. The file is only ever appended to. While it
// cannot be written (a spreadsheet holds it open, say), its rows wait in memory, in order, and
// go in as soon as it takes them again; rows still waiting at close go to a new file beside it.
// No row is lost without the operator being told.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/profile.h"

namespace spotwright {

inline constexpr std::u16string_view kJournalFileName = u"Spotwright-spots.csv";
inline constexpr std::string_view kJournalHeader =
    "utc,callsign,frequency_khz,destination,outcome\r\n";
// How many rows may wait in memory for the file; a row past that is dropped and counted.
inline constexpr std::size_t kMostJournalRowsWaiting = 10000;

// Why a file could not be written.
struct JournalWriteFailure {
  bool held_by_another_program = false;  // another program has it open without write sharing
  std::string reason;                    // the system's words (UTF-8)
};

// Where the lines go.
class JournalFile {
 public:
  virtual ~JournalFile() = default;
  // Appends `lines` at the end of the file, `header` first when the file is new or empty, all
  // or nothing. Returns nothing when written, else why it could not be.
  virtual std::optional<JournalWriteFailure> Append(std::string_view header,
                                                    std::string_view lines) = 0;
  // A file of the same kind in the same folder, named `name`.
  virtual std::unique_ptr<JournalFile> Beside(std::u16string_view name) const = 0;
};

struct JournalEntry {
  std::int64_t unix_time = 0;  // when the spot was made
  std::u16string callsign;
  std::u16string frequency_khz;
  std::u16string_view destination;  // "PSK Reporter" or "DX Summit"
  std::string outcome;              // "sent: ...", "held: ...", "refused: ...", "failed: ..."
};

// One line of the file, CRLF included.
std::string JournalLine(const JournalEntry& entry);

// "Spotwright-spots-unwritten-20261215T161508Z.csv": where the rows go that the journal did not
// take before the close at that time.
std::u16string UnwrittenJournalName(std::int64_t unix_time);

// [Journal] Enabled of the settings file: on unless it reads False. Written only by the spotting
// settings dialog.
bool ReadJournalEnabled(ProfileFile& profile);

class SpotJournal {
 public:
  // `file` null: the journal is switched off and writes nothing. `path` is the file's full path,
  // for the messages to the operator.
  SpotJournal(JournalFile* file, std::u16string path) : file_(file), path_(std::move(path)) {}

  // Switched off or on again while Spotwright runs ([Journal] Enabled changed): rows come in
  // only while it is on. Rows that wait already still go to the file (or beside it at close).
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool enabled() const { return file_ != nullptr && enabled_; }

  // Adds the row after those waiting and writes them all, in order, if the file takes them.
  void Write(const JournalEntry& entry);
  // Tries the waiting rows again.
  void Retry();
  std::size_t RowsWaiting() const { return rows_waiting_; }
  std::size_t RowsDropped() const { return rows_dropped_; }
  // While rows wait (or were dropped): "3 journal rows waiting: Spotwright-spots.csv is held by
  // another program", for the tooltips.
  std::optional<std::u16string> WaitingText() const;
  // At close, once no more rows come: the waiting rows go to the journal if it takes them now,
  // else to UnwrittenJournalName(unix_now) beside it. Returns the message for the operator when
  // rows were lost after all (that file failed too, or rows were dropped past the bound).
  std::optional<std::string> Close(std::int64_t unix_now);

 private:
  void TryWrite();
  std::string Problem() const;

  JournalFile* file_;
  bool enabled_ = true;
  std::u16string path_;
  std::string rows_;  // the rows waiting, each ended by CRLF, oldest first
  std::size_t rows_waiting_ = 0;
  std::size_t rows_dropped_ = 0;
  std::optional<JournalWriteFailure> failure_;  // the last attempt's, while rows wait
};

}  // namespace spotwright
