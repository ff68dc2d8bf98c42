#include "journal/spot_journal.h"

#include "core/settings_values.h"
#include "core/text.h"
#include "journal/csv.h"
#include "core/utc_text.h"

namespace spotwright {

std::string JournalLine(const JournalEntry& entry) {
  return CsvRecord({IsoUtcText(entry.unix_time), ToUtf8(entry.callsign), ToUtf8(entry.frequency_khz),
                    ToUtf8(entry.destination), entry.outcome});
}

bool ReadJournalEnabled(ProfileFile& profile) {
  return ParseBool(profile.ReadString(u"Journal", u"Enabled", u"")) != false;
}

void SpotJournal::Write(const JournalEntry& entry) {
  if (file_ == nullptr) return;
  const auto failure = file_->Append(kJournalHeader, JournalLine(entry));
  if (!failure || failure_reported_ || failure_message_) return;
  failure_message_ = "Spotwright cannot write its spot journal \"" + ToUtf8(path_) + "\".\r\n\r\n" +
                     *failure +
                     "\r\n\r\nSpotting goes on; the outcomes of spots are not written down while "
                     "this lasts. This message comes once per run. To switch the journal off, "
                     "put Enabled=False in the [Journal] section of Spotwright.ini.";
}

std::optional<std::string> SpotJournal::TakeFailureMessage() {
  if (!failure_message_) return std::nullopt;
  failure_reported_ = true;
  auto message = std::move(failure_message_);
  failure_message_.reset();
  return message;
}

}  // namespace spotwright
