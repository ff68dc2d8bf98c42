// Amateur bands, so a station heard again on another band counts as news.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace spotwright::psk {

// The band of a frequency: its name ("20m") inside an amateur band (the table in common/band.h),
// "<n>MHz" for the whole megahertz outside any band, "none" without a frequency. Equal keys mean
// the same band.
std::string BandKey(std::optional<std::uint64_t> frequency_hz);

}  // namespace spotwright::psk
