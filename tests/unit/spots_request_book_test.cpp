#include "spots/request_book.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"

namespace spotwright {
namespace {

using Step = RequestBook::Step;
constexpr std::int64_t kLongest = 90000;
constexpr std::size_t kBody = 64 * 1024;

HttpAddress AddressOf(int n) { return {u"dx.test", 80, u"/spot" + Ascii(std::to_string(n))}; }

// The steps as text, one word each: "open 1 /spot1", "receive 1", "close 1",
// "deliver 7: 200/0 sent", ...
std::vector<std::string> Words(const std::vector<Step>& steps) {
  std::vector<std::string> words;
  for (const Step& step : steps) {
    const std::string id = std::to_string(step.id);
    switch (step.kind) {
      case Step::Open:
        words.push_back("open " + id + " " + ToUtf8(step.address.path_and_query));
        break;
      case Step::Receive: words.push_back("receive " + id); break;
      case Step::QueryStatus: words.push_back("status " + id); break;
      case Step::Read: words.push_back("read " + id); break;
      case Step::Close: words.push_back("close " + id); break;
      case Step::Forget: words.push_back("forget " + id); break;
      case Step::Deliver: {
        const HttpResult& r = step.answer.result;
        words.push_back("deliver " + std::to_string(step.answer.spot) + ": " +
                        std::to_string(r.status) + "/" + std::to_string(r.error) +
                        (r.sent ? " sent" : "") + (r.connecting ? " connecting" : ""));
        break;
      }
    }
  }
  return words;
}

using W = std::vector<std::string>;

class RequestBookTest : public ::testing::Test {
 protected:
  RequestBook book{4, kLongest, kBody};
  W Take() { return Words(book.TakeSteps()); }
};

TEST_F(RequestBookTest, ARequestGoesThroughItsStepsAndEndsWhenItsHandleIsGone) {
  EXPECT_TRUE(book.Add(AddressOf(1), 7, 0));
  EXPECT_EQ(Take(), (W{"open 1 /spot1"}));
  book.Sent(1);
  EXPECT_EQ(Take(), (W{"receive 1"}));
  book.HeadersIn(1);
  EXPECT_EQ(Take(), (W{"status 1"}));
  book.Status(1, 200);
  EXPECT_EQ(Take(), (W{"read 1"}));
  book.ReadDone(1, 2);
  EXPECT_EQ(Take(), (W{"read 1"}));
  book.ReadDone(1, 0);
  EXPECT_EQ(Take(), (W{"close 1", "deliver 7: 200/0 sent"}));
  // Closing: not gone yet, its place still taken.
  EXPECT_EQ(book.Out(), 1);
  EXPECT_FALSE(book.Idle());
  EXPECT_FALSE(book.NextDeadline().has_value());
  book.Gone(1, 10);
  EXPECT_EQ(Take(), (W{"forget 1"}));
  EXPECT_TRUE(book.Idle());
}

TEST_F(RequestBookTest, ABodyIsReadNoFurtherThanItsLimit) {
  book.Add(AddressOf(1), 7, 0);
  book.Sent(1);
  book.HeadersIn(1);
  book.Status(1, 204);
  Take();
  for (int part = 1; part < 4; ++part) {
    book.ReadDone(1, 16 * 1024);
    EXPECT_EQ(Take(), (W{"read 1"})) << part;
  }
  book.ReadDone(1, 16 * 1024);
  EXPECT_EQ(Take(), (W{"close 1", "deliver 7: 204/0 sent"}));
}

// The time runs from when the request goes, and covers every step: whatever it waits for when
// the time is up, it is closed then, once. Said to be surely not sent only while the host's name
// was still being resolved: a request cut while it connects may still go out (under Wine it
// does, after the close), and so does one the stack told nothing of.
TEST_F(RequestBookTest, ARequestStillOutWhenItsTimeIsUpIsClosedOnce) {
  const struct {
    const char* name;
    void (*progress)(RequestBook&);
    const char* outcome;
  } cases[] = {
      {"opening, told nothing yet", [](RequestBook&) {}, "deliver 7: 0/12002 sent connecting"},
      {"resolving the name", [](RequestBook& b) { b.Resolving(1); }, "deliver 7: 0/12002"},
      {"connecting",
       [](RequestBook& b) {
         b.Resolving(1);
         b.Connecting(1);
       },
       "deliver 7: 0/12002 sent connecting"},
      {"connecting on a connection of its own", [](RequestBook& b) { b.Connecting(1); },
       "deliver 7: 0/12002 sent connecting"},
      {"sending", [](RequestBook& b) { b.Left(1); }, "deliver 7: 0/12002 sent"},
      {"waiting for the head", [](RequestBook& b) { b.Sent(1); }, "deliver 7: 0/12002 sent"},
      {"reading the head",
       [](RequestBook& b) {
         b.Sent(1);
         b.HeadersIn(1);
       },
       "deliver 7: 0/12002 sent"},
      {"reading the body",
       [](RequestBook& b) {
         b.Sent(1);
         b.HeadersIn(1);
         b.Status(1, 200);
         b.ReadDone(1, 10);
       },
       "deliver 7: 0/12002 sent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RequestBook own(4, kLongest, kBody);
    own.Add(AddressOf(1), 7, 1000);
    c.progress(own);
    own.TakeSteps();
    EXPECT_EQ(own.NextDeadline(), 1000 + kLongest);
    own.Expire(1000 + kLongest - 1);
    EXPECT_EQ(Words(own.TakeSteps()), W{});
    own.Expire(1000 + kLongest);
    EXPECT_EQ(Words(own.TakeSteps()), (W{"close 1", c.outcome}));
    // Later deadlines, completions and errors (the cancelled step's) change nothing.
    own.Expire(1000 + 2 * kLongest);
    own.Sent(1);
    own.HeadersIn(1);
    own.Status(1, 200);
    own.ReadDone(1, 0);
    own.Failed(1, 12017);
    EXPECT_EQ(Words(own.TakeSteps()), W{});
    own.Gone(1, 1000 + 2 * kLongest);
    EXPECT_EQ(Words(own.TakeSteps()), (W{"forget 1"}));
    EXPECT_TRUE(own.Idle());
  }
}

// Whatever comes first decides: a completion just before the time is up, or the time just
// before a failure; either way one close and one outcome.
TEST_F(RequestBookTest, TheFirstOfCompletionFailureAndTimeDecides) {
  book.Add(AddressOf(1), 1, 0);
  book.Sent(1);
  book.HeadersIn(1);
  book.Status(1, 200);
  book.ReadDone(1, 0);
  book.Expire(kLongest);
  book.Failed(1, 12030);
  EXPECT_EQ(Take(), (W{"open 1 /spot1", "receive 1", "status 1", "read 1", "close 1",
                       "deliver 1: 200/0 sent"}));

  book.Add(AddressOf(2), 2, 0);
  book.Sent(2);
  book.Expire(kLongest);
  book.Failed(2, 12030);
  book.HeadersIn(2);
  EXPECT_EQ(Take(), (W{"open 2 /spot2", "receive 2", "close 2", "deliver 2: 0/12002 sent"}));

  book.Add(AddressOf(3), 3, 0);
  book.Failed(3, 12029);
  book.Expire(kLongest);
  book.Sent(3);
  EXPECT_EQ(Take(), (W{"open 3 /spot3", "close 3", "deliver 3: 0/12029"}));
}

TEST_F(RequestBookTest, AFailureSaysWhetherTheRequestWasSent) {
  book.Add(AddressOf(1), 1, 0);
  book.Failed(1, 12029);
  book.Add(AddressOf(2), 2, 0);
  book.Sent(2);
  book.Failed(2, 12030);
  book.Add(AddressOf(3), 3, 0);
  book.Sent(3);
  book.HeadersIn(3);
  book.Failed(3, 12152);  // the status could not be read
  const W words = Take();
  EXPECT_NE(std::find(words.begin(), words.end(), "deliver 1: 0/12029"), words.end());
  EXPECT_NE(std::find(words.begin(), words.end(), "deliver 2: 0/12030 sent"), words.end());
  EXPECT_NE(std::find(words.begin(), words.end(), "deliver 3: 0/12152 sent"), words.end());
}

TEST_F(RequestBookTest, ARequestThatNeverGotAHandleEndsAtOnceAndTheNextGoes) {
  RequestBook one(1, kLongest, kBody);
  one.Add(AddressOf(1), 1, 0);
  EXPECT_FALSE(one.Add(AddressOf(2), 2, 0));
  EXPECT_EQ(Words(one.TakeSteps()), (W{"open 1 /spot1"}));
  one.NotOpened(1, 12005, 500);
  EXPECT_EQ(Words(one.TakeSteps()), (W{"deliver 1: 0/12005", "open 2 /spot2"}));
  // Its time runs from when it went.
  EXPECT_EQ(one.NextDeadline(), 500 + kLongest);
}

// At most four out at once; the rest go in the order they came, each when a handle before it
// is gone (not when it is only closing: its connection may still be open).
TEST_F(RequestBookTest, FourAreOutAtOnceAndTheRestGoInOrderAsHandlesGo) {
  std::vector<bool> went;
  for (int n = 1; n <= 6; ++n) went.push_back(book.Add(AddressOf(n), n, 0));
  EXPECT_EQ(went, (std::vector<bool>{true, true, true, true, false, false}));
  EXPECT_EQ(Take(), (W{"open 1 /spot1", "open 2 /spot2", "open 3 /spot3", "open 4 /spot4"}));
  EXPECT_EQ(book.Waiting(), 2);

  book.Failed(3, 12029);
  EXPECT_EQ(Take(), (W{"close 3", "deliver 3: 0/12029"}));
  book.Gone(3, 100);
  EXPECT_EQ(Take(), (W{"forget 3", "open 5 /spot5"}));
  EXPECT_EQ(book.NextDeadline(), kLongest);  // the first four's
  // A new one waits behind the one still waiting.
  EXPECT_FALSE(book.Add(AddressOf(7), 7, 100));
  book.Failed(1, 12029);
  book.Gone(1, 200);
  EXPECT_EQ(Take(), (W{"close 1", "deliver 1: 0/12029", "forget 1", "open 6 /spot6"}));
  EXPECT_EQ(book.Waiting(), 1);
}

TEST_F(RequestBookTest, DroppedRequestsNeverGoWhileThoseOutFinish) {
  RequestBook one(1, kLongest, kBody);
  one.Add(AddressOf(1), 1, 0);
  one.Add(AddressOf(2), 2, 0);
  one.Add(AddressOf(3), 3, 0);
  one.TakeSteps();
  // The close is told which spots never left, in their order.
  EXPECT_EQ(one.DropWaiting(), (std::vector<std::uint64_t>{2, 3}));
  one.Sent(1);
  one.HeadersIn(1);
  one.Status(1, 200);
  one.ReadDone(1, 0);
  one.Gone(1, 10);
  EXPECT_EQ(Words(one.TakeSteps()),
            (W{"receive 1", "status 1", "read 1", "close 1", "deliver 1: 200/0 sent", "forget 1"}));
  EXPECT_TRUE(one.Idle());
}

TEST_F(RequestBookTest, WhenTheOwnerGoesEveryRequestOutIsClosedOnceAndNoneWaitingGoes) {
  RequestBook two(2, kLongest, kBody);
  two.Add(AddressOf(1), 1, 0);
  two.Add(AddressOf(2), 2, 0);
  two.Add(AddressOf(3), 3, 0);
  two.Sent(2);
  two.Failed(1, 12029);
  two.TakeSteps();
  two.CloseAll();
  EXPECT_EQ(Words(two.TakeSteps()), (W{"close 2"}));
  two.Sent(2);
  two.Failed(2, 12017);
  EXPECT_EQ(Words(two.TakeSteps()), W{});
  two.Gone(1, 10);
  two.Gone(2, 10);
  EXPECT_EQ(Words(two.TakeSteps()), (W{"forget 1", "forget 2"}));
  EXPECT_TRUE(two.Idle());
}

// A secure failure's flags tell a certificate found wanting from a failed handshake.
TEST_F(RequestBookTest, ASecureFailureIsToldByItsFlags) {
  const struct {
    std::uint32_t flags;
    std::uint32_t error;
  } cases[] = {
      {0x00000008, 12175},  // the issuer is not trusted
      {0x00000010, 12175},  // the name does not match
      {0x00000020, 12175},  // out of date
      {0x80000008, 12175},  // both
      {0x80000000, 12157},  // the channel alone
      {0x00000001, 12057},  // its revocation could not be checked, and nothing else wanting
      {0x00000009, 12175},  // ... and the issuer is not trusted either
      {0x00000004, 12170},  // revoked
      {0x00000014, 12170},  // revoked, and the name does not match
      {0, 12175},           // no flags told: a certificate error, as the error says
  };
  for (const auto& c : cases) {
    RequestBook own(4, kLongest, kBody);
    own.Add(AddressOf(1), 1, 0);
    own.SecureFailure(1, c.flags);
    own.Failed(1, 12175);
    EXPECT_EQ(Words(own.TakeSteps()).back(), "deliver 1: 0/" + std::to_string(c.error)) << c.flags;
  }
  EXPECT_EQ(SecureFailureError(12029, 0x80000000), 12029u);
}

}  // namespace
}  // namespace spotwright
