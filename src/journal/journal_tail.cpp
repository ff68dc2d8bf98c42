/*
 * Turns the end of the journal into rows, in the file's order. ParseJournalTail cuts the text at
 * line feeds, has ReadRecord split each line into fields and ParseIsoUtc turn the first field into
 * seconds, and passes over a line that either of them rejects. The date arithmetic is done here,
 * independent of time zone and locale.
 */
#include "journal/journal_tail.h"

#include "journal/csv.h"

namespace spotwright {
namespace {

constexpr std::size_t kColumns = 5;

// One line as an RFC 4180 record; nothing when it is not well formed.
std::optional<std::vector<std::string>> ReadRecord(std::string_view line) {
  std::size_t at = 0;
  auto record = ReadCsvRecord(line, at);
  if (!record || at != line.size()) return std::nullopt;
  return record;
}

// Does not check bounds: the caller makes sure that `at` + `count` lies within the text.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

int DaysInMonth(int year, int month) {
  if (month == 2) return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0) ? 29 : 28;
  return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  // Years are counted from March, which puts the leap day last: January and February belong to the
  // year before.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // An era of 400 years has 146097 days, and 719468 is the day number of 1970-01-01 counted from
  // 0000-03-01, so that date gives 0.
  return era * 146097 + day_of_era - 719468;
}

}  // namespace

std::optional<std::int64_t> ParseIsoUtc(std::string_view text) {
  // 0123456789012345678901
  // 2026-12-15T16:15:08Z
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != 'Z') {
    return std::nullopt;
  }
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day) ||
      !Digits(text, 11, 2, hour) || !Digits(text, 14, 2, minute) || !Digits(text, 17, 2, second)) {
    return std::nullopt;
  }
  // The month is checked before DaysInMonth, which takes any month it does not know for one of 31
  // days.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59) {
    return std::nullopt;
  }
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

std::vector<JournalRow> ParseJournalTail(std::string_view text, bool from_start) {
  std::vector<JournalRow> rows;
  std::size_t start = 0;
  if (!from_start) {
    const std::size_t first_end = text.find('\n');
    start = first_end == std::string_view::npos ? text.size() : first_end + 1;
  }
  while (start < text.size()) {
    // Quotes are ignored here, so a quote left open spoils its own line and not the ones after it.
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) break;  // the last line is not finished
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // ReadCsvRecord refuses a lone CR, so one left here would lose the row.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto fields = ReadRecord(line);
    if (!fields || fields->size() != kColumns) continue;
    const auto time = ParseIsoUtc((*fields)[0]);
    // The header has five fields too; it drops out here because "utc" is no time.
    if (!time) continue;
    rows.push_back({*time, std::move((*fields)[1]), std::move((*fields)[2]),
                    std::move((*fields)[3]), std::move((*fields)[4])});
  }
  return rows;
}

}  // namespace spotwright
