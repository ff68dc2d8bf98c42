#include "spots/spot_outbox.h"

#include <algorithm>
#include <iterator>
#include <charconv>

#include "core/text.h"
#include "core/utc_text.h"
#include "journal/csv.h"
#include "journal/journal_tail.h"

namespace spotwright {

namespace {

constexpr std::size_t kColumns = 11;
constexpr std::string_view kToSend = "to send";
constexpr std::string_view kMayHaveLeft = "request may have left";
constexpr char kKept[] = "; kept in the outbox for the next start";
constexpr char kNotKept[] = "; not kept for the next start: the outbox could not be written";

// A field as it goes in: an apostrophe in front of one a spreadsheet would take for a formula,
// and of one that begins with an apostrophe itself, so that reading takes exactly one off.
std::string Field(std::string_view text) {
  const bool marked =
      !text.empty() && std::string_view("=+-@\t\r'").find(text.front()) != std::string_view::npos;
  return CsvQuoted(marked ? "'" + std::string(text) : std::string(text));
}

std::string Unmarked(const std::string& field) {
  return !field.empty() && field.front() == '\'' ? field.substr(1) : field;
}

std::optional<std::uint64_t> ParseId(std::string_view text) {
  std::uint64_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (error != std::errc() || end != text.data() + text.size() || id == 0) return std::nullopt;
  return id;
}

std::optional<OutboxEntry> ParseEntry(const std::vector<std::string>& raw) {
  if (raw.size() != kColumns) return std::nullopt;
  std::vector<std::string> fields;
  for (const std::string& field : raw) fields.push_back(Unmarked(field));
  OutboxEntry entry;
  const auto id = ParseId(fields[0]);
  const auto heard_at = ParseIsoUtc(fields[3]);
  const auto first_due = ParseIsoUtc(fields[4]);
  if (!id || !heard_at || !first_due) return std::nullopt;
  const auto named = std::find_if(
      std::begin(kAllDestinations), std::end(kAllDestinations),
      [&](Destination destination) { return fields[1] == ToUtf8(DestinationName(destination)); });
  if (named == std::end(kAllDestinations)) return std::nullopt;
  entry.destination = *named;
  if (fields[2] == kToSend) {
    entry.state = OutboxState::ToSend;
  } else if (fields[2] == kMayHaveLeft) {
    entry.state = OutboxState::MayHaveLeft;
  } else {
    return std::nullopt;
  }
  entry.id = *id;
  entry.heard_at = *heard_at;
  entry.first_due = *first_due;
  entry.callsign = FromUtf8(fields[5]);
  entry.frequency_hertz = FromUtf8(fields[6]);
  entry.frequency_khz = FromUtf8(fields[7]);
  entry.my_call = FromUtf8(fields[8]);
  entry.my_grid = FromUtf8(fields[9]);
  entry.note = fields[10];
  if (entry.callsign.empty()) return std::nullopt;
  return entry;
}

}  // namespace

std::string OutboxText(const std::vector<OutboxEntry>& entries) {
  std::string text(kOutboxHeader);
  for (const OutboxEntry& entry : entries) {
    const std::string fields[kColumns] = {
        std::to_string(entry.id),
        ToUtf8(DestinationName(entry.destination)),
        std::string(entry.state == OutboxState::ToSend ? kToSend : kMayHaveLeft),
        IsoUtcText(entry.heard_at),
        IsoUtcText(entry.first_due),
        ToUtf8(entry.callsign),
        ToUtf8(entry.frequency_hertz),
        ToUtf8(entry.frequency_khz),
        ToUtf8(entry.my_call),
        ToUtf8(entry.my_grid),
        entry.note};
    for (std::size_t i = 0; i < kColumns; ++i) {
      if (i != 0) text += ',';
      text += Field(fields[i]);
    }
    text += "\r\n";
  }
  return text;
}

std::vector<OutboxEntry> ParseOutbox(std::string_view text) {
  std::vector<OutboxEntry> entries;
  const auto records = ParseCsv(text);
  if (!records) return entries;
  for (const auto& record : *records) {
    if (auto entry = ParseEntry(record)) {
      const bool known = std::any_of(entries.begin(), entries.end(),
                                     [&](const OutboxEntry& e) { return e.id == entry->id; });
      if (!known) entries.push_back(std::move(*entry));
    }
  }
  return entries;
}

std::vector<OutboxEntry> SpotOutbox::Load() {
  // A copy left by a rewrite that a crash cut short never took the file's place.
  files_.Remove(copy_path_);
  const std::optional<std::string> text = files_.Read(path_);
  unreadable_ = !text;
  entries_ = text ? ParseOutbox(*text) : std::vector<OutboxEntry>();
  for (const OutboxEntry& entry : entries_) next_id_ = std::max(next_id_, entry.id + 1);
  written_ = !unreadable_;
  return entries_;
}

std::uint64_t SpotOutbox::Add(OutboxEntry entry) {
  entry.id = next_id_++;
  entries_.push_back(std::move(entry));
  Write();
  return entries_.back().id;
}

void SpotOutbox::Bind(std::uint64_t id, Destination destination, std::uint64_t key) {
  keys_[{destination, key}] = id;
}

void SpotOutbox::Remove(const std::vector<std::uint64_t>& ids) {
  const auto before = entries_.size();
  std::erase_if(entries_, [&](const OutboxEntry& entry) {
    return std::find(ids.begin(), ids.end(), entry.id) != ids.end();
  });
  std::erase_if(keys_, [&](const auto& key) {
    return std::find(ids.begin(), ids.end(), key.second) != ids.end();
  });
  if (entries_.size() != before) Write();
}

void SpotOutbox::HandingOver(std::uint64_t spot, Destination destination) {
  const auto id = Bound(destination, spot);
  const auto entry = id ? Find(*id) : entries_.end();
  if (entry == entries_.end() || entry->state == OutboxState::MayHaveLeft) return;
  entry->state = OutboxState::MayHaveLeft;
  Write();
}

std::string SpotOutbox::OutcomeChanged(Destination destination, std::uint64_t key,
                                       const Outcome& outcome) {
  const auto id = Bound(destination, key);
  const auto entry = id ? Find(*id) : entries_.end();
  if (entry == entries_.end()) return {};
  if (!outcome.settled) {
    // Waiting for its next try: the request that was out surely did not arrive.
    if (destination != Destination::PskReporter && outcome.word == OutcomeWord::Retrying &&
        entry->state == OutboxState::MayHaveLeft) {
      entry->state = OutboxState::ToSend;
      Write();
    }
    return {};
  }
  keys_.erase({destination, key});
  const bool final = destination == Destination::PskReporter
                         ? outcome.word == OutcomeWord::Sent || outcome.word == OutcomeWord::Refused
                         : entry->state == OutboxState::MayHaveLeft;
  if (final) {
    entries_.erase(entry);
    Write();
    return {};
  }
  return written_ ? kKept : kNotKept;
}

void SpotOutbox::Write() {
  if (unreadable_) {
    written_ = false;
    return;
  }
  written_ =
      files_.WriteThrough(copy_path_, OutboxText(entries_)) && files_.Replace(copy_path_, path_);
  if (!written_) files_.Remove(copy_path_);
}

std::vector<OutboxEntry>::iterator SpotOutbox::Find(std::uint64_t id) {
  return std::find_if(entries_.begin(), entries_.end(),
                      [id](const OutboxEntry& entry) { return entry.id == id; });
}

std::optional<std::uint64_t> SpotOutbox::Bound(Destination destination, std::uint64_t key) const {
  const auto found = keys_.find({destination, key});
  if (found == keys_.end()) return std::nullopt;
  return found->second;
}

}  // namespace spotwright
