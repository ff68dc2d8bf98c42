/*
 * Checks the path of a caller's UTF-16 record from raw memory to UTF-8 name and value pairs. A
 * record is a run of NUL-terminated texts closed by one more NUL. CopyRecord finds that end within
 * a fixed bound and returns the units with their NULs, SplitRecord pairs the texts of such a copy,
 * and FindField looks a name up among the pairs. The text helpers for conversion and cutting are
 * tested directly. Input for the copy tests mostly sits in buffers of exact size, so reading too
 * far shows up under a sanitizer.
 */
#include "core/record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "common/utf8.h"
#include "test_records.h"

namespace spotwright::psk {
namespace {

using testing::Local;
using testing::Record;
using testing::Remote;

// Caller memory of exactly `units` units, so the sanitizer flags any read beyond it.
std::unique_ptr<char16_t[]> ExactBuffer(std::u16string_view text) {
  // No terminator is added, so a text meant to end must bring its own NULs; the tests of endless
  // input rely on this.
  auto buffer = std::make_unique<char16_t[]>(text.size());
  std::copy(text.begin(), text.end(), buffer.get());
  return buffer;
}

// The texts take 4+5+4+4+4+8 = 29 units, six NULs close them and one closes the record: 36.
TEST(CopyRecord, RemoteRecordOfAFiveCharacterCallIs36Units) {
  const std::u16string remote = Remote(u"DL1AB", u"14230000");
  const auto buffer = ExactBuffer(remote);
  const std::optional<std::u16string> copy = CopyRecord(buffer.get());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->size(), 36u);
}

// The eight texts add up to 79 units; with a NUL for each and the closing one the copy has 88.
TEST(CopyRecord, LocalRecordIsItsFieldsPlusNineNuls) {
  const std::u16string local = Local(u"DL1ABC", u"JO62");
  const std::size_t fields = 16 + 6 + 13 + 4 + 9 + 10 + 14 + 7;
  const auto buffer = ExactBuffer(local);
  EXPECT_EQ(CopyRecord(buffer.get())->size(), fields + 9);
}

TEST(CopyRecord, NullIsAnEmptyRecordAndALoneNulARecordWithoutFields) {
  EXPECT_EQ(CopyRecord<char16_t>(nullptr), std::u16string());
  const char16_t lone_nul[] = {0};
  // The array holds a single unit, so the end must be recognised at the first NUL without looking
  // for a second.
  EXPECT_EQ(CopyRecord(lone_nul), std::u16string(1, u'\0'));
  EXPECT_TRUE(SplitRecord(*CopyRecord(lone_nul)).empty());
}

TEST(CopyRecord, RejectsARecordWithoutDoubleNulWithinTheBoundAndReadsNoFurther) {
  // Single NULs only: every field ends, the record never does.
  std::u16string no_end;
  while (no_end.size() < kMaxRecordUnits) no_end += (no_end.size() % 2 == 0) ? u'A' : u'\0';
  // The buffer stops at the bound, so looking one unit further for the second NUL would leave it.
  const auto buffer = ExactBuffer(no_end);
  EXPECT_FALSE(CopyRecord(buffer.get()));

  // Without any NUL not even the first field ends, and the bound alone has to stop the search.
  const std::u16string no_nul(kMaxRecordUnits, u'A');
  const auto plain = ExactBuffer(no_nul);
  EXPECT_FALSE(CopyRecord(plain.get()));
}

TEST(CopyRecord, AcceptsARecordEndingExactlyAtTheBound) {
  std::u16string record = u"CALL";
  record += u'\0';
  // The 2 taken off leaves room for the value's NUL and the closing NUL, which makes the record
  // exactly kMaxRecordUnits long.
  record += std::u16string(kMaxRecordUnits - record.size() - 2, u'K');
  record += u'\0';
  record += u'\0';
  ASSERT_EQ(record.size(), kMaxRecordUnits);
  const auto buffer = ExactBuffer(record);
  EXPECT_EQ(CopyRecord(buffer.get())->size(), kMaxRecordUnits);
}

// A single NUL ends an argument and is left out of the result, while CopyRecord keeps its NULs.
// Null gives an empty text, but a missing NUL gives no value at all.
TEST(CopyArgument, CopiesUpToTheNulWithinTheBound) {
  EXPECT_EQ(CopyArgument<char16_t>(nullptr), std::u16string());
  EXPECT_EQ(CopyArgument(u"127.0.0.1"), u"127.0.0.1");
  const std::u16string endless(kMaxArgumentUnits, u'1');
  const auto buffer = ExactBuffer(endless);
  EXPECT_FALSE(CopyArgument(buffer.get()));
}

struct SplitCase {
  const char* name;
  std::u16string record;
  std::vector<std::pair<std::string, std::string>> fields;
};

TEST(SplitRecord, Cases) {
  const std::u16string nul(1, u'\0');
  // In the second case the closing NUL that Record adds after MODE reads as an empty value, so
  // MODE and the FREQ behind it are both dropped.
  const SplitCase cases[] = {
      {"well formed",
       Remote(u"K1ABC", u"7100000"),
       {{"CALL", "K1ABC"}, {"MODE", "SSTV"}, {"FREQ", "7100000"}}},
      {"empty value ends the record",
       Record({u"CALL", u"K1ABC", u"MODE"}) + u"FREQ" + nul + u"14230000" + nul + nul,
       {{"CALL", "K1ABC"}}},
      {"name without value at the end", Record({u"CALL", u"K1ABC", u"MODE"}), {{"CALL", "K1ABC"}}},
      {"unknown names are kept for the reader to skip",
       Record({u"QTH", u"Boston", u"CALL", u"K1ABC"}),
       {{"QTH", "Boston"}, {"CALL", "K1ABC"}}},
      {"text after the closing NUL is not read",
       Record({u"CALL", u"K1ABC"}) + u"MODE" + nul + u"SSTV" + nul + nul,
       {{"CALL", "K1ABC"}}},
      {"no NUL at all", u"CALL", {}},
      {"empty", u"", {}},
      {"UTF-16 values become UTF-8",
       Record({u"CALL", u"F\u00E9\u20AC"}),
       {{"CALL", "F\xC3\xA9\xE2\x82\xAC"}}},
  };
  // The records go straight to SplitRecord, without CopyRecord, so it also meets input that has no
  // closing NUL.
  for (const SplitCase& c : cases) {
    std::vector<std::pair<std::string, std::string>> got;
    for (const RecordField& field : SplitRecord(c.record))
      got.emplace_back(field.name, field.value);
    EXPECT_EQ(got, c.fields) << c.name;
  }
}

// The lower-case name comes first and its value is returned, which shows both rules at once. A
// missing name gives nullopt, not an empty text.
TEST(FindField, IgnoresCaseAndTakesTheFirstOfRepeatedNames) {
  const auto fields = SplitRecord(Record({u"call", u"K1ABC", u"CALL", u"W1AW"}));
  EXPECT_EQ(FindField(fields, "CALL"), "K1ABC");
  EXPECT_EQ(FindField(fields, "MODE"), std::nullopt);
}

// The first four cases give one, two, three and four bytes. Each unpaired surrogate becomes U+FFFD
// (EF BF BD) by itself, and the unit after it is still converted, so D83D followed by A keeps the
// A.
TEST(ToUtf8, ConvertsAndReplacesUnpairedSurrogates) {
  const struct {
    std::u16string in;
    std::string out;
  } cases[] = {
      {u"K1ABC", "K1ABC"},
      {u"\u00E9", "\xC3\xA9"},
      {u"\u20AC", "\xE2\x82\xAC"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::u16string(1, char16_t(0xD83D)), "\xEF\xBF\xBD"},  // high surrogate at the end
      {std::u16string{char16_t(0xD83D), u'A'},
       "\xEF\xBF\xBD"
       "A"},  // high surrogate, no low
      {std::u16string{char16_t(0xDE00), char16_t(0xD83D)},
       "\xEF\xBF\xBD\xEF\xBF\xBD"},  // reversed pair
  };
  for (const auto& c : cases) EXPECT_EQ(ToUtf8(c.in), c.out);
}

// The limit counts bytes. "A" plus the euro sign is 4 bytes; a limit of 3 falls inside the sign,
// so the cut goes back to 1 byte, while a limit of 4 keeps everything.
TEST(CutUtf8, NeverSplitsACharacter) {
  const std::string euro = "\xE2\x82\xAC";  // 3 bytes
  const struct {
    std::string in;
    std::size_t max;
    std::string out;
  } cases[] = {
      {"ABC", 5, "ABC"},
      {"ABC", 2, "AB"},
      {"A" + euro, 3, "A"},
      {"A" + euro, 4, "A" + euro},
      {"AB\xF0\x9F\x98\x80", 5, "AB"},
      {"\xC3\xA9\xC3\xA9", 3, "\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(CutUtf8(c.in, c.max), c.out) << c.in << " " << c.max;
}

}  // namespace
}  // namespace spotwright::psk
