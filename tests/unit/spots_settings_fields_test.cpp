// The spotting settings dialog's fields: read from the file, checked, and saved key by key.
#include "spots/spotting_settings_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "journal/spot_journal.h"
#include "memory_profile.h"
#include "spots/server_hosts.h"
#include "spots/spotting_settings.h"

namespace spotwright {
namespace {

using testing::MemoryProfile;

// Fields that pass the check, as a base for changing one at a time. Only the repeat minutes need a
// value, because a blank there is an error, while the text fields may stay blank.
SpottingSettingsFields Valid() {
  SpottingSettingsFields fields;
  fields.repeat_minutes = u"30";
  return fields;
}

// Each row goes into an otherwise valid set of fields, so a problem can only come from that row's
// field. The rows also fix how minutes are read: spaces around the number and leading zeros are
// accepted, 1440 is the last valid value, and a number too long for 32 bits is reported like any
// other bad one.
TEST(SpottingSettingsFieldsTest, EachFieldThatIsNotValidIsNamedWithWhatIsWrong) {
  const std::u16string host_problem =
      u" is not a host name or address, with a port from 1 to 65535 after a colon if any.";
  // The DX Summit host has its own wording because it may carry a scheme; on the web host the same
  // prefix is an error.
  const std::u16string web_host_problem =
      u" is not a host name or address (after http:// or https:// if any), with a port from 1 "
      u"to 65535 after a colon if any.";
  // Unlike the hosts, a node must bring its port: dxc.example.net alone is refused,
  // dxc.example.net:7300 is accepted.
  const std::u16string node_problem = u" is not a node as host:port, with a port from 1 to 65535.";
  const std::u16string login_problem =
      u" is not a callsign without \"/\" (an SSID from -1 to -15 may follow).";
  const struct {
    SettingsField field;
    const char16_t* value;
    std::u16string problem;  // empty: valid
  } cases[] = {
      {SettingsField::NeverSpot, u"", u""},
      {SettingsField::NeverSpot, u"G4XYZ\r\nm0abc/p\r\n\r\n  F/EA1ABC  \r\n", u""},
      {SettingsField::NeverSpot, u"G4XYZ\r\nQRZ?\r\nM0ABC\r\nTEST",
       u"Not a callsign: \"QRZ?\" (line 2), \"TEST\" (line 4)."},
      {SettingsField::NeverSpot, u"G4XYZ, M0ABC", u"Not a callsign: \"G4XYZ, M0ABC\" (line 1)."},
      {SettingsField::NeverSpot, u"\r\n=CMD", u"Not a callsign: \"=CMD\" (line 2)."},
      {SettingsField::RepeatMinutes, u"0", u""},
      {SettingsField::RepeatMinutes, u" 1440 ", u""},
      {SettingsField::RepeatMinutes, u"0045", u""},
      {SettingsField::RepeatMinutes, u"1441",
       u"\"1441\" is not a whole number of minutes from 0 to 1440."},
      {SettingsField::RepeatMinutes, u"-1",
       u"\"-1\" is not a whole number of minutes from 0 to 1440."},
      {SettingsField::RepeatMinutes, u"30.5",
       u"\"30.5\" is not a whole number of minutes from 0 to 1440."},
      {SettingsField::RepeatMinutes, u"", u"\"\" is not a whole number of minutes from 0 to 1440."},
      {SettingsField::RepeatMinutes, u"99999999999",
       u"\"99999999999\" is not a whole number of minutes from 0 to 1440."},
      {SettingsField::ReportHost, u"", u""},
      {SettingsField::ReportHost, u"report.pskreporter.info:14739", u""},
      {SettingsField::ReportHost, u"127.0.0.1:4739", u""},
      {SettingsField::WebHost, u"[::1]:8080", u""},
      {SettingsField::WebHost, u"fe80::1", u""},
      {SettingsField::DxSummitHost, u" www.dxsummit.fi ", u""},
      {SettingsField::DxSummitHost, u"www.dxsummit.fi:0",
       u"\"www.dxsummit.fi:0\"" + web_host_problem},
      {SettingsField::DxSummitHost, u"www.dxsummit.fi:65536",
       u"\"www.dxsummit.fi:65536\"" + web_host_problem},
      // The DX Summit host may name its scheme, as the requests read it.
      {SettingsField::DxSummitHost, u"http://www.dxsummit.fi", u""},
      {SettingsField::DxSummitHost, u"HTTPS://dx.example:8443", u""},
      {SettingsField::DxSummitHost, u"https://", u""},
      {SettingsField::DxSummitHost, u"http://", u"\"http://\"" + web_host_problem},
      {SettingsField::DxSummitHost, u"ftp://dx.example",
       u"\"ftp://dx.example\"" + web_host_problem},
      {SettingsField::DxSummitHost, u"https://dx.example:0",
       u"\"https://dx.example:0\"" + web_host_problem},
      {SettingsField::DxSummitHost, u"https://dx.example/spots",
       u"\"https://dx.example/spots\"" + web_host_problem},
      {SettingsField::WebHost, u"https://pskreporter.info",
       u"\"https://pskreporter.info\"" + host_problem},
      {SettingsField::WebHost, u"psk reporter", u"\"psk reporter\"" + host_problem},
      {SettingsField::WebHost, u":80", u"\":80\"" + host_problem},
      {SettingsField::WebHost, u"[::1", u"\"[::1\"" + host_problem},
      {SettingsField::ReportHost, u"host/path", u"\"host/path\"" + host_problem},
      // The cluster node: blank is off; otherwise host and port, both.
      {SettingsField::ClusterNode, u"", u""},
      {SettingsField::ClusterNode, u" dxc.example.net:7300 ", u""},
      {SettingsField::ClusterNode, u"[::1]:7300", u""},
      {SettingsField::ClusterNode, u"dxc.example.net", u"\"dxc.example.net\"" + node_problem},
      {SettingsField::ClusterNode, u"dxc.example.net:0", u"\"dxc.example.net:0\"" + node_problem},
      {SettingsField::ClusterNode, u"telnet://dxc:23", u"\"telnet://dxc:23\"" + node_problem},
      // The login call: blank is the default; never a "/".
      {SettingsField::ClusterLogin, u"", u""},
      {SettingsField::ClusterLogin, u"dl1abc-2", u""},
      {SettingsField::ClusterLogin, u"DL1ABC/P", u"\"DL1ABC/P\"" + login_problem},
      {SettingsField::ClusterLogin, u"DL1ABC-16", u"\"DL1ABC-16\"" + login_problem},
  };
  for (const auto& c : cases) {
    SpottingSettingsFields fields = Valid();
    switch (c.field) {
      case SettingsField::NeverSpot: fields.never_spot = c.value; break;
      case SettingsField::RepeatMinutes: fields.repeat_minutes = c.value; break;
      case SettingsField::ReportHost: fields.report_host = c.value; break;
      case SettingsField::WebHost: fields.web_host = c.value; break;
      case SettingsField::DxSummitHost: fields.dx_summit_host = c.value; break;
      case SettingsField::Comment: fields.comment = c.value; break;
      case SettingsField::ClusterNode: fields.cluster_node = c.value; break;
      case SettingsField::ClusterLogin: fields.cluster_login = c.value; break;
    }
    std::vector<FieldProblem> expected;
    // A valid row leaves the list empty, so the comparison fails on an unexpected extra problem as
    // well as on a missing one.
    if (!c.problem.empty()) expected.push_back({c.field, c.problem});
    EXPECT_EQ(CheckSpottingSettingsFields(fields), expected) << ToUtf8(c.value);
  }
}

// The check does not stop at the first problem. The DX Summit host is set before the report host,
// yet the report host is named first: the result follows a fixed order of fields.
TEST(SpottingSettingsFieldsTest, EveryProblemIsNamedInTheFieldsOrder) {
  SpottingSettingsFields fields;
  fields.never_spot = u"CQ";
  fields.repeat_minutes = u"x";
  fields.dx_summit_host = u"a b";
  fields.report_host = u"c d";
  std::vector<SettingsField> named;
  for (const FieldProblem& problem : CheckSpottingSettingsFields(fields)) {
    named.push_back(problem.field);
  }
  EXPECT_EQ(named,
            (std::vector<SettingsField>{SettingsField::NeverSpot, SettingsField::RepeatMinutes,
                                        SettingsField::ReportHost, SettingsField::DxSummitHost}));
}

// Reading reshapes the never-spot list but does not judge it. The file's comma list becomes one
// entry a line, trimmed and without empty entries, while small letters and junk stay for the
// operator to see.
TEST(SpottingSettingsFieldsTest, TheFieldsShowTheFileAsItIs) {
  MemoryProfile profile(
      {{u"Spotting", {{u"NeverSpot", u" m0clb , G4XYZ/P,,junk "}, {u"RepeatMinutes", u" 45 "}}},
       {u"Journal", {{u"Enabled", u"false"}}},
       {u"Servers", {{u"DXSummitHost", u"127.0.0.1:8073"}}}});
  const SpottingSettingsFields fields = ReadSpottingSettingsFields(profile);
  EXPECT_EQ(fields.never_spot, u"m0clb\r\nG4XYZ/P\r\njunk");
  EXPECT_EQ(fields.repeat_minutes, u"45");
  EXPECT_FALSE(fields.journal);
  EXPECT_EQ(fields.report_host, u"");
  EXPECT_EQ(fields.dx_summit_host, u"127.0.0.1:8073");

  MemoryProfile empty;
  const SpottingSettingsFields usual = ReadSpottingSettingsFields(empty);
  EXPECT_EQ(usual.never_spot, u"");
  EXPECT_EQ(usual.repeat_minutes, u"30");
  EXPECT_TRUE(usual.journal);
  // The defaults have to pass the check themselves, or fields read from an empty file would be
  // reported as wrong before any edit.
  EXPECT_TRUE(CheckSpottingSettingsFields(usual).empty());
}

// Saving compares the edited fields with those first shown and writes only the keys that differ.
// That protects a change made to the file in between: the report host is the same in both sets, so
// the hand edit to port 4739 is left alone instead of being put back to 14739.
TEST(SpottingSettingsFieldsTest,
     OnlyTheKeysTheOperatorChangedAreWrittenAndReadBackAsTheProgramReadsThem) {
  MemoryProfile profile({{u"Spotting", {{u"NeverSpot", u"m0clb"}, {u"RepeatMinutes", u"30"}}},
                         {u"Servers", {{u"ReportHost", u"127.0.0.1:14739"}}},
                         {u"Logbook", {{u"Path", u"C:\\Log"}}}});
  const SpottingSettingsFields shown = ReadSpottingSettingsFields(profile);
  // Meanwhile, edited by hand: a key the dialog shows but the operator leaves as it was.
  profile.file[u"Servers"][u"ReportHost"] = u"127.0.0.1:4739";

  SpottingSettingsFields edited = shown;
  // Comes out as a tidy list: the blank line goes, letters become capitals, and the second M0CLB
  // is dropped as a repeat of m0clb, which leaves "M0CLB, G4XYZ/P".
  edited.never_spot = u"m0clb\r\n\r\ng4xyz/p\r\nM0CLB\r\n";
  edited.repeat_minutes = u" 0060 ";
  edited.journal = false;
  ASSERT_TRUE(SaveSpottingSettingsFields(profile, shown, edited));

  EXPECT_EQ(profile.written,
            (std::vector<std::u16string>{u"Spotting/NeverSpot", u"Spotting/RepeatMinutes",
                                         u"Journal/Enabled"}));
  // Three keys are written but committed once, together.
  EXPECT_EQ(profile.commits, 1);
  EXPECT_EQ(*profile.Stored(u"Spotting", u"NeverSpot"), u"M0CLB, G4XYZ/P");
  EXPECT_EQ(*profile.Stored(u"Spotting", u"RepeatMinutes"), u"60");
  EXPECT_EQ(*profile.Stored(u"Servers", u"ReportHost"), u"127.0.0.1:4739");
  EXPECT_EQ(*profile.Stored(u"Logbook", u"Path"), u"C:\\Log");
  // As the rest of the program reads them.
  const SpottingSettings settings = ReadSpottingSettings(profile);
  // This reader reduces G4XYZ/P to the bare call, although the file keeps the suffix.
  EXPECT_EQ(settings.never_spot, (std::vector<std::string>{"M0CLB", "G4XYZ"}));
  EXPECT_EQ(settings.repeat_minutes, 60);
  EXPECT_FALSE(ReadJournalEnabled(profile));
  EXPECT_EQ(ReadServerHosts(profile).report.port, 4739);

  // Nothing changed: nothing written.
  profile.written.clear();
  // Read afresh, since the save has tidied the values: the minutes typed as " 0060 " are now 60.
  const SpottingSettingsFields again = ReadSpottingSettingsFields(profile);
  ASSERT_TRUE(SaveSpottingSettingsFields(profile, again, again));
  EXPECT_TRUE(profile.written.empty());

  // A host put back to blank is the usual host again.
  SpottingSettingsFields blank = again;
  blank.report_host = u"  ";
  ASSERT_TRUE(SaveSpottingSettingsFields(profile, again, blank));
  // Checked through the reader, as what counts is the host it falls back to, not how the blank is
  // stored.
  EXPECT_EQ(ReadServerHosts(profile).report.host, u"report.pskreporter.info");
}

// The gate switches show as the gates take them, and are written as True or False only once
// the operator changes them; the gates then read what was written.
TEST(SpottingSettingsFieldsTest, TheGateSwitchesShowAsTheGatesReadThemAndAreWrittenWhenChanged) {
  // Only the word false, in any case and with spaces around it, switches a gate off. A missing
  // key, an empty value and even "no" leave it on.
  const struct {
    const char16_t* in_file;  // nullptr: no key
    bool on;
  } cases[] = {
      {nullptr, true},     {u"True", true}, {u"false", false},
      {u" FALSE ", false}, {u"no", true},   {u"", true},
  };
  for (const auto& c : cases) {
    for (const char16_t* key : {u"CheckCallsign", u"CheckBands"}) {
      // A new profile for each key, so the list of writes starts empty and the other gate has no
      // key, which is why it must read as on below.
      MemoryProfile profile;
      if (c.in_file) profile.file[u"Spotting"][key] = c.in_file;
      const SpottingSettingsFields shown = ReadSpottingSettingsFields(profile);
      // Compared as text; comparing the two pointers would only tell whether they share an
      // address.
      const bool callsign = std::u16string_view(key) == u"CheckCallsign";
      const std::string trace = ToUtf8(key) + "=" + (c.in_file ? ToUtf8(c.in_file) : "(none)");
      EXPECT_EQ(callsign ? shown.check_callsign : shown.check_bands, c.on) << trace;
      EXPECT_TRUE(callsign ? shown.check_bands : shown.check_callsign) << trace;

      // Left as shown: the key stays as the file had it.
      ASSERT_TRUE(SaveSpottingSettingsFields(profile, shown, shown));
      // Holds for odd spellings too: " FALSE " is not rewritten as "False" just because it was
      // read.
      EXPECT_TRUE(profile.written.empty()) << trace;

      // Switched the other way: written, and the gates read it so.
      SpottingSettingsFields edited = shown;
      (callsign ? edited.check_callsign : edited.check_bands) = !c.on;
      ASSERT_TRUE(SaveSpottingSettingsFields(profile, shown, edited));
      EXPECT_EQ(profile.written, std::vector<std::u16string>{u"Spotting/" + std::u16string(key)});
      // The new value is the opposite of what was shown, not of the file's text: "no" shows as on,
      // so switching it writes "False".
      EXPECT_EQ(*profile.Stored(u"Spotting", key), c.on ? u"False" : u"True") << trace;
      // The gates' reader has to agree with the dialog's, or a switch could show off while its
      // setting still read as on.
      const SpottingSettings gates = ReadSpottingSettings(profile);
      EXPECT_EQ(callsign ? gates.check_callsign : gates.check_bands, !c.on) << trace;
      EXPECT_TRUE(callsign ? gates.check_bands : gates.check_callsign) << trace;
    }
  }
}

TEST(SpottingSettingsFieldsTest, AFileThatCannotBeWrittenIsToldAndStaysAsItWas) {
  // The two ways a save can fail, one on each pass: the write itself is refused, or it is accepted
  // and only the commit fails.
  for (const bool commit_fails : {false, true}) {
    MemoryProfile profile({{u"Spotting", {{u"RepeatMinutes", u"30"}}}});
    profile.writes_fail = !commit_fails;
    profile.commit_fails = commit_fails;
    const SpottingSettingsFields shown = ReadSpottingSettingsFields(profile);
    SpottingSettingsFields edited = shown;
    edited.repeat_minutes = u"10";
    EXPECT_FALSE(SaveSpottingSettingsFields(profile, shown, edited));
    // The old 30 must still be stored even where the write went through and the commit did not, so
    // that a false result can be taken to mean the file is as before.
    EXPECT_EQ(*profile.Stored(u"Spotting", u"RepeatMinutes"), u"30");
  }
}

}  // namespace
}  // namespace spotwright
