// The outbox's reader on arbitrary bytes: Spotwright-outbox.csv is read at every start, a file a
// crash may have cut, and the operator (or anyone) may edit.
//
// - Whatever the bytes, no more than kMostOutboxEntries entries are read, numbered 1, 2, ...,
//   no two the same but for id and state; each line left out has a number within the text's
//   lines and holds no line break. What was read, written again, reads back as itself, with
//   nothing left out.
// - Entries written by the program read back, in order, after a damaged line: a line of the
//   input's own (its first) put after the first entry. The entry before it always reads back;
//   those after it too when it holds no double quote (a quote may take the lines after it into
//   one field, as CSV allows). The entries come from the input as text (fuzz_text.h): every line
//   after the first is one entry of callsign, hertz, kilohertz, my call, my grid and note split
//   at '|', a '^' standing for a line break, each with a time of its own, so none repeats another.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "fuzz_check.h"
#include "fuzz_text.h"
#include "spots/spot_outbox.h"

namespace {

using spotwright::OutboxEntry;
using spotwright::OutboxRead;
using spotwright::fuzz::Require;

constexpr std::int64_t kSomeTime = 1'798'386'372;  // 2026-12-27T15:46:12Z

bool SameButForId(OutboxEntry a, OutboxEntry b) {
  a.id = b.id = 0;
  return a == b;
}

void CheckAnyText(std::string_view text) {
  const OutboxRead read = spotwright::ReadOutbox(text);
  Require(read.entries.size() <= spotwright::kMostOutboxEntries, "no more entries than the most");
  const std::size_t lines =
      static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  for (std::size_t i = 0; i < read.entries.size(); ++i) {
    Require(read.entries[i].id == i + 1, "entries are numbered afresh");
    for (std::size_t j = 0; j < i; ++j) {
      OutboxEntry a = read.entries[i];
      a.state = read.entries[j].state;
      Require(!SameButForId(a, read.entries[j]), "no entry repeats an earlier one");
    }
  }
  for (const spotwright::OutboxLine& line : read.unreadable) {
    Require(line.number >= 1 && line.number <= lines, "a line left out is one of the text's");
    Require(line.text.find('\n') == std::string::npos, "a line left out holds no line break");
  }
  const OutboxRead again = spotwright::ReadOutbox(spotwright::OutboxText(read.entries));
  Require(again.entries == read.entries, "what was read, written again, reads back as itself");
  Require(again.unreadable.empty() && again.repeated == 0 && again.left_out == 0,
          "nothing of what the program writes is left out");
}

std::vector<OutboxEntry> EntriesOf(const std::vector<std::u16string>& lines) {
  std::vector<OutboxEntry> entries;
  for (std::size_t i = 1; i < lines.size() && entries.size() < 40; ++i) {
    std::u16string line = lines[i];
    std::replace(line.begin(), line.end(), u'^', u'\n');
    std::vector<std::u16string> fields = spotwright::fuzz::SplitAt(line, u'|');
    fields.resize(6);
    OutboxEntry entry;
    entry.id = i;
    entry.destination =
        i % 2 ? spotwright::Destination::DxSummit : spotwright::Destination::PskReporter;
    entry.state = i % 3 ? spotwright::OutboxState::ToSend : spotwright::OutboxState::MayHaveLeft;
    entry.heard_at = kSomeTime + static_cast<std::int64_t>(i);
    entry.first_due = entry.heard_at;
    entry.callsign = fields[0].empty() ? u"X" : fields[0];
    entry.frequency_hertz = fields[1];
    entry.frequency_khz = fields[2];
    entry.my_call = fields[3];
    entry.my_grid = fields[4];
    entry.note = spotwright::ToUtf8(fields[5]);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Whether `expected` come in `read`, in their order.
bool InOrder(const std::vector<OutboxEntry>& read, const std::vector<OutboxEntry>& expected) {
  auto next = read.begin();
  for (const OutboxEntry& entry : expected) {
    next = std::find_if(next, read.end(),
                        [&](const OutboxEntry& e) { return SameButForId(e, entry); });
    if (next == read.end()) return false;
    ++next;
  }
  return true;
}

void CheckWrittenEntries(const std::vector<std::u16string>& lines) {
  // As the file holds them once written (texts UTF-8 cannot carry come back as it gives them).
  const std::vector<OutboxEntry> written =
      spotwright::ReadOutbox(spotwright::OutboxText(EntriesOf(lines))).entries;
  if (written.empty()) return;
  const std::string garbage = spotwright::ToUtf8(lines[0]);
  const std::string first = spotwright::OutboxText({written.front()});
  const std::string whole = spotwright::OutboxText(written);
  const OutboxRead read =
      spotwright::ReadOutbox(first + garbage + "\r\n" + whole.substr(first.size()));
  Require(!read.entries.empty() && SameButForId(read.entries[0], written[0]),
          "the entry before a damaged line reads back");
  if (garbage.find('"') == std::string::npos) {
    Require(InOrder(read.entries, written), "entries after a damaged line still read back");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckAnyText(std::string_view(reinterpret_cast<const char*>(data), size));
  CheckWrittenEntries(spotwright::fuzz::SplitLines(spotwright::fuzz::TextFromBytes(data, size)));
  return 0;
}
