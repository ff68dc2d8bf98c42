/*
 * Keeps the spots that still have to go out in a CSV file, so that a stop of the program does not
 * lose them. Load takes hold of the file and fills the list; from then on each change to the list
 * writes the whole of it again, by way of a finished copy. Bind ties an entry to the key under
 * which its outcome is followed, and OutcomeChanged uses that tie to drop the entry or leave it
 * for the next start. The result of the last write decides what the operator is told about it.
 */
#include "spots/spot_outbox.h"

#include <algorithm>
#include <iterator>
#include <charconv>
#include <set>

#include "core/text.h"
#include "core/utc_text.h"
#include "journal/csv.h"
#include "journal/journal_tail.h"

namespace spotwright {

namespace {

// Has to match the array in OutboxText and the indexes in ParseEntry; a record with any other
// number of fields is not read.
constexpr std::size_t kColumns = 11;
// These two words are part of the file format: reading compares them exactly, so a changed word
// makes lines already on the disk unreadable.
constexpr std::string_view kToSend = "to send";
constexpr std::string_view kMayHaveLeft = "request may have left";
// This text and the three after it are returned by OutcomeChanged to be joined to an outcome's
// detail, hence the leading semicolon.
constexpr char kKept[] = "; kept in the outbox for the next start";
constexpr char kNotKept[] = "; not kept for the next start: the outbox could not be written";
constexpr char kNotKeptHeld[] =
    "; not kept for the next start: the outbox is held by another program (another Spotwright "
    "using this folder?)";
constexpr char kNotTakenOut[] =
    "; but it could not be taken out of the outbox (the file could not be written), so the next "
    "start may send it again";

// A field as it goes in: an apostrophe in front of one a spreadsheet would take for a formula,
// and of one that begins with an apostrophe itself, so that reading takes exactly one off.
std::string Field(std::string_view text) {
  const bool marked =
      !text.empty() && std::string_view("=+-@\t\r'").find(text.front()) != std::string_view::npos;
  return CsvQuoted(marked ? "'" + std::string(text) : std::string(text));
}

// Undoes Field: "-7" is stored as "'-7" and comes back as "-7", while "'a" is stored as "''a" and
// comes back as "'a".
std::string Unmarked(const std::string& field) {
  return !field.empty() && field.front() == '\'' ? field.substr(1) : field;
}

std::optional<std::uint64_t> ParseId(std::string_view text) {
  std::uint64_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // The whole text must be a number above zero: "12x" stops early, an empty text or one too large
  // for 64 bits gives an error, and "0" is refused.
  if (error != std::errc() || end != text.data() + text.size() || id == 0) return std::nullopt;
  return id;
}

// All or nothing: one bad id, time, destination or state rejects the record. Of the remaining
// fields only the callsign must not be empty.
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

// The order of the array is the column order that ParseEntry reads back. An empty list gives the
// header alone.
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

namespace {

bool IsHeader(const std::vector<std::string>& record) {
  std::string line;
  for (const std::string& field : record) line += (line.empty() ? "" : ",") + field;
  // The line end is added because the header constant includes one.
  return line + "\r\n" == kOutboxHeader;
}

// An entry's content: all but its id and its state.
std::string ContentOf(OutboxEntry entry) {
  // Id and state get fixed values, so the same spot listed once as to send and once as may have
  // left gives equal text and is found as a repeat.
  entry.id = 1;
  entry.state = OutboxState::ToSend;
  return OutboxText({entry});
}

}  // namespace

OutboxRead ReadOutbox(std::string_view text) {
  OutboxRead read;
  std::map<std::string, std::size_t> seen;  // content -> index in read.entries
  std::size_t at = 0;
  std::size_t line = 1;
  while (at < text.size()) {
    const std::size_t start = at;
    // Without a further line break both positions fall at the end of the text, so a last line that
    // lacks one is still read and the loop ends.
    const std::size_t line_end = std::min(text.find('\n', start), text.size());
    const std::size_t next_line = std::min(line_end + 1, text.size());
    const auto record = ReadCsvRecord(text, at);
    std::optional<OutboxEntry> entry;
    if (record) entry = ParseEntry(*record);
    if (!entry) {
      // Only this line is left out: a record that went on past it may be a stray quote that
      // took the lines after it along.
      std::string_view raw = text.substr(start, line_end - start);
      if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
      // The header is recognised on whichever line it stands, provided the record ended within
      // that line. Neither it nor a blank line is listed as unreadable.
      const bool header = record && at <= next_line && IsHeader(*record);
      if (!raw.empty() && !header) read.unreadable.push_back({line, std::string(raw)});
      at = next_line;
      ++line;
      continue;
    }
    line +=
        static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(start),
                                            text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    const auto [known, fresh] = seen.try_emplace(ContentOf(*entry), read.entries.size());
    if (!fresh) {
      ++read.repeated;
      // The more careful state wins, whichever of the repeats came first. An entry that was left
      // out has the index kMostOutboxEntries, which is never below the size, so it is not looked
      // up.
      if (known->second < read.entries.size() && entry->state == OutboxState::MayHaveLeft) {
        read.entries[known->second].state = OutboxState::MayHaveLeft;
      }
      continue;
    }
    if (read.entries.size() >= kMostOutboxEntries) {
      ++read.left_out;
      known->second = kMostOutboxEntries;  // its repeats are repeats, not more left out
      continue;
    }
    // Ids are given anew as 1, 2, 3 in list order, so equal ids in the file cannot clash, and Load
    // can go on from the size plus one.
    entry->id = read.entries.size() + 1;
    read.entries.push_back(std::move(*entry));
  }
  return read;
}

std::vector<OutboxEntry> ParseOutbox(std::string_view text) { return ReadOutbox(text).entries; }

// Belongs before the first Bind: ids start again from 1 here while the bound keys are left as they
// are.
std::vector<OutboxEntry> SpotOutbox::Load() {
  OutboxOpening opening = files_.Hold(path_);
  hold_ = opening.hold;
  // In any other state Write does nothing but record that the list is not on the disk.
  writable_ = hold_ == OutboxHold::Held || hold_ == OutboxHold::Absent;
  entries_.clear();
  found_ = OutboxRead();
  if (hold_ == OutboxHold::HeldElsewhere || hold_ == OutboxHold::Unreadable) {
    // Nothing here is ours to touch, the copies of the one that holds it least of all.
    written_ = false;
    return entries_;
  }
  // A copy that a crash cut short was never finished: the file is whole.
  if (writable_) files_.Remove(saving_path_);
  // A finished copy: the rewrite it was made for may have been cut short, the copy is whole.
  std::optional<std::string> saved = files_.Read(saved_path_);
  found_ = ReadOutbox(saved ? *saved : opening.bytes);
  entries_ = std::move(found_.entries);
  // Only the entries are emptied; the unreadable lines and the counts stay in found_.
  found_.entries.clear();
  next_id_ = entries_.size() + 1;
  written_ = writable_;
  const bool dropped = !found_.unreadable.empty() || found_.repeated != 0 || found_.left_out != 0;
  // A file that was read whole, with nothing dropped, is not rewritten. After this write the
  // unreadable lines are no longer in the file, only in found_.
  if (writable_ && (saved || dropped)) Write();
  return entries_;
}

// The write comes before the return, so the entry is on the disk, if it can be written, before the
// caller sends anything. If the write fails the entry still stays in memory, and the next write
// includes it.
std::uint64_t SpotOutbox::Add(OutboxEntry entry) {
  entry.id = next_id_++;
  entries_.push_back(std::move(entry));
  Write();
  return entries_.back().id;
}

// The destination is part of the key because a PSK Reporter report number may equal another
// destination's spot number. The ties live in memory only.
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

// Marks and removals go to the disk in a single write, and none is made when nothing changed. An
// id in both lists is removed.
void SpotOutbox::Settle(const std::vector<std::uint64_t>& remove,
                        const std::vector<std::uint64_t>& handing_over) {
  const std::set<std::uint64_t> out(remove.begin(), remove.end());
  const std::set<std::uint64_t> marked(handing_over.begin(), handing_over.end());
  bool changed = false;
  for (OutboxEntry& entry : entries_) {
    if (marked.contains(entry.id) && entry.state != OutboxState::MayHaveLeft) {
      entry.state = OutboxState::MayHaveLeft;
      changed = true;
    }
  }
  const auto before = entries_.size();
  std::erase_if(entries_, [&](const OutboxEntry& entry) { return out.contains(entry.id); });
  std::erase_if(keys_, [&](const auto& key) { return out.contains(key.second); });
  if (changed || entries_.size() != before) Write();
}

// Has to run before the request goes out, so that a stop in between leaves the entry marked. An
// unbound key or a marked entry causes no write.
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
  // A settled outcome ends the tie even when the entry stays, so further news for this key changes
  // nothing here.
  keys_.erase({destination, key});
  // For DX Summit and the cluster the state decides: an entry still to send stays for the next
  // start, while one whose request may have left is taken out so that it does not go twice.
  const bool final = destination == Destination::PskReporter
                         ? outcome.word == OutcomeWord::Sent || outcome.word == OutcomeWord::Refused
                         : entry->state == OutboxState::MayHaveLeft;
  if (final) {
    entries_.erase(entry);
    Write();
    return written_ ? "" : kNotTakenOut;
  }
  // Each write puts out the whole list, so the result of the last one also holds for this entry.
  if (written_) return kKept;
  return hold_ == OutboxHold::HeldElsewhere ? kNotKeptHeld : kNotKept;
}

void SpotOutbox::Write() {
  if (!writable_) {
    written_ = false;
    return;
  }
  const std::string text = OutboxText(entries_);
  // The copy first, whole on the disk under its finished name: should the rewrite in place be
  // cut short, the next start reads the copy instead.
  const bool copied =
      files_.WriteThrough(saving_path_, text) && files_.Replace(saving_path_, saved_path_);
  if (!copied) files_.Remove(saving_path_);
  const bool rewritten = files_.Rewrite(path_, text);
  // Load prefers the finished copy to the file, so a copy left behind here would bring back an
  // older list at the next start.
  if (rewritten) files_.Remove(saved_path_);
  // Either one is enough: if the rewrite failed, the finished copy stays and Load reads it.
  written_ = rewritten || copied;
}

// The iterator holds only until the list next grows or shrinks, so callers use it before any Add
// or Remove.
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
