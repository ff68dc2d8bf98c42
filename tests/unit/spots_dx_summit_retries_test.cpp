#include "spots/dx_summit_retries.h"

#include <gtest/gtest.h>

#include <vector>

#include "spots/spot_outcome.h"
#include "spots_fakes.h"

namespace spotwright {
namespace {

using testing::RecordingDxSummit;
using Sent = RetryingDxSummit::Sent;

constexpr HttpResult kRefused{0, 12029};  // could not connect
constexpr HttpResult kTaken{200, 0};

HttpAddress AddressOf(char16_t n) { return {u"dx.test", 80, std::u16string(u"/spot") + n}; }

class RetriesTest : public ::testing::Test {
 protected:
  std::int64_t now = 1798386372;
  RecordingDxSummit client;
  RetryingDxSummit retrying{client, [this] { return now; }};

  // Lets the clock run to each time the first waiting spot is due, sending what falls due, and
  // answering each request with `answer(spot, try)`; an hour at most.
  template <typename Answer>
  std::vector<std::int64_t> RunUntilSettled(Answer answer) {
    std::vector<std::int64_t> tries_at;
    const std::int64_t end = now + 3600;
    while (const auto due = retrying.NextDue()) {
      if (*due > end) break;
      now = *due;
      for (const Sent& sent : retrying.SendDue()) {
        tries_at.push_back(now);
        last = retrying.Answered({sent.spot, answer(sent.spot, sent.tries)});
      }
    }
    return tries_at;
  }
  RetryingDxSummit::Verdict last;
};

// A spot that surely did not arrive is tried again after 30 s, 1, 2 and 4 minutes, while it is
// news: the try that would come later than 10 minutes after it first fell due is not made.
TEST_F(RetriesTest, ASpotIsTriedAgainWithGrowingPausesAndGivenUpWhenNoLongerNews) {
  const std::int64_t start = now;
  ASSERT_TRUE(retrying.SendSpot(AddressOf('1'), 1));
  RetryingDxSummit::Verdict first = retrying.Answered({1, kRefused});
  EXPECT_FALSE(first.final);
  EXPECT_EQ(first.retry_in, 30);

  const auto tries_at = RunUntilSettled([](std::uint64_t, int) { return kRefused; });

  EXPECT_EQ(tries_at,
            (std::vector<std::int64_t>{start + 30, start + 90, start + 210, start + 450}));
  EXPECT_TRUE(last.final);
  EXPECT_TRUE(last.gave_up);
  EXPECT_EQ(last.tries, 5);
  EXPECT_EQ(client.spots, (std::vector<std::uint64_t>{1, 1, 1, 1, 1}));
  EXPECT_EQ(DxSummitFinalOutcome(kRefused, last.tries, 10).Text(),
            "failed: could not connect (refused or unreachable); gave up after 10 min, 5 tries");
}

// Only "surely did not arrive" is tried again: a delivered spot, one that may have arrived and a
// refused one are final at once.
TEST_F(RetriesTest, OnlyWhatSurelyDidNotArriveIsTriedAgain) {
  const struct {
    HttpResult answer;
    bool final;
  } cases[] = {
      {{200, 0}, true},
      {{0, 12002, true}, true},
      {{302, 0}, true},
      {{403, 0}, true},
      {{0, 12029}, false},
      {{0, 12007}, false},
      {{503, 0}, false},
      {{429, 0}, false},
      {{0, 12002, false}, false},
      // A TLS handshake that failed may mend; a certificate that is not trusted will not.
      {{0, 12157}, false},
      {{0, 12175}, true},
      {{0, 12045}, true},
  };
  std::uint64_t spot = 0;
  for (const auto& c : cases) {
    ++spot;
    RecordingDxSummit own_client;
    RetryingDxSummit own(own_client, [this] { return now; });
    own.SendSpot(AddressOf('x'), spot);
    EXPECT_EQ(own.Answered({spot, c.answer}).final, c.final)
        << c.answer.status << "/" << c.answer.error;
  }
}

// A spot that arrives on its second try says so; the host coming back 40 s into an outage
// takes it at the try after 30 s + 60 s.
TEST_F(RetriesTest, ASpotTakenOnALaterTryCountsItsTries) {
  const std::int64_t start = now;
  retrying.SendSpot(AddressOf('1'), 1);
  retrying.Answered({1, kRefused});
  const auto tries_at =
      RunUntilSettled([&](std::uint64_t, int) { return now - start >= 40 ? kTaken : kRefused; });
  EXPECT_EQ(tries_at, (std::vector<std::int64_t>{start + 30, start + 90}));
  EXPECT_TRUE(last.final);
  EXPECT_FALSE(last.gave_up);
  EXPECT_EQ(last.tries, 3);
  EXPECT_EQ(DxSummitFinalOutcome(kTaken, 3, 0).Text(), "sent: HTTP 200 (3rd try)");
  EXPECT_EQ(DxSummitFinalOutcome(kTaken, 2, 0).Text(), "sent: HTTP 200 (2nd try)");
  EXPECT_EQ(DxSummitFinalOutcome(kTaken, 1, 0).Text(), "sent: HTTP 200");
}

// Spots keep their order: one made while earlier ones wait for their next try makes them due at
// once, in their order, and goes right after them; a spot not yet due holds back those after it.
TEST_F(RetriesTest, ASpotMadeWhileEarlierOnesWaitSendsThemAtOnceInOrderThenItself) {
  retrying.SendSpot(AddressOf('1'), 1);
  retrying.SendSpot(AddressOf('2'), 2);
  retrying.Answered({1, kRefused});  // next try in 30 s
  retrying.Answered({2, kRefused});  // next try in 30 s as well
  now += 10;
  EXPECT_FALSE(retrying.SendSpot(AddressOf('3'), 3));
  EXPECT_EQ(client.spots, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(retrying.NextDue(), now);
  EXPECT_EQ(retrying.SendDue(), (std::vector<Sent>{{1, 2, true}, {2, 2, true}, {3, 1, true}}));
  EXPECT_EQ(client.spots, (std::vector<std::uint64_t>{1, 2, 1, 2, 3}));
  EXPECT_EQ(client.sent.back(), AddressOf('3'));

  // All three fail again: the first two wait 60 s, the third 30 s, yet it does not overtake.
  retrying.Answered({1, kRefused});
  retrying.Answered({2, kRefused});
  retrying.Answered({3, kRefused});
  EXPECT_EQ(retrying.NextDue(), now + 60);
  now += 30;
  EXPECT_TRUE(retrying.SendDue().empty());
  now += 30;
  EXPECT_EQ(retrying.SendDue(), (std::vector<Sent>{{1, 3, true}, {2, 3, true}, {3, 2, true}}));
}

// A spot that says it fell due later than now (a damaged outbox, a clock set back) is news for
// ten minutes from now: it is given up then, not tried for ever.
TEST_F(RetriesTest, ASpotDueInTheFutureIsNewsOnlyFromNow) {
  const std::int64_t start = now;
  retrying.SendSpotAgain(AddressOf('1'), 1, 4102444800);  // 2100-01-01
  retrying.Answered({1, kRefused});
  const auto tries_at = RunUntilSettled([](std::uint64_t, int) { return kRefused; });
  EXPECT_EQ(tries_at,
            (std::vector<std::int64_t>{start + 30, start + 90, start + 210, start + 450}));
  EXPECT_TRUE(last.final);
  EXPECT_TRUE(last.gave_up);
  EXPECT_FALSE(retrying.NextDue());
}

}  // namespace
}  // namespace spotwright
