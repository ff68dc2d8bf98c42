/*
 * Writes integers most significant byte first by splitting wider ones into narrower writes, and
 * texts behind a one-byte length.
 */
#include "core/byte_writer.h"

#include "core/station.h"
#include "common/utf8.h"

namespace spotwright::psk {

void PutU8(Bytes& out, std::uint8_t value) { out.push_back(value); }

void PutU16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void PutU32(Bytes& out, std::uint32_t value) {
  PutU16(out, static_cast<std::uint16_t>(value >> 16));
  PutU16(out, static_cast<std::uint16_t>(value));
}

void PutU40(Bytes& out, std::uint64_t value) {
  PutU8(out, static_cast<std::uint8_t>(value >> 32));
  PutU32(out, static_cast<std::uint32_t>(value));
}

// Both bytes must have been written before; at() throws std::out_of_range otherwise.
void PatchU16(Bytes& out, std::size_t offset, std::uint16_t value) {
  out.at(offset) = static_cast<std::uint8_t>(value >> 8);
  out.at(offset + 1) = static_cast<std::uint8_t>(value);
}

void PutText(Bytes& out, std::string_view utf8) {
  // Cutting comes first so that the size fits the single length byte.
  const std::string_view cut = CutUtf8(utf8, kMaxFieldBytes);
  PutU8(out, static_cast<std::uint8_t>(cut.size()));
  out.insert(out.end(), cut.begin(), cut.end());
}

}  // namespace spotwright::psk
