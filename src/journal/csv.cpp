/*
 * Turns fields into comma-separated records and text back into fields. Writing runs from CsvRecord
 * through CsvField, which guards against formulas, to CsvQuoted; reading runs from ParseCsv to
 * ReadCsvRecord, which moves the caller's position `at` forward from record to record. Reading
 * leaves the formula apostrophe on, so "=A" written comes back as "'=A".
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
  // The apostrophe goes on before the quoting, so it lands inside the quotes: =A,B becomes
  // "'=A,B".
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

std::optional<std::vector<std::string>> ReadCsvRecord(std::string_view text, std::size_t& at) {
  std::vector<std::string> record;
  for (;;) {
    std::string field;
    if (at < text.size() && text[at] == '"') {
      for (++at;; ++at) {
        if (at >= text.size()) return std::nullopt;  // a quote left open
        if (text[at] == '"') {
          if (at + 1 < text.size() && text[at + 1] == '"') {
            field += '"';
            // This step and the loop's own pass both quotes of a doubled pair, so "a""b" reads as
            // a"b.
            ++at;
            continue;
          }
          ++at;
          break;
        }
        field += text[at];
      }
    } else {
      for (; at < text.size() && text[at] != ',' && text[at] != '\r' && text[at] != '\n'; ++at) {
        if (text[at] == '"') return std::nullopt;
        field += text[at];
      }
    }
    record.push_back(std::move(field));
    // Reached at once when `at` starts at the end of the text: the result is then one empty field.
    if (at == text.size()) return record;
    if (text[at] == ',') {
      ++at;
      continue;  // a last empty field, unended, is read as one
    }
    if (text.substr(at, 2) == "\r\n") {
      at += 2;
    } else if (text[at] == '\n') {
      ++at;
    } else {
      return std::nullopt;  // text after a closing quote, or a lone CR
    }
    return record;
  }
}

std::optional<std::vector<std::vector<std::string>>> ParseCsv(std::string_view text) {
  std::vector<std::vector<std::string>> records;
  std::size_t at = 0;
  // A final line break leaves `at` at the end, so no extra empty record follows it; empty text
  // gives no records.
  while (at < text.size()) {
    auto record = ReadCsvRecord(text, at);
    if (!record) return std::nullopt;
    records.push_back(std::move(*record));
  }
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
