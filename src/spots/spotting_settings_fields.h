// What the spotting settings dialog shows and edits: every setting that only the settings file
// held before, as the operator types it. Read from the file when the dialog opens; checked as
// it is typed; saved, once every field is valid, by writing only the dialog's keys whose values
// the operator changed (a key edited by hand meanwhile, or one the dialog does not show, stays).
//
//   [Spotting] NeverSpot (one call per line here, comma-separated in the file), RepeatMinutes,
//              CheckCallsign, CheckBands (the gates an operator may switch off), Comment
//   [Journal]  Enabled
//   [Servers]  ReportHost, WebHost, DXSummitHost (blank: the usual host)
//   [Cluster]  Node (blank: off), Login (blank: My Call's callsign proper with "-7"), Password
//              (only ever in its protected form: the dialog protects what is typed)
#pragma once

#include <string>
#include <vector>

#include "core/profile.h"

namespace spotwright {

struct SpottingSettingsFields {
  std::u16string never_spot;      // one call per line
  std::u16string repeat_minutes;  // a whole number, 0 to 1440
  bool check_callsign = true;     // as the gates take them: off only when the file says False
  bool check_bands = true;
  bool journal = true;
  std::u16string report_host;  // "host" or "host:port"; blank for the usual one
  std::u16string web_host;
  std::u16string dx_summit_host;
  std::u16string comment;           // blank: "SSTV"
  std::u16string cluster_node;      // "host:port"; blank: the destination is off
  std::u16string cluster_login;     // blank: the default
  std::u16string cluster_password;  // as the file keeps it ("dpapi:..."), never in the clear
  bool operator==(const SpottingSettingsFields&) const = default;
};

enum class SettingsField {
  NeverSpot,
  RepeatMinutes,
  ReportHost,
  WebHost,
  DxSummitHost,
  Comment,
  ClusterNode,
  ClusterLogin
};

// What is wrong with one field, in a line for beside it.
struct FieldProblem {
  SettingsField field;
  std::u16string text;
  bool operator==(const FieldProblem&) const = default;
};

// The fields as the file holds them now; RepeatMinutes as it is written there (30 when absent).
SpottingSettingsFields ReadSpottingSettingsFields(ProfileFile& profile);

// Every field that is not valid, in the fields' order: a never-spot line that is not a
// callsign (blank lines are left out), repeat minutes that are not a whole number from 0 to
// 1440, a host that is no host name or address, or has a port other than 1 to 65535, a comment
// that breaks the comment's rule (spots/spot_comment.h), a cluster node that is not blank and
// not "host:port", a login call that is not blank and no callsign without "/" (with an SSID of 1
// to 15 if any).
std::vector<FieldProblem> CheckSpottingSettingsFields(const SpottingSettingsFields& fields);

// Writes the keys whose values differ between what the dialog showed and what it holds now
// (which must be valid), in the file's forms: NeverSpot as "G4XYZ, M0ABC/P", RepeatMinutes
// without blanks or leading zeros, CheckCallsign, CheckBands and Enabled as True or False, hosts
// trimmed. False when the file
// could not be written (it is then as it was).
bool SaveSpottingSettingsFields(ProfileFile& profile, const SpottingSettingsFields& shown,
                                const SpottingSettingsFields& edited);

}  // namespace spotwright
