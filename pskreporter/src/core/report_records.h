// Turns the program's records into the stations of a report. Fields with unknown names are
// ignored; a field whose value is not usable is left out; a record missing what a report needs
// gives nothing.
#pragma once

#include <optional>
#include <string_view>

#include "core/station.h"

namespace spotwright::psk {

// From the local record: STATION_CALLSIGN (required, a receiver name), MY_GRIDSQUARE (kept only when it
// is a locator), PROGRAMID and PROGRAMVERSION (joined with a space as the decoder software).
std::optional<Receiver> ReceiverFromRecord(std::u16string_view record);

// From the remote record: CALL (required, a callsign), MODE (required, printable), FREQ (hertz;
// left out when not a frequency), TIME (when it was heard, Unix seconds; left out when not a
// time, and then heard_at stays 0: heard when the library takes it). The information source is
// the caller's.
std::optional<HeardStation> HeardStationFromRecord(std::u16string_view record);

}  // namespace spotwright::psk
