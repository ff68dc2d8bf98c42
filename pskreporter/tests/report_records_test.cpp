/*
 * Checks how UTF-16 name/value records turn into HeardStation and Receiver values, and the rules
 * beneath them for callsigns, receiver names, locators, frequencies and source flags. Apart from
 * the test that cuts a long mode, each test walks a table of inputs and expected results. The
 * expectations follow one line: a missing or bad callsign or mode rejects the whole record, while
 * a bad frequency, time or locator just leaves that one field out. Rows share no state, so they
 * can be added or moved freely.
 */
#include "core/report_records.h"

#include <gtest/gtest.h>

#include "core/station_values.h"
#include "test_records.h"

namespace spotwright::psk {
namespace {

using testing::Record;

// The trailing 1 and 0 in each expected value are the information source and heard_at; no row here
// has a TIME. "14.230 MHz" must be refused as a whole: read up to the blank it would come out as
// 14 Hz. The fraction in 14230500.5 rounds up to 14230501.
TEST(HeardStationFromRecord, Cases) {
  const struct {
    const char* name;
    std::u16string record;
    std::optional<HeardStation> expected;
  } cases[] = {
      {"all fields", testing::Remote(u"dl1ab/p", u"14230000"),
       HeardStation{"DL1AB/P", "SSTV", 14230000, 1, 0}},
      {"fields in any order, unknown ones skipped",
       Record({u"FREQ", u"7171000", u"RST", u"595", u"MODE", u"SSTV", u"CALL", u"K1ABC"}),
       HeardStation{"K1ABC", "SSTV", 7171000, 1, 0}},
      {"no FREQ", Record({u"CALL", u"K1ABC", u"MODE", u"SSTV"}),
       HeardStation{"K1ABC", "SSTV", std::nullopt, 1, 0}},
      {"FREQ not a number", Record({u"CALL", u"K1ABC", u"MODE", u"SSTV", u"FREQ", u"14.230 MHz"}),
       HeardStation{"K1ABC", "SSTV", std::nullopt, 1, 0}},
      {"FREQ with a fraction",
       Record({u"CALL", u"K1ABC", u"MODE", u"SSTV", u"FREQ", u"14230500.5"}),
       HeardStation{"K1ABC", "SSTV", 14230501, 1, 0}},
      {"no CALL", Record({u"MODE", u"SSTV", u"FREQ", u"14230000"}), std::nullopt},
      {"no MODE", Record({u"CALL", u"K1ABC", u"FREQ", u"14230000"}), std::nullopt},
      {"empty CALL ends the record", Record({u"CALL"}) + Record({u"MODE", u"SSTV"}), std::nullopt},
      {"junk CALL", Record({u"CALL", u"<no call>", u"MODE", u"SSTV"}), std::nullopt},
      {"MODE with a control character", Record({u"CALL", u"K1ABC", u"MODE", u"SS\tTV"}),
       std::nullopt},
      {"empty record", u"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(HeardStationFromRecord(c.record), c.expected) << c.name;
}

// TIME: when a report handed over again was heard; a value that is no such time is left out
// (heard_at 0: heard when the library takes it), and the record is taken all the same.
TEST(HeardStationFromRecord, TimeHeard) {
  // The usable range is 1 to 4294967295, the largest 32-bit value; one more must give 0 and not
  // wrap round. Only plain digits count, so signs, blanks, fractions and date strings give 0, and
  // so does the zero-padded form although its value would fit.
  const struct {
    std::u16string_view time;
    std::uint32_t heard_at;
  } cases[] = {
      {u"1798386372", 1798386372}, {u"1", 1},           {u"4294967295", 4294967295u},
      {u"0001798386372", 0},       {u"4294967296", 0},  {u"0", 0},
      {u"-1798386372", 0},         {u"+1798386372", 0}, {u" 1798386372", 0},
      {u"1798386372.5", 0},        {u"1798386372Z", 0}, {u"2026-12-27T15:46:12Z", 0},
  };
  for (const auto& c : cases) {
    const auto station = HeardStationFromRecord(
        Record({u"CALL", u"K1ABC", u"MODE", u"SSTV", u"FREQ", u"14230000", u"TIME", c.time}));
    // Stops the test before the dereference below. The message narrows the UTF-16 text unit by
    // unit, which is enough because the table holds only ASCII.
    ASSERT_TRUE(station) << std::string(c.time.begin(), c.time.end());
    EXPECT_EQ(*station, (HeardStation{"K1ABC", "SSTV", 14230000, 1, c.heard_at}))
        << std::string(c.time.begin(), c.time.end());
  }
}

TEST(HeardStationFromRecord, CutsALongModeAtACharacterBoundary) {
  // The first character takes one byte, so every two-byte character after it starts at an odd
  // offset. Keeping 126 of them gives 1 + 252 = 253 bytes, and a 127th would end at 255. A cut at
  // 254 bytes that ignored characters would leave half of one behind.
  const std::u16string mode = u"S" + std::u16string(200, u'\u00E9');  // 401 bytes of UTF-8
  const auto station = HeardStationFromRecord(Record({u"CALL", u"K1ABC", u"MODE", mode}));
  ASSERT_TRUE(station);
  EXPECT_EQ(station->mode.size(), 253u);  // "S" and 126 two-byte characters
}

// The callsign decides whether there is a receiver at all; a bad locator only becomes an empty
// string. Receiver names follow looser rules than heard callsigns, so DL1ABC-1 and Joe_SWL pass
// here, but a blank inside still rejects the record.
TEST(ReceiverFromRecord, Cases) {
  const struct {
    const char* name;
    std::u16string record;
    std::optional<Receiver> expected;
  } cases[] = {
      {"all fields", testing::Local(u"dl1abc", u"jo62QM"),
       Receiver{"DL1ABC", "JO62qm", "Spotwright 1.0.0.6"}},
      {"locator not a locator is left out", testing::Local(u"DL1ABC", u"Berlin"),
       Receiver{"DL1ABC", "", "Spotwright 1.0.0.6"}},
      {"program id alone", Record({u"STATION_CALLSIGN", u"DL1ABC", u"PROGRAMID", u"Spotwright"}),
       Receiver{"DL1ABC", "", "Spotwright"}},
      {"no callsign", Record({u"MY_GRIDSQUARE", u"JO62", u"PROGRAMID", u"Spotwright"}),
       std::nullopt},
      {"empty callsign ends the record", Record({u"STATION_CALLSIGN"}) + testing::Local(),
       std::nullopt},
      {"suffix the heard station may not have", testing::Local(u"DL1ABC-1", u"JO31AB"),
       Receiver{"DL1ABC-1", "JO31ab", "Spotwright 1.0.0.6"}},
      {"listener's name, no locator",
       Record({u"STATION_CALLSIGN", u"Joe_SWL", u"PROGRAMID", u"Spotwright"}),
       Receiver{"JOE_SWL", "", "Spotwright"}},
      {"blank inside the name", testing::Local(u"DL1 ABC"), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReceiverFromRecord(c.record), c.expected) << c.name;
}

// K1A is the shortest callsign accepted, and at least one letter and one digit are needed, which
// is why KABC and 1234 fail. A slash may separate parts, a hyphen may not.
TEST(NormalizeCallsign, Cases) {
  const struct {
    const char* in;
    std::optional<std::string> out;
  } cases[] = {
      {"k1abc", "K1ABC"},
      {"VE3/DL1ABC/P", "VE3/DL1ABC/P"},
      {"4X1AB", "4X1AB"},
      {"K1A", "K1A"},
      {"K1", std::nullopt},
      {"KABC", std::nullopt},
      {"1234", std::nullopt},
      {"K1 ABC", std::nullopt},
      {"K1ABC-1", std::nullopt},
      {"", std::nullopt},
      {"K1ABCDEFGHIJKLMNOPQRSTUVWXYZ12345", std::nullopt},  // 33 characters
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeCallsign(c.in), c.out) << c.in;
}

// Accepts 1 to 32 printable ASCII characters without blanks: "!" (0x21) and "~" (0x7E) are the two
// ends of that range. Letters become upper case, and no digit is required.
TEST(NormalizeReceiverName, Cases) {
  const struct {
    const char* in;
    std::optional<std::string> out;
  } cases[] = {
      {"dl1abc-1", "DL1ABC-1"},
      {"SWL", "SWL"},
      {"X", "X"},
      {"DE-NRW-1234", "DE-NRW-1234"},
      {"!~", "!~"},
      {"K1ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "K1ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"},  // 32 characters
      {"K1ABCDEFGHIJKLMNOPQRSTUVWXYZ12345", std::nullopt},                       // 33
      {"", std::nullopt},
      {"DL1ABC ", std::nullopt},
      {"DL1\tABC", std::nullopt},
      {"DL1\x7F", std::nullopt},
      {"M\xC3\xBCller", std::nullopt},  // not ASCII
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeReceiverName(c.in), c.out) << c.in;
}

// Letter and digit pairs alternate, from two pairs up to five, so odd lengths and a lone FN fail.
// The first pair runs from A to R, which excludes SN42, and the third from a to x, which excludes
// the y in FN42hy. The first pair is put in upper case, the third in lower case.
TEST(NormalizeLocator, Cases) {
  const struct {
    const char* in;
    std::optional<std::string> out;
  } cases[] = {
      {"FN42", "FN42"},           {"fn42HN", "FN42hn"},
      {"FN42hn15", "FN42hn15"},   {"FN42hn15ab", "FN42hn15ab"},
      {"FN", std::nullopt},       {"FN4", std::nullopt},
      {"SN42", std::nullopt},     {"FN42hy", std::nullopt},
      {"FN42h", std::nullopt},    {"42FN", std::nullopt},
      {"FN42hn1a", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeLocator(c.in), c.out) << c.in;
}

// The upper bound of 1000000000000 Hz is itself allowed. The 23-digit row would not fit 64 bits,
// so it must be refused and not wrap into range. A decimal point needs digits on both sides, and
// .49 rounds down where .5 rounds up.
TEST(ParseFrequencyHz, Cases) {
  const struct {
    const char* in;
    std::optional<std::uint64_t> out;
  } cases[] = {
      {"14230000", 14230000},
      {"14230500.5", 14230501},
      {"14230500.49", 14230500},
      {"10368100000",
       10368100000},  // 3 cm band: parsed; whether it fits the datagram is the encoder's call
      {"1000000000000", 1000000000000},
      {"1000000000001", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"0", std::nullopt},
      {"", std::nullopt},
      {"-14230000", std::nullopt},
      {"+14230000", std::nullopt},
      {" 14230000", std::nullopt},
      {"14230000.", std::nullopt},
      {".5", std::nullopt},
      {"1.4e7", std::nullopt},
      {"14,230", std::nullopt},
      {"14.230.000", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseFrequencyHz(c.in), c.out) << c.in;
}

// The low bits must hold 1, 2 or 3; 4 and 7 are refused, not masked down. Bit 0x80 is kept and bit
// 0x40 is dropped: 0xC2 is 0x80 + 0x40 + 2 and gives 0x82. Bit 0x80 alone names no source, so it
// gives nothing.
TEST(InformationSourceFromFlags, Cases) {
  const struct {
    std::uint32_t flags;
    std::optional<std::uint8_t> source;
  } cases[] = {
      {1, 1},
      {2, 2},
      {3, 3},
      {0x81, 0x81},
      {0x41, 1},
      {0xC2, 0x82},
      {0, std::nullopt},
      {4, std::nullopt},
      {7, std::nullopt},
      {0x80, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(InformationSourceFromFlags(c.flags), c.source) << c.flags;
}

}  // namespace
}  // namespace spotwright::psk
