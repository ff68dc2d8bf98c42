/*
 * Each entry point hands the shared route to a free function that does the work, then tells the
 * listener.
 */
#include "spots/spotting.h"

#include "spots/left_over_spots.h"
#include "spots/spot_dispatcher.h"

namespace spotwright {

void Spotting::SendFromForm() {
  try {
    SendSpot(route_);
  } catch (...) {
    Tell();  // the mark tells of the frequency the spot waits for
    throw;
  }
  Tell();
}

void Spotting::SpotAgain(const Spot& spot, Destination destination) {
  // The qualifier is needed: the bare name would find this member instead of the free function.
  spotwright::SpotAgain(spot, destination, route_);
  Tell();
}

void Spotting::HandOverLeftOvers(std::int64_t now, std::u16string_view my_call) {
  spotwright::HandOverLeftOvers(route_.outbox.Load(), now, route_, my_call);
  Tell();
}

void Spotting::Tell() const {
  if (listener_) listener_();
}

}  // namespace spotwright
