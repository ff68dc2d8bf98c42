/*
 * Builds band keys by table lookup first, then by integer division: 27,999,999 Hz outside the
 * table gives "27MHz".
 */
#include "core/band.h"

#include "common/band.h"

namespace spotwright::psk {

std::string BandKey(std::optional<std::uint64_t> frequency_hz) {
  if (!frequency_hz) return "none";
  if (const auto band = AmateurBand(*frequency_hz)) return std::string(*band);
  return std::to_string(*frequency_hz / 1'000'000) + "MHz";
}

}  // namespace spotwright::psk
