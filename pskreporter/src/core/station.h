// What one report is about: the reporting station (receiver) and the station it heard (sender).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace spotwright::psk {

// Longest text an IPFIX variable-length field carries with a one-byte length.
inline constexpr std::size_t kMaxFieldBytes = 254;

struct Receiver {
  std::string callsign;  // upper case
  std::string locator;   // Maidenhead, or empty when not given or not a locator
  std::string software;  // "PROGRAMID PROGRAMVERSION"
  bool operator==(const Receiver&) const = default;
};

struct HeardStation {
  std::string callsign;  // upper case
  std::string mode;      // as given, e.g. "SSTV"
  std::optional<std::uint64_t> frequency_hz;
  std::uint8_t information_source = 1;  // 1 automatic, 2 log, 3 manual; 0x80 marks a test report
  // Unix seconds when it was heard: the record's TIME, else when the library took the report.
  std::uint32_t heard_at = 0;
  bool operator==(const HeardStation&) const = default;
};

}  // namespace spotwright::psk
