// Spotting as the window drives it: one object over the spot's route, with the three ways a spot
// is made - from the form when the send timer fires, again from the spot history, and what the
// last run left in the outbox handed over at start. After each of them, whether anything went or
// not (and also when the form's spot throws), the one listener is told, so that whoever follows
// the outcomes (the outcome watch) sets its timers and shows the mark anew.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "spots/spot.h"
#include "spots/spot_outcome.h"
#include "spots/spot_route.h"

namespace spotwright {

class Spotting {
 public:
  using Listener = std::function<void()>;

  explicit Spotting(const SpotRoute& route) : route_(route) {}
  Spotting(const Spotting&) = delete;
  Spotting& operator=(const Spotting&) = delete;

  // Who is told after every send (none: nobody). One at a time: a later one takes the place.
  void SetListener(Listener listener) { listener_ = std::move(listener); }

  // SendSpotTimerTimer: the spot in the fields (spots/spot_dispatcher.h, SendSpot).
  void SendFromForm();
  // "Spot again" from the spot history (spots/spot_dispatcher.h, SpotAgain).
  void SpotAgain(const Spot& spot, Destination destination);
  // At start: what the last run left in the outbox (spots/left_over_spots.h); `now` in seconds
  // since 1970, `my_call` My Call as this run starts with it.
  void HandOverLeftOvers(std::int64_t now, std::u16string_view my_call);

  const SpotRoute& route() const { return route_; }

 private:
  void Tell() const;

  SpotRoute route_;
  Listener listener_;
};

}  // namespace spotwright
