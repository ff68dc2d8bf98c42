/*
 * Checks the NUL-separated records built for the PSK Reporter library and the calls PskReporter
 * makes with them. A RecordingLibrary stands in for the real library: it notes calls in order and
 * returns whatever answer the test sets. Local information is stored first and joined to each
 * later report, and BeginStop followed by Stop closes the way to the library.
 */
#include "spots/psk_reporter.h"

#include <gtest/gtest.h>

#include <string>

#include "spots_fakes.h"

namespace spotwright {
namespace {

using testing::LibraryCall;
using testing::RecordingLibrary;
using namespace std::string_literals;

TEST(PskReporterRecordTest, LocalRecordIsEightFieldsEachEndedByNulThenOneMoreNul) {
  const std::u16string record = BuildLocalRecord(u"DL1ABC", u"JO31", u"Spotwright", u"1.0.0.6");
  // The s suffix keeps the embedded NULs; without it the string would end at the first one. The
  // version starts a new literal because \0 directly followed by 1 would be read as a single octal
  // escape.
  EXPECT_EQ(record,
            u"STATION_CALLSIGN\0DL1ABC\0MY_GRIDSQUARE\0JO31\0PROGRAMID\0Spotwright\0"
            u"PROGRAMVERSION\0"
            u"1.0.0.6\0\0"s);
  // Lengths of the names and values in order, plus nine NULs: one for each of the eight fields and
  // the closing one, 88 units in all.
  EXPECT_EQ(record.size(), 16 + 6 + 13 + 4 + 9 + 10 + 14 + 7 + 9u);
}

TEST(PskReporterRecordTest, RemoteRecordForAFiveCharacterCallIs36Units) {
  const std::u16string record = BuildRemoteRecord(u"DL1AB", u"SSTV", u"14230000");
  EXPECT_EQ(record,
            u"CALL\0DL1AB\0MODE\0SSTV\0FREQ\0"
            u"14230000\0\0"s);
  // 29 characters of names and values, six NULs ending them and one closing NUL.
  EXPECT_EQ(record.size(), 36u);
}

TEST(PskReporterRecordTest, ValuesGoInUnchangedAndEmptyValuesKeepTheirNul) {
  // Spaces and lower case stay as given. The empty mode still gets its NUL, or FREQ would be read
  // as the value of MODE.
  EXPECT_EQ(BuildRemoteRecord(u" w1aw/p ", u"", u"1.5E-6"),
            u"CALL\0 w1aw/p \0MODE\0\0FREQ\0"
            u"1.5E-6\0\0"s);
  EXPECT_EQ(BuildLocalRecord(u"", u"", u"", u""),
            u"STATION_CALLSIGN\0\0MY_GRIDSQUARE\0\0PROGRAMID\0\0PROGRAMVERSION\0\0\0"s);
}

TEST(PskReporterTest, StartPassesHostAndPortAndIsReadyOnlyOnZero) {
  struct Case {
    std::uint32_t answer;
    bool ready;
  };
  for (const Case c : {Case{0, true}, Case{1, false}, Case{0xFFFFFFFFu, false}}) {
    // A fresh library and reporter for each answer, so the call list below holds this start alone.
    // A failed start is not tried again.
    RecordingLibrary library;
    library.answer = c.answer;
    PskReporter reporter(library);
    EXPECT_EQ(reporter.ReporterStart(u"report.example", u"4739"), c.ready);
    EXPECT_EQ(reporter.ReporterReady(), c.ready);
    EXPECT_EQ(library.calls,
              (std::vector<LibraryCall>{{"Initialize", u"report.example", u"4739"}}));
  }
}

TEST(PskReporterTest, SettingLocalInformationCallsNothingAndIsUsedByEveryLaterReport) {
  RecordingLibrary library;
  PskReporter reporter(library);
  reporter.SetLocalInformation(u"DL1ABC", u"JO31", u"Spotwright", u"1.0.0.6");
  EXPECT_TRUE(library.calls.empty());

  const std::u16string local = BuildLocalRecord(u"DL1ABC", u"JO31", u"Spotwright", u"1.0.0.6");
  EXPECT_EQ(reporter.LocalInformation(), local);
  // No start came before, and the list below shows that the reports still go through, each with
  // the same local record.
  reporter.SendSeenCallsign(u"F4XYZ", u"SSTV", u"14230000", 1);
  reporter.SendSeenCallsign(u"G0ABC", u"SSTV", u"7038500", 1);
  EXPECT_EQ(library.calls,
            (std::vector<LibraryCall>{
                {"SeenCallsign", BuildRemoteRecord(u"F4XYZ", u"SSTV", u"14230000"), local, 1},
                {"SeenCallsign", BuildRemoteRecord(u"G0ABC", u"SSTV", u"7038500"), local, 1}}));
}

TEST(PskReporterTest, WithoutLocalInformationTheReportStillGoesOutWithAnEmptyLocalRecord) {
  RecordingLibrary library;
  PskReporter reporter(library);
  reporter.SendSeenCallsign(u"F4XYZ", u"SSTV", u"14230000", 1);
  ASSERT_EQ(library.calls.size(), 1u);
  // The local record is wholly empty here, unlike BuildLocalRecord with empty values, which still
  // writes the field names.
  EXPECT_EQ(library.calls[0].second, u"");
}

TEST(PskReporterTest, KeepsWhatTheLastReportReturned) {
  RecordingLibrary library;
  PskReporter reporter(library);
  library.answer = 7;
  reporter.SendSeenCallsign(u"F4XYZ", u"SSTV", u"14230000", 1);
  EXPECT_EQ(reporter.LastReporterResult(), 7);
  library.answer = 0xFFFFFFFFu;
  reporter.SendSeenCallsign(u"F4XYZ", u"SSTV", u"14230000", 1);
  // The unsigned answer is read back as a signed number, so 0xFFFFFFFF becomes -1, and the earlier
  // 7 is replaced.
  EXPECT_EQ(reporter.LastReporterResult(), -1);
}

TEST(PskReporterTest, TickleAndStopGoStraightToTheLibrary) {
  RecordingLibrary library;
  PskReporter reporter(library);
  reporter.Tickle();
  // Leaves no entry in the call list; Uninitialize comes from Stop. The tickle gets through
  // because it comes before this.
  reporter.BeginStop();
  reporter.Stop();
  EXPECT_EQ(library.calls, (std::vector<LibraryCall>{{"Tickle"}, {"Uninitialize"}}));
}

// From the stop's beginning on nothing reaches the library but the stop itself: a report is
// answered at once, and outcomes are read again only once the stop has ended.
TEST(PskReporterTest, OnceTheStopBeginsOnlyTheStopReachesTheLibrary) {
  RecordingLibrary library;
  library.reads_outcomes = true;
  // An outcome is ready from the start, so the empty read during the stop comes from the reporter
  // holding back, not from a lack of outcomes.
  library.outcomes.push_back({1, 3, 0, 0});
  PskReporter reporter(library);
  reporter.BeginStop();
  EXPECT_EQ(reporter.SendSeenCallsign(u"F4XYZ", u"SSTV", u"14230000", 1).status,
            kStatusLibraryStopping);
  reporter.Tickle();
  EXPECT_FALSE(reporter.ReadOutcome());
  EXPECT_TRUE(library.calls.empty());
  reporter.Stop();
  EXPECT_TRUE(reporter.ReadOutcome());  // what the stop told
  // Reports stay barred after the stop has ended, although reading outcomes is allowed again.
  EXPECT_EQ(reporter.SendSeenCallsign(u"F4XYZ", u"SSTV", u"14230000", 1).status,
            kStatusLibraryStopping);
  // The successful read left no entry here, so reads of outcomes are not in this list; the two
  // reports and the tickle would have been.
  EXPECT_EQ(library.calls, std::vector<LibraryCall>{{"Uninitialize"}});
}

}  // namespace
}  // namespace spotwright
