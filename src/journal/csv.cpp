/*
 * Writes and reads comma-separated records. On the way out a field gets its formula apostrophe
 * first and its quotes second, then the fields are joined into a record. The parser walks the text
 * once with a single index, collecting fields into a record and records into the result, and gives
 * up at the first malformed place. It does not take the apostrophe off again, so a caller that
 * wants the original cell must.
 */
#include "journal/csv.h"

#include <utility>

namespace spotwright {

namespace {

bool StartsAFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

}  // namespace

std::string CsvField(std::string_view text) {
  // The apostrophe ends up inside the quotes: =A,B becomes "'=A,B".
  return CsvQuoted(StartsAFormula(text) ? "'" + std::string(text) : std::string(text));
}

std::string CsvQuoted(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::optional<std::vector<std::vector<std::string>>> ParseCsv(std::string_view text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::size_t i = 0;
  while (i < text.size()) {
    std::string field;
    if (text[i] == '"') {
      for (++i;; ++i) {
        if (i >= text.size()) return std::nullopt;  // a quote left open
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        field += text[i];
      }
    } else {
      for (; i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n'; ++i) {
        if (text[i] == '"') return std::nullopt;
        field += text[i];
      }
    }
    record.push_back(std::move(field));
    if (i == text.size()) break;
    if (text[i] == ',') {
      ++i;
      // After a final comma the loop would end without seeing the empty field, so "a," gets its
      // second field here.
      if (i == text.size()) record.emplace_back();  // a last empty field, unended
      continue;
    }
    if (text.substr(i, 2) == "\r\n") {
      i += 2;
    } else if (text[i] == '\n') {
      ++i;
    } else {
      return std::nullopt;  // text after a closing quote, or a lone CR
    }
    records.push_back(std::exchange(record, {}));
  }
  // A text that ends in a line break has already stored its last record, so no empty one follows.
  if (!record.empty()) records.push_back(std::move(record));
  return records;
}

std::string CsvRecord(const std::vector<std::string>& fields) {
  std::string record;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i != 0) record += ',';
    record += CsvField(fields[i]);
  }
  record += "\r\n";
  return record;
}

}  // namespace spotwright
