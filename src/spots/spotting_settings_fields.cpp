/*
 * Carries the spotting settings between the file's text and the text an operator edits, in three
 * steps: read, check, save. The caller keeps the fields it read as the shown set and edits a copy;
 * the check tests that copy and returns a message for each field at fault. Saving brings both sets
 * into the file's form with the same helpers, writes the keys that differ and commits once at the
 * end. It does not run the check itself, so the edited set must have passed it first.
 */
#include "spots/spotting_settings_fields.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>

#include "cluster/cluster_settings.h"
#include "cluster/node_login.h"
#include "common/callsign.h"
#include "common/port_number.h"
#include "core/settings_values.h"
#include "core/text.h"
#include "journal/spot_journal.h"
#include "spots/server_hosts.h"
#include "spots/spot_comment.h"
#include "spots/spotting_settings.h"

namespace spotwright {

namespace {

constexpr std::u16string_view kSpotting = u"Spotting";
constexpr std::u16string_view kServers = u"Servers";

// The trimmed pieces of `text` between `separator`s, blank ones left out, each with its place
// (from 1) among all the pieces.
std::vector<std::pair<std::size_t, std::u16string>> Pieces(std::u16string_view text,
                                                           char16_t separator) {
  std::vector<std::pair<std::size_t, std::u16string>> pieces;
  std::size_t start = 0;
  // The place advances for blank pieces too, so it matches what the operator counts: "A,,B" gives
  // A at 1 and B at 3. Empty text makes one round and yields nothing. The end of the text counts
  // as a last separator, which puts start past the size and ends the loop.
  for (std::size_t place = 1; start <= text.size(); ++place) {
    std::size_t end = text.find(separator, start);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string piece = Trim(text.substr(start, end - start));
    if (!piece.empty()) pieces.emplace_back(place, std::move(piece));
    start = end + 1;
  }
  return pieces;
}

std::u16string Quoted(std::u16string_view text) { return u"\"" + std::u16string(text) + u"\""; }

// The never-spot list as the file keeps it: "G4XYZ, M0ABC/P", in capitals, each call once.
std::u16string NeverSpotValue(std::u16string_view lines) {
  std::vector<std::u16string> calls;
  // The lines are joined with "\r\n" but split at '\n', so this relies on Trim to take off the
  // '\r'.
  for (const auto& [place, line] : Pieces(lines, u'\n')) {
    const auto call = NormalizeCallsign(ToUtf8(line));
    // A line that is no callsign is kept as it stands rather than dropped. Such an entry already
    // in the file therefore shows up as a difference once the operator removes or corrects it.
    const std::u16string value = call ? FromUtf8(*call) : line;
    // Duplicates are looked for after normalizing, so two spellings that normalize to the same
    // call count as one; the first keeps its place in the list.
    if (std::find(calls.begin(), calls.end(), value) == calls.end()) calls.push_back(value);
  }
  std::u16string text;
  for (const std::u16string& call : calls) text += (text.empty() ? u"" : u", ") + call;
  return text;
}

std::optional<std::int32_t> RepeatMinutes(std::u16string_view text) {
  const std::u16string trimmed = Trim(text);
  // Four characters are enough for 1440 and bound the sum below at 9999, so it cannot overflow.
  // Leading zeros count towards the four: "0030" gives 30, "00030" gives nothing.
  if (trimmed.empty() || trimmed.size() > 4) return std::nullopt;
  std::int32_t minutes = 0;
  for (const char16_t c : trimmed) {
    // Signs, points and inner blanks are refused here as well, so no negative number gets through
    // and the range test needs only an upper limit.
    if (c < u'0' || c > u'9') return std::nullopt;
    minutes = minutes * 10 + (c - u'0');
  }
  if (minutes > SpottingSettings::kMaxRepeatMinutes) return std::nullopt;
  return minutes;
}

bool AllOf(std::u16string_view text, const std::function<bool(char16_t)>& allowed) {
  // Empty text fails although no character breaks the rule; IsHostName depends on this when it
  // calls front() after this test.
  if (text.empty()) return false;
  for (const char16_t c : text) {
    if (!allowed(c)) return false;
  }
  return true;
}

// The ranges are written out so that the answer does not depend on the locale and letters outside
// ASCII are refused.
bool IsAsciiAlnum(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool IsHostName(std::u16string_view host) {
  // The character test has to stay first: && stops at an empty host before front() is reached.
  return AllOf(host, [](char16_t c) { return IsAsciiAlnum(c) || c == u'.' || c == u'-'; }) &&
         host.front() != u'.' && host.front() != u'-' &&
         host.find(u"..") == std::u16string_view::npos;
}

bool IsIpv6(std::u16string_view host) {
  // Tests the characters alone, not how they are grouped; the point is let in for addresses that
  // end in IPv4 form.
  return AllOf(host, [](char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') ||
           c == u':' || c == u'.';
  });
}

// A [Servers] value as ParseHostAndPort takes it: "host", "host:port", "[v6]", "[v6]:port" or a
// bare IPv6 address; blank is the usual host.
bool IsHostValue(std::u16string_view value) {
  const std::u16string text = Trim(value);
  if (text.empty()) return true;
  const std::u16string_view view = text;
  // Inside brackets the colons belong to the address, so a port can only follow the closing
  // bracket. Whatever else stands after that bracket makes the value invalid, as does a missing
  // one.
  if (view.front() == u'[') {
    const std::size_t close = view.find(u']');
    if (close == std::u16string_view::npos || !IsIpv6(view.substr(1, close - 1))) return false;
    const std::u16string_view rest = view.substr(close + 1);
    return rest.empty() || (rest.front() == u':' && ParsePort(rest.substr(1)).has_value());
  }
  const std::size_t colon = view.find(u':');
  if (colon == std::u16string_view::npos) return IsHostName(view);
  // A second colon means a bare IPv6 address, whose last group cannot be told from a port; to give
  // a port with it, brackets are needed. With exactly one colon, as in "host:80", the name ends at
  // the colon and the port starts after it.
  if (view.find(u':', colon + 1) != std::u16string_view::npos) return IsIpv6(view);
  return IsHostName(view.substr(0, colon)) && ParsePort(view.substr(colon + 1)).has_value();
}

// The DX Summit host's value: a host value, optionally after "http://" or "https://" (either
// case), as ParseWebHost takes it; "https://" alone is the usual host over TLS.
bool IsWebHostValue(std::u16string_view value) {
  const std::u16string text = Trim(value);
  const auto split = SplitWebScheme(text);
  if (!split) return false;
  if (split->rest.empty()) return !split->scheme || split->https;
  return IsHostValue(split->rest);
}

// Makes "030" and "30" compare equal, so a mere difference in spelling does not cause a write.
// Text that is no valid number falls back to its trimmed form, so an invalid value in the file
// still differs from its correction.
std::u16string MinutesValue(std::u16string_view text) {
  const auto minutes = RepeatMinutes(text);
  return minutes ? IntText(*minutes) : Trim(text);
}

}  // namespace

SpottingSettingsFields ReadSpottingSettingsFields(ProfileFile& profile) {
  SpottingSettingsFields fields;
  for (const auto& [place, call] : Pieces(profile.ReadString(kSpotting, u"NeverSpot", u""), u',')) {
    fields.never_spot += (fields.never_spot.empty() ? u"" : u"\r\n") + call;
  }
  // The number is taken as text, not through ReadSpottingSettings, which would turn an unusable
  // value into 30 and so hide it from the check.
  fields.repeat_minutes = Trim(profile.ReadString(
      kSpotting, u"RepeatMinutes", IntText(SpottingSettings::kDefaultRepeatMinutes)));
  // The switches as the gates read them (ReadSpottingSettings): a value that is no False,
  // garbage included, shows as on, and is written only once the operator changes it.
  const SpottingSettings gates = ReadSpottingSettings(profile);
  fields.check_callsign = gates.check_callsign;
  fields.check_bands = gates.check_bands;
  fields.journal = ReadJournalEnabled(profile);
  fields.report_host = Trim(profile.ReadString(kServers, u"ReportHost", u""));
  fields.web_host = Trim(profile.ReadString(kServers, u"WebHost", u""));
  fields.dx_summit_host = Trim(profile.ReadString(kServers, u"DXSummitHost", u""));
  fields.comment = Trim(profile.ReadString(kSpotting, u"Comment", u""));
  const ClusterSettings cluster = ReadClusterSettings(profile);
  // The node, too, is shown as written, so one that does not parse stays visible and is reported
  // by the check.
  fields.cluster_node = Trim(profile.ReadString(kClusterSection, u"Node", u""));
  fields.cluster_login = cluster.login;
  fields.cluster_password = cluster.sealed_password;
  return fields;
}

std::vector<FieldProblem> CheckSpottingSettingsFields(const SpottingSettingsFields& fields) {
  std::vector<FieldProblem> problems;
  std::u16string not_calls;
  for (const auto& [place, line] : Pieces(fields.never_spot, u'\n')) {
    if (NormalizeCallsign(ToUtf8(line))) continue;
    not_calls += (not_calls.empty() ? u"" : u", ") + Quoted(line) + u" (line " +
                 IntText(static_cast<std::int64_t>(place)) + u")";
  }
  if (!not_calls.empty()) {
    problems.push_back({SettingsField::NeverSpot, u"Not a callsign: " + not_calls + u"."});
  }
  if (!RepeatMinutes(fields.repeat_minutes)) {
    problems.push_back(
        {SettingsField::RepeatMinutes, Quoted(Trim(fields.repeat_minutes)) +
                                           u" is not a whole number of minutes from 0 to 1440."});
  }
  // The three hosts share one loop and one message; pointers spare copying the strings. Only the
  // DX Summit host may carry a scheme, hence the separate test and the extra words for it.
  for (const auto& [field, value] :
       {std::pair{SettingsField::ReportHost, &fields.report_host},
        std::pair{SettingsField::WebHost, &fields.web_host},
        std::pair{SettingsField::DxSummitHost, &fields.dx_summit_host}}) {
    const bool web = field == SettingsField::DxSummitHost;
    if (web ? IsWebHostValue(*value) : IsHostValue(*value)) continue;
    problems.push_back({field, Quoted(Trim(*value)) + u" is not a host name or address" +
                                   (web ? u" (after http:// or https:// if any)" : u"") +
                                   u", with a port from 1 to 65535 after a colon if any."});
  }
  if (const auto problem = CommentProblem(fields.comment)) {
    problems.push_back({SettingsField::Comment, *problem});
  }
  // Blank is let past the parser here and for the login below, since in both fields it is a valid
  // choice and not a missing value.
  const std::u16string node = Trim(fields.cluster_node);
  if (!node.empty() && !ParseNodeAddress(node)) {
    problems.push_back(
        {SettingsField::ClusterNode,
         Quoted(node) + u" is not a node as host:port, with a port from 1 to 65535."});
  }
  const std::u16string login = Trim(fields.cluster_login);
  if (!login.empty() && !LoginCallSetting(ToUtf8(login))) {
    problems.push_back({SettingsField::ClusterLogin,
                        Quoted(login) + u" is not a callsign without \"/\" (an SSID from -1 to "
                                        u"-15 may follow)."});
  }
  return problems;
}

bool SaveSpottingSettingsFields(ProfileFile& profile, const SpottingSettingsFields& shown,
                                const SpottingSettingsFields& edited) {
  struct Key {
    std::u16string_view section;
    std::u16string_view key;
    std::u16string before;
    std::u16string after;
  };
  // Both sides go through the same conversion, so the comparison is between what the file would
  // hold before and after. The password alone is compared and written untouched, as it is already
  // in its protected form. A new field needs a row here, or its edits are never written.
  const Key keys[] = {
      {kSpotting, u"NeverSpot", NeverSpotValue(shown.never_spot),
       NeverSpotValue(edited.never_spot)},
      {kSpotting, u"RepeatMinutes", MinutesValue(shown.repeat_minutes),
       MinutesValue(edited.repeat_minutes)},
      {kSpotting, u"CheckCallsign", BoolText(shown.check_callsign),
       BoolText(edited.check_callsign)},
      {kSpotting, u"CheckBands", BoolText(shown.check_bands), BoolText(edited.check_bands)},
      {u"Journal", u"Enabled", BoolText(shown.journal), BoolText(edited.journal)},
      {kServers, u"ReportHost", Trim(shown.report_host), Trim(edited.report_host)},
      {kServers, u"WebHost", Trim(shown.web_host), Trim(edited.web_host)},
      {kServers, u"DXSummitHost", Trim(shown.dx_summit_host), Trim(edited.dx_summit_host)},
      {kSpotting, u"Comment", Trim(shown.comment), Trim(edited.comment)},
      {kClusterSection, u"Node", Trim(shown.cluster_node), Trim(edited.cluster_node)},
      {kClusterSection, u"Login", Trim(shown.cluster_login), Trim(edited.cluster_login)},
      {kClusterSection, u"Password", shown.cluster_password, edited.cluster_password},
  };
  for (const Key& key : keys) {
    if (key.before == key.after) continue;
    // The first failed write ends the save before Commit is reached, so the remaining keys are not
    // tried.
    if (!profile.WriteString(key.section, key.key, key.after)) return false;
  }
  // Commit runs even when no key differed, and its result is then the result of the save.
  return profile.Commit();
}

}  // namespace spotwright
