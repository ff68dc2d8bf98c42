/*
 * Pins down when a heard station may be spotted, and the exact words of the reason when it may
 * not. The tests of the checks read a Spot from a form with SpotOf and put it to SpotChecks, whose
 * clock is a lambda, so time moves only when a test moves it. The callsign, own-call, never-spot
 * and band checks need no memory; the repeat guard does, filled by SentToDxSummit and
 * RememberJournal, while DxSummitAnswered may release a hold. The settings tests read a fake
 * profile and show which broken values fall back to defaults.
 */
#include "spots/spot_checks.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "fake_form.h"
#include "journal/journal_tail.h"
#include "spots/spotting_settings.h"

namespace spotwright {
namespace {

using testing::FakeForm;

// The expected texts are worked out from this time: a spot sent now reads "15:46 UTC", one sent 30
// minutes on "16:16 UTC". Moving it also changes the age of the journal rows below.
constexpr std::int64_t kNow = 1798386372;  // 2026-12-27T15:46:12Z

// Goes through a form and ReadSpot, so the checks see what the form reading makes of the text. The
// form is gone once this returns, so a Spot must not point into it. The own-call cases lean on the
// default My Call, G0ABC.
Spot SpotOf(std::u16string_view callsign, std::u16string_view megahertz,
            std::u16string_view my_call = u"G0ABC") {
  FakeForm form;
  form.SetEditText(Edit::Callsign, callsign);
  form.SetEditText(Edit::Freq, megahertz);
  form.SetEditText(Edit::MyCall, my_call);
  form.SetEditText(Edit::MyGrid, u"IO91");
  return ReadSpot(form);
}

struct HeardCase {
  const char16_t* callsign;
  const char16_t* megahertz;
  std::optional<std::string> skip;
};

// Calls are compared by their proper part: F/G0ABC and G0ABC/P count as G0ABC, and EA/G4XYZ/P is
// stopped by the list entry G4XYZ, while G0ABD passes. The frequency is named as the number it was
// parsed to, so 1e3 comes back as 1000 MHz. Zero and negative numbers parse, and get the band
// reason.
TEST(SpotChecksTest, BothDestinationsSkipJunkOwnCallsNeverSpotCallsAndFrequenciesOffTheBands) {
  SpottingSettings settings;
  settings.never_spot = {"M0CLB", "G4XYZ"};
  const HeardCase cases[] = {
      {u"K1ABC", u"14.230", std::nullopt},
      {u"K1ABC/P", u"145.500", std::nullopt},
      {u"OK1XYZ", u"10489.540", std::nullopt},
      {u"TEST", u"14.230", "the Callsign field does not hold a callsign"},
      {u"=CMD", u"14.230", "the Callsign field does not hold a callsign"},
      {u"F4\"X,Y\u0416", u"14.230", "the Callsign field does not hold a callsign"},
      {u"G0ABC", u"14.230", "G0ABC is your own call (My Call G0ABC)"},
      {u"G0ABC/P", u"14.230", "G0ABC/P is your own call (My Call G0ABC)"},
      {u"F/G0ABC", u"14.230", "F/G0ABC is your own call (My Call G0ABC)"},
      {u"G0ABD", u"14.230", std::nullopt},
      {u"M0CLB", u"14.230", "M0CLB is on the NeverSpot list of Spotwright.ini"},
      {u"EA/G4XYZ/P", u"14.230", "EA/G4XYZ/P is on the NeverSpot list of Spotwright.ini"},
      {u"K1ABC", u"14230", "14230 MHz is on no amateur band (the Freq field is in MHz)"},
      {u"K1ABC", u"0", "0 MHz is on no amateur band (the Freq field is in MHz)"},
      {u"K1ABC", u"-7", "-7 MHz is on no amateur band (the Freq field is in MHz)"},
      {u"K1ABC", u"1e3", "1000 MHz is on no amateur band (the Freq field is in MHz)"},
      {u"K1ABC", u"1e300", "1E+300 MHz is on no amateur band (the Freq field is in MHz)"},
      // Band edges typed in megahertz: the hertz are rounded to the nearest, not cut.
      {u"K1ABC", u"10.1", std::nullopt},
      {u"K1ABC", u"5.06", std::nullopt},
      {u"K1ABC", u"0.472", std::nullopt},
      {u"K1ABC", u"0.1357", std::nullopt},
      {u"K1ABC", u"7.3", std::nullopt},
  };
  for (const HeardCase& c : cases) {
    const Spot spot = SpotOf(c.callsign, c.megahertz);
    EXPECT_EQ(CheckHeardStation(spot, settings), c.skip)
        << ToUtf8(c.callsign) << " " << ToUtf8(c.megahertz);
    // Fresh checks with nothing sent, so the repeat guard has no say: both destinations must give
    // the very answer of CheckHeardStation.
    SpotChecks checks(settings, [] { return kNow; });
    EXPECT_EQ(checks.ForPskReporter(spot), c.skip) << ToUtf8(c.callsign);
    EXPECT_EQ(checks.ForDxSummit(spot), c.skip) << ToUtf8(c.callsign);
  }
}

// My Call with a portable mark or a country in front is the same station as its callsign proper.
TEST(SpotChecksTest, MyCallInAnyFormIsTheOperatorsOwnCall) {
  // Both sides are reduced before the comparison, so F/G0ABC and G0ABC/M meet as G0ABC, but the
  // reason quotes each as typed.
  const struct {
    const char16_t* my_call;
    const char16_t* heard;
    std::optional<std::string> skip;
  } cases[] = {
      {u"G0ABC/P", u"G0ABC", "G0ABC is your own call (My Call G0ABC/P)"},
      {u"F/G0ABC", u"G0ABC/M", "G0ABC/M is your own call (My Call F/G0ABC)"},
      {u"G0ABC/P", u"G0ABD", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckHeardStation(SpotOf(c.heard, u"14.230", c.my_call), {}), c.skip)
        << ToUtf8(c.my_call) << " hearing " << ToUtf8(c.heard);
  }
}

// ForPskReporter does not judge My Call. In the dispatcher tests a My Call that is no callsign
// still stops both destinations, so that stop is made outside ForPskReporter.
TEST(SpotChecksTest, DxSummitNeedsMyCallAsItsSpotterPskReporterDoesNot) {
  const struct {
    const char16_t* my_call;
    std::optional<std::string> dx_summit;
  } cases[] = {
      {u"G0ABC", std::nullopt},
      {u"G0ABC/P", std::nullopt},
      {u"", "My Call is empty; DX Summit needs it as the spotter"},
      {u"SWL-1", "My Call is not a callsign; DX Summit needs it as the spotter"},
  };
  for (const auto& c : cases) {
    SpotChecks checks({}, [] { return kNow; });
    const Spot spot = SpotOf(u"K1ABC", u"14.230", c.my_call);
    EXPECT_EQ(checks.ForDxSummit(spot), c.dx_summit) << ToUtf8(c.my_call);
    EXPECT_EQ(checks.ForPskReporter(spot), std::nullopt) << ToUtf8(c.my_call);
  }
}

TEST(SpotChecksTest, DxSummitGetsAStationOnABandOnceInTheRepeatWindow) {
  std::int64_t now = kNow;
  SpotChecks checks({}, [&] { return now; });
  const Spot k1_20m = SpotOf(u"K1ABC", u"14.230");
  checks.SentToDxSummit(k1_20m, 1);

  const std::string repeat =
      "K1ABC was spotted on 20m at 15:46 UTC, less than 30 minutes ago (RepeatMinutes in "
      "Spotwright.ini)";
  // A repeat means the same call as heard on the same band: 14.2305 is still 20m and is held.
  // Unlike in the own-call check, K1ABC/P is a station of its own here.
  now = kNow + 60;
  EXPECT_EQ(checks.ForDxSummit(SpotOf(u"K1ABC", u"14.2305")),
            repeat);  // same band, other frequency
  EXPECT_EQ(checks.ForDxSummit(SpotOf(u"K1ABC", u"7.171")), std::nullopt);     // another band
  EXPECT_EQ(checks.ForDxSummit(SpotOf(u"K1ABC/P", u"14.230")), std::nullopt);  // another call
  EXPECT_EQ(checks.ForDxSummit(SpotOf(u"W1AW", u"14.230")), std::nullopt);
  EXPECT_EQ(checks.ForPskReporter(k1_20m), std::nullopt);  // the library keeps its own rule

  // The window's end is strict: at 1799 seconds the spot is held, at exactly 1800 it may go.
  now = kNow + 30 * 60 - 1;
  EXPECT_EQ(checks.ForDxSummit(k1_20m), repeat);
  now = kNow + 30 * 60;
  EXPECT_EQ(checks.ForDxSummit(k1_20m), std::nullopt);

  // Sent again: the window starts again from then.
  checks.SentToDxSummit(k1_20m, 2);
  // This is 59 minutes after the first sending but 29 after the second, at 16:16:12, so the
  // message must give the newer time.
  now += 29 * 60;
  EXPECT_EQ(checks.ForDxSummit(k1_20m),
            "K1ABC was spotted on 20m at 16:16 UTC, less than 30 minutes ago (RepeatMinutes in "
            "Spotwright.ini)");
}

// The guard holds a station from the moment its request is made; what the request then tells
// decides whether it goes on holding: only a spot that reached the cluster, or may have, does.
TEST(SpotChecksTest, OnlyASpotThatMayHaveArrivedKeepsHoldingTheStation) {
  // The third member of the answer tells apart two failures with the same error: 12002 with true
  // keeps the hold, 12002 with false frees the station. An answer from the server is not enough to
  // hold either: 200 does, while 302, 403 and 503 do not.
  const struct {
    HttpResult answer;
    bool still_held;
  } cases[] = {
      {{200, 0}, true},    {{0, 12002, true}, true}, {{0, 12030, true}, true},
      {{0, 12029}, false}, {{0, 12007}, false},      {{0, 12002, false}, false},
      {{503, 0}, false},   {{302, 0}, false},        {{403, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.answer.status) + "/" + std::to_string(c.answer.error));
    std::int64_t now = kNow;
    SpotChecks checks({}, [&] { return now; });
    const Spot spot = SpotOf(u"K1ABC", u"14.230");
    // DxSummitAnswered gets no callsign, so the number 7 given here is what ties the answer to
    // this station.
    checks.SentToDxSummit(spot, 7);
    now += 10;
    EXPECT_TRUE(checks.ForDxSummit(spot).has_value()) << "not held while the request is out";
    checks.DxSummitAnswered(7, c.answer);
    EXPECT_EQ(checks.ForDxSummit(spot).has_value(), c.still_held);
  }
}

// A clock set back, or a journal row written ahead of the clock, still holds the repeat.
TEST(SpotChecksTest, AClockSetBackStillHoldsTheRepeat) {
  std::int64_t now = kNow;
  SpotChecks checks({}, [&] { return now; });
  checks.RememberJournal(
      ParseJournalTail("utc,callsign,frequency_khz,destination,outcome\r\n"
                       "2026-12-27T15:50:12Z,W1AW,14230,DX Summit,sent: HTTP 200\r\n",
                       true));  // four minutes ahead of the clock
  EXPECT_TRUE(checks.ForDxSummit(SpotOf(u"W1AW", u"14.230")).has_value());
  checks.SentToDxSummit(SpotOf(u"K1ABC", u"14.230"), 1);
  // K1ABC's age is now -120 seconds and W1AW's, already -240 before, is -360. A guard that
  // accepted only ages from 0 to 1800 would let both go.
  now -= 2 * 60;  // the clock goes back two minutes
  EXPECT_TRUE(checks.ForDxSummit(SpotOf(u"K1ABC", u"14.230")).has_value());
  EXPECT_TRUE(checks.ForDxSummit(SpotOf(u"W1AW", u"14.230")).has_value());
}

TEST(SpotChecksTest, TheRepeatWindowFollowsTheSettingAndZeroTurnsTheGuardOff) {
  for (const std::int32_t minutes : {0, 5}) {
    std::int64_t now = kNow;
    SpottingSettings settings;
    settings.repeat_minutes = minutes;
    SpotChecks checks(settings, [&] { return now; });
    const Spot spot = SpotOf(u"K1ABC", u"14.230");
    checks.SentToDxSummit(spot, 1);
    now = kNow + 1;
    // With 0 the spot may go again after one second; with 5 it is held then, and is free at
    // exactly 300 seconds.
    EXPECT_EQ(checks.ForDxSummit(spot).has_value(), minutes != 0) << minutes;
    now = kNow + 5 * 60;
    EXPECT_EQ(checks.ForDxSummit(spot), std::nullopt) << minutes;
  }
}

TEST(SpotChecksTest, SettingsChangedWhileRunningCheckTheNextSpot) {
  std::int64_t now = kNow;
  SpottingSettings off;
  off.repeat_minutes = 0;
  SpotChecks checks(off, [&] { return now; });
  const Spot k1 = SpotOf(u"K1ABC", u"14.230");
  checks.SentToDxSummit(k1, 1);  // while the guard is off
  now += 10 * 60;
  EXPECT_EQ(checks.ForDxSummit(k1), std::nullopt);

  // The guard switched on holds back what went while it was off; made shorter, it lets go.
  SpottingSettings settings;
  settings.repeat_minutes = 15;
  // SetSettings changes the rules and keeps the memory: K1ABC went out 10 minutes ago, which is
  // inside a window of 15 minutes and outside one of 5.
  checks.SetSettings(settings);
  EXPECT_EQ(checks.ForDxSummit(k1),
            "K1ABC was spotted on 20m at 15:46 UTC, less than 15 minutes ago (RepeatMinutes in "
            "Spotwright.ini)");
  EXPECT_EQ(checks.RepeatForDxSummit(k1), checks.ForDxSummit(k1));
  EXPECT_EQ(checks.ForDxSummitBesidesRepeats(k1), std::nullopt);
  settings.repeat_minutes = 5;
  checks.SetSettings(settings);
  EXPECT_EQ(checks.ForDxSummit(k1), std::nullopt);
  // The longest window still remembers it, also after another station went meanwhile.
  checks.SentToDxSummit(SpotOf(u"W1AW", u"14.230"), 2);
  // K1ABC was already outside the 5-minute window when W1AW was sent. Old entries must therefore
  // be kept for the longest window, 1440 minutes, and not dropped by the one in force.
  settings.repeat_minutes = 1440;
  checks.SetSettings(settings);
  EXPECT_TRUE(checks.ForDxSummit(k1).has_value());

  // K1ABC is now both on the list and inside the repeat window. ForDxSummit names the list, so
  // that reason comes before the repeat.
  settings.never_spot = {"K1ABC"};
  checks.SetSettings(settings);
  const std::string never = "K1ABC is on the NeverSpot list of Spotwright.ini";
  EXPECT_EQ(checks.ForPskReporter(k1), never);
  EXPECT_EQ(checks.ForDxSummit(k1), never);
  EXPECT_EQ(checks.ForDxSummitBesidesRepeats(k1), never);
}

TEST(SpotChecksTest, ABadFrequencyIsToldOnceForEachCallsignAndText) {
  SpotChecks checks({}, [] { return kNow; });
  // Callsign and text count as a pair: the same pair again gives false, a new text or a new
  // callsign gives true. FrequencyRead clears the memory, so a pair already told is told again
  // after a good reading.
  EXPECT_TRUE(checks.FirstBadFrequency(u"K1ABC", u"14,230"));
  EXPECT_FALSE(checks.FirstBadFrequency(u"K1ABC", u"14,230"));
  EXPECT_TRUE(checks.FirstBadFrequency(u"K1ABC", u""));
  EXPECT_TRUE(checks.FirstBadFrequency(u"W1AW", u""));
  EXPECT_FALSE(checks.FirstBadFrequency(u"W1AW", u""));
  checks.FrequencyRead();
  EXPECT_TRUE(checks.FirstBadFrequency(u"W1AW", u""));
}

// The settings file's [Spotting] section, any other key absent.
class SpottingProfile : public ProfileFile {
 public:
  explicit SpottingProfile(std::map<std::u16string, std::u16string> keys)
      : keys_(std::move(keys)) {}
  // A key that is present but blank returns its blank text and not the fallback, so the cases with
  // u"" show how the settings reader itself treats blanks.
  std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                            std::u16string_view fallback) override {
    const auto found = keys_.find(std::u16string(key));
    if (section != u"Spotting" || found == keys_.end()) return std::u16string(fallback);
    return found->second;
  }
  bool WriteString(std::u16string_view, std::u16string_view, std::u16string_view) override {
    ADD_FAILURE() << "[Spotting] is never written";
    return false;
  }

 private:
  std::map<std::u16string, std::u16string> keys_;
};

// Only "False" switches a gate off: the gates guard the operator's name on public networks.
TEST(SpottingSettingsTest, OnlyFalseSwitchesAGateOff) {
  // Letter case does not matter, but 0, no, off and a blank all leave the gate on. Each gate is
  // read apart from the other.
  const struct {
    std::map<std::u16string, std::u16string> keys;
    bool check_callsign;
    bool check_bands;
  } cases[] = {
      {{}, true, true},
      {{{u"CheckCallsign", u"False"}}, false, true},
      {{{u"CheckBands", u"false"}}, true, false},
      {{{u"CheckCallsign", u"False"}, {u"CheckBands", u"False"}}, false, false},
      {{{u"CheckCallsign", u"True"}, {u"CheckBands", u"True"}}, true, true},
      {{{u"CheckCallsign", u"0"}, {u"CheckBands", u"no"}}, true, true},
      {{{u"CheckCallsign", u""}, {u"CheckBands", u"off"}}, true, true},
  };
  for (const auto& c : cases) {
    SpottingProfile profile(c.keys);
    const SpottingSettings settings = ReadSpottingSettings(profile);
    EXPECT_EQ(settings.check_callsign, c.check_callsign);
    EXPECT_EQ(settings.check_bands, c.check_bands);
  }
}

// A switched-off gate lets through what it would have stopped, and only that; the rest of the
// gates still hold, and the journal row says which gate was off.
TEST(SpotChecksTest, ASwitchedOffGateLetsThroughOnlyWhatItWouldHaveStopped) {
  // The note names the switched-off gate that would have stopped the spot, even when another check
  // then stops it: TEST on 14230 with only the callsign check off is skipped for its band and
  // still carries the callsign note. G0ABC/P is a callsign, so it gets no note, and the own-call
  // check still holds it.
  const struct {
    bool check_callsign;
    bool check_bands;
    const char16_t* callsign;
    const char16_t* megahertz;
    std::optional<std::string> skip;
    std::string note;
  } cases[] = {
      {false, true, u"TEST", u"14.230", std::nullopt, " (let through with the callsign check off)"},
      {false, true, u"TEST", u"14230", "14230 MHz is on no amateur band (the Freq field is in MHz)",
       " (let through with the callsign check off)"},
      {false, true, u"G0ABC/P", u"14.230", "G0ABC/P is your own call (My Call G0ABC)", ""},
      {true, false, u"K1ABC", u"14230", std::nullopt, " (let through with the band check off)"},
      {true, false, u"TEST", u"14230", "the Callsign field does not hold a callsign",
       " (let through with the band check off)"},
      {true, false, u"K1ABC", u"14.230", std::nullopt, ""},
      {false, false, u"TEST", u"14230", std::nullopt,
       " (let through with the callsign and band checks off)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.callsign) + " on " + ToUtf8(c.megahertz));
    SpottingSettings settings;
    settings.check_callsign = c.check_callsign;
    settings.check_bands = c.check_bands;
    const Spot spot = SpotOf(c.callsign, c.megahertz);
    EXPECT_EQ(CheckHeardStation(spot, settings), c.skip);
    EXPECT_EQ(GatesOffNote(spot, settings), c.note);
  }
}

// With a gate off, the repeat guard still holds what went out.
TEST(SpotChecksTest, TheRepeatGuardHoldsWhatASwitchedOffGateLetThrough) {
  SpottingSettings settings;
  settings.check_callsign = false;
  settings.check_bands = false;
  SpotChecks checks(settings, [] { return kNow; });
  // 14230 MHz has no band name, so the message gives the frequency instead, in kilohertz: 14230 x
  // 1000 = 14230000.
  const Spot spot = SpotOf(u"TEST", u"14230");
  EXPECT_EQ(checks.ForDxSummit(spot), std::nullopt);
  checks.SentToDxSummit(spot, 1);
  EXPECT_EQ(checks.ForDxSummit(spot),
            "TEST was spotted on 14230000 kHz at 15:46 UTC, less than 30 minutes ago "
            "(RepeatMinutes in Spotwright.ini)");
}

TEST(SpottingSettingsTest, ABrokenSectionFallsBackToTheDefaults) {
  // RepeatMinutes takes whole numbers from 0 to 1440; anything else gives 30, not the nearest
  // limit, so 1441 does not become 1440. NeverSpot is split at commas only: M0CLB;G4XYZ is one
  // piece, no callsign, and is dropped. Pieces that are kept are trimmed, put in capitals and cut
  // to the callsign proper, and a bad piece does not spoil its neighbours.
  const struct {
    std::map<std::u16string, std::u16string> keys;
    std::vector<std::string> never_spot;
    std::int32_t repeat_minutes;
  } cases[] = {
      {{}, {}, 30},
      {{{u"RepeatMinutes", u"0"}}, {}, 0},
      {{{u"RepeatMinutes", u" 45 "}}, {}, 45},
      {{{u"RepeatMinutes", u"1440"}}, {}, 1440},
      {{{u"RepeatMinutes", u"1441"}}, {}, 30},
      {{{u"RepeatMinutes", u"-5"}}, {}, 30},
      {{{u"RepeatMinutes", u"thirty"}}, {}, 30},
      {{{u"RepeatMinutes", u"30.5"}}, {}, 30},
      {{{u"RepeatMinutes", u""}}, {}, 30},
      {{{u"RepeatMinutes", u"99999999999"}}, {}, 30},
      {{{u"NeverSpot", u"M0CLB"}}, {"M0CLB"}, 30},
      {{{u"NeverSpot", u" m0clb , G4XYZ/P,F/EA1ABC "}}, {"M0CLB", "G4XYZ", "EA1ABC"}, 30},
      {{{u"NeverSpot", u"TEST,,=X,M0CLB,"}}, {"M0CLB"}, 30},
      {{{u"NeverSpot", u"M0CLB;G4XYZ"}}, {}, 30},
  };
  for (const auto& c : cases) {
    SpottingProfile profile(c.keys);
    const SpottingSettings settings = ReadSpottingSettings(profile);
    EXPECT_EQ(settings.never_spot, c.never_spot);
    EXPECT_EQ(settings.repeat_minutes, c.repeat_minutes);
  }
}

// The guard's start from the journal's last rows, as the file holds them.
TEST(SpotChecksTest, TheGuardStartsFromTheJournalsDxSummitRowsOfTheLastMinutes) {
  // A row counts when it was sent, or timed out and so may have arrived; PSK Reporter, skipped and
  // refused rows do not. The K7 row has a line break inside quotes and K9ABC after it must still
  // be found, so rows cannot simply be cut at line ends. The last row has no line end and is left
  // out.
  const std::string tail =
      // The first line may be cut anywhere: it is left out even when it reads whole.
      "2026-12-27T15:40:00Z,K0CUT,14230,DX Summit,sent: HTTP 200\r\n"
      "2026-12-27T15:00:00Z,W1AW,14230,DX Summit,sent: HTTP 200\r\n"  // 46 minutes ago
      "2026-12-27T15:20:00Z,K1ABC,14230,DX Summit,sent: HTTP 200\r\n"
      "2026-12-27T15:21:00Z,K2ABC,14230,PSK Reporter,sent: in a datagram at "
      "2026-12-27T15:21:00Z\r\n"
      "2026-12-27T15:22:00Z,K3ABC,14230,DX Summit,\"skipped: K3ABC was spotted on 20m at 15:10 "
      "UTC\"\r\n"
      "2026-12-27T15:23:00Z,K4ABC,7171,DX Summit,failed: timed out\r\n"
      "2026-12-27T15:24:00Z,K5ABC,14230,DX Summit,refused: HTTP 403\r\n"
      "2026-12-27T15:25:00Z,'=K6ABC,14230,DX Summit,sent: HTTP 200\r\n"
      "2026-12-27T15:26:00Z,\"K7\r\nABC\",14230,DX Summit,sent: HTTP 200\r\n"
      "2026-12-27T15:27:00Z,K8ABC,14230000,DX Summit,sent: HTTP 200\r\n"
      "2026-12-27T15:28:00Z,K9ABC,145500,DX Summit,sent: HTTP 200\r\n"
      "2026-12-27T15:29:00Z,N1ABC,14230,DX Summit,sent: HTT";  // being written
  std::int64_t now = kNow;
  SpotChecks checks({}, [&] { return now; });
  // With from_start false the first line is dropped. K0CUT's time, 15:40, is inside the window, so
  // its row would otherwise hold.
  checks.RememberJournal(ParseJournalTail(tail, /*from_start=*/false));

  // K1ABC on 14.1 is held by its row of 14230 kHz, both being on 20m. K8ABC's row says 14230000
  // kHz, which is not 14.230 MHz, so that spot is free.
  const struct {
    const char16_t* callsign;
    const char16_t* megahertz;
    bool held;
  } cases[] = {
      {u"K0CUT", u"14.230", false}, {u"W1AW", u"14.230", false}, {u"K1ABC", u"14.230", true},
      {u"K1ABC", u"14.1", true},    {u"K1ABC", u"7.171", false}, {u"K2ABC", u"14.230", false},
      {u"K3ABC", u"14.230", false}, {u"K4ABC", u"7.171", true},  {u"K5ABC", u"14.230", false},
      {u"K8ABC", u"14.230", false}, {u"K9ABC", u"145.5", true},  {u"N1ABC", u"14.230", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(checks.ForDxSummit(SpotOf(c.callsign, c.megahertz)).has_value(), c.held)
        << ToUtf8(c.callsign) << " on " << ToUtf8(c.megahertz);
  }
  EXPECT_EQ(checks.ForDxSummit(SpotOf(u"K1ABC", u"14.230")),
            "K1ABC was spotted on 20m at 15:20 UTC, less than 30 minutes ago (RepeatMinutes in "
            "Spotwright.ini)");
  // Each row holds for 30 minutes from its own time.
  now = kNow - 46 * 60 + 20 * 60 + 30 * 60;  // 15:50:00
  // K1ABC's row of 15:20:00 has run out, while K9ABC's of 15:28:00 holds until 15:58:00: learning
  // the rows at 15:46 did not restart their windows.
  EXPECT_EQ(checks.ForDxSummit(SpotOf(u"K1ABC", u"14.230")), std::nullopt);
  EXPECT_TRUE(checks.ForDxSummit(SpotOf(u"K9ABC", u"145.5")).has_value());
}

TEST(SpotChecksTest, WithTheGuardOffTheJournalIsNotLearnt) {
  SpottingSettings settings;
  settings.repeat_minutes = 0;
  // The row below is 72 seconds old and matches in call and band, so the default 30 minutes would
  // hold the spot; the setting of 0 is what lets it go.
  SpotChecks checks(settings, [] { return kNow; });
  checks.RememberJournal(
      ParseJournalTail("utc,callsign,frequency_khz,destination,outcome\r\n"
                       "2026-12-27T15:45:00Z,K1ABC,14230,DX Summit,sent: HTTP 200\r\n",
                       true));
  EXPECT_EQ(checks.ForDxSummit(SpotOf(u"K1ABC", u"14.230")), std::nullopt);
}

}  // namespace
}  // namespace spotwright
