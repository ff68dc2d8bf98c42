// The spot journal: Spotwright-spots.csv beside the settings file, one line per destination per
// spot once that destination's outcome is known. The file is only ever appended to. When it
// cannot be written, the operator is told once per run and spotting goes on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/profile.h"

namespace spotwright {

inline constexpr std::u16string_view kJournalFileName = u"Spotwright-spots.csv";
inline constexpr std::string_view kJournalHeader = "utc,callsign,frequency_khz,destination,outcome\r\n";

// Where the lines go.
class JournalFile {
 public:
  virtual ~JournalFile() = default;
  // Appends `lines` at the end of the file, `header` first when the file is new or empty.
  // Returns nothing when written, else the reason (UTF-8) it could not be.
  virtual std::optional<std::string> Append(std::string_view header, std::string_view lines) = 0;
};

struct JournalEntry {
  std::int64_t unix_time = 0;    // when the spot was made
  std::u16string callsign;
  std::u16string frequency_khz;
  std::u16string_view destination;  // "PSK Reporter" or "DX Summit"
  std::string outcome;           // "sent: ...", "held: ...", "refused: ...", "failed: ..."
};

// One line of the file, CRLF included.
std::string JournalLine(const JournalEntry& entry);

// [Journal] Enabled of the settings file: on unless it reads False. Only read, never written.
bool ReadJournalEnabled(ProfileFile& profile);

class SpotJournal {
 public:
  // `file` null: the journal is switched off and writes nothing. `path` names the file in the
  // message to the operator.
  SpotJournal(JournalFile* file, std::u16string path) : file_(file), path_(std::move(path)) {}

  void Write(const JournalEntry& entry);
  // After the first failed write: the message for the operator (UTF-8), handed out once per run.
  std::optional<std::string> TakeFailureMessage();

 private:
  JournalFile* file_;
  std::u16string path_;
  std::optional<std::string> failure_message_;
  bool failure_reported_ = false;
};

}  // namespace spotwright
