/*
 * Checks the comment sent with a DX Summit spot through two functions: CommentProblem judges the
 * template, and CommentToSend fills in the report. A template with a problem is never sent in
 * part; plain SSTV goes in its place.
 */
#include "spots/spot_comment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"

namespace spotwright {
namespace {

struct CommentCase {
  const char16_t* comment;
  bool valid;
  const char16_t* report;
  const char16_t* sent;  // what goes with a spot
};

TEST(SpotCommentTest, TheCommentBeginsWithSstvIsAsciiAtMostThirtyLongAndMayHoldTheReport) {
  // The longest valid case is 5 characters for "SSTV ", 21 digits, a blank and 3 for the report,
  // 30 in all. One more digit makes 31, and the whole comment is refused, not cut.
  const std::vector<CommentCase> cases = {
      {u"", true, u"595", u"SSTV"},  // blank: the default, as the spot always was
      {u"SSTV", true, u"595", u"SSTV"},
      {u"  SSTV  ", true, u"", u"SSTV"},
      {u"SSTV {RST}", true, u"595", u"SSTV 595"},
      {u"SSTV {RST}", true, u" 59 ", u"SSTV 59"},
      // A report that is not 2 or 3 digits is left out, with its blank.
      {u"SSTV {RST}", true, u"", u"SSTV"},
      {u"SSTV {RST} PD120", true, u"5NN", u"SSTV PD120"},
      {u"SSTV Robot 36 {RST} tnx", true, u"579", u"SSTV Robot 36 579 tnx"},
      // 30 characters with {RST} counted as 3 is the longest.
      {u"SSTV 123456789012345678901 {RST}", true, u"595", u"SSTV 123456789012345678901 595"},
      {u"SSTV 1234567890123456789012 {RST}", false, u"595", u"SSTV"},
      {u"SSTV 1234567890123456789012345678", false, u"", u"SSTV"},
      {u"sstv 595", false, u"", u"SSTV"},
      {u"595 SSTV", false, u"", u"SSTV"},
      {u"SST", false, u"", u"SSTV"},
      {u"SSTV caf\u00e9", false, u"", u"SSTV"},
      {u"SSTV a\tb", false, u"", u"SSTV"},
      {u"SSTV {MODE}", false, u"", u"SSTV"},
      {u"SSTV {RST", false, u"595", u"SSTV"},
  };
  for (const CommentCase& c : cases) {
    const std::u16string comment = c.comment;
    EXPECT_EQ(!CommentProblem(comment).has_value(), c.valid) << ToUtf8(comment);
    EXPECT_EQ(CommentToSend(comment, c.report), c.sent) << ToUtf8(comment);
  }
}

TEST(SpotCommentTest, TheProblemSaysWhatIsWrong) {
  // 5 + 22 digits + 1 blank + 3 for {RST} = 31; counted as typed, {RST} would add 5 and give 33.
  EXPECT_EQ(CommentProblem(u"SSTV 1234567890123456789012 {RST}"),
            u"31 characters ({RST} counts as 3); at most 30.");
  // Its 8 characters are well within the limit, so only the beginning is at fault.
  EXPECT_EQ(CommentProblem(u"Robot 36"), u"It must begin with SSTV, in capitals.");
}

}  // namespace
}  // namespace spotwright
