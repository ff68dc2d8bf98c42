// DX Summit spots from their first request to their final outcome. A spot that surely did not
// reach the cluster (no connection, "come back later") is tried again after growing pauses while
// it is still news: at most until ten minutes after it first fell due, then it is given up. Spots
// go in the order they were made: one made while earlier spots wait for another try makes them
// due at once, and goes right after them. Lives on the window's thread, around the client that
// sends.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "spots/dx_summit_client.h"

namespace spotwright {

class RetryingDxSummit : public DxSummitClient {
 public:
  using Clock = std::function<std::int64_t()>;  // seconds since 1970, UTC

  // A cluster spot older than this is no longer news.
  static constexpr std::int64_t kNewsSeconds = 10 * 60;
  // The pauses before the second, third, fourth try; every later one waits the last.
  static constexpr std::array<std::int64_t, 4> kPauses = {30, 60, 120, 240};

  RetryingDxSummit(DxSummitClient& client, Clock clock)
      : client_(client), clock_(std::move(clock)) {}

  // A new spot: sent at once, unless earlier spots wait for another try (then they are all due
  // now, it behind them, for SendDue, and false is returned), or the client keeps it waiting
  // behind requests still out.
  bool SendSpot(const HttpAddress& address, std::uint64_t spot) override;
  // A spot from before Spotwright stopped, which first fell due at `first_due`: sent as a new one
  // is, and news only until ten minutes after `first_due` (or after now, if that is earlier).
  bool SendSpotAgain(const HttpAddress& address, std::uint64_t spot, std::int64_t first_due);

  // What an answer means for its spot.
  struct Verdict {
    bool final = true;          // the outcome is the last word
    int tries = 1;              // the requests made for the spot so far
    bool gave_up = false;       // final: it surely did not arrive, and is no longer news
    std::int64_t retry_in = 0;  // not final: seconds until the next try
  };
  Verdict Answered(const DxSummitAnswer& answer);

  // A spot sent again (or, having waited behind others, for the first time) by SendDue.
  struct Sent {
    std::uint64_t spot = 0;
    int tries = 0;  // counting this one
    bool goes_now = true;
    bool operator==(const Sent&) const = default;
  };
  // Sends the spots whose time has come, in their order.
  std::vector<Sent> SendDue();
  // When the first spot waiting to be sent is due (those after it wait for it); nothing when
  // none waits.
  std::optional<std::int64_t> NextDue() const;

 private:
  struct Pending {
    HttpAddress address;
    std::int64_t first_due = 0;
    int tries = 0;
    std::optional<std::int64_t> next_try;  // set while it waits to be sent
  };

  DxSummitClient& client_;
  Clock clock_;
  std::map<std::uint64_t, Pending> spots_;  // without a final outcome yet, by number: in order
};

}  // namespace spotwright
