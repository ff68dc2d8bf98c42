// The comment a spot carries to a destination that takes one (DX Summit's "info", a cluster's
// spot text), as the operator sets it in the spotting settings ([Spotting] Comment).
//
// The rule, the same for every such destination:
// - it begins with "SSTV" (cluster users filter on that word), is plain printable ASCII and at most
//   30 characters long, counting "{RST}" as the 3 characters a report takes;
// - "{RST}" stands for the report in the RST field when it holds 2 or 3 digits ("59", "595"); with
//   any other report it is left out, with the blank before it, so "SSTV {RST}" goes as "SSTV";
// - no other text stands in braces;
// - a blank comment is the default "SSTV", so the spot is as it always was until the operator
//   changes it. A comment that breaks the rule (edited by hand in the file) is not used: "SSTV"
//   goes instead.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace spotwright {

inline constexpr char16_t kDefaultComment[] = u"SSTV";
inline constexpr std::size_t kLongestComment = 30;
inline constexpr char16_t kReportPlaceholder[] = u"{RST}";

// What is wrong with `comment` (as typed; leading and trailing blanks do not count), in a line for
// beside its field; nothing when it may be used.
std::optional<std::u16string> CommentProblem(std::u16string_view comment);

// The comment that goes with a spot whose RST field holds `report`: `comment` with the report in
// place of "{RST}"; "SSTV" for a blank comment or one that breaks the rule.
std::u16string CommentToSend(std::u16string_view comment, std::u16string_view report);

}  // namespace spotwright
