/*
 * Checks a typed comment and turns it into the text that goes out, with the report in place of its
 * placeholder. Both functions trim the text and scan it for the placeholder in the same way. The
 * sending one runs the check itself, so a comment with a problem is replaced whole by the default,
 * not cut or mended.
 */
#include "spots/spot_comment.h"

#include "core/text.h"

namespace spotwright {
namespace {

constexpr std::size_t kReportLength = 3;  // what "{RST}" counts as: "595"
constexpr std::u16string_view kPlaceholder = kReportPlaceholder;

bool IsReport(std::u16string_view report) {
  if (report.size() < 2 || report.size() > 3) return false;
  for (char16_t c : report) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

}  // namespace

std::optional<std::u16string> CommentProblem(std::u16string_view typed) {
  const std::u16string comment = Trim(typed);
  if (comment.empty()) return std::nullopt;  // the default
  if (comment.substr(0, 4) != kDefaultComment) {
    return u"It must begin with SSTV, in capitals.";
  }
  std::size_t length = 0;
  for (std::size_t i = 0; i < comment.size(); ++i) {
    // Tested before the braces, which are refused elsewhere. The index stops one short because the
    // loop adds one. "SSTV {RST}" counts as 5 + 3 = 8.
    if (comment.compare(i, kPlaceholder.size(), kPlaceholder) == 0) {
      length += kReportLength;
      i += kPlaceholder.size() - 1;
      continue;
    }
    const char16_t c = comment[i];
    if (c < 0x20 || c > 0x7E) {
      return u"Plain ASCII letters, digits, blanks and punctuation only.";
    }
    if (c == u'{' || c == u'}') return u"Only {RST} may stand in braces.";
    ++length;
  }
  if (length > kLongestComment) {
    return Ascii(std::to_string(length)) + u" characters ({RST} counts as 3); at most 30.";
  }
  return std::nullopt;
}

std::u16string CommentToSend(std::u16string_view typed, std::u16string_view report) {
  const std::u16string comment = Trim(typed);
  if (comment.empty() || CommentProblem(comment)) return kDefaultComment;
  const std::u16string trimmed_report = Trim(report);
  const bool has_report = IsReport(trimmed_report);
  std::u16string sent;
  for (std::size_t i = 0; i < comment.size(); ++i) {
    if (comment.compare(i, kPlaceholder.size(), kPlaceholder) != 0) {
      sent += comment[i];
      continue;
    }
    i += kPlaceholder.size() - 1;
    // Without a usable report the blank before the placeholder goes too: "SSTV {RST} TNX" becomes
    // "SSTV TNX", without a double blank.
    if (has_report) {
      sent += trimmed_report;
    } else if (!sent.empty() && sent.back() == u' ') {
      sent.pop_back();
    }
  }
  return Trim(sent);
}

}  // namespace spotwright
