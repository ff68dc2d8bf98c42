#include "journal/csv.h"
#include "core/utc_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "journal/spot_journal.h"

namespace spotwright {
namespace {

// Reads one RFC 4180 record strictly: fields separated by commas, quoted fields with doubled
// quotes, the record ended by CRLF and nothing after it. Fails the test on anything else.
std::vector<std::string> ParseStrictRecord(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  for (;;) {
    std::string field;
    if (i < text.size() && text[i] == '"') {
      ++i;
      for (;;) {
        if (i >= text.size()) {
          ADD_FAILURE() << "unclosed quote in " << text;
          return fields;
        }
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
    } else {
      while (i < text.size() && text[i] != ',' && text[i] != '\r') {
        if (text[i] == '"' || text[i] == '\n') ADD_FAILURE() << "bare quote or LF in " << text;
        field += text[i++];
      }
    }
    fields.push_back(field);
    if (i < text.size() && text[i] == ',') {
      ++i;
      continue;
    }
    EXPECT_EQ(text.substr(i), "\r\n") << "the record must end in CRLF right after a field";
    return fields;
  }
}

struct FieldCase {
  std::string text;
  std::string written;
};

TEST(CsvTest, FieldsAreQuotedOnlyWhenTheyMustBeAndReadBackWhole) {
  const std::vector<FieldCase> cases = {
      {"F4XYZ/P", "F4XYZ/P"},
      {"", ""},
      {"A,B", "\"A,B\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"cr\rlf\r\n", "\"cr\rlf\r\n\""},
      {"cr\ralone", "\"cr\ralone\""},  // a spreadsheet ends the row at a bare CR too
      {"\xD0\x9F\xD0\xA1\xD0\x9F", "\xD0\x9F\xD0\xA1\xD0\x9F"},  // Cyrillic, no quoting needed
      {"1=1+1", "1=1+1"},
  };
  for (const FieldCase& c : cases) {
    EXPECT_EQ(CsvField(c.text), c.written) << c.text;
    const std::vector<std::string> read = ParseStrictRecord(CsvRecord({"before", c.text, "after"}));
    EXPECT_EQ(read, (std::vector<std::string>{"before", c.text, "after"})) << c.text;
  }
}

// What the reader takes, record by record, and where it stops: a record that is not well formed
// is refused whole rather than read as something else.
struct RecordCase {
  std::string text;
  std::optional<std::vector<std::string>> fields;  // nothing: refused
  std::size_t next;                                // where the next record begins
};

TEST(CsvTest, ARecordIsReadUpToItsLineBreakAndOneThatIsNotWellFormedIsRefused) {
  using Fields = std::vector<std::string>;
  const std::vector<RecordCase> cases = {
      {"a,b\r\nc\r\n", Fields{"a", "b"}, 5},
      {"a,b\nc", Fields{"a", "b"}, 4},
      {"a,b", Fields{"a", "b"}, 3},
      {"a,\r\n", Fields{"a", ""}, 4},
      {"a,", Fields{"a", ""}, 2},
      {"\"x,\r\n\"\"y\",z\r\n", Fields{"x,\r\n\"y", "z"}, 13},
      {"\"open,b\r\n", std::nullopt, 0},
      {"a\"b,c\r\n", std::nullopt, 0},
      {"\"a\"b,c\r\n", std::nullopt, 0},  // text after a closing quote
      {"a\rb,c\r\n", std::nullopt, 0},    // a lone CR
  };
  for (const RecordCase& c : cases) {
    std::size_t at = 0;
    const auto read = ReadCsvRecord(c.text, at);
    EXPECT_EQ(read, c.fields) << c.text;
    if (c.fields) {
      EXPECT_EQ(at, c.next) << c.text;
    }
  }
}

// A cell a spreadsheet would run as a formula gets an apostrophe in front; the record stays
// well formed, and the text after the apostrophe is the cell as it was.
TEST(CsvTest, CellsThatWouldStartAFormulaBeginWithAnApostrophe) {
  const std::vector<FieldCase> cases = {
      {"=1+1", "'=1+1"},
      {"+CMD", "'+CMD"},
      {"-7000", "'-7000"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tTAB", "'\tTAB"},
      {"\rCR", "\"'\rCR\""},
      {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
      {"'=already", "'=already"},
      {"K1ABC=", "K1ABC="},
      {"14230.5", "14230.5"},
  };
  for (const FieldCase& c : cases) {
    EXPECT_EQ(CsvField(c.text), c.written) << c.text;
    const std::vector<std::string> read = ParseStrictRecord(CsvRecord({"before", c.text, "after"}));
    ASSERT_EQ(read.size(), 3u) << c.text;
    const bool guarded = c.text.find_first_of("=+-@\t\r") == 0;
    EXPECT_EQ(read[1], guarded ? "'" + c.text : c.text) << c.text;
  }
}

struct TimeCase {
  std::int64_t unix_seconds;
  std::string text;
};

TEST(CsvTest, TimesAreIsoUtcWithZ) {
  const std::vector<TimeCase> cases = {
      {0, "1970-01-01T00:00:00Z"},
      {951782400, "2000-02-29T00:00:00Z"},  // a leap day of a year divisible by 400
      {1798386372, "2026-12-27T15:46:12Z"},
      {4107542399, "2100-02-28T23:59:59Z"},  // 2100 is no leap year
      {4107542400, "2100-03-01T00:00:00Z"},
      {-1, "1969-12-31T23:59:59Z"},
  };
  for (const TimeCase& c : cases) EXPECT_EQ(IsoUtcText(c.unix_seconds), c.text) << c.unix_seconds;
}

TEST(CsvTest, JournalLinesOfHostileCallsignsKeepTheirFiveColumns) {
  const std::vector<std::u16string> callsigns = {
      u"F4XYZ", u"A,B", u"\"Q\"", u"X\r\nY,Z", u"\u041F\u0421\u041F", u"\u65E5\u672C", u"\xD800x"};
  for (const std::u16string& callsign : callsigns) {
    const std::string line =
        JournalLine({1798386372, callsign, u"14230.5", u"DX Summit", "failed: HTTP 500"});
    const std::vector<std::string> fields = ParseStrictRecord(line);
    ASSERT_EQ(fields.size(), 5u) << line;
    EXPECT_EQ(fields[0], "2026-12-27T15:46:12Z");
    EXPECT_EQ(fields[3], "DX Summit");
    EXPECT_EQ(fields[4], "failed: HTTP 500");
  }
  EXPECT_EQ(JournalLine({0, u"A,B", u"7038.5", u"PSK Reporter", "sent: x"}),
            "1970-01-01T00:00:00Z,\"A,B\",7038.5,PSK Reporter,sent: x\r\n");
}

}  // namespace
}  // namespace spotwright
