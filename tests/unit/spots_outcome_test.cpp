/*
 * Fixes how raw numbers from HTTP requests and from the PSK Reporter library become a spot's
 * one-line outcome. Tables of cases go through the mapping functions, and the tests compare the
 * text and the settled flag, which tells a final outcome from one that may still change. An HTTP
 * result also yields an arrival, and its text alone, read back from the journal, has to lead to
 * the same repeat decision. The wording is therefore data: changing a phrase can change which
 * spots count as repeats.
 */
#include "spots/spot_outcome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spotwright {
namespace {

// Every class of answer and failure: the row's words, and what the spot's arrival was.
struct HttpCase {
  // Filled in the order status, error, sent, connecting, and a flag left out counts as false. So
  // {0, 12002, true} is a timeout after the request went out, with no HTTP status.
  HttpResult result;
  std::string text;
  Arrival arrival;
};

// For the same error the sent flag decides the arrival: 12030 alone surely did not arrive, 12030
// with sent may have. An unresolved name is the exception, since 12007 stays surely not arrived
// even with sent set. Among the statuses, 429 and 503 are failures that did not arrive, while 500
// is a refusal.
TEST(SpotOutcomeTest, DxSummitRepliesAndFailures) {
  using enum Arrival;
  const std::vector<HttpCase> cases = {
      {{200, 0}, "sent: HTTP 200", Delivered},
      {{204, 0}, "sent: HTTP 204", Delivered},
      {{299, 0}, "sent: HTTP 299", Delivered},
      {{301, 0}, "refused: HTTP 301 (redirect not followed)", Refused},
      {{302, 0}, "refused: HTTP 302 (redirect not followed)", Refused},
      {{403, 0}, "refused: HTTP 403", Refused},
      {{404, 0}, "refused: HTTP 404", Refused},
      {{429, 0}, "failed: HTTP 429 (come back later)", SurelyNotArrived},
      {{500, 0}, "refused: HTTP 500", Refused},
      {{503, 0}, "failed: HTTP 503 (come back later)", SurelyNotArrived},
      {{0, 12007}, "failed: host name not resolved", SurelyNotArrived},
      {{0, 12007, true}, "failed: host name not resolved", SurelyNotArrived},
      {{0, 12029}, "failed: could not connect (refused or unreachable)", SurelyNotArrived},
      {{0, 12002}, "failed: timed out before the request was sent", SurelyNotArrived},
      {{0, 12002, true}, "failed: timed out waiting for the answer", MayHaveArrived},
      {{0, 12002, true, true},
       "failed: timed out while connecting; the request may have gone out all the same",
       MayHaveArrived},
      {{0, 12030},
       "failed: connection reset or closed before the request was sent",
       SurelyNotArrived},
      {{0, 12030, true},
       "failed: connection reset or closed before the answer came",
       MayHaveArrived},
      {{0, 12152, true}, "failed: not a valid HTTP reply", MayHaveArrived},
      {{0, 5}, "failed: error 5; the request was not sent", SurelyNotArrived},
      {{0, 5, true}, "failed: error 5", MayHaveArrived},
      {{0, kNoThreadForRequest}, "failed: no thread for the request", SurelyNotArrived},
      // Over TLS: a certificate found wanting, whatever the reason; the handshake failing.
      {{0, 12175}, "failed: the host's certificate is not trusted", SurelyNotArrived},
      {{0, 12045}, "failed: the host's certificate is not trusted", SurelyNotArrived},
      {{0, 12038}, "failed: the host's certificate is not trusted", SurelyNotArrived},
      {{0, 12037}, "failed: the host's certificate is not trusted", SurelyNotArrived},
      {{0, 12169}, "failed: the host's certificate is not trusted", SurelyNotArrived},
      {{0, 12170},
       "failed: the host's certificate is not trusted: its issuer revoked it",
       SurelyNotArrived},
      {{0, 12057},
       "failed: the host's certificate is not trusted: whether it was revoked could not be "
       "checked (its issuer's revocation list or responder could not be reached)",
       SurelyNotArrived},
      {{0, 12179}, "failed: the host's certificate is not trusted", SurelyNotArrived},
      {{0, 12157},
       "failed: no secure connection could be made (TLS handshake failed)",
       SurelyNotArrived},
      {{0, 12157, true},
       "failed: the secure connection failed after the request was sent",
       MayHaveArrived},
  };
  for (const HttpCase& c : cases) {
    SCOPED_TRACE(c.text);
    const Outcome outcome = DxSummitOutcome(c.result);
    EXPECT_EQ(outcome.Text(), c.text);
    // Every result in the table is final, even one that says to come back later; none leaves the
    // row open.
    EXPECT_TRUE(outcome.settled);
    EXPECT_EQ(DxSummitArrival(c.result), c.arrival);
    // The row read back at the next start tells the same.
    EXPECT_EQ(JournalOutcomeCountsForRepeats(c.text), CountsForRepeats(c.arrival));
  }
}

// Rows of earlier versions and of the close: what they say of the spot's arrival.
TEST(SpotOutcomeTest, JournalRowsThatHoldARepeat) {
  // A few words turn the answer round: a request last known as sent counts, one still queued
  // behind earlier ones does not. The leading word matters too, as "failed: HTTP 500" counts and
  // "refused: HTTP 403" does not.
  const struct {
    const char* outcome;
    bool counts;
  } cases[] = {
      {"sent: HTTP 200", true},
      {"failed: timed out", true},  // an earlier version's words: the request may have left
      {"failed: connection reset or closed", true},
      {"failed: HTTP 500", true},
      {"failed: no final outcome when Spotwright closed (last known: waiting: request sent, no "
       "answer yet)",
       true},
      {"failed: no final outcome when Spotwright closed (last known: waiting: request not sent "
       "yet: earlier ones still out)",
       false},
      {"failed: no thread for the request", false},
      {"refused: HTTP 403", false},
      {"skipped: K1ABC is your own call (My Call K1ABC)", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JournalOutcomeCountsForRepeats(c.outcome), c.counts) << c.outcome;
  }
}

struct LibraryCase {
  // The second number picks the kind of outcome. The third is a status for kind 4 and a reason for
  // kind 5. For kind 3 the fourth is a time in seconds since 1970: 1798386372 leaves 56772 seconds
  // after whole days, which is 15:46:12.
  ReportOutcome outcome;
  std::string text;
  bool settled;
};

// Kind 5 is not always the end: reasons 1 and 2 will be retried and stay unsettled, 3 and 4 are
// final. A status without a phrase of its own, such as 42, is shown by its bare number.
TEST(SpotOutcomeTest, PskReporterLibraryOutcomes) {
  const std::vector<LibraryCase> cases = {
      {{1, 1, 0, 0}, "waiting: queued for the next datagram", false},
      {{1, 2, 0, 0}, "held: waiting for My Call and My Grid", false},
      {{1, 3, 0, 1798386372}, "sent: in a datagram at 2026-12-27T15:46:12Z", true},
      {{1, 4, 9, 0},
       "refused: status 9, that callsign was reported on that band within the hour",
       true},
      {{1, 4, 42, 0}, "refused: status 42", true},
      {{1, 5, 1, 0}, "failed: collector name not resolved, will retry", false},
      {{1, 5, 2, 0}, "failed: datagram could not be sent, will retry", false},
      {{1, 5, 3, 0}, "failed: dropped, the queue was full", true},
      {{1, 5, 4, 0}, "failed: still unsent when Spotwright closed", true},
  };
  for (const LibraryCase& c : cases) {
    const auto outcome = PskLibraryOutcome(c.outcome);
    // Stops the test on an empty result, because the lines below dereference it.
    ASSERT_TRUE(outcome) << c.text;
    EXPECT_EQ(outcome->Text(), c.text);
    EXPECT_EQ(outcome->settled, c.settled) << c.text;
  }
  // Kinds just outside 1 to 5 give no outcome at all.
  EXPECT_FALSE(PskLibraryOutcome({1, 0, 0, 0}));
  EXPECT_FALSE(PskLibraryOutcome({1, 6, 0, 0}));
}

struct CallCase {
  std::uint32_t status;
  // Decides what status 0 means: with later outcomes to come the row is only waiting; without them
  // the call is the last news and has to settle the row as sent.
  bool library_tells_outcomes;
  std::string text;
  bool settled;
};

TEST(SpotOutcomeTest, PskReporterCallStatus) {
  const std::vector<CallCase> cases = {
      {0, true, "waiting: taken by the library", false},
      {0, false, "sent: taken by the library, which tells nothing further", true},
      {7, true, "refused: status 7, no station (My Call and My Grid) given yet", true},
      {6, false, "refused: status 6, My Call is not a callsign", true},
      {1, true, "refused: status 1, the library was not running", true},
  };
  for (const CallCase& c : cases) {
    const Outcome outcome = PskCallOutcome(c.status, c.library_tells_outcomes);
    EXPECT_EQ(outcome.Text(), c.text);
    EXPECT_EQ(outcome.settled, c.settled) << c.text;
  }
}

// Nothing stays open past the close. Waiting outcomes and failures still to be retried are wrapped
// as failed with the last known text inside, held keeps its word, and a settled outcome passes
// unchanged. The inner text must survive, because the journal reading above uses it to tell a sent
// request from an unsent one.
TEST(SpotOutcomeTest, OpenOutcomesAtCloseStartWithOneOfTheFourWords) {
  const std::vector<std::pair<Outcome, std::string>> cases = {
      {{OutcomeWord::Waiting, "request sent, no answer yet", false},
       "failed: no final outcome when Spotwright closed (last known: waiting: request sent, no "
       "answer yet)"},
      {{OutcomeWord::Held, "waiting for My Call and My Grid", false},
       "held: waiting for My Call and My Grid, still held when Spotwright closed"},
      {{OutcomeWord::Failed, "collector name not resolved, will retry", false},
       "failed: no final outcome when Spotwright closed (last known: failed: collector name not "
       "resolved, will retry)"},
      {{OutcomeWord::Sent, "HTTP 200", true}, "sent: HTTP 200"},
  };
  for (const auto& [open, text] : cases) {
    const Outcome closed = OutcomeAtClose(open);
    EXPECT_EQ(closed.Text(), text);
    EXPECT_TRUE(closed.settled);
  }
}

}  // namespace
}  // namespace spotwright
