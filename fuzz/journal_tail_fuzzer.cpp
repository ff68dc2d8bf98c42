// The journal's tail reader on arbitrary bytes: the repeat guard reads the last 64 KiB of
// Spotwright-spots.csv at start-up, a file the operator may edit or damage.
//
// - Read as the whole file or as a tail, the bytes give no more rows than they hold finished
//   lines (a tail one fewer: its first line is taken to be cut), and no field of a row holds a
//   line feed.
// - Times round-trip: any 20 bytes ParseIsoUtc takes are the text IsoUtcText writes for that
//   time, and every time from year 0000 to 9999 (the input's first eight bytes pick one) reads
//   back from its text as itself; so does the time of every row read.
// - Rows the program writes (JournalLine) read back exactly after a garbage line, both as a tail
//   cut inside that line and after the header of a whole file: each field as the file holds it,
//   that is with the apostrophe in front of one a spreadsheet would take for a formula. A row
//   with a line feed in a field spans lines and is not read; the others still are, in order.
//   The rows come from the input as text (fuzz_text.h: UTF-8, or UTF-16 after an FF FE mark):
//   the first line is the garbage, every other line one row of callsign, kilohertz,
//   destination and outcome split at '|', a '^' standing for a line feed in a field.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "core/utc_text.h"
#include "fuzz_check.h"
#include "fuzz_text.h"
#include "journal/journal_tail.h"
#include "journal/spot_journal.h"

namespace {

using spotwright::JournalRow;
using spotwright::fuzz::Require;

constexpr std::int64_t kYear0 = -62'167'219'200;         // 0000-01-01T00:00:00Z
constexpr std::int64_t kYear10000 = 253'402'300'800;     // 10000-01-01T00:00:00Z
constexpr std::int64_t kSomeTime = 1'798'386'372;        // 2026-12-27T15:46:12Z
constexpr std::size_t kIsoLength = 20;                   // "2026-12-27T15:46:12Z"
constexpr std::string_view kFormulaStarts = "=+-@\t\r";  // csv.h: these get an apostrophe

std::size_t FinishedLines(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

void CheckRowsRead(std::string_view text, bool from_start) {
  const std::vector<JournalRow> rows = spotwright::ParseJournalTail(text, from_start);
  std::size_t lines = FinishedLines(text);
  if (!from_start && lines > 0) --lines;
  Require(rows.size() <= lines, "no more rows than finished lines");
  for (const JournalRow& row : rows) {
    for (const std::string* field :
         {&row.callsign, &row.frequency_khz, &row.destination, &row.outcome}) {
      Require(field->find('\n') == std::string::npos, "no field of a row holds a line feed");
    }
    Require(spotwright::ParseIsoUtc(spotwright::IsoUtcText(row.unix_time)) == row.unix_time,
            "a row's time reads back from its text");
  }
}

void CheckTimeTexts(std::string_view text) {
  for (std::size_t at = 0; at + kIsoLength <= text.size(); ++at) {
    const std::string_view candidate = text.substr(at, kIsoLength);
    if (const auto time = spotwright::ParseIsoUtc(candidate)) {
      Require(spotwright::IsoUtcText(*time) == candidate,
              "a time text read is the text written for that time");
    }
  }
}

// The field as the file holds it once its quotes are taken off.
std::string AsWritten(std::u16string_view text) {
  const std::string utf8 = spotwright::ToUtf8(text);
  if (!utf8.empty() && kFormulaStarts.find(utf8.front()) != std::string_view::npos) {
    return "'" + utf8;
  }
  return utf8;
}

struct Written {
  std::string lines;                 // as JournalLine gives them
  std::vector<JournalRow> readable;  // the rows without a line feed, as they must read back
  bool all_readable = true;
};

Written WriteRows(const std::vector<std::u16string>& input_lines, std::int64_t first_time) {
  Written written;
  for (std::size_t i = 1; i < input_lines.size(); ++i) {
    std::u16string line = input_lines[i];
    std::replace(line.begin(), line.end(), u'^', u'\n');
    std::vector<std::u16string> fields = spotwright::fuzz::SplitAt(line, u'|');
    fields.resize(4);
    const std::int64_t time =
        kYear0 + (first_time - kYear0 + static_cast<std::int64_t>(i)) % (kYear10000 - kYear0);
    spotwright::JournalEntry entry{time, fields[0], fields[1], fields[2],
                                   spotwright::ToUtf8(fields[3])};
    written.lines += spotwright::JournalLine(entry);
    if (line.find(u'\n') != std::u16string::npos) {
      written.all_readable = false;
      continue;
    }
    written.readable.push_back({time, AsWritten(fields[0]), AsWritten(fields[1]),
                                AsWritten(fields[2]), AsWritten(fields[3])});
  }
  return written;
}

// Whether `expected` are the last rows of `rows` (every row readable), or at least come in
// `rows` in their order.
bool ReadBack(const std::vector<JournalRow>& rows, const Written& written) {
  const std::vector<JournalRow>& expected = written.readable;
  if (written.all_readable) {
    return rows.size() >= expected.size() &&
           std::equal(expected.begin(), expected.end(), rows.end() - expected.size());
  }
  auto next = rows.begin();
  for (const JournalRow& row : expected) {
    next = std::find(next, rows.end(), row);
    if (next == rows.end()) return false;
    ++next;
  }
  return true;
}

void CheckWrittenRows(const std::vector<std::u16string>& input_lines, std::int64_t first_time) {
  const Written written = WriteRows(input_lines, first_time);
  const std::string garbage = spotwright::ToUtf8(input_lines[0]);

  const std::string tail = garbage + "\r\n" + written.lines;
  const std::vector<JournalRow> from_tail = spotwright::ParseJournalTail(tail, false);
  Require(ReadBack(from_tail, written), "rows written read back after a cut line");
  Require(!written.all_readable || from_tail.size() == written.readable.size(),
          "a tail gives only the rows written after its cut line");

  const std::string file =
      std::string(spotwright::kJournalHeader) + garbage + "\r\n" + written.lines;
  Require(ReadBack(spotwright::ParseJournalTail(file, true), written),
          "rows written read back after a garbage line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckRowsRead(bytes, true);
  CheckRowsRead(bytes, false);
  CheckTimeTexts(bytes);

  std::int64_t time = kSomeTime;
  if (size >= sizeof(std::uint64_t)) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, data, sizeof bits);
    time =
        kYear0 + static_cast<std::int64_t>(bits % static_cast<std::uint64_t>(kYear10000 - kYear0));
    Require(spotwright::ParseIsoUtc(spotwright::IsoUtcText(time)) == time,
            "a time written reads back as itself");
  }

  CheckWrittenRows(spotwright::fuzz::SplitLines(spotwright::fuzz::TextFromBytes(data, size)), time);
  return 0;
}
