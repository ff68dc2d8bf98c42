// Comma-separated records as RFC 4180 writes them: a field holding a comma, a double quote or a
// line break goes in double quotes, with each quote inside doubled; every record ends in CRLF.
// Read back whole by ParseCsv.
// A field that a spreadsheet would take for a formula (one that begins with "=", "+", "-", "@",
// a tab or a carriage return) gets an apostrophe in front, so it opens as the text it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spotwright {

// One field, with the apostrophe in front when it needs one, quoted when it needs to be.
std::string CsvField(std::string_view text);

// The fields joined by commas, ended by CRLF.
std::string CsvRecord(const std::vector<std::string>& fields);

// One field as it is, quoted when it needs to be (no apostrophe in front).
std::string CsvQuoted(std::string_view text);

// One record of `text` from `at`, as ParseCsv reads it: its fields, with `at` moved past the
// record's line break (CRLF or LF; the last record may end without). Nothing when it is not
// well formed: a quote left open, a quote inside an unquoted field, text after a closing quote,
// a lone CR.
std::optional<std::vector<std::string>> ReadCsvRecord(std::string_view text, std::size_t& at);

// Every record of `text` (RFC 4180: quoted fields may hold commas, quotes and line breaks; each
// record ends in CRLF or LF, the last one may end without). Nothing when the text is not well
// formed: a quote left open, a quote inside an unquoted field, text after a closing quote.
std::optional<std::vector<std::vector<std::string>>> ParseCsv(std::string_view text);

}  // namespace spotwright
